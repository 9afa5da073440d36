// BinaryWriter: how a record adapter writes a record's fields.
//
// The engine writes the record's type byte before calling the adapter. An adapter
// writes the number of fields, then each field's number and value:
//
//   void PaymentAdapter::write(BinaryWriter &w, const Payment &p) {
//       w.writeByte(3);
//       w.writeByte(0); w.write(Value(p.paymentId));      // text   -> type 4
//       w.writeByte(1); w.write(Value(p.amount));         // double -> type 2
//       w.writeByte(2); w.write(p.date ? Value(*p.date) : Value()); // date-time or null
//   }
//
// A nested record is written with write(Value::object(ptr)) (its own adapter runs);
// a list of records as write(Value(List{Value::object(a), Value::object(b)})).
// Every write may throw YurnError (no adapter for a value) or std::invalid_argument
// (a key or value the file cannot hold).
#pragma once

#include <cstdint>
#include <string_view>

#include "util/value.h"

namespace yurn {

class YurnListImpl;

class BinaryWriter {
public:
    virtual ~BinaryWriter() = default;

    virtual void writeByte(int byte) = 0;                 // the low 8 bits
    virtual void writeInt(std::int64_t value) = 0;        // as f64, no type byte
    virtual void writeDouble(double value) = 0;           // f64, no type byte
    virtual void writeBool(bool value) = 0;               // one byte
    virtual void writeString(std::string_view utf8, bool writeByteCount = true) = 0;
    virtual void writeByteList(const Bytes &bytes) = 0;
    virtual void writeIntList(const IntList &list) = 0;
    virtual void writeDoubleList(const DoubleList &list) = 0;
    virtual void writeBoolList(const BoolList &list) = 0;
    virtual void writeStringList(const StringList &list) = 0;
    virtual void writeList(const List &list) = 0;
    virtual void writeMap(const ValueMap &map) = 0;
    virtual void writeYurnList(YurnListImpl &list) = 0;
    virtual void writeKey(const Key &key) = 0;
    // A value with its type byte.
    virtual void write(const Value &value) = 0;
};

} // namespace yurn
