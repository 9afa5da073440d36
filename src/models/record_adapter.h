#pragma once

#include <functional>
#include <typeinfo>

#include "models/record_fields.h"
#include "registry/type_adapter.h"

// The base of the record adapters: a fixed type id, stored by the engine as id + 32.
// Two adapters are equal when they are of the same adapter class with the same id; an
// adapter's hash is the hash of its id.
template <class T, int Id>
class RecordAdapter : public yurn::TypeAdapter<T>
{
public:
    static constexpr int id = Id;
    int typeId() const override { return Id; }
    std::size_t hash() const { return std::hash<int>()(Id); }
    bool fieldLayout() const override { return true; } // written through FieldWriter
};

inline bool sameAdapter(const yurn::AnyAdapter &a, const yurn::AnyAdapter &b)
{
    return typeid(a) == typeid(b) && a.typeId() == b.typeId();
}
