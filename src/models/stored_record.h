#pragma once

#include <type_traits>
#include <utility>

#include "object/yurn_object.h"

// The base of every record: the engine's stored object plus the record's plain fields.
//
// Fields is a plain struct holding the record's public fields, compared field by field.
// A copy of a record carries its fields only: it is a new object that no box holds yet,
// as every embedded copy (the lines of an order, the user of a bill) must be. A move is
// the same, with the fields moved rather than copied.
template <class Fields>
class StoredRecord : public yurn::YurnObject, public Fields
{
public:
    StoredRecord() = default;
    StoredRecord(const StoredRecord &other) : yurn::YurnObject(), Fields(other) {}
    StoredRecord(StoredRecord &&other) noexcept(std::is_nothrow_move_constructible_v<Fields>)
        : yurn::YurnObject(), Fields(std::move(static_cast<Fields &>(other)))
    {
    }
    StoredRecord &operator=(const StoredRecord &other)
    {
        Fields::operator=(other);
        return *this;
    }
    StoredRecord &operator=(StoredRecord &&other) noexcept(std::is_nothrow_move_assignable_v<Fields>)
    {
        Fields::operator=(std::move(static_cast<Fields &>(other)));
        return *this;
    }
    ~StoredRecord() override = default;

    const Fields &fields() const { return *this; }
    bool operator==(const StoredRecord &other) const { return fields() == other.fields(); }
};
