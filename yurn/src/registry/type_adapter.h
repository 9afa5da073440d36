// TypeAdapter<T>: turns records of class T into bytes and back.
//
//   class PaymentAdapter : public yurn::TypeAdapter<Payment> {
//   public:
//       int typeId() const override { return 3; }   // 0..223; stored as 35
//       std::shared_ptr<Payment> read(yurn::BinaryReader &r) override;
//       void write(yurn::BinaryWriter &w, const Payment &p) override;
//   };
//
//   yurn::Yurn::registerAdapter(std::make_shared<PaymentAdapter>());
//
// write() is called after the engine wrote the type byte; read() after it read it.
// See binary/binary_writer.h and binary/binary_reader.h for the field coding.
#pragma once

#include <memory>
#include <string>
#include <typeindex>

#include "binary/binary_reader.h"
#include "binary/binary_writer.h"
#include "util/value.h"

namespace yurn {

class TypeRegistry;

// The registry's view of an adapter: values in, values out.
class AnyAdapter {
public:
    virtual ~AnyAdapter() = default;
    virtual int typeId() const = 0;
    // The value's exact run-time type is the adapter's type.
    virtual bool matchesRuntimeType(const Value &value) const = 0;
    // The value is of the adapter's type or of a type derived from it.
    virtual bool matchesType(const Value &value) const = 0;
    virtual Value readValue(BinaryReader &reader) = 0;
    virtual void writeValue(BinaryWriter &writer, const Value &value) = 0;
    // The type index of values it matches exactly (typeid(void) when not a record type).
    virtual std::type_index valueType() const = 0;
    // True when write() puts a byte with the number of fields, then for each field a
    // byte with its number and a value with its type byte. The opening pass then checks
    // such records without decoding them.
    virtual bool fieldLayout() const { return false; }

    // A small summary of a record, kept beside the box's index so that walks over many
    // records (a list of orders) need not decode them; nullptr for a type without one.
    // Made from the record when it is put, and at opening from its coded bytes (the
    // bytes after its type byte, already checked by ValueScan) without decoding all of it.
    virtual bool makesDigests() const { return false; }
    virtual std::shared_ptr<const void> digest(const Value &) const { return nullptr; }
    virtual std::shared_ptr<const void> digestEncoded(const std::uint8_t *, std::size_t,
                                                      const TypeRegistry *) const
    {
        return nullptr;
    }
};

template <class T>
class TypeAdapter : public AnyAdapter {
public:
    using ValueType = T;

    virtual std::shared_ptr<T> read(BinaryReader &reader) = 0;
    virtual void write(BinaryWriter &writer, const T &object) = 0;

    bool matchesRuntimeType(const Value &value) const override
    {
        const auto *o = value.getIf<ObjectValue>();
        return o && o->type == std::type_index(typeid(T));
    }
    bool matchesType(const Value &value) const override { return value.isObjectOf<T>(); }
    Value readValue(BinaryReader &reader) override { return Value::object(read(reader)); }
    void writeValue(BinaryWriter &writer, const Value &value) override { write(writer, *value.asObject<T>()); }
    std::type_index valueType() const override { return std::type_index(typeid(T)); }
};

} // namespace yurn
