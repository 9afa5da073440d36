#include "binary/encoded_fields.h"

#include <cstring>
#include <stdexcept>

#include "binary/binary_reader_impl.h"
#include "binary/value_scan.h"

namespace yurn {

EncodedFields::EncodedFields(const std::uint8_t *data, std::size_t size, const TypeRegistry *registry)
    : data_(data), size_(size), registry_(registry)
{
    if (size_ == 0)
        throw std::out_of_range("Not enough bytes available.");
    remaining_ = data_[0];
}

std::size_t EncodedFields::endOfCurrent()
{
    if (currentEnd_ == 0) {
        ValueScan skip(data_, size_, registry_, false);
        currentEnd_ = skip.value(valueAt_);
    }
    return currentEnd_;
}

bool EncodedFields::next()
{
    if (number_ >= 0) {
        position_ = endOfCurrent();
        number_ = -1;
    }
    if (remaining_ == 0)
        return false;
    if (position_ + 2 > size_)
        throw std::out_of_range("Not enough bytes available.");
    --remaining_;
    number_ = data_[position_];
    valueAt_ = position_ + 1;
    currentEnd_ = 0;
    return true;
}

std::size_t EncodedFields::end()
{
    while (next()) {
    }
    return position_;
}

Value EncodedFields::value() const
{
    BinaryReaderImpl reader(data_, size_, registry_);
    reader.seek(valueAt_);
    return reader.read();
}

double EncodedFields::numberValue(double fallback) const
{
    const int t = type();
    if ((t != 1 && t != 2) || valueAt_ + 9 > size_)
        return fallback;
    double d;
    std::memcpy(&d, data_ + valueAt_ + 1, 8);
    if (t == 1) // stored integers are read back as the reader does: truncated, within 64 bits
        return static_cast<double>(BinaryReaderImpl(data_ + valueAt_ + 1, 8, registry_).readInt());
    return d;
}

std::string_view EncodedFields::text() const
{
    if (type() != 4 || valueAt_ + 5 > size_)
        return {};
    std::uint32_t n;
    std::memcpy(&n, data_ + valueAt_ + 1, 4);
    if (n > size_ - valueAt_ - 5)
        return {};
    return {reinterpret_cast<const char *>(data_ + valueAt_ + 5), n};
}

void EncodedFields::visitRecord(const std::function<void(EncodedFields &)> &visit)
{
    if (type() < 32)
        return;
    EncodedFields record(data_ + valueAt_ + 1, size_ - valueAt_ - 1, registry_);
    visit(record);
    currentEnd_ = valueAt_ + 1 + record.end();
}

void EncodedFields::forEachRecord(const std::function<void(EncodedFields &)> &visit)
{
    if (type() != 10 || valueAt_ + 5 > size_)
        return;
    std::uint32_t n;
    std::memcpy(&n, data_ + valueAt_ + 1, 4);
    std::size_t at = valueAt_ + 5;
    for (std::uint32_t i = 0; i < n; ++i) {
        if (at >= size_)
            throw std::out_of_range("Not enough bytes available.");
        if (data_[at] < 32) { // not a record: passed over
            ValueScan skip(data_, size_, registry_, false);
            at = skip.value(at);
            continue;
        }
        EncodedFields record(data_ + at + 1, size_ - at - 1, registry_);
        visit(record);
        at += 1 + record.end();
    }
    currentEnd_ = at;
}

} // namespace yurn
