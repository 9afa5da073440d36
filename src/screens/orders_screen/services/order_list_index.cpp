#include "screens/orders_screen/services/order_list_index.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "box/held_values.h"
#include "constants/utils.h"
#include "models/encoded_reading.h"
#include "models/local_day.h"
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

// Inside [start, end) by whole milliseconds, as QDateTime compares them (the bounds in
// milliseconds since the epoch).
bool inRange(std::int64_t valueMicros, std::int64_t startMs, const std::optional<std::int64_t> &endMs)
{
    const std::int64_t ms = valueMicros >= 0 ? valueMicros / 1000 : -((-valueMicros + 999) / 1000);
    if (ms < startMs)
        return false;
    return !endMs || ms < *endMs;
}

std::optional<std::int64_t> msOf(const std::optional<QDateTime> &moment)
{
    return moment ? std::optional<std::int64_t>(moment->toMSecsSinceEpoch()) : std::nullopt;
}

// An order as its card shows it, read straight from its stored bytes (type byte first):
// its id, number, date, table, type and takeaway mark, whether it was confirmed, the
// names of its staff user and customer, and of each line the name and count. The rest
// (prices, recipes, pictures, payments) is passed over: decoding a whole order costs
// ten times as much. False when the bytes hold no order, or one of these fields in a
// form the order's own reading would refuse or read otherwise (decode it whole then).
// The field numbers are the ones OrderAdapter, ItemAdapter and UserAdapter write.
bool readShown(const std::uint8_t *data, std::size_t size, const yurn::TypeRegistry *registry, Order &o)
{
    using namespace EncodedReading;
    if (size < 2 || data[0] != recordByte(OrderAdapter::id))
        return false;
    constexpr std::uint64_t kOrderFields = fields({0, 1, 4, 5, 6, 9, 11, 13, 14, 15});
    constexpr std::uint64_t kLineFields = fields({0, 12});
    const auto optInteger = [](const yurn::EncodedFields &f, std::optional<std::int64_t> &to) {
        if (f.type() == kNull)
            to.reset();
        else if (f.type() == kInt)
            to = f.value().asInt();
        else
            return false;
        return true;
    };
    const auto text = [](std::string_view t) { return QString::fromUtf8(t.data(), qsizetype(t.size())); };
    const auto person = [&](yurn::EncodedFields &f, std::optional<User> &to) {
        std::optional<std::string_view> name;
        if (!optUserName(f, recordByte(UserAdapter::id), name))
            return false;
        to.reset();
        if (name) {
            to.emplace();
            to->name = text(*name);
        }
        return true;
    };
    bool ok = true, items = false, date = false, id = false, checked = false;
    try {
        yurn::EncodedFields f(data + 1, size - 1, registry, data[0]);
        while (ok && f.next(kOrderFields)) {
            std::optional<std::string_view> t;
            std::optional<bool> flag;
            switch (f.number()) {
            case 0:
                o.items.clear();
                items = f.forEachRecord([&](yurn::EncodedFields &line) {
                    if (!ok || line.recordType() != recordByte(ItemAdapter::id)) {
                        ok = false;
                        return;
                    }
                    Item item;
                    bool name = false, quantity = false;
                    while (ok && line.next(kLineFields)) {
                        if (line.number() == 0) {
                            ok = optText(line, t) && t;
                            if (ok)
                                item.itemName = text(*t);
                            name = true;
                        } else {
                            ok = isNumber(line);
                            item.quantity = line.numberValue();
                            quantity = true;
                        }
                    }
                    ok = ok && name && quantity;
                    o.items.append(std::move(item));
                });
                ok = ok && items;
                break;
            case 1: ok = optInteger(f, o.tableNumber); break;
            case 4:
                ok = optText(f, t);
                o.orderType = t ? std::optional<QString>(text(*t)) : std::nullopt;
                break;
            case 5: {
                const yurn::Value v = f.value();
                ok = date = v.isDateTime();
                if (ok)
                    o.orderDate = v.asDateTime();
                break;
            }
            case 6:
                ok = id = optText(f, t) && t;
                if (ok)
                    o.orderId = text(*t);
                break;
            case 9:
                ok = checked = optFlag(f, flag) && flag;
                if (ok)
                    o.isChecked = *flag;
                break;
            case 11: ok = optInteger(f, o.billNumber); break;
            case 13: ok = person(f, o.user); break;
            case 14: ok = person(f, o.customer); break;
            case 15: ok = optFlag(f, o.takeaway); break;
            default: break;
            }
        }
    } catch (const std::exception &) {
        return false;
    }
    return ok && items && date && id && checked;
}

} // namespace

namespace OrderKeys {

namespace {

// Every key as one text: a tag byte, then the integer's 8 bytes or the text's bytes.
constexpr char kIntTag = 'i', kTextTag = 't';

TextPool &pool()
{
    static TextPool *keys = new TextPool; // never destroyed: rows may outlive statics
    return *keys;
}

} // namespace

TextPool::Id idOf(const yurn::Key &key)
{
    char bytes[1 + 256];
    if (key.isInt()) {
        const std::int64_t i = key.asInt();
        bytes[0] = kIntTag;
        std::memcpy(bytes + 1, &i, sizeof i);
        return pool().internOnce(std::string_view(bytes, 1 + sizeof i));
    }
    const std::string &text = key.asString();
    if (text.size() >= sizeof bytes)
        return pool().internOnce(kTextTag + text); // longer than a box's keys are
    bytes[0] = kTextTag;
    std::memcpy(bytes + 1, text.data(), text.size());
    return pool().internOnce(std::string_view(bytes, 1 + text.size()));
}

yurn::Key keyOf(TextPool::Id id)
{
    const std::string_view t = pool().text(id);
    if (t.front() == kIntTag) {
        std::int64_t i;
        std::memcpy(&i, t.data() + 1, sizeof i);
        return yurn::Key(i);
    }
    return yurn::Key(t.substr(1));
}

int compare(TextPool::Id id, const yurn::Key &key)
{
    const std::string_view t = pool().text(id);
    if (t.front() == kIntTag) {
        if (!key.isInt())
            return -1; // integers sort before texts
        std::int64_t i;
        std::memcpy(&i, t.data() + 1, sizeof i);
        return i < key.asInt() ? -1 : i > key.asInt() ? 1 : 0;
    }
    if (key.isInt())
        return 1;
    const std::string_view text = t.substr(1);
    if (text == key.asString())
        return 0;
    return yurn::compareUtf16Order(text, key.asString());
}

} // namespace OrderKeys

OrderRow::OrderRow(MadeByIndex, TextPool::Id key, std::shared_ptr<const OrderDigest> digest, const QString &currency)
    : orderMicros(digest->orderMicros()), modifiedMicros(digest->modifiedMicros()), orderUtc(digest->orderUtc()),
      digest_(std::move(digest)), key_(key)
{
    figure(currency);
}

void OrderRow::figure(const QString &currency)
{
    // OrderTools::roundedPayable of the digest's sums, the currency looked up once per refresh.
    payable = OrderTools::owed(digest_->payable(), digest_->paid(), currency);
}

OrderRow::Query::Query(QString prepared) : text_(std::move(prepared)), hasComma_(text_.contains(QLatin1Char(','))) {}

bool OrderRow::Query::inName(TextPool::Id name) const
{
    if (name >= found_.size())
        found_.resize(std::max<std::size_t>(std::size_t(name) + 1, TextPool::shared().idBound()), 0);
    std::uint8_t &found = found_[name];
    if (found == 0) {
        const std::string_view t = TextPool::shared().text(name);
        found = prepared(QString::fromUtf8(t.data(), qsizetype(t.size()))).contains(text_) ? 1 : 2;
    }
    return found == 1;
}

bool OrderRow::Query::inNames(const OrderDigest &digest) const
{
    // Without a comma the query lies inside one name or none: every name's answer is
    // kept. With one it may span names: the joined names are searched.
    if (hasComma_)
        return prepared(digest.itemNames()).contains(text_);
    for (const OrderDigest::Line &line : digest.lines())
        if (inName(line.name))
            return true;
    return false;
}

bool OrderRow::matches(const Query &query) const
{
    const QString &q = query.text();
    if (q.isEmpty())
        return true;
    if (const auto table = tableNumber(); table && QString::number(*table).contains(q))
        return true;
    if (const auto number = billNumber(); number && QString::number(*number).contains(q))
        return true;
    // The customer's name and last name, searched as one text (orders of one customer ask once).
    if (query.inName(digest_->customerNameId()))
        return true;
    return query.inNames(*digest_);
}

QDate OrderRow::orderDay() const { return DateTimes::dayOf(DateTimes::fromMicros(orderMicros, orderUtc)); }

std::shared_ptr<Order> OrderRow::order() const { return OrderListIndex::orderOf(key()); }

std::shared_ptr<Order> OrderListIndex::orderOf(const yurn::Key &key)
{
    return YurnBoxes::isOpen(YurnBoxes::orderDb) ? YurnBoxes::getOrders().get(key) : nullptr;
}

std::shared_ptr<Order> OrderListIndex::shownOrderOf(const yurn::Key &key)
{
    if (!YurnBoxes::isOpen(YurnBoxes::orderDb))
        return nullptr;
    try {
        auto box = YurnBoxes::getOrders();
        yurn::HeldValue held;
        if (!yurn::heldValue(box.raw(), key, held))
            return nullptr;
        if (!held.isStored())
            return box.get(key); // read already: the box's own record
        thread_local std::vector<std::uint8_t> scratch;
        const yurn::HeldValue bytes = yurn::loadHeld(held, scratch);
        auto shown = std::make_shared<Order>();
        if (readShown(bytes.encoded, bytes.size, bytes.registry, *shown))
            return shown;
        return yurn::decodeHeldAs<Order>(held);
    } catch (const std::exception &) {
        return nullptr; // a card left blank; opening the order tells what is wrong
    }
}

OrderListIndex::OrderListIndex() = default;
OrderListIndex::~OrderListIndex() = default;
OrderListIndex::OrderListIndex(OrderListIndex &&) noexcept = default;
OrderListIndex &OrderListIndex::operator=(OrderListIndex &&) noexcept = default;

OrderListIndex &OrderListIndex::shared()
{
    static OrderListIndex index;
    return index;
}

const std::vector<OrderRow> &OrderListIndex::refresh()
{
    lastRead_ = 0;
    lastWalked_ = false;
    if (!YurnBoxes::isOpen(YurnBoxes::orderDb)) {
        if (!rows_.empty())
            ++generation_;
        rows_.clear();
        lastSearch_.reset();
        changed_.clear();
        heard_.stop();
        return rows_;
    }
    // What is owed is a figure of the currency: in another currency every row kept is
    // figured again from its digest, where it stands (the rows still hold every order the
    // box held at the last refresh; the changes heard since are taken below).
    const QString currency = utils::currentCurrency();
    if (currency != currency_ || !hasCurrency_) {
        currency_ = currency;
        hasCurrency_ = true;
        for (OrderRow &row : rows_)
            row.figure(currency_);
        lastSearch_.reset();
        changed_.clear();
        ++generation_;
    }

    const std::shared_ptr<yurn::BoxImpl> box = YurnBoxes::getOrders().impl();
    const bool following = heard_.follows(box);
    if (heard_.heardAll(box)) {
        // Every change the box raised has been heard of: only the keys it named.
        applyHeard(box);
        return rows_;
    }
    if (following) {
        // Changes still on their way are looked at again when they arrive; the walk
        // below reads the box as it is now.
        heard_.forget();
    } else {
        heard_.follow(box);
    }
    walk(box);
    return rows_;
}

void OrderListIndex::applyHeard(const std::shared_ptr<yurn::BoxImpl> &box)
{
    const std::vector<yurn::Key> keys = heard_.take();
    if (keys.empty())
        return;
    bool moved = false;
    auto digestOf = [](const std::shared_ptr<const void> &d) { return std::static_pointer_cast<const OrderDigest>(d); };
    for (const yurn::Key &key : keys) {
        const std::shared_ptr<const void> digest = box->digest(key);
        const auto at = std::lower_bound(rows_.begin(), rows_.end(), key, [](const OrderRow &row, const yurn::Key &k) {
            return OrderKeys::compare(row.key_, k) < 0;
        });
        const bool here = at != rows_.end() && OrderKeys::compare(at->key_, key) == 0;
        if (digest) {
            if (here && at->digest_.get() == digest.get())
                continue; // heard twice, or told already by a walk
            ++lastRead_;
            ++generation_;
            if (here) {
                *at = OrderRow(OrderRow::MadeByIndex(), at->key_, digestOf(digest), currency_);
                changed_.push_back(std::size_t(at - rows_.begin()));
            } else {
                rows_.insert(at, OrderRow(OrderRow::MadeByIndex(), OrderKeys::idOf(key), digestOf(digest), currency_));
                moved = true;
            }
        } else if (here) {
            ++generation_;
            rows_.erase(at);
            moved = true;
        }
    }
    if (moved) {
        // Rows moved in memory: the next search starts afresh.
        lastSearch_.reset();
        changed_.clear();
    }
}

void OrderListIndex::walk(const std::shared_ptr<yurn::BoxImpl> &box)
{
    lastWalked_ = true;
    auto digestOf = [](const std::shared_ptr<const void> &d) { return std::static_pointer_cast<const OrderDigest>(d); };

    // The usual case: the same keys as last time, a few of them stored anew. The rows
    // are brought up to date where they stand.
    bool sameKeys = rows_.size() == box->length();
    if (sameKeys) {
        std::size_t i = 0;
        box->forEachDigest([&](const yurn::Key &key, const std::shared_ptr<const void> &digest) {
            OrderRow &row = rows_[i];
            // A digest belongs to one key: the same digest, the same key.
            if (!digest || (row.digest_.get() != digest.get() && OrderKeys::compare(row.key_, key) != 0)) {
                sameKeys = false;
                return false;
            }
            if (row.digest_.get() != digest.get()) {
                ++lastRead_;
                row = OrderRow(OrderRow::MadeByIndex(), row.key_, digestOf(digest), currency_);
                changed_.push_back(i);
            }
            ++i;
            return true;
        });
        if (sameKeys) {
            if (lastRead_ > 0)
                ++generation_;
            return;
        }
    }
    ++generation_;
    lastSearch_.reset(); // the rows move: the next search starts afresh
    changed_.clear();

    // Keys came or went: a new list, keeping the rows that are still valid (both lists
    // are in the box's key order, so they are walked side by side).
    std::vector<OrderRow> next;
    next.reserve(box->length());
    std::size_t cursor = 0;
    box->forEachDigest([&](const yurn::Key &key, const std::shared_ptr<const void> &digest) {
        if (!digest)
            return true;
        if (cursor < rows_.size() && rows_[cursor].digest_.get() == digest.get()) {
            next.push_back(std::move(rows_[cursor++])); // the same digest, the same key
            return true;
        }
        int order = 1;
        while (cursor < rows_.size() && (order = OrderKeys::compare(rows_[cursor].key_, key)) < 0)
            ++cursor;
        if (cursor < rows_.size() && order == 0 && rows_[cursor].digest_.get() == digest.get()) {
            next.push_back(std::move(rows_[cursor++]));
            return true;
        }
        ++lastRead_;
        next.emplace_back(OrderRow::MadeByIndex(), cursor < rows_.size() && order == 0 ? rows_[cursor].key_ : OrderKeys::idOf(key),
                          digestOf(digest), currency_);
        return true;
    });
    rows_ = std::move(next);
}

OrderListIndex::FilterKey OrderListIndex::filterKey(const FilterProvider &f)
{
    return {f.minAmount, f.maxAmount, f.startDate,  f.endDate, f.dueStartDate,
            f.dueEndDate, f.useDueDate, f.useDate, f.payableFilter};
}

const OrderListIndex::Shown &OrderListIndex::shown(const QString &query, const QString &sortLabel,
                                                   const FilterProvider &filter, bool reversed)
{
    ShownFor wanted{generation_, query, sortLabel, filterKey(filter), reversed};
    if (shownFor_ && *shownFor_ == wanted && shown_.rows)
        return shown_;
    const auto &searched = search(query, sortLabel);
    auto rows = std::make_shared<std::vector<ListedOrder>>();
    rows->reserve(searched.size());
    double sum = 0;
    const RowFilter rowFilter(filter);
    for (const OrderRow *row : searched)
        if (rowFilter.passes(*row)) {
            rows->emplace_back(row->keyId(), row->sharedDigest(), row->payable);
            sum += row->payable;
        }
    if (reversed)
        std::reverse(rows->begin(), rows->end());
    shown_ = Shown{std::move(rows), searched.size(), sum};
    shownFor_ = std::move(wanted);
    return shown_;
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
        return r.billNumber().value_or(0);
    case SortBy::table:
        return r.tableNumber().value_or(0);
    case SortBy::due:
        return r.dueMicros().value_or(floor);
    case SortBy::keyOrder:
        break;
    }
    return 0;
}

OrderListIndex::SortBy OrderListIndex::sortByOf(const QString &sortLabel)
{
    if (sortLabel == QStringLiteral("تاریخ ثبت"))
        return SortBy::created;
    if (sortLabel == QStringLiteral("تاریخ ویرایش"))
        return SortBy::modified;
    if (sortLabel == QStringLiteral("شماره فاکتور"))
        return SortBy::number;
    if (sortLabel == QStringLiteral("شماره میز"))
        return SortBy::table;
    if (sortLabel == QStringLiteral("تاریخ تسویه"))
        return SortBy::due;
    return SortBy::keyOrder;
}

void OrderListIndex::sort(std::vector<const OrderRow *> &rows, SortBy by, std::vector<SortKey> &keyed)
{
    if (by == SortBy::keyOrder)
        return;
    // Sorted on keys held inline, without chasing a row for every comparison; equal keys
    // keep key order (a row's place in its index).
    keyed.clear();
    keyed.reserve(rows.size());
    bool inPlaceOrder = true; // listed by their place in the index, as searches list them
    for (const OrderRow *row : rows) {
        if (!keyed.empty() && !(keyed.back().row < row))
            inPlaceOrder = false;
        keyed.push_back({sortKey(by, *row), row});
    }
    if (inPlaceOrder) {
        radixSort(keyed);
    } else {
        std::sort(keyed.begin(), keyed.end(), [](const SortKey &a, const SortKey &b) {
            return a.key != b.key ? a.key > b.key : a.row < b.row;
        });
    }
    for (std::size_t i = 0; i < keyed.size(); ++i)
        rows[i] = keyed[i].row;
}

void OrderListIndex::radixSort(std::vector<SortKey> &keyed)
{
    const std::size_t n = keyed.size();
    // Already newest first (a store whose keys follow its dates): nothing to move.
    bool sorted = true;
    for (std::size_t i = 1; i < n && sorted; ++i)
        sorted = keyed[i - 1].key >= keyed[i].key;
    if (sorted)
        return;
    // Highest first as ascending unsigned numbers: flip the sign bit, then every bit.
    auto digitsOf = [](std::int64_t key) { return ~(std::uint64_t(key) ^ (std::uint64_t(1) << 63)); };
    std::array<std::array<std::uint32_t, 256>, 8> counts{};
    for (const SortKey &k : keyed) {
        const std::uint64_t d = digitsOf(k.key);
        for (int b = 0; b < 8; ++b)
            ++counts[std::size_t(b)][(d >> (8 * b)) & 0xff];
    }
    std::vector<SortKey> other(n);
    std::vector<SortKey> *from = &keyed, *to = &other;
    for (int b = 0; b < 8; ++b) {
        auto &count = counts[std::size_t(b)];
        if (count[(digitsOf(keyed.front().key) >> (8 * b)) & 0xff] == n)
            continue; // every key has this byte
        std::array<std::uint32_t, 256> start;
        std::uint32_t at = 0;
        for (std::size_t v = 0; v < 256; ++v) {
            start[v] = at;
            at += count[v];
        }
        for (const SortKey &k : *from)
            (*to)[start[(digitsOf(k.key) >> (8 * b)) & 0xff]++] = k;
        std::swap(from, to);
    }
    if (from != &keyed)
        keyed.swap(*from);
}

std::vector<const OrderRow *> OrderListIndex::search(std::vector<const OrderRow *> rows, const QString &query,
                                                     const QString &sortLabel)
{
    const OrderRow::Query q(prepared(query));
    if (!q.text().isEmpty())
        std::erase_if(rows, [&](const OrderRow *row) { return !row->matches(q); });
    std::vector<SortKey> keyed;
    sort(rows, sortByOf(sortLabel), keyed);
    return rows;
}

const std::vector<const OrderRow *> &OrderListIndex::search(const QString &query, const QString &sortLabel) const
{
    const OrderRow::Query q(prepared(query));
    const SortBy by = sortByOf(sortLabel);

    // Newest or highest first; equal keys keep the box's key order (a row's place in rows_).
    auto before = [&](const OrderRow *a, const OrderRow *b) {
        const std::int64_t ka = sortKey(by, *a), kb = sortKey(by, *b);
        return ka != kb ? ka > kb : a < b;
    };
    auto &out = searchBuffer_;

    // The same search as last time with a few orders stored anew: those rows are taken
    // out and put back at their new places.
    if (lastSearch_ && lastSearch_->query == q.text() && lastSearch_->by == by && changed_.size() <= 64) {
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
    sort(out, by, sortBuffer_);
    lastSearch_ = LastSearch{q.text(), by};
    changed_.clear();
    return out;
}

OrderListIndex::RowFilter::RowFilter(const FilterProvider &f)
    : filter_(f), startMs_(msOf(f.startDate)), endMs_(msOf(f.endDate)), dueStartMs_(msOf(f.dueStartDate)),
      dueEndMs_(msOf(f.dueEndDate))
{
}

bool OrderListIndex::RowFilter::passes(const OrderRow &row) const
{
    const FilterProvider &f = filter_;
    if (!f.payableFilter.accepts(row.payable))
        return false;
    if (startMs_ && !inRange(row.orderMicros, *startMs_, endMs_))
        return false;
    if (f.useDueDate || dueStartMs_) {
        // The due date lies in the digest: read only when a filter asks for it.
        const std::optional<std::int64_t> due = row.dueMicros();
        if (!due) {
            if (f.useDueDate)
                return false;
        } else if (dueStartMs_ && !inRange(*due, *dueStartMs_, dueEndMs_)) {
            return false;
        }
    }
    if (f.minAmount) {
        const double tenth = row.payable / 10;
        if (tenth < *f.minAmount || (f.maxAmount && tenth > *f.maxAmount))
            return false;
    }
    return true;
}

bool OrderListIndex::passes(const FilterProvider &f, const OrderRow &row) { return RowFilter(f).passes(row); }
