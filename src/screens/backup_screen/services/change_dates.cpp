#include "screens/backup_screen/services/change_dates.h"

#include <cstdint>
#include <vector>

#include "binary/encoded_fields.h"
#include "common/time/clock.h"
#include "box/held_values.h"
#include "models/date_time.h"
#include "models/encoded_reading.h"
#include "services/yurn_boxes.h"

namespace ChangeDates {

namespace {

qint64 millis(const DateTime &d) { return qint64(DateTimes::micros(d) / 1000); }

std::optional<qint64> millis(const std::optional<DateTime> &d)
{
    return d ? std::optional<qint64>(millis(*d)) : std::nullopt;
}

// The field the adapter of each record writes modifiedDate under (and its stock, for the
// records that hold one).
template <class R> struct Field;
template <> struct Field<RawWare> { static constexpr int number = 7; static constexpr int stock = 5; };
template <> struct Field<Item> { static constexpr int number = 6; static constexpr int stock = 12; };
template <> struct Field<User> { static constexpr int number = 12; };
template <> struct Field<Bill> { static constexpr int number = 11; };

template <class R> struct AdapterOf;
template <> struct AdapterOf<RawWare> { using type = RawWareAdapter; };
template <> struct AdapterOf<Item> { using type = ItemAdapter; };
template <> struct AdapterOf<User> { using type = UserAdapter; };
template <> struct AdapterOf<Bill> { using type = BillAdapter; };

// The field's date from the record's stored bytes: true with `to` set (none for a null
// field, or no such field), false when the bytes hold something else.
bool fromBytes(const yurn::HeldValue &v, int recordByte, int field, std::optional<qint64> &to)
{
    if (!v.encoded || v.size < 2 || v.encoded[0] != recordByte)
        return false;
    to.reset();
    yurn::EncodedFields f(v.encoded + 1, v.size - 1, v.registry, v.encoded[0]);
    while (f.next(EncodedReading::fields({field}))) {
        if (f.type() == EncodedReading::kNull) {
            to.reset();
            continue;
        }
        std::int64_t micros = 0;
        if (!EncodedReading::micros(f, micros))
            return false;
        to = qint64(micros / 1000);
    }
    return true;
}

// The field's number from the record's stored bytes, as fromBytes reads a date.
bool numberFromBytes(const yurn::HeldValue &v, int recordByte, int field, std::optional<double> &to)
{
    if (!v.encoded || v.size < 2 || v.encoded[0] != recordByte)
        return false;
    to.reset();
    yurn::EncodedFields f(v.encoded + 1, v.size - 1, v.registry, v.encoded[0]);
    while (f.next(EncodedReading::fields({field})))
        if (!EncodedReading::optNumber(f, to))
            return false;
    return true;
}

// A value of the record stored under `key`: read by `fromStored` from its stored bytes
// when the box holds it so, else taken by `fromRecord` from the decoded record.
template <class R, class T, class FromStored, class FromRecord>
std::optional<T> storedValue(const yurn::Box<R> &box, const yurn::Key &key, FromStored fromStored,
                             FromRecord fromRecord)
{
    try {
        yurn::HeldValue held;
        if (!yurn::heldValue(box.raw(), key, held))
            return std::nullopt;
        if (held.isStored() && !held.decoded) {
            thread_local std::vector<std::uint8_t> scratch;
            std::optional<T> value;
            if (fromStored(yurn::loadHeld(held, scratch), EncodedReading::recordByte(AdapterOf<R>::type::id), value))
                return value;
        }
        const std::shared_ptr<R> r = box.get(key);
        return r ? fromRecord(*r) : std::nullopt;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

template <class R>
std::optional<qint64> storedOf(const yurn::Box<R> &box, const yurn::Key &key)
{
    return storedValue<R, qint64>(
        box, key,
        [](const yurn::HeldValue &v, int recordByte, std::optional<qint64> &to) {
            return fromBytes(v, recordByte, Field<R>::number, to);
        },
        [](const R &r) { return of(r); });
}

template <class R>
std::optional<double> stockStoredOf(const yurn::Box<R> &box, const yurn::Key &key)
{
    return storedValue<R, double>(
        box, key,
        [](const yurn::HeldValue &v, int recordByte, std::optional<double> &to) {
            return numberFromBytes(v, recordByte, Field<R>::stock, to);
        },
        [](const R &r) { return stockOf(r); });
}

} // namespace

qint64 nowMillis() { return Clock::isReplaced() ? Clock::now().toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch(); }

bool storedIsNewer(std::optional<qint64> stored, std::optional<qint64> copy)
{
    if (!stored || !copy)
        return false;
    if (*copy > nowMillis())
        return *stored != *copy;
    return *stored > *copy;
}

std::optional<qint64> of(const RawWare &r) { return millis(r.modifiedDate); }
std::optional<qint64> of(const Item &r) { return millis(r.modifiedDate); }
std::optional<qint64> of(const User &r) { return millis(r.modifiedDate); }
std::optional<qint64> of(const Bill &r) { return millis(r.modifiedDate); }
std::optional<qint64> of(const Order &r) { return millis(r.modifiedDate); }

std::optional<qint64> stored(const yurn::Box<RawWare> &box, const yurn::Key &key) { return storedOf(box, key); }
std::optional<qint64> stored(const yurn::Box<Item> &box, const yurn::Key &key) { return storedOf(box, key); }
std::optional<qint64> stored(const yurn::Box<User> &box, const yurn::Key &key) { return storedOf(box, key); }
std::optional<qint64> stored(const yurn::Box<Bill> &box, const yurn::Key &key) { return storedOf(box, key); }

std::optional<double> storedStock(const yurn::Box<RawWare> &box, const yurn::Key &key) { return stockStoredOf(box, key); }
std::optional<double> storedStock(const yurn::Box<Item> &box, const yurn::Key &key) { return stockStoredOf(box, key); }

std::optional<qint64> stored(const yurn::Box<Order> &box, const yurn::Key &key)
{
    try {
        if (const auto digest = std::static_pointer_cast<const OrderDigest>(box.raw().digest(key)))
            return qint64(digest->modifiedMicros() / 1000);
        const std::shared_ptr<Order> r = box.get(key);
        return r ? of(*r) : std::nullopt;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

void StockMoves::noteDate(std::optional<qint64> date)
{
    if (date && *date <= m_now && (!m_backupLatest || *date > *m_backupLatest))
        m_backupLatest = date;
}

void StockMoves::noteMove(const QString &wareId, const Move &move)
{
    if (wareId.isEmpty())
        return;
    auto it = m_backupMoves.find(wareId);
    if (it == m_backupMoves.end())
        m_backupMoves.insert(wareId, move);
    else if (move.date > it->date)
        *it = move;
}

void StockMoves::note(const Order &r)
{
    const std::optional<qint64> date = of(r);
    noteDate(date);
    if (!date)
        return;
    const Move move{false, r.orderId, *date};
    for (const Item &line : r.items)
        for (const RawWare &ingredient : line.ingredients)
            noteMove(ingredient.wareId, move);
}

void StockMoves::note(const Bill &r)
{
    const std::optional<qint64> date = of(r);
    noteDate(date);
    if (!date)
        return;
    const Move move{true, r.billId, *date};
    for (const Purchase &line : r.purchases)
        if (line.wareId)
            noteMove(*line.wareId, move);
}

void StockMoves::note(const DB &db)
{
    noteAll(db.orders);
    noteAll(db.bills);
    noteAll(db.items);
    noteAll(db.wares);
    if (db.customers)
        noteAll(*db.customers);
}

void StockMoves::readStore()
{
    m_movedInStore.clear();
    m_backupNewer.clear();
    m_storeUnread = false;
    try {
        m_lineage = StoreMarks::Lineage(m_mark, m_mark ? StoreMarks::read() : std::nullopt);
    } catch (const std::exception &) {
        m_lineage = StoreMarks::Lineage(); // the store's marks cannot be read: the dates tell
    }
    // Decoded only when changed after the backup: the few records since.
    const std::optional<qint64> backupMoment = moment();
    auto since = [&backupMoment](std::optional<qint64> date) { return date && (!backupMoment || *date > *backupMoment); };
    try {
        const bool ordersOpen = YurnBoxes::isOpen(YurnBoxes::orderDb);
        const bool billsOpen = YurnBoxes::isOpen(YurnBoxes::billDb);
        if (ordersOpen) {
            const yurn::Box<Order> orders = YurnBoxes::getOrders();
            for (const yurn::Key &key : orders.keys()) {
                if (!since(stored(orders, key)))
                    continue;
                if (const std::shared_ptr<Order> order = orders.get(key))
                    for (const Item &line : order->items)
                        for (const RawWare &ingredient : line.ingredients)
                            m_movedInStore.insert(ingredient.wareId);
            }
        }
        if (billsOpen) {
            const yurn::Box<Bill> bills = YurnBoxes::getBills();
            for (const yurn::Key &key : bills.keys()) {
                if (!since(stored(bills, key)))
                    continue;
                if (const std::shared_ptr<Bill> bill = bills.get(key))
                    for (const Purchase &line : bill->purchases)
                        if (line.wareId)
                            m_movedInStore.insert(*line.wareId);
            }
        }
        for (auto it = m_backupMoves.cbegin(); it != m_backupMoves.cend(); ++it) {
            const QByteArray id = it->id.toUtf8();
            if (id.isEmpty() || id.size() > 255 || !(it->bill ? billsOpen : ordersOpen))
                continue;
            const yurn::Key key(id.toStdString());
            const std::optional<qint64> held =
                it->bill ? stored(YurnBoxes::getBills(), key) : stored(YurnBoxes::getOrders(), key);
            const bool stored = it->bill ? YurnBoxes::getBills().containsKey(key) : YurnBoxes::getOrders().containsKey(key);
            if (!stored || (held && *held < it->date))
                m_backupNewer.insert(it.key());
        }
    } catch (const std::exception &) {
        // A record that cannot be read tells nothing: every differing stock is asked about.
        m_storeUnread = true;
    }
}

bool StockMoves::movedInStore(const QString &wareId) const
{
    return m_storeUnread || m_movedInStore.contains(wareId) || !m_backupNewer.contains(wareId);
}

} // namespace ChangeDates
