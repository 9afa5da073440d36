#include "services/amount_bounds.h"

#include <cmath>

#include "constants/bidi_text.h"
#include "constants/utils.h"
#include "screens/orders_screen/services/order_tools.h"
#include "services/yurn_boxes.h"

namespace AmountBounds {

namespace {

bool within(double value, double bound) { return std::isfinite(value) && std::abs(value) <= bound; }

QString upTo(const QString &what, double bound)
{
    return what + QStringLiteral(" باید تا ") + grouped(bound) + QStringLiteral(" باشد");
}

QString named(const QString &name) { return BidiText::isolate(name.left(40)); }

// The name of a ware: the stored one, else the one its ingredient entry carries.
QString wareName(const QString &wareId, const QList<Item> &lines)
{
    for (const Item &line : lines)
        for (const RawWare &ingredient : line.ingredients)
            if (ingredient.wareId == wareId && !ingredient.wareName.isEmpty())
                return ingredient.wareName;
    return wareId;
}

QString forWare(const QString &name) { return QStringLiteral("برای ") + named(name); }

template <class Payments>
QString paymentsRefusal(const Payments &payments)
{
    double paid = 0;
    for (const Payment &p : payments)
        paid += std::abs(p.amount);
    if (within(paid, maxAmount))
        return QString();
    return refusal(QStringLiteral("جمع پرداختی‌ها"), QString(), upTo(QStringLiteral("مبلغ پرداخت‌ها با هم"), maxAmount));
}

} // namespace

QString refusal(const QString &field, const QString &where, const QString &rule)
{
    return QStringLiteral("«") + field + QStringLiteral("» ") + (where.isEmpty() ? QString() : where + QLatin1Char(' ')) +
           QStringLiteral("پذیرفته نیست؛ ") + rule;
}

QString grouped(double bound) { return utils::showCount(qint64(bound)); }

QString rowLabel(int row, const QString &name)
{
    QString where = QStringLiteral("سطر ") + utils::toPersianDigits(QString::number(row));
    if (!name.trimmed().isEmpty())
        where += QStringLiteral(" (") + named(name) + QLatin1Char(')');
    return where;
}

double lineTotal(double price, double quantity, double taxPercent)
{
    return std::abs(price * quantity) * (1 + std::max(taxPercent, 0.0) * 0.01);
}

QString lineRefusal(double price, double quantity, double taxPercent, const QString &where, const QString &field)
{
    if (within(lineTotal(price, quantity, taxPercent), maxAmount))
        return QString();
    return refusal(field, where, upTo(QStringLiteral("قیمت × مقدار، با مالیات،"), maxAmount));
}

QString orderRefusal(const QList<Item> &lines, const QList<Payment> &payments)
{
    double total = 0;
    int row = 0;
    for (const Item &line : lines) {
        ++row;
        if (QString r = lineRefusal(line.sale, line.quantity, line.tax.value_or(0), rowLabel(row, line.itemName)); !r.isEmpty())
            return r;
        total += lineTotal(line.sale, line.quantity, line.tax.value_or(0));
    }
    if (!within(total, maxAmount))
        return refusal(QStringLiteral("جمع کل فاکتور"), QString(), upTo(QStringLiteral("جمع سطرها، با مالیات،"), maxAmount));
    return paymentsRefusal(payments);
}

QString useRefusal(const QList<Item> &lines)
{
    const QHash<QString, double> used = OrderTools::consumption(lines);
    for (auto it = used.begin(); it != used.end(); ++it)
        if (!within(it.value(), maxStock))
            return refusal(QStringLiteral("مقدار مورد استفاده"), forWare(wareName(it.key(), lines)),
                           upTo(QStringLiteral("مصرف سفارش از این کالا، همه سطرها با هم،"), maxStock));
    return QString();
}

QString stockRefusal(const QList<Item> &before, const QList<Item> &after)
{
    const QHash<QString, double> delta = OrderTools::stockDelta(before, after);
    if (delta.isEmpty())
        return QString();
    auto wares = YurnBoxes::getRawWare();
    for (auto it = delta.begin(); it != delta.end(); ++it) {
        const auto ware = wares.get(it.key().toStdString());
        if (!ware)
            continue; // a ware the till does not hold moves nothing
        const double left = ware->quantity + it.value();
        const bool further = it.value() < 0 ? left < -maxStock : left > maxStock;
        if (std::isfinite(left) && !further)
            continue;
        return refusal(QStringLiteral("موجودی"), forWare(ware->wareName.isEmpty() ? wareName(it.key(), after) : ware->wareName),
                       QStringLiteral("موجودی پس از این سفارش باید از منفی ") + grouped(maxStock) + QStringLiteral(" تا ") +
                           grouped(maxStock) + QStringLiteral(" باشد"));
    }
    return QString();
}

QString billRefusal(const Bill &bill)
{
    double total = 0;
    int row = 0;
    for (const Purchase &line : bill.purchases) {
        ++row;
        if (QString r = lineRefusal(line.effectivePrice(), line.quantity, line.tax, rowLabel(row, line.wareName),
                                    QStringLiteral("جمع نهایی کالا"));
            !r.isEmpty())
            return r;
        total += lineTotal(line.effectivePrice(), line.quantity, line.tax);
    }
    for (const ExpenseItem &charge : bill.services)
        total += std::abs(charge.amount);
    if (!within(total, maxAmount))
        return refusal(QStringLiteral("جمع فاکتور"), QString(), upTo(QStringLiteral("جمع کالاها و هزینه‌ها، با مالیات،"), maxAmount));
    return paymentsRefusal(bill.payments);
}

} // namespace AmountBounds
