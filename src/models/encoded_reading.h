#pragma once

// Small readers of record fields in their stored bytes (EncodedFields), for the records
// read without being decoded (EncodedOrder, EncodedBill). Each gives false when the field
// holds a kind the record's own reading would refuse.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "binary/encoded_fields.h"
#include "models/date_time.h"

namespace EncodedReading {

// The value type bytes the fields are written with (see the engine's value coding).
constexpr int kNull = 0;
constexpr int kInt = 1;
constexpr int kDouble = 2;
constexpr int kBool = 3;
constexpr int kText = 4;

constexpr int recordByte(int adapterId) { return adapterId + 32; }

constexpr std::uint64_t fields(std::initializer_list<int> numbers)
{
    std::uint64_t mask = 0;
    for (int n : numbers)
        mask |= std::uint64_t(1) << n;
    return mask;
}

inline bool isNumber(const yurn::EncodedFields &f) { return f.type() == kInt || f.type() == kDouble; }

// A text field, or none when it holds null.
inline bool optText(const yurn::EncodedFields &f, std::optional<std::string_view> &to)
{
    if (f.type() == kNull) {
        to.reset();
        return true;
    }
    if (f.type() != kText)
        return false;
    to = f.text();
    return true;
}

inline bool optNumber(const yurn::EncodedFields &f, std::optional<double> &to)
{
    if (f.type() == kNull) {
        to.reset();
        return true;
    }
    if (!isNumber(f))
        return false;
    to = f.numberValue();
    return true;
}

inline bool optFlag(const yurn::EncodedFields &f, std::optional<bool> &to)
{
    if (f.type() == kNull) {
        to.reset();
        return true;
    }
    if (f.type() != kBool)
        return false;
    to = f.value().asBool();
    return true;
}

inline bool micros(const yurn::EncodedFields &f, std::int64_t &to)
{
    const yurn::Value v = f.value();
    if (!v.isDateTime())
        return false;
    to = DateTimes::micros(v.asDateTime());
    return true;
}

// A staff user's name from a field holding a user record (of the adapter's type byte),
// or none when it holds null.
inline bool optUserName(yurn::EncodedFields &f, int userByte, std::optional<std::string_view> &to)
{
    to.reset();
    if (f.type() == kNull)
        return true;
    if (f.type() != userByte)
        return false;
    bool ok = true;
    f.visitRecord([&](yurn::EncodedFields &user) {
        std::optional<std::string_view> name;
        while (ok && user.next(fields({0})))
            ok = optText(user, name) && name;
        ok = ok && name;
        if (ok)
            to = *name;
    });
    return ok;
}

// Visits the record at `index` of the list of records in field `listField` of a record of
// type byte `recordType` (the last such field counts); false when the bytes hold no such
// record or `visit` gives false.
template <class Visit>
bool visitListRecord(const std::uint8_t *data, std::size_t size, const yurn::TypeRegistry *registry, int recordType,
                     int listField, int index, int elementType, Visit visit)
{
    if (size < 2 || data[0] != recordType || index < 0)
        return false;
    bool found = false;
    try {
        yurn::EncodedFields f(data + 1, size - 1, registry, data[0]);
        while (f.next(fields({listField}))) {
            found = false;
            int at = 0;
            f.forEachRecord([&](yurn::EncodedFields &record) {
                if (at++ == index)
                    found = record.recordType() == elementType && visit(record);
            });
        }
    } catch (const std::exception &) {
        return false;
    }
    return found;
}

} // namespace EncodedReading
