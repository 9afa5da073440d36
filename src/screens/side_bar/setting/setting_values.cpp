/*
 * Converts between the shop record and the plain values the settings screen edits, and supplies
 * the choices for its lists. fromShop fills gaps in the record with defaults, and applyTo writes
 * the values back over an existing record, leaving its other fields alone. Numbers travel as text,
 * so applyTo has to parse them again.
 */
#include "screens/side_bar/setting/setting_values.h"

#include <cmath>

#include "constants/utils.h"
#include "screens/note_list_screen/to_do_tools.h"

QStringList SettingValues::currencies()
{
    return {QStringLiteral("ریال"), QStringLiteral("تومان"), QStringLiteral("دلار"), QStringLiteral("لیر"),
            QStringLiteral("درهم")};
}

QStringList SettingValues::fonts()
{
    return {QStringLiteral("Shabnam"), QStringLiteral("Sahel"), QStringLiteral("Mitra"), QStringLiteral("Koodak"),
            QStringLiteral("Roya"),    QStringLiteral("Terafik"), QStringLiteral("Elham"), QStringLiteral("Titr"),
            QStringLiteral("Lalezar"), QStringLiteral("Vazir")};
}

// These are the stored keys; the screen pairs them with readable names by position.
QStringList SettingValues::printFrames()
{
    return {QStringLiteral("p80mm"), QStringLiteral("p72mm"), QStringLiteral("p57mm"), QStringLiteral("pA4")};
}

SettingValues SettingValues::fromShop(const std::optional<Shop> &shop)
{
    SettingValues v;
    if (!shop)
        return v;
    v.currency = shop->currency;
    // A field the record lacks gets a default here, and applyTo later writes that default as a
    // real value.
    v.fontFamily = shop->fontFamily.value_or(QStringLiteral("Shabnam"));
    v.discountText = ToDoTools::decimalText(shop->preDiscount);
    v.reservedNumberText = QString::number(shop->reservedNumber);
    v.printerIp = shop->printerIp.value_or(QStringLiteral("192.168.1.1"));
    v.printerIp2 = shop->printerIp2.value_or(QStringLiteral("192.168.1.2"));
    v.printer = shop->printer;
    v.printer2 = shop->printer2;
    v.printFrame = shop->printFrame.value_or(QStringLiteral("p80mm"));
    v.useIpPrinting = shop->useIpPrinting.value_or(false);
    return v;
}

void SettingValues::applyTo(Shop &shop) const
{
    shop.currency = currency;
    shop.fontFamily = fontFamily;
    if (const auto discount = utils::stringToDouble(discountText))
        shop.preDiscount = *discount;
    // The fraction is dropped, so "12.9" is stored as 12. Text that cannot be parsed leaves the
    // stored number as it was.
    if (const auto reserved = utils::stringToDouble(reservedNumberText))
        shop.reservedNumber = std::int64_t(std::trunc(*reserved));
    shop.printer = printer;
    shop.printer2 = printer2;
    shop.printerIp = printerIp.isEmpty() ? std::nullopt : std::optional<QString>(printerIp);
    shop.printerIp2 = printerIp2.isEmpty() ? std::nullopt : std::optional<QString>(printerIp2);
    shop.printFrame = printFrame;
    shop.useIpPrinting = useIpPrinting;
}

// Returns a value only when the field has to change. "250" gives "99", while "40", empty text and
// text that is no number give nothing.
std::optional<QString> SettingValues::clampedDiscount(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const auto value = utils::stringToDouble(text);
    if (value && *value > 100)
        return QStringLiteral("99");
    return std::nullopt;
}

QString SettingValues::printerLabel(const std::optional<QVariantMap> &printer)
{
    if (!printer)
        return QStringLiteral("انتخاب نشده");
    // A description without a name falls back to its "url" entry, which the printer dialog fills
    // with the system's printer name.
    const QString name = printer->value(QStringLiteral("name")).toString();
    return name.isEmpty() ? printer->value(QStringLiteral("url")).toString() : name;
}
