#include "screens/orders_screen/services/order_list_index.h"

#include <algorithm>

#include "box/keystore.h"
#include "constants/utils.h"
#include "providers/filter_provider.h"
#include "screens/orders_screen/services/order_tools.h"
#include "services/yurn_boxes.h"

namespace {

QString prepared(const QString &text)
{
    QString t = utils::toLatinDigits(text).toLower();
    t.remove(QLatin1Char(' '));
    return t;
}

std::int64_t micros(const QDateTime &moment) { return moment.toMSecsSinceEpoch() * 1000; }

// Inside [start, end) by whole milliseconds, as QDateTime compares them.
bool inRange(std::int64_t valueMicros, const QDateTime &start, const std::optional<QDateTime> &end)
{
    const std::int64_t ms = valueMicros >= 0 ? valueMicros / 1000 : -((-valueMicros + 999) / 1000);
    if (ms < start.toMSecsSinceEpoch())
        return false;
    return !end || ms < end->toMSecsSinceEpoch();
}

} // namespace

bool OrderRow::matches(const QString &q) const
{
    if (q.isEmpty())
        return true;
    if (tableNumber && QString::number(*tableNumber).contains(q))
        return true;
    if (billNumber && QString::number(*billNumber).contains(q))
        return true;
    if (!names_) {
        QStringList names;
        names.reserve(order->items.size());
        for (const Item &line : order->items)
            names.append(line.itemName);
        names_ = prepared(names.join(QLatin1Char(',')));
    }
    return names_->contains(q);
}

const std::vector<OrderRow> &OrderListIndex::refresh()
{
    lastRead_ = 0;
    if (!YurnBoxes::isOpen(YurnBoxes::orderDb)) {
        rows_.clear();
        return rows_;
    }
    // The payables are rounded to the currency's precision: another currency, all anew.
    const double precision = OrderTools::roundToCurrency(0.6) == 1 ? 1 : 100;
    if (precision != precision_) {
        rows_.clear();
        precision_ = precision;
    }

    auto box = YurnBoxes::getOrders();
    const yurn::Keystore &keystore = box.raw().keystore();
    std::vector<OrderRow> next;
    next.reserve(keystore.length());
    // Both lists are in key order: walk them side by side.
    std::size_t cursor = 0;
    for (auto *n = keystore.store().first(); n; n = yurn::IndexableSkipList::next(n)) {
        const yurn::Frame &frame = n->frame;
        const std::string key = frame.key.toString();
        while (cursor < rows_.size() && rows_[cursor].key_ < key)
            ++cursor;
        auto order = frame.value.isNull() ? nullptr : frame.value.asObject<Order>();
        if (!order)
            continue;
        if (cursor < rows_.size() && rows_[cursor].key_ == key && rows_[cursor].offset_ == frame.offset &&
            rows_[cursor].object_ == order.get()) {
            next.push_back(std::move(rows_[cursor++]));
            continue;
        }
        ++lastRead_;
        OrderRow row;
        row.order = order;
        row.payable = OrderTools::roundedPayable(*order);
        row.orderMicros = DateTimes::micros(order->orderDate);
        row.modifiedMicros = DateTimes::micros(order->modifiedDate);
        if (order->dueDate)
            row.dueMicros = DateTimes::micros(*order->dueDate);
        row.billNumber = order->billNumber;
        row.tableNumber = order->tableNumber;
        row.key_ = key;
        row.offset_ = frame.offset;
        row.object_ = order.get();
        next.push_back(std::move(row));
    }
    rows_ = std::move(next);
    return rows_;
}

std::vector<const OrderRow *> OrderListIndex::search(const QString &query, const QString &sortLabel) const
{
    const QString q = prepared(query);
    std::vector<const OrderRow *> out;
    out.reserve(rows_.size());
    for (const OrderRow &row : rows_)
        if (row.matches(q))
            out.push_back(&row);

    auto byKey = [&](auto key) {
        std::vector<std::pair<std::int64_t, const OrderRow *>> keyed;
        keyed.reserve(out.size());
        for (const OrderRow *row : out)
            keyed.emplace_back(key(*row), row);
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        for (std::size_t i = 0; i < keyed.size(); ++i)
            out[i] = keyed[i].second;
    };
    if (sortLabel == QStringLiteral("تاریخ ثبت"))
        byKey([](const OrderRow &r) { return r.orderMicros; });
    else if (sortLabel == QStringLiteral("تاریخ ویرایش"))
        byKey([](const OrderRow &r) { return r.modifiedMicros; });
    else if (sortLabel == QStringLiteral("شماره فاکتور"))
        byKey([](const OrderRow &r) { return r.billNumber.value_or(0); });
    else if (sortLabel == QStringLiteral("شماره میز"))
        byKey([](const OrderRow &r) { return r.tableNumber.value_or(0); });
    else if (sortLabel == QStringLiteral("تاریخ تسویه")) {
        static const std::int64_t floor = DateTimes::micros(DateTimes::local(1999, 1, 1));
        byKey([](const OrderRow &r) { return r.dueMicros.value_or(floor); });
    }
    return out;
}

bool OrderListIndex::passes(const FilterProvider &f, const OrderRow &row)
{
    if (!f.payableFilter.accepts(row.payable))
        return false;
    if (f.startDate && !inRange(row.orderMicros, *f.startDate, f.endDate))
        return false;
    if (!row.dueMicros) {
        if (f.useDueDate)
            return false;
    } else if (f.dueStartDate && !inRange(*row.dueMicros, *f.dueStartDate, f.dueEndDate)) {
        return false;
    }
    if (f.minAmount) {
        const double tenth = row.payable / 10;
        if (tenth < *f.minAmount || (f.maxAmount && tenth > *f.maxAmount))
            return false;
    }
    return true;
}
