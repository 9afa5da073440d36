#include "common/pdf/invoice_rules.h"

#include "constants/bidi_text.h"
#include "constants/utils.h"

#include <QHash>
#include <algorithm>
#include <cmath>

#include "common/pdf/doc_document.h"
#include "models/date_time.h"
#include "models/order.h"
#include "screens/user_screen/services/staff_tools.h"

namespace InvoiceRules {

Paper paperOf(const QString &p)
{
    if (p == QLatin1String("pA4")) return Paper::a4;
    if (p == QLatin1String("pA5")) return Paper::a5;
    if (p == QLatin1String("p72mm")) return Paper::roll72;
    if (p == QLatin1String("p57mm")) return Paper::roll57;
    return Paper::roll80;
}

bool isRoll(Paper p) { return p != Paper::a4 && p != Paper::a5; }

double rollScale(Paper p)
{
    switch (p) {
    case Paper::roll72: return 0.85;
    case Paper::roll57: return 0.7;
    default: return 1.0;
    }
}

double paperWidth(Paper p)
{
    switch (p) {
    case Paper::a4: return 210 * doc::mm;
    case Paper::a5: return 148 * doc::mm;
    case Paper::roll72: return 72 * doc::mm;
    case Paper::roll57: return 57 * doc::mm;
    case Paper::roll80: return 80 * doc::mm;
    }
    return 80 * doc::mm;
}

double paperHeight(Paper p)
{
    switch (p) {
    case Paper::a4: return 297 * doc::mm;
    case Paper::a5: return 210 * doc::mm;
    default: return 0;
    }
}

Template templateOf(const QString &n)
{
    if (n == QStringLiteral("مینیمال")) return Template::minimal;
    if (n == QStringLiteral("مدرن")) return Template::modern;
    if (n == QStringLiteral("رسید فروشگاهی")) return Template::retail;
    if (n == QStringLiteral("فاکتور رسمی")) return Template::official;
    return Template::classic;
}

namespace {
const QHash<QString, QString> &fontTable()
{
    static const QHash<QString, QString> t{
        {"mitra", "mitra"}, {"sahel", "sahel"}, {"sahel-bold", "sahel-Bold"}, {"koodak", "koodak"},
        {"roya", "roya"}, {"royab", "royab"}, {"terafik", "terafik"}, {"terafikb", "terafikb"},
        {"elham", "elham"}, {"titr", "titr"}, {"lalezar", "lalezar"}, {"arial", "arial"},
        {"arialbd", "arialbd"}, {"vazir", "vazir"}, {"vazir-bold", "vazir-bold"}};
    return t;
}
} // namespace

QString selectedFontKey(const QString &fontFamily)
{
    const QString trimmed = fontFamily.trimmed();
    const QString lower = trimmed.toLower();
    if (fontTable().contains(lower)) return lower;
    if (!trimmed.isEmpty()) return trimmed;
    return QStringLiteral("mitra");
}

QString regularFontName(const QString &fontFamily)
{
    const QString key = selectedFontKey(fontFamily);
    return fontTable().value(key.toLower(), key);
}

QString boldFontName(const QString &fontFamily)
{
    static const QHash<QString, QString> bold{
        {"sahel", "sahel-Bold"}, {"roya", "royab"}, {"terafik", "terafikb"}, {"arial", "arialbd"}, {"vazir", "vazir-bold"}};
    const QString key = selectedFontKey(fontFamily);
    return bold.value(key, regularFontName(fontFamily));
}

double scaledFontSize(double base, double scale, double fontSize)
{
    return base * scale * std::clamp(fontSize / 12.0, 0.5, 2.0);
}

QColor argb(std::int64_t v, bool opaque)
{
    const auto u = static_cast<std::uint32_t>(v);
    return QColor((u >> 16) & 0xFF, (u >> 8) & 0xFF, u & 0xFF, opaque ? 255 : (u >> 24) & 0xFF);
}

QColor resolveTextColor(const InvoicePrintModel &s, std::optional<std::int64_t> own, std::int64_t background)
{
    if (own) return argb(*own, true);
    if (static_cast<std::uint32_t>(s.fontColor) == 0xFF000000u) {
        const auto u = static_cast<std::uint32_t>(background);
        const double a = ((u >> 24) & 0xFF) / 255.0;
        auto ch = [a](std::uint32_t c) { return (c / 255.0) * a + (1 - a); };
        const double luma = 0.299 * ch((u >> 16) & 0xFF) + 0.587 * ch((u >> 8) & 0xFF) + 0.114 * ch(u & 0xFF);
        return luma > 0.55 ? QColor(Qt::black) : QColor(Qt::white);
    }
    return argb(s.fontColor, true);
}

constexpr std::int64_t white = 0xFFFFFFFF;

std::optional<std::int64_t> headerSurface(const InvoicePrintModel &s)
{
    if (s.headerBackgroundColor && ((static_cast<std::uint32_t>(*s.headerBackgroundColor) >> 24) & 0xFF) == 255)
        return s.headerBackgroundColor;
    return std::nullopt;
}

std::optional<std::int64_t> footerSurface(const InvoicePrintModel &s) { return s.footerBackgroundColor; }

std::int64_t tableHeaderColor(const InvoicePrintModel &s)
{
    if (s.tableHeaderColor) return *s.tableHeaderColor;
    switch (templateOf(s.templateName)) {
    case Template::modern: return 0xFF16324F;
    case Template::retail: return 0xFF009688;
    case Template::official: return 0xFFCFD8DC;
    default: return white;
    }
}

QColor headerFontColor(const InvoicePrintModel &s)
{
    return resolveTextColor(s, s.headerFontColor, headerSurface(s).value_or(white));
}
QColor bodyFontColor(const InvoicePrintModel &s)
{
    return resolveTextColor(s, s.bodyFontColor, s.tableRowColor.value_or(white));
}
QColor tableHeaderFontColor(const InvoicePrintModel &s)
{
    return resolveTextColor(s, s.tableHeaderFontColor, tableHeaderColor(s));
}
QColor footerFontColor(const InvoicePrintModel &s)
{
    return resolveTextColor(s, s.footerFontColor, footerSurface(s).value_or(white));
}
QColor borderColor(const InvoicePrintModel &s) { return argb(s.tableBorderColor, true); }
std::int64_t infoRowShade(const InvoicePrintModel &s) { return s.tableAlternateRowColor.value_or(0xFFC5CAE9); }

bool readSame(const Purchase &a, const Purchase &b)
{
    return a.wareId == b.wareId && a.serial.value_or(QString()) == b.serial.value_or(QString())
        && a.wareName.trimmed() == b.wareName.trimmed() && a.price == b.price && a.sale == b.sale
        && a.cost == b.cost && a.isCost.value_or(false) == b.isCost.value_or(false) && a.discount == b.discount
        && a.tax == b.tax && a.unit == b.unit;
}

bool readSame(const Item &a, const Item &b)
{
    Order order;
    order.items = {a, b};
    const Bill bill = order.toBill();
    return readSame(bill.purchases[0], bill.purchases[1]);
}

QList<Purchase> mergePurchases(const QList<Purchase> &lines)
{
    QList<Purchase> merged;
    for (const Purchase &line : lines) {
        auto it = std::find_if(merged.begin(), merged.end(), [&](const Purchase &m) { return readSame(m, line); });
        if (it == merged.end()) {
            Purchase copy(line);
            copy.createDate = DateTimes::now();
            merged.append(copy);
            continue;
        }
        join(*it, line);
    }
    return merged;
}

void join(Purchase &merged, const Purchase &line)
{
    merged.quantity += line.quantity;
    if (!line.description.isEmpty() && !merged.description.contains(line.description))
        merged.description =
            merged.description.isEmpty() ? line.description : merged.description + QStringLiteral("، ") + line.description;
}

QString customerName(const User &customer)
{
    // Typed names are isolated runs: a direction mark inside cannot reorder the brackets.
    const QString name = BidiText::isolate(customer.fullName().trimmed());
    const QString nick = customer.nickName.value_or(QString()).trimmed();
    return nick.isEmpty() ? name : name + QStringLiteral(" (") + BidiText::isolate(nick) + QLatin1Char(')');
}

QString shownPhone(const User &counterparty)
{
    // Customers carry the type "customer"; a staff user carries a role, and the phone as its
    // editor keeps it ("9121111111").
    const bool staff = !counterparty.userType.isEmpty() && counterparty.userType != QLatin1String("customer");
    return staff ? StaffPhone::display(counterparty.phone) : counterparty.phone.value_or(QString()).trimmed();
}

QString customerPhones(const User &customer)
{
    QStringList phones{shownPhone(customer)};
    phones += customer.phoneNumbers.value_or(QStringList());
    return utils::showPhones(phones);
}

} // namespace InvoiceRules
