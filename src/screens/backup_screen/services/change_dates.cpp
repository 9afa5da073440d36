#include "screens/backup_screen/services/change_dates.h"

#include <cstdint>
#include <vector>

#include "binary/encoded_fields.h"
#include "box/held_values.h"
#include "models/date_time.h"
#include "models/encoded_reading.h"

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

} // namespace ChangeDates
