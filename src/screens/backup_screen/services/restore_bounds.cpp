#include "screens/backup_screen/services/restore_bounds.h"

#include <cmath>

#include "common/time/jalali_tools.h"
#include "constants/bidi_text.h"
#include "constants/utils.h"
#include "services/lan/server_order_desk.h"

namespace RestoreBounds {

namespace {

constexpr double maxAmount = ServerOrderDesk::maxAmount;
constexpr double maxQuantity = ServerOrderDesk::maxQuantity;
constexpr double maxStock = ServerOrderDesk::maxStock;

QString grouped(double bound)
{
    const QString digits = utils::showCount(qint64(std::abs(bound)));
    return bound < 0 ? QStringLiteral("منفی ") + digits : digits;
}

QString typed(const QString &text) { return BidiText::isolate(text.left(40)); }

QString row(const QString &kind, qsizetype index, const QString &name = QString())
{
    QString where = kind + QLatin1Char(' ') + utils::toPersianDigits(QString::number(index + 1));
    if (!name.isEmpty())
        where += QStringLiteral(" (") + typed(name) + QLatin1Char(')');
    return where;
}

// The first field of a record out of its bounds, in the order they are checked.
class Check {
public:
    // A number from `low` to `high`.
    Check &number(const QString &field, double value, double low, double high, const QString &where = QString())
    {
        if (m_why.isEmpty() && !(std::isfinite(value) && value >= low && value <= high))
            refuse(field, where,
                   QStringLiteral("باید از ") + grouped(low) + QStringLiteral(" تا ") + grouped(high) + QStringLiteral(" باشد"));
        return *this;
    }
    Check &number(const QString &field, const std::optional<double> &value, double low, double high,
                  const QString &where = QString())
    {
        return value ? number(field, *value, low, high, where) : *this;
    }
    Check &whole(const QString &field, const std::optional<std::int64_t> &value, double high)
    {
        return value ? number(field, double(*value), 0, high) : *this;
    }
    // A total worked out from the fields, within ±maxAmount.
    Check &total(const QString &field, double value)
    {
        if (m_why.isEmpty() && !(std::isfinite(value) && std::abs(value) <= maxAmount))
            refuse(field, QString(), QStringLiteral("باید تا ") + grouped(maxAmount) + QStringLiteral(" باشد"));
        return *this;
    }
    // A date a person picks, within the picker's days.
    Check &date(const QString &field, const std::optional<DateTime> &value)
    {
        if (!m_why.isEmpty() || !value)
            return *this;
        const QDate day = DateTimes::toQDateTime(*value).date();
        const QDate first = JalaliTools::pickerFirstDay(), last = JalaliTools::pickerLastDay();
        if (!day.isValid() || day < first || day > last)
            refuse(field, QString(),
                   QStringLiteral("باید میان ") + JalaliTools::formatDigits(first) + QStringLiteral(" و ") +
                       JalaliTools::formatDigits(last) + QStringLiteral(" باشد"));
        return *this;
    }
    QString why() const { return m_why; }

private:
    void refuse(const QString &field, const QString &where, const QString &rule)
    {
        m_why = QStringLiteral("«") + field + QStringLiteral("»") + (where.isEmpty() ? QString() : QLatin1Char(' ') + where) +
                QStringLiteral(" پذیرفته نیست؛ ") + rule;
    }
    QString m_why;
};

// The price levels of a menu item, a ware or a line.
template <class R>
void prices(Check &c, const R &r, const QString &where = QString())
{
    c.number(QStringLiteral("قیمت فروش ۲"), r.sale2, 0, maxAmount, where)
        .number(QStringLiteral("قیمت فروش ۳"), r.sale3, 0, maxAmount, where)
        .number(QStringLiteral("قیمت فروش ۴"), r.sale4, 0, maxAmount, where)
        .number(QStringLiteral("قیمت فروش ۵"), r.sale5, 0, maxAmount, where);
}

template <class R>
void history(Check &c, const R &r)
{
    if (!r.saleHistory)
        return;
    for (qsizetype i = 0; i < r.saleHistory->size(); ++i) {
        const PriceHistory &h = r.saleHistory->at(i);
        const QString where = row(QStringLiteral("سابقه قیمت"), i);
        c.number(QStringLiteral("قیمت خرید"), h.cost, 0, maxAmount, where)
            .number(QStringLiteral("قیمت فروش"), h.sale, 0, maxAmount, where);
        prices(c, h, where);
    }
}

// What a ware and an item's ingredient copy of it share.
void wareFields(Check &c, const RawWare &w, const QString &where = QString())
{
    c.number(QStringLiteral("موجودی"), w.quantity, -maxStock, maxStock, where)
        .number(QStringLiteral("قیمت خرید"), w.cost, 0, maxAmount, where)
        .number(QStringLiteral("مقدار مورد استفاده"), w.demand, 0, maxQuantity, where)
        .number(QStringLiteral("قیمت فروش"), w.sale, 0, maxAmount, where)
        .number(QStringLiteral("تخفیف"), w.discount, 0, 100, where)
        .number(QStringLiteral("وزن"), w.weight, 0, maxStock, where)
        .number(QStringLiteral("هشدار موجودی"), w.warningQuantity, -maxStock, maxStock, where)
        .number(QStringLiteral("مقدار زیرواحد"), w.subQuantity, 0, maxStock, where);
    prices(c, w, where);
    history(c, w);
}

void ingredients(Check &c, const Item &item, const QString &where = QString())
{
    for (qsizetype i = 0; i < item.ingredients.size(); ++i) {
        const RawWare &w = item.ingredients[i];
        const QString at = (where.isEmpty() ? QString() : where + QLatin1Char(' ')) + row(QStringLiteral("مواد"), i, w.wareName);
        wareFields(c, w, at);
    }
}

// The payments of an order or a bill.
void payments(Check &c, const QList<Payment> &list)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        c.number(QStringLiteral("مبلغ پرداخت"), list[i].amount, -maxAmount, maxAmount, row(QStringLiteral("ردیف"), i))
            .date(QStringLiteral("تاریخ چک"), list[i].chequeDate);
}

} // namespace

QString refusal(const Order &order)
{
    Check c;
    for (qsizetype i = 0; i < order.items.size(); ++i) {
        const Item &line = order.items[i];
        const QString where = row(QStringLiteral("سطر"), i, line.itemName);
        c.number(QStringLiteral("قیمت فروش"), line.sale, 0, maxAmount, where)
            .number(QStringLiteral("مقدار"), line.quantity, 0, maxQuantity, where)
            .number(QStringLiteral("تخفیف"), line.discount, 0, 100, where)
            .number(QStringLiteral("مالیات"), line.tax, 0, 100, where);
        prices(c, line, where);
        ingredients(c, line, where);
        // What the line takes of each ware, as the link holds it.
        for (const RawWare &w : line.ingredients)
            c.number(QStringLiteral("مصرف سطر (مقدار × مقدار مورد استفاده)"), w.demand * line.quantity, 0, maxStock, where);
    }
    payments(c, order.payments);
    c.whole(QStringLiteral("شماره میز"), order.tableNumber, maxTable)
        .whole(QStringLiteral("شماره فاکتور"), order.billNumber, maxNumber)
        .date(QStringLiteral("تاریخ فاکتور"), order.orderDate)
        .date(QStringLiteral("تاریخ تسویه"), order.dueDate)
        .total(QStringLiteral("جمع آیتم‌ها"), order.itemsSum())
        .total(QStringLiteral("جمع پرداخت‌ها"), order.paymentSum())
        .total(QStringLiteral("مانده"), order.payable());
    return c.why();
}

QString refusal(const Bill &bill)
{
    Check c;
    for (qsizetype i = 0; i < bill.purchases.size(); ++i) {
        const Purchase &p = bill.purchases[i];
        const QString where = row(QStringLiteral("سطر"), i, p.wareName);
        c.number(QStringLiteral("قیمت"), p.price, 0, maxAmount, where)
            .number(QStringLiteral("قیمت فروش"), p.sale, 0, maxAmount, where)
            .number(QStringLiteral("قیمت خرید"), p.cost, 0, maxAmount, where)
            .number(QStringLiteral("مقدار"), p.quantity, 0, maxQuantity, where)
            .number(QStringLiteral("تخفیف"), p.discount, 0, 100, where)
            .number(QStringLiteral("مالیات"), p.tax, 0, 100, where);
    }
    for (qsizetype i = 0; i < bill.services.size(); ++i)
        c.number(QStringLiteral("مبلغ هزینه"), bill.services[i].amount, 0, maxAmount,
                 row(QStringLiteral("هزینه"), i, bill.services[i].title));
    payments(c, bill.payments);
    c.whole(QStringLiteral("شماره فاکتور"), bill.billNumber, maxNumber)
        .whole(QStringLiteral("شماره میز"), bill.tableNumber, maxTable)
        .number(QStringLiteral("مبلغ قابل پرداخت"), bill.storedPayable, -maxAmount, maxAmount)
        .number(QStringLiteral("تخفیف"), bill.discount, -maxAmount, maxAmount)
        .date(QStringLiteral("تاریخ فاکتور"), bill.billDate)
        .date(QStringLiteral("تاریخ تسویه"), bill.dueDate)
        .total(QStringLiteral("جمع خرید و هزینه"), bill.purchasesSum())
        .total(QStringLiteral("جمع پرداخت‌ها"), bill.paidSum())
        .total(QStringLiteral("مانده"), bill.payable());
    return c.why();
}

QString refusal(const Item &item)
{
    Check c;
    c.number(QStringLiteral("قیمت فروش"), item.sale, 0, maxAmount)
        .number(QStringLiteral("تخفیف"), item.discount, 0, 100)
        .number(QStringLiteral("مالیات"), item.tax, 0, 100)
        .number(QStringLiteral("موجودی"), item.quantity, -maxStock, maxStock)
        .number(QStringLiteral("وزن"), item.weight, 0, maxStock)
        .number(QStringLiteral("هشدار موجودی"), item.warningQuantity, -maxStock, maxStock)
        .number(QStringLiteral("مقدار زیرواحد"), item.subQuantity, 0, maxStock);
    prices(c, item);
    history(c, item);
    ingredients(c, item);
    return c.why();
}

QString refusal(const RawWare &ware)
{
    Check c;
    wareFields(c, ware);
    return c.why();
}

QString refusal(const User &customer)
{
    Check c;
    c.number(QStringLiteral("تخفیف پیش‌فرض"), customer.preDiscount, 0, 100)
        .number(QStringLiteral("امتیاز"), customer.score, -maxAmount, maxAmount);
    return c.why();
}

QString refusal(const Note &note)
{
    Check c;
    c.date(QStringLiteral("مهلت"), note.deadline);
    return c.why();
}

QString refusal(const Payment &expense)
{
    Check c;
    c.number(QStringLiteral("مبلغ"), expense.amount, 0, maxAmount)
        .date(QStringLiteral("تاریخ"), expense.deliveryDate)
        .date(QStringLiteral("تاریخ چک"), expense.chequeDate);
    return c.why();
}

namespace {
QString numbered(const QString &kind, const std::optional<std::int64_t> &number, const QString &id)
{
    if (number && *number != 0)
        return kind + QStringLiteral(" شماره ") + utils::toPersianDigits(QString::number(*number));
    return kind + QStringLiteral(" با شناسه ") + typed(id);
}
QString named(const QString &kind, const QString &name, const QString &id)
{
    return kind + QLatin1Char(' ') + (name.trimmed().isEmpty() ? QStringLiteral("با شناسه ") + typed(id) : QStringLiteral("«") + typed(name) + QStringLiteral("»"));
}
} // namespace

QString nameOf(const Order &order) { return numbered(QStringLiteral("سفارش"), order.billNumber, order.orderId); }
QString nameOf(const Bill &bill) { return numbered(QStringLiteral("فاکتور"), bill.billNumber, bill.billId); }
QString nameOf(const Item &item) { return named(QStringLiteral("آیتم"), item.itemName, item.itemId); }
QString nameOf(const RawWare &ware) { return named(QStringLiteral("کالای"), ware.wareName, ware.wareId); }
QString nameOf(const User &customer) { return named(QStringLiteral("مشتری"), customer.fullName(), customer.userId); }
QString nameOf(const Note &note) { return named(QStringLiteral("یادداشت"), note.title, note.noteId.value_or(QString())); }
QString nameOf(const Payment &expense)
{
    return named(QStringLiteral("هزینه"), expense.description.value_or(QString()), expense.paymentId);
}

} // namespace RestoreBounds
