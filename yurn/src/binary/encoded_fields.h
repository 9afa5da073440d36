// EncodedFields: the fields of a record coded with the field layout (a byte with the
// number of fields, then each field's number byte and its value), read one at a time
// from bytes a ValueScan has checked. Fields that are not asked for are skipped, not
// decoded: the way to take a few fields out of a large record.
//
//   EncodedFields f(data, size, registry);   // data at the count byte
//   while (f.next()) {                        // or f.next(1 << 4 | 1 << 0): those only
//       if (f.number() == 4) price = f.numberValue();
//       if (f.number() == 0) f.forEachRecord([&](EncodedFields &line) { ... });
//   }
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "util/value.h"

namespace yurn {

class TypeRegistry;

class EncodedFields {
public:
    // `recordType`: the type byte of the record the fields belong to, when known.
    EncodedFields(const std::uint8_t *data, std::size_t size, const TypeRegistry *registry, int recordType = 0);

    // Moves to the next field; false after the last.
    bool next();
    // Moves to the next field whose number is in `wanted` (bit n for number n), passing
    // the others over; false after the last.
    bool next(std::uint64_t wanted);
    int number() const { return number_; }
    // The type byte of the record these fields belong to (0 when not known).
    int recordType() const { return recordType_; }
    // The type byte of the field's value.
    int type() const { return data_[valueAt_]; }
    // The field's value, decoded.
    Value value() const;
    // The field's value as a number (integer or floating point), without decoding
    // anything else; 0 for any other kind.
    double numberValue(double fallback = 0) const;
    // The field's text as it stands in the bytes; empty for any other kind.
    std::string_view text() const;
    // For a field holding a list of records of the field layout: visits each record.
    // False when the field holds no such list, or when elements that are not records
    // were passed over.
    bool forEachRecord(const std::function<void(EncodedFields &)> &visit);
    // For a field holding one record of the field layout: visits it (nothing otherwise).
    void visitRecord(const std::function<void(EncodedFields &)> &visit);
    // Where the fields read so far end (after the last field once next() gave false).
    std::size_t end();

private:
    static constexpr int kMaxSkipDepth = 32; // deeper values are passed over by a scan
    std::size_t skip(std::size_t at, int depth) const;
    std::size_t endOfCurrent();

    const std::uint8_t *data_;
    std::size_t size_;
    const TypeRegistry *registry_;
    int recordType_;
    int remaining_ = 0;
    int number_ = -1;
    std::size_t valueAt_ = 0;
    std::size_t currentEnd_ = 0; // 0 until known
    std::size_t position_ = 1;   // where the next field starts, once the current one is passed
};

} // namespace yurn
