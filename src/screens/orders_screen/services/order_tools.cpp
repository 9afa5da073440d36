#include "screens/orders_screen/services/order_tools.h"

#include <algorithm>
#include <cmath>

#include "constants/money_rule.h"
#include "constants/extensions.h"
#include "constants/utils.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "screens/orders_screen/services/order_editor_state.h"
#include "services/stored_change/stored_change.h"
#include "services/yurn_boxes.h"
#include "util/errors.h"

std::int64_t OrderTools::nextNumber(const std::vector<std::optional<std::int64_t>> &storedNumbers)
{
    if (storedNumbers.empty())
        return 1;
    std::int64_t highest = 0;
    for (const auto &n : storedNumbers)
        highest = std::max(highest, n.value_or(0));
    return highest + 1;
}

std::vector<std::shared_ptr<Order>> OrderTools::storedOrders()
{
    if (!YurnBoxes::isOpen(YurnBoxes::orderDb))
        return {};
    return YurnBoxes::getOrders().values();
}

namespace {

// Each stored order's key and number, from the digests beside the box's index.
template <class Visit>
void forEachNumber(Visit visit)
{
    if (!YurnBoxes::isOpen(YurnBoxes::orderDb))
        return;
    auto box = YurnBoxes::getOrders();
    box.raw().forEachDigest([&](const yurn::Key &key, const std::shared_ptr<const void> &digest) {
        if (const auto *d = static_cast<const OrderDigest *>(digest.get())) {
            visit(key, d->billNumber());
        } else if (auto order = box.get(key)) {
            visit(key, order->billNumber);
        }
        return true;
    });
}

} // namespace

std::int64_t OrderTools::getOrderNumber()
{
    std::vector<std::optional<std::int64_t>> numbers;
    forEachNumber([&](const yurn::Key &, const std::optional<std::int64_t> &n) { numbers.push_back(n); });
    return nextNumber(numbers);
}

bool OrderTools::isNumberTaken(std::int64_t number, const QString &exceptOrderId)
{
    bool taken = false;
    forEachNumber([&](const yurn::Key &key, const std::optional<std::int64_t> &n) {
        if (!taken && n.value_or(0) == number) {
            // Orders are kept under their orderId; only a match is read. One that cannot
            // be read (its file changed from outside; reported by the box) keeps its
            // number unless it is the order itself: a number is never given twice.
            try {
                auto order = YurnBoxes::getOrders().get(key);
                taken = order && order->orderId != exceptOrderId;
            } catch (const yurn::UnreadableRecordError &) {
                taken = QString::fromStdString(key.toString()) != exceptOrderId;
            }
        }
    });
    return taken;
}

QHash<QString, double> OrderTools::consumption(const QList<Item> &lines)
{
    QHash<QString, double> used;
    for (const Item &line : lines)
        for (const RawWare &ingredient : line.ingredients)
            used[ingredient.wareId] += ingredient.demand * line.quantity;
    return used;
}

QHash<QString, double> OrderTools::stockDelta(const QList<Item> &oldLines, const QList<Item> &newLines)
{
    const QHash<QString, double> back = consumption(oldLines);
    const QHash<QString, double> taken = consumption(newLines);
    QHash<QString, double> delta;
    for (auto it = back.begin(); it != back.end(); ++it) {
        const double change = it.value() - taken.value(it.key(), 0.0);
        if (change != 0)
            delta.insert(it.key(), change);
    }
    for (auto it = taken.begin(); it != taken.end(); ++it)
        if (!back.contains(it.key()) && it.value() != 0)
            delta.insert(it.key(), -it.value());
    return delta;
}

QList<OrderTools::WareChange> OrderTools::applyDelta(const QHash<QString, double> &delta)
{
    QList<WareChange> changes;
    if (delta.isEmpty())
        return changes;
    auto wares = YurnBoxes::getRawWare();
    for (const auto &ware : wares.values()) {
        if (!ware)
            continue;
        const auto it = delta.constFind(ware->wareId);
        if (it == delta.constEnd())
            continue;
        // Decimal demands added up drift (20 - 0.2 gives 19.400000000000002): the stored
        // stock is rounded back to the figure a person would write.
        changes.append({ware->wareId, ware->quantity, utils::roundQuantity(ware->quantity + it.value())});
    }
    return changes;
}

double OrderTools::roundToCurrency(double amount) { return MoneyRule::figure(amount); }

QString OrderTools::amount(double value) { return MoneyRule::text(value); }


QString OrderTools::money(double amount)
{
    return OrderTools::amount(amount) + QLatin1Char(' ') + AppProviders::user().currency();
}

double OrderTools::owed(double payable, double paid, const QString &currency)
{
    return MoneyRule::owed(payable + paid, paid, currency);
}

OrderTools::LineFigures OrderTools::lineFigures(const Item &line)
{
    return MoneyRule::line(line.sale, line.quantity, line.discount.value_or(0), line.tax.value_or(0),
                           utils::currentCurrency());
}

OrderTools::Figures OrderTools::figures(const Order &order)
{
    return OrderSumming::figures(order.items, order.payments, MoneyRule::unitOf(), [](const Item &, const LineFigures &) {});
}

OrderTools::Figures OrderTools::figures(const OrderEditorState &state)
{
    return OrderSumming::figures(state.lines(), state.payments(), MoneyRule::unitOf(),
                                 [](const Item &, const LineFigures &) {});
}

QList<OrderTools::TotalRow> OrderTools::totalRows(const Order &order, bool byMethod)
{
    const Figures f = figures(order);
    QList<TotalRow> rows{{QStringLiteral("جمع کل فاکتور:"), f.sum}};
    // A row that is 0 is left out; one below 0 (cash given back as change) stands with its
    // sign, so the rows still add up to the remainder.
    auto add = [&rows](const QString &title, double amount) {
        if (amount != 0)
            rows.append({title, amount});
    };
    if (byMethod) {
        add(QStringLiteral("پرداخت نقد:"), f.cash);
        add(QStringLiteral("پرداخت کارتخوان:"), f.atm);
        add(QStringLiteral("کارت به کارت:"), f.card);
        add(QStringLiteral("سایر پرداخت‌ها:"), MoneyRule::figure(f.paid - f.cash - f.atm - f.card));
    } else {
        add(QStringLiteral("پرداخت شده:"), f.paid);
    }
    add(QStringLiteral("تخفیف:"), f.discount);
    add(QStringLiteral("مالیات:"), f.tax);
    add(QStringLiteral("گرد کردن:"), f.rounding);
    return rows;
}

QStringList OrderTools::storedChange(const Order &opened, const Order &stored)
{
    auto lines = [](const Order &o) {
        QList<StoredChange::Line> out;
        for (const Item &line : o.items)
            out.append({line.itemName, line.description, line.quantity});
        return out;
    };
    auto table = [](const Order &o) { return isTakeaway(o) ? QStringLiteral("بیرون‌بر") : utils::showCount(o.tableNumber.value_or(1)); };
    auto staff = [](const Order &o) { return o.user ? o.user->name.trimmed() : QString(); };
    QStringList out = StoredChange::describe(
        lines(opened), lines(stored),
        {{QStringLiteral("شماره میز"), table(opened), table(stored)},
         {QStringLiteral("شماره فاکتور"), utils::showCount(opened.billNumber.value_or(0)),
          utils::showCount(stored.billNumber.value_or(0))},
         {QStringLiteral("پرداخت‌ها"), amount(opened.paymentSum()), amount(stored.paymentSum())},
         {QStringLiteral("مبلغ قابل پرداخت"), amount(roundedPayable(opened)), amount(roundedPayable(stored))},
         {QStringLiteral("توضیحات"), opened.description.value_or(QString()).trimmed(),
          stored.description.value_or(QString()).trimmed()},
         {QStringLiteral("کاربر"), staff(opened), staff(stored)}});
    if (out.isEmpty())
        out << StoredChange::otherDetails();
    return out;
}

QString OrderTools::count(double value)
{
    return NumFormatting::quantity(value);
}

double OrderTools::roundedPayable(const Order &order) { return owed(order.payable(), order.paymentSum()); }

bool OrderTools::isTakeaway(const Order &order)
{
    if (order.takeaway.value_or(false))
        return true;
    if (order.tableNumber.value_or(0) == 0)
        return true;
    const QString type = order.orderType.value_or(QString());
    return type == QStringLiteral("takeaway") || type == QStringLiteral("بیرونبر") || type == QStringLiteral("بیرون\u200cبر");
}

QStringList OrderTools::sortLabels()
{
    return {QStringLiteral("تاریخ ویرایش"), QStringLiteral("تاریخ ثبت"), QStringLiteral("شماره فاکتور"),
            QStringLiteral("شماره میز")};
}

namespace {

QString prepared(const QString &text)
{
    QString t = utils::toLatinDigits(text).toLower();
    t.remove(QLatin1Char(' '));
    return t;
}

} // namespace

std::vector<std::shared_ptr<Order>> OrderTools::filterList(std::vector<std::shared_ptr<Order>> orders,
                                                           const QString &query, const QString &sortLabel)
{
    std::erase(orders, nullptr);
    const QString q = prepared(query);
    if (!q.isEmpty()) {
        std::erase_if(orders, [&](const std::shared_ptr<Order> &o) {
            if (o->tableNumber && QString::number(*o->tableNumber).contains(q))
                return false;
            if (o->billNumber && QString::number(*o->billNumber).contains(q))
                return false;
            if (o->customer && prepared(o->customer->name + o->customer->lastName.value_or(QString())).contains(q))
                return false;
            QStringList names;
            names.reserve(o->items.size());
            for (const Item &line : o->items)
                names.append(line.itemName);
            return !prepared(names.join(QLatin1Char(','))).contains(q);
        });
    }

    // Each key is computed once per order (date keys read the time zone), then sorted.
    auto byKey = [&](auto key) {
        std::vector<std::pair<std::int64_t, std::shared_ptr<Order>>> keyed;
        keyed.reserve(orders.size());
        for (auto &o : orders)
            keyed.emplace_back(key(*o), std::move(o));
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        for (std::size_t i = 0; i < keyed.size(); ++i)
            orders[i] = std::move(keyed[i].second);
    };
    if (sortLabel == QStringLiteral("تاریخ ثبت"))
        byKey([](const Order &o) { return DateTimes::micros(o.orderDate); });
    else if (sortLabel == QStringLiteral("تاریخ ویرایش"))
        byKey([](const Order &o) { return DateTimes::micros(o.modifiedDate); });
    else if (sortLabel == QStringLiteral("شماره فاکتور"))
        byKey([](const Order &o) { return o.billNumber.value_or(0); });
    else if (sortLabel == QStringLiteral("شماره میز"))
        byKey([](const Order &o) { return o.tableNumber.value_or(0); });
    else if (sortLabel == QStringLiteral("تاریخ تسویه")) {
        static const std::int64_t floor = DateTimes::micros(DateTimes::local(1999, 1, 1));
        byKey([](const Order &o) { return o.dueDate ? DateTimes::micros(*o.dueDate) : floor; });
    }
    return orders;
}
