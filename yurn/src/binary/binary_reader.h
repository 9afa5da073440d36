// BinaryReader: how a record adapter reads back what its writer wrote.
//
//   std::shared_ptr<Payment> PaymentAdapter::read(BinaryReader &r) {
//       std::map<int, Value> fields;
//       const int n = r.readByte();
//       for (int i = 0; i < n; ++i) {
//           const int field = r.readByte();
//           fields[field] = r.read();
//       }
//       auto p = std::make_shared<Payment>();
//       p->paymentId = fields[0].asString(); // TypeError when absent (null) or of another kind
//       p->amount = fields[1].asNumber();    // an integer or a double
//       return p;
//   }
//
// A nested record comes back from read() as an object value (Value::asObject<T>()),
// a list of records as a List of object values. Short input throws std::out_of_range
// ("Not enough bytes available."), malformed UTF-8 FormatError, a type byte without
// adapter YurnError ("Cannot read, unknown typeId: ...").
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "util/value.h"

namespace yurn {

class BinaryReader {
public:
    virtual ~BinaryReader() = default;

    virtual std::size_t availableBytes() const = 0;
    virtual std::size_t usedBytes() const = 0;
    virtual void skip(std::size_t bytes) = 0;

    virtual int readByte() = 0;                 // 0..255
    virtual std::int64_t readInt() = 0;         // f64 truncated toward zero
    virtual double readDouble() = 0;
    virtual bool readBool() = 0;
    // Without a count, a u32 byte count comes first.
    virtual std::string readString(std::optional<std::size_t> byteCount = std::nullopt) = 0;
    virtual Bytes readByteList() = 0;
    virtual IntList readIntList() = 0;
    virtual DoubleList readDoubleList() = 0;
    virtual BoolList readBoolList() = 0;
    virtual StringList readStringList() = 0;
    virtual List readList() = 0;
    virtual ValueMap readMap() = 0;
    virtual Value readYurnList() = 0;
    virtual Key readKey() = 0;
    // A value with its type byte.
    virtual Value read() = 0;
};

} // namespace yurn
