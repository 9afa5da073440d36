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

OrderRow OrderListIndex::read(const yurn::Key &key, std::int64_t offset, std::shared_ptr<Order> order)
{
    OrderRow row;
    row.payable = OrderTools::roundedPayable(*order);
    row.orderMicros = DateTimes::micros(order->orderDate);
    row.modifiedMicros = DateTimes::micros(order->modifiedDate);
    if (order->dueDate)
        row.dueMicros = DateTimes::micros(*order->dueDate);
    row.billNumber = order->billNumber;
    row.tableNumber = order->tableNumber;
    row.key_ = key;
    row.offset_ = offset;
    row.object_ = order.get();
    row.order = std::move(order);
    return row;
}

const std::vector<OrderRow> &OrderListIndex::refresh()
{
    lastRead_ = 0;
    if (!YurnBoxes::isOpen(YurnBoxes::orderDb)) {
        rows_.clear();
        lastSearch_.reset();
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
    auto objectOf = [](const yurn::Value &v) -> const void * { return v.isObject() ? v.asObjectValue().ptr.get() : nullptr; };

    // The usual case: the same keys as last time, a few of them stored anew. The rows
    // are brought up to date where they stand.
    bool sameKeys = rows_.size() == keystore.length();
    if (sameKeys) {
        std::size_t i = 0;
        for (auto *n = keystore.store().first(); n; n = yurn::IndexableSkipList::next(n), ++i) {
            const yurn::Frame &frame = n->frame;
            OrderRow &row = rows_[i];
            if (!(row.key_ == frame.key) || !objectOf(frame.value)) {
                sameKeys = false;
                break;
            }
            if (row.offset_ == frame.offset && row.object_ == objectOf(frame.value))
                continue;
            ++lastRead_;
            row = read(frame.key, frame.offset, frame.value.asObject<Order>());
            changed_.push_back(i);
        }
        if (sameKeys)
            return rows_;
    }
    lastSearch_.reset(); // the rows move: the next search starts afresh
    changed_.clear();

    // Keys came or went: a new list, keeping the rows that are still valid (both lists
    // are in the box's key order, so they are walked side by side).
    std::vector<OrderRow> next;
    next.reserve(keystore.length());
    std::size_t cursor = 0;
    for (auto *n = keystore.store().first(); n; n = yurn::IndexableSkipList::next(n)) {
        const yurn::Frame &frame = n->frame;
        const void *object = objectOf(frame.value);
        if (!object)
            continue;
        while (cursor < rows_.size() && yurn::compareKeys(rows_[cursor].key_, frame.key) < 0)
            ++cursor;
        if (cursor < rows_.size() && rows_[cursor].key_ == frame.key && rows_[cursor].offset_ == frame.offset &&
            rows_[cursor].object_ == object) {
            next.push_back(std::move(rows_[cursor++]));
            continue;
        }
        ++lastRead_;
        next.push_back(read(frame.key, frame.offset, frame.value.asObject<Order>()));
    }
    rows_ = std::move(next);
    return rows_;
}

std::int64_t OrderListIndex::sortKey(SortBy by, const OrderRow &r)
{
    static const std::int64_t floor = DateTimes::micros(DateTimes::local(1999, 1, 1));
    switch (by) {
    case SortBy::created:
        return r.orderMicros;
    case SortBy::modified:
        return r.modifiedMicros;
    case SortBy::number:
        return r.billNumber.value_or(0);
    case SortBy::table:
        return r.tableNumber.value_or(0);
    case SortBy::due:
        return r.dueMicros.value_or(floor);
    case SortBy::keyOrder:
        break;
    }
    return 0;
}

const std::vector<const OrderRow *> &OrderListIndex::search(const QString &query, const QString &sortLabel) const
{
    const QString q = prepared(query);
    SortBy by = SortBy::keyOrder;
    if (sortLabel == QStringLiteral("تاریخ ثبت"))
        by = SortBy::created;
    else if (sortLabel == QStringLiteral("تاریخ ویرایش"))
        by = SortBy::modified;
    else if (sortLabel == QStringLiteral("شماره فاکتور"))
        by = SortBy::number;
    else if (sortLabel == QStringLiteral("شماره میز"))
        by = SortBy::table;
    else if (sortLabel == QStringLiteral("تاریخ تسویه"))
        by = SortBy::due;

    // Newest or highest first; equal keys keep the box's key order (a row's place in rows_).
    auto before = [&](const OrderRow *a, const OrderRow *b) {
        const std::int64_t ka = sortKey(by, *a), kb = sortKey(by, *b);
        return ka != kb ? ka > kb : a < b;
    };
    auto &out = searchBuffer_;

    // The same search as last time with a few orders stored anew: those rows are taken
    // out and put back at their new places.
    if (lastSearch_ && lastSearch_->query == q && lastSearch_->by == by && changed_.size() <= 64) {
        for (const std::size_t i : changed_) {
            const OrderRow *row = &rows_[i];
            if (auto it = std::find(out.begin(), out.end(), row); it != out.end())
                out.erase(it);
            if (row->matches(q))
                out.insert(std::lower_bound(out.begin(), out.end(), row, before), row);
        }
        changed_.clear();
        return out;
    }

    out.clear();
    out.reserve(rows_.size());
    for (const OrderRow &row : rows_)
        if (row.matches(q))
            out.push_back(&row);
    if (by != SortBy::keyOrder) {
        // Sorted on keys held inline, without chasing a row for every comparison.
        auto &keyed = sortBuffer_;
        keyed.clear();
        keyed.reserve(out.size());
        for (const OrderRow *row : out)
            keyed.push_back({sortKey(by, *row), row});
        std::sort(keyed.begin(), keyed.end(), [](const SortKey &a, const SortKey &b) {
            return a.key != b.key ? a.key > b.key : a.row < b.row;
        });
        for (std::size_t i = 0; i < keyed.size(); ++i)
            out[i] = keyed[i].row;
    }
    lastSearch_ = LastSearch{q, by};
    changed_.clear();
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
