#include "adapters/builtin_adapters.h"

namespace yurn {

static std::int64_t checkedMilliseconds(std::int64_t ms)
{
    if (ms < -kMaxDateTimeMilliseconds || ms > kMaxDateTimeMilliseconds)
        throw std::out_of_range("DateTime is outside valid range: " + std::to_string(ms));
    return ms;
}

Value DateTimeWithTimezoneAdapter::readValue(BinaryReader &reader)
{
    const std::int64_t ms = checkedMilliseconds(reader.readInt());
    const bool utc = reader.readByte() != 0;
    return Value(DateTime::fromMillisecondsSinceEpoch(ms, utc));
}

void DateTimeWithTimezoneAdapter::writeValue(BinaryWriter &writer, const Value &value)
{
    const DateTime d = value.asDateTime();
    writer.writeInt(checkedMilliseconds(d.millisecondsSinceEpoch()));
    writer.writeBool(d.isUtc);
}

Value DateTimeAdapter::readValue(BinaryReader &reader)
{
    const std::int64_t ms = checkedMilliseconds(reader.readInt());
    return Value(DateTimeWithoutTZ{ms * 1000});
}

void DateTimeAdapter::writeValue(BinaryWriter &writer, const Value &value)
{
    writer.writeInt(checkedMilliseconds(value.asDateTimeWithoutTZ().millisecondsSinceEpoch()));
}

Value BigIntAdapter::readValue(BinaryReader &reader)
{
    const int n = reader.readByte();
    return Value(BigInt::parse(reader.readString(static_cast<std::size_t>(n))));
}

void BigIntAdapter::writeValue(BinaryWriter &writer, const Value &value)
{
    const std::string &text = value.asBigInt().toString();
    if (text.size() > 255)
        throw std::invalid_argument("A big integer of more than 255 digits cannot be stored.");
    writer.writeByte(static_cast<int>(text.size()));
    writer.writeString(text, false);
}

} // namespace yurn
