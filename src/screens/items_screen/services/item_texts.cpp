#include "screens/items_screen/services/item_texts.h"

#include <QTime>

#include "common/time/jalali_tools.h"
#include "constants/currency_services.h"
#include "constants/extensions.h"
#include "constants/utils.h"

namespace ItemTexts {

QString currencySymbol() { return CurrencyServices::getCurrency(utils::currentCurrency()); }

QString amount(double value) { return utils::addSeparator(value) + QLatin1Char(' ') + currencySymbol(); }

QString bare(double value) { return utils::addSeparator(value); }

double levelPrice(const Item &item) { return item.activePrice(); }

bool hasDiscount(const Item &item) { return item.discount.value_or(0) > 0; }

QString discountBadge(double discount)
{
    return QStringLiteral("٪") + utils::showNumber(discount);
}

Item priceItemOf(const RawWare &ware)
{
    Item item;
    const double level = ware.rawSelectedSale();
    item.sale = level > 0 ? level : ware.cost;
    item.sale2 = ware.sale2;
    item.sale3 = ware.sale3;
    item.sale4 = ware.sale4;
    item.sale5 = ware.sale5;
    item.saleIndex = ware.saleIndex;
    item.discount = ware.discount;
    return item;
}

QString stockText(double quantity) { return NumFormatting::quantity(quantity); }

bool isLowStock(double quantity, const std::optional<double> &warning) { return quantity < warning.value_or(0); }

QString plainNumber(double value) { return utils::showNumber(value); }

QString dateTime(const DateTime &value)
{
    return JalaliTools::formatDateTime(DateTimes::toQDateTime(value).toLocalTime());
}

namespace {

bool set(const std::optional<QString> &text) { return text && !text->isEmpty(); }

void addCommonRows(QList<InfoRow> &rows, const FieldMap &fields, const QString &category,
                   const std::optional<QString> &serial, const std::optional<QString> &model, const QString &unit,
                   double quantity, const std::optional<double> &subQuantity, const std::optional<QString> &subUnit,
                   const std::optional<QString> &color, const std::optional<QString> &size,
                   const std::optional<double> &weight, const std::optional<QString> &weightUnit)
{
    auto on = [&](const char *key) { return ItemTools::isOn(fields, QString::fromLatin1(key)); };
    if (on("category"))
        rows.append({QStringLiteral("سرگروه"), category});
    if (on("serial") && set(serial))
        rows.append({QStringLiteral("شماره سریال / بارکد"), *serial});
    if (on("model") && set(model))
        rows.append({QStringLiteral("مدل"), *model});
    if (on("unit")) {
        rows.append({QStringLiteral("واحد اصلی"), unit});
        rows.append({QStringLiteral("موجودی اصلی"), stockText(quantity)});
    }
    if (on("subUnit") && subQuantity && *subQuantity > 0)
        rows.append({QStringLiteral("زیر واحد"), plainNumber(*subQuantity) + QLatin1Char(' ') + subUnit.value_or(QString())});
    if (on("color") && set(color))
        rows.append({QStringLiteral("رنگ"), *color});
    if (on("size") && set(size))
        rows.append({QStringLiteral("حجم / ابعاد"), *size});
    if (on("weight") && weight && *weight > 0)
        rows.append({QStringLiteral("وزن"), plainNumber(*weight) + QLatin1Char(' ') + weightUnit.value_or(QString())});
}

void addTailRows(QList<InfoRow> &rows, const FieldMap &fields, const std::optional<QStringList> &images,
                 const QString &description, const DateTime &created, const DateTime &modified)
{
    if (images && !images->isEmpty())
        rows.append({QStringLiteral("تصاویر"), utils::showCount(images->size()) + QStringLiteral(" تصویر")});
    if (ItemTools::isOn(fields, QStringLiteral("description")) && !description.isEmpty())
        rows.append({QStringLiteral("توضیحات"), description});
    rows.append({QStringLiteral("تاریخ ثبت"), dateTime(created)});
    rows.append({QStringLiteral("تاریخ ویرایش"), dateTime(modified)});
}

} // namespace

QList<InfoRow> itemInfo(const Item &item, const FieldMap &fields)
{
    QList<InfoRow> rows{{QStringLiteral("نام آیتم"), item.itemName}};
    addCommonRows(rows, fields, item.category, item.serial, item.model, item.unit, item.quantity, item.subQuantity,
                  item.subUnit, item.color, item.size, item.weight, item.weightUnit);
    if (ItemTools::isOn(fields, QStringLiteral("ingredients"))) {
        QStringList names;
        for (const RawWare &w : item.ingredients)
            names << w.wareName;
        rows.append({QStringLiteral("مواد اولیه"), names.isEmpty() ? QStringLiteral("ندارد") : names.join(QStringLiteral("، "))});
    }
    if (ItemTools::isOn(fields, QStringLiteral("sale")))
        rows.append({ItemTools::getSaleFieldLabel(0), amount(item.sale)});
    const std::optional<double> levels[] = {item.sale2, item.sale3, item.sale4, item.sale5};
    for (int i = 0; i < 4; ++i)
        if (ItemTools::isOn(fields, QStringLiteral("sale%1").arg(i + 2)) && levels[i] && *levels[i] > 0)
            rows.append({ItemTools::getSaleFieldLabel(i + 1), amount(*levels[i])});
    rows.append({QStringLiteral("جمع کل"), amount(item.quantity * item.sale)});
    addTailRows(rows, fields, item.images, item.description, item.createDate, item.modifiedDate);
    return rows;
}

QList<InfoRow> wareInfo(const RawWare &ware, const FieldMap &fields)
{
    QList<InfoRow> rows{{QStringLiteral("نام کالا"), ware.wareName}};
    addCommonRows(rows, fields, ware.category, ware.serial, ware.model, ware.unit, ware.quantity, ware.subQuantity,
                  ware.subUnit, ware.color, ware.size, ware.weight, ware.weightUnit);
    rows.append({QStringLiteral("قیمت خرید"), amount(ware.cost)});
    const std::optional<double> levels[] = {ware.sale, ware.sale2, ware.sale3, ware.sale4, ware.sale5};
    const char *keys[] = {"sale", "sale2", "sale3", "sale4", "sale5"};
    for (int i = 0; i < 5; ++i)
        if (ItemTools::isOn(fields, QString::fromLatin1(keys[i])) && levels[i] && *levels[i] > 0)
            rows.append({ItemTools::getSaleFieldLabel(i), amount(*levels[i])});
    if (ItemTools::isOn(fields, QStringLiteral("discount")) && ware.discount && *ware.discount > 0) {
        rows.append({QStringLiteral("درصد تخفیف"), plainNumber(*ware.discount) + QStringLiteral("٪")});
        rows.append({QStringLiteral("قیمت با تخفیف"), amount(ware.saleConverted())});
    }
    rows.append({QStringLiteral("ارزش کل موجودی (خرید)"), amount(ware.quantity * ware.cost)});
    addTailRows(rows, fields, ware.images, ware.description, ware.createDate, ware.modifiedDate);
    return rows;
}

} // namespace ItemTexts
