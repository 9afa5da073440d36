// The engine's own adapters, registered under their stored ids (no offset of 32):
// 18 date-times (ms since the epoch + UTC flag), 16 date-times without zone (ms),
// 17 big integers (one byte of length + decimal text).
#pragma once

#include "registry/type_adapter.h"

namespace yurn {

// Milliseconds allowed either side of the epoch (100,000,000 days).
constexpr std::int64_t kMaxDateTimeMilliseconds = 8640000000000000LL;

class DateTimeWithTimezoneAdapter : public AnyAdapter {
public:
    int typeId() const override { return 18; }
    bool matchesRuntimeType(const Value &v) const override { return v.kind() == Value::Kind::DateTime; }
    bool matchesType(const Value &v) const override { return v.isDateTime(); }
    Value readValue(BinaryReader &reader) override;
    void writeValue(BinaryWriter &writer, const Value &value) override;
    std::type_index valueType() const override { return typeid(DateTime); }
};

class DateTimeAdapter : public AnyAdapter {
public:
    int typeId() const override { return 16; }
    bool matchesRuntimeType(const Value &v) const override { return v.kind() == Value::Kind::DateTimeWithoutTZ; }
    bool matchesType(const Value &v) const override { return v.kind() == Value::Kind::DateTimeWithoutTZ; }
    Value readValue(BinaryReader &reader) override;
    void writeValue(BinaryWriter &writer, const Value &value) override;
    std::type_index valueType() const override { return typeid(DateTimeWithoutTZ); }
};

class BigIntAdapter : public AnyAdapter {
public:
    int typeId() const override { return 17; }
    bool matchesRuntimeType(const Value &v) const override { return v.kind() == Value::Kind::BigInt; }
    bool matchesType(const Value &v) const override { return v.kind() == Value::Kind::BigInt; }
    Value readValue(BinaryReader &reader) override;
    void writeValue(BinaryWriter &writer, const Value &value) override;
    std::type_index valueType() const override { return typeid(BigInt); }
};

} // namespace yurn
