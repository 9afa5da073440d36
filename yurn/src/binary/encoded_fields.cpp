/*
 * Walks the fields of one record in place, holding a single current field and working out where it
 * ends only when the walk moves on. next() sets number_ and valueAt_, and value(), numberValue()
 * and text() read from there without moving anything, so they need a next() that gave true before
 * them. endOfCurrent() keeps the end it finds in currentEnd_; visitRecord() and forEachRecord()
 * store theirs there too, so a nested value they have walked is not skipped again.
 */
#include "binary/encoded_fields.h"

#include <cstring>
#include <stdexcept>

#include "binary/binary_reader_impl.h"
#include "binary/value_scan.h"
#include "registry/type_registry.h"

namespace yurn {

EncodedFields::EncodedFields(const std::uint8_t *data, std::size_t size, const TypeRegistry *registry,
                             int recordType)
    : data_(data), size_(size), registry_(registry), recordType_(recordType)
{
    if (size_ == 0)
        throw std::out_of_range("Not enough bytes available.");
    remaining_ = data_[0];
}

// Where the value at `at` ends. Null, numbers, flags, texts, byte, number and text
// lists, lists, maps, date-times and records of the field layout are passed over here;
// anything else through a scan. A length past the bytes gives an end past them.
std::size_t EncodedFields::skip(std::size_t at, int depth) const
{
    if (at >= size_)
        throw std::out_of_range("Not enough bytes available.");
    const int type = data_[at++];
    const auto count = [&] {
        if (at + 4 > size_)
            throw std::out_of_range("Not enough bytes available.");
        std::uint32_t n;
        std::memcpy(&n, data_ + at, 4);
        at += 4;
        return n;
    };
    switch (type) {
    case 0: return at;
    case 1:
    case 2: return at + 8;
    case 3: return at + 1;
    case 4:
    case 5:
    case 8: {
        // count() moves at past the four count bytes, so it has a statement of its own before at
        // is used.
        const std::uint32_t n = count();
        return at + n;
    }
    case 6:
    case 7: {
        const std::uint32_t n = count();
        // Widened before multiplying: 0x20000000 * 8 would wrap to 0 in 32 bits. With the type
        // byte at 10 and a count of 3, at is 15 here and the value ends at 39.
        return at + std::size_t(n) * 8;
    }
    case 9:
        for (std::uint32_t i = count(); i > 0; --i) {
            const std::uint32_t n = count();
            at += n;
        }
        return at;
    case 11:
        // At the depth limit the switch is left before count() runs, so at still stands right
        // after the type byte, as the scan below needs.
        if (depth < kMaxSkipDepth) {
            for (std::uint32_t i = count(); i > 0; --i)
                at = skip(skip(at, depth + 1), depth + 1);
            return at;
        }
        break;
    case 10:
        if (depth < kMaxSkipDepth) {
            for (std::uint32_t i = count(); i > 0; --i)
                at = skip(at, depth + 1);
            return at;
        }
        break;
    default:
        // Type 12 and types without an adapter leave r null and go to the scan.
        if (const ResolvedAdapter *r = type > 12 && registry_ ? registry_->findAdapterForTypeId(type) : nullptr) {
            switch (r->scan) {
            case ResolvedAdapter::Scan::dateTimeWithTimezone: return at + 9;
            case ResolvedAdapter::Scan::dateTime: return at + 8;
            case ResolvedAdapter::Scan::fields:
                if (depth < kMaxSkipDepth) {
                    if (at >= size_)
                        throw std::out_of_range("Not enough bytes available.");
                    for (int fields = data_[at++]; fields > 0; --fields)
                        at = skip(at + 1, depth + 1); // the field's number, then its value
                    return at;
                }
                break;
            default: break;
            }
        }
        break;
    }
    ValueScan scan(data_, size_, registry_, false);
    return scan.value(at - 1);
}

std::size_t EncodedFields::endOfCurrent()
{
    // 0 can mean unknown because no value ends there: the first field starts at 1, after the count
    // byte.
    if (currentEnd_ == 0) {
        currentEnd_ = skip(valueAt_, 0);
        if (currentEnd_ > size_)
            throw std::out_of_range("Not enough bytes available.");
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
    // A field takes at least two bytes, its number and its value's type byte; type() relies on
    // this when it reads data_[valueAt_].
    if (position_ + 2 > size_)
        throw std::out_of_range("Not enough bytes available.");
    --remaining_;
    number_ = data_[position_];
    valueAt_ = position_ + 1;
    currentEnd_ = 0;
    return true;
}

bool EncodedFields::next(std::uint64_t wanted)
{
    while (next())
        if (number_ < 64 && ((wanted >> number_) & 1) != 0)
            return true;
    return false;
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
    // The subtraction cannot wrap, as the check above left at least five bytes. The view returned
    // points into data_ and lasts only as long as those bytes.
    if (n > size_ - valueAt_ - 5)
        return {};
    return {reinterpret_cast<const char *>(data_ + valueAt_ + 5), n};
}

void EncodedFields::visitRecord(const std::function<void(EncodedFields &)> &visit)
{
    if (type() < 32)
        return;
    EncodedFields record(data_ + valueAt_ + 1, size_ - valueAt_ - 1, registry_, type());
    visit(record);
    // record.end() passes over whatever fields the visitor left unread, so a visitor may stop
    // early. It counts from the record's count byte: with valueAt_ 10 and an end of 7, the value
    // ends at 18.
    currentEnd_ = valueAt_ + 1 + record.end();
}

bool EncodedFields::forEachRecord(const std::function<void(EncodedFields &)> &visit)
{
    if (type() != 10 || valueAt_ + 5 > size_)
        return false;
    bool onlyRecords = true;
    std::uint32_t n;
    std::memcpy(&n, data_ + valueAt_ + 1, 4);
    std::size_t at = valueAt_ + 5;
    for (std::uint32_t i = 0; i < n; ++i) {
        if (at >= size_)
            throw std::out_of_range("Not enough bytes available.");
        // Type bytes from 32 up are taken as records of the field layout without asking the
        // registry, so callers must know that the list holds such records.
        if (data_[at] < 32) { // not a record: passed over
            at = skip(at, 0);
            onlyRecords = false;
            continue;
        }
        EncodedFields record(data_ + at + 1, size_ - at - 1, registry_, data_[at]);
        visit(record);
        at += 1 + record.end();
    }
    currentEnd_ = at;
    return onlyRecords;
}

} // namespace yurn
