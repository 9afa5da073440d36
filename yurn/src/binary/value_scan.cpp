/*
 * Walks a value recursively, each helper taking a position and returning the end of what it
 * passed, which is where the next one starts. value() reads the type byte and handles the built-in
 * types itself; others go to adapterValue(), which calls value() again for each field of a record.
 * Reads of the bytes here come after a bounds check, mostly through need(). The levels of both
 * methods share depth_, which bounds the recursion.
 */
#include "binary/value_scan.h"

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "adapters/builtin_adapters.h"
#include "binary/binary_reader_impl.h"
#include "binary/binary_writer_impl.h"
#include "registry/type_registry.h"
#include "util/errors.h"

namespace yurn {

ValueScan::ValueScan(const std::uint8_t *data, std::size_t size, const TypeRegistry *registry, bool check)
    : data_(data), size_(size), registry_(registry), check_(check)
{
}

void ValueScan::tooShort() { throw std::out_of_range("Not enough bytes available."); }

std::uint32_t ValueScan::u32(std::size_t at) const
{
    need(at, 4);
    std::uint32_t v;
    // Copied because a count can stand at any address, aligned or not; the bytes are taken in the
    // machine's own order.
    std::memcpy(&v, data_ + at, 4);
    return v;
}

double ValueScan::f64(std::size_t at) const
{
    need(at, 8);
    double v;
    std::memcpy(&v, data_ + at, 8);
    return v;
}

std::size_t ValueScan::text(std::size_t at, std::size_t n) const
{
    // The bounds come first, since isValidUtf8 reads all n bytes.
    const std::size_t end = need(at, n);
    if (check_ && !isValidUtf8(data_ + at, n))
        throw FormatError("Bad UTF-8 encoding found while decoding string.");
    return end;
}

// Kind 0 is followed by four bytes, kind 1 by a length byte and that much text. A kind 1 key at 20
// with length 3 has its text at 22 and ends at 25.
std::size_t ValueScan::key(std::size_t at) const
{
    need(at, 1);
    const int kind = data_[at];
    if (kind == 0)
        return need(at + 1, 4);
    if (kind == 1) {
        need(at + 1, 1);
        return text(at + 2, data_[at + 1]);
    }
    throw YurnError("Unsupported key type. Frame might be corrupted.");
}

namespace {

void finiteInteger(double d)
{
    // Converting NaN or an infinity to an integer type is undefined in C++, so such a number must
    // be refused before a reader converts it.
    if (std::isnan(d) || std::isinf(d))
        throw std::out_of_range("Cannot turn a stored number that is not finite into an integer.");
}

void dateInRange(double d)
{
    // Needed before the range test: comparisons with NaN are false, so NaN would pass it.
    finiteInteger(d);
    const double t = std::trunc(d);
    if (t < -static_cast<double>(kMaxDateTimeMilliseconds) || t > static_cast<double>(kMaxDateTimeMilliseconds))
        throw std::out_of_range("DateTime is outside valid range: " + std::to_string(t));
}

} // namespace

std::size_t ValueScan::value(std::size_t at)
{
    // Counted before anything is read, so a value at level kMaxNesting still passes and one nested
    // inside it throws.
    if (++depth_ > BinaryReaderImpl::kMaxNesting) {
        depth_ = 0;
        throw FormatError("Values are nested more than " + std::to_string(BinaryReaderImpl::kMaxNesting) +
                          " levels deep. Frame might be corrupted.");
    }
    need(at, 1);
    const int type = data_[at++];
    std::size_t end;
    switch (type) {
    case 0:
        end = at;
        break;
    case 1:
        if (check_)
            finiteInteger(f64(at));
        end = need(at, 8);
        break;
    case 2:
        end = need(at, 8);
        break;
    case 3:
        end = need(at, 1);
        break;
    case 4:
        end = text(at + 4, u32(at));
        break;
    case 5:
    case 8:
        end = need(at + 4, u32(at));
        break;
    case 6: {
        const std::size_t n = u32(at);
        // Dividing the bytes left avoids a product that could overflow, and u32() has made sure
        // that the subtraction cannot wrap. With 20 bytes after the count, 20 / 8 = 2, so a count
        // of 3 throws.
        if (n > (size_ - at - 4) / 8)
            throw std::out_of_range("Not enough bytes available.");
        // With check_ false the loop ends at once and the count alone gives the end.
        for (std::size_t i = 0; check_ && i < n; ++i)
            finiteInteger(f64(at + 4 + i * 8));
        end = at + 4 + n * 8;
        break;
    }
    case 7: {
        const std::size_t n = u32(at);
        if (n > (size_ - at - 4) / 8)
            throw std::out_of_range("Not enough bytes available.");
        end = at + 4 + n * 8;
        break;
    }
    case 9: {
        const std::size_t n = u32(at);
        end = at + 4;
        // A huge count costs little on short data: each text needs four length bytes, so the first
        // one past the end throws.
        for (std::size_t i = 0; i < n; ++i)
            end = text(end + 4, u32(end));
        break;
    }
    case 10: {
        const std::size_t n = u32(at);
        end = at + 4;
        for (std::size_t i = 0; i < n; ++i)
            end = value(end);
        break;
    }
    case 11: {
        const std::size_t n = u32(at);
        end = at + 4;
        for (std::size_t i = 0; i < n; ++i)
            end = value(value(end));
        break;
    }
    case 12: {
        // A count of keys, then a length byte with that many bytes after it, then the keys.
        const std::size_t n = u32(at);
        need(at + 4, 1);
        end = need(at + 5, data_[at + 4]);
        for (std::size_t i = 0; i < n; ++i)
            end = key(end);
        break;
    }
    default:
        end = adapterValue(type, at);
        break;
    }
    --depth_;
    return end;
}

std::size_t ValueScan::adapterValue(int type, std::size_t at)
{
    const ResolvedAdapter *resolved = registry_ ? registry_->findAdapterForTypeId(type) : nullptr;
    if (!resolved)
        throw YurnError("Cannot read, unknown typeId: " + std::to_string(type) +
                        ". Did you forget to register an adapter?");
    switch (resolved->scan) {
    case ResolvedAdapter::Scan::dateTimeWithTimezone:
        dateInRange(f64(at));
        return need(at + 8, 1);
    case ResolvedAdapter::Scan::dateTime:
        dateInRange(f64(at));
        // f64() has already made sure that these eight bytes are there.
        return at + 8;
    case ResolvedAdapter::Scan::bigInt: {
        need(at, 1);
        const std::size_t n = data_[at];
        const std::size_t end = need(at + 1, n);
        std::size_t i = at + 1;
        if (i < end && (data_[i] == '-' || data_[i] == '+'))
            ++i;
        // Refuses both an empty text and a lone sign: for "-" alone, i has moved on to end.
        if (i == end)
            throw FormatError("Could not parse BigInt.");
        for (; i < end; ++i)
            if (data_[i] < '0' || data_[i] > '9')
                throw FormatError("Could not parse BigInt.");
        return end;
    }
    case ResolvedAdapter::Scan::fields: {
        need(at, 1);
        const int fields = data_[at];
        std::size_t end = at + 1;
        // need() returns the place after the number byte, which is where the field's value starts.
        for (int i = 0; i < fields; ++i)
            end = value(need(end, 1)); // the field's number, then its value
        return end;
    }
    case ResolvedAdapter::Scan::decode:
        break;
    }
    // An adapter of its own layout: read the value once to find where it ends.
    BinaryReaderImpl reader(data_, size_, registry_);
    // at is past the type byte, so the adapter's readValue() starts at the value's own bytes and
    // the reader's offset afterwards is its end.
    reader.seek(at);
    resolved->adapter->readValue(reader);
    return reader.offset();
}

} // namespace yurn
