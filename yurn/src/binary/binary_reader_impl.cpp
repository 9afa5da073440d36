/*
 * Decodes the box format from a caller-owned buffer through one cursor, offset_, bounded by
 * limit_. The primitive readers check the remaining bytes, copy them and advance; lists, maps and
 * read() build on them, and read() picks a decoder by the leading type byte or hands over to a
 * registered adapter. readFrame and indexFrame first verify length and checksum, then pull limit_
 * in to the end of the frame's contents while decoding. One yields a decoded value, the other a
 * checked position. Both leave the cursor behind the frame on success and at its start otherwise.
 */
#include "binary/binary_reader_impl.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "binary/binary_writer_impl.h"
#include "binary/value_scan.h"
#include "crypto/crc32.h"
#include "object/yurn_list.h"
#include "registry/type_registry.h"

namespace yurn {

BinaryReaderImpl::BinaryReaderImpl(const std::uint8_t *data, std::size_t size, const TypeRegistry *registry)
    : data_(data), size_(size), registry_(registry), limit_(size)
{
}

void BinaryReaderImpl::require(std::size_t n) const
{
    // With offset_ at most limit_ this subtraction cannot wrap, whereas offset_ + n could for a
    // huge n.
    if (n > limit_ - offset_)
        throw std::out_of_range("Not enough bytes available.");
}

void BinaryReaderImpl::skip(std::size_t bytes)
{
    require(bytes);
    offset_ += bytes;
}

std::uint32_t BinaryReaderImpl::readU32()
{
    require(4);
    std::uint32_t v;
    // memcpy because offset_ may be unaligned. The bytes are taken in host order, which the
    // writer's static_assert pins to little-endian.
    std::memcpy(&v, data_ + offset_, 4);
    offset_ += 4;
    return v;
}

void BinaryReaderImpl::seek(std::size_t offset)
{
    if (offset > limit_)
        throw std::out_of_range("Not enough bytes available.");
    offset_ = offset;
}

int BinaryReaderImpl::readByte()
{
    require(1);
    return data_[offset_++];
}

std::int64_t BinaryReaderImpl::toInt(double d)
{
    // NaN would fail both range checks below and reach the cast, which is undefined for it;
    // infinities would be clamped instead of refused.
    if (std::isnan(d) || std::isinf(d))
        throw std::out_of_range("Cannot turn a stored number that is not finite into an integer.");
    const double t = std::trunc(d);
    // As a double this literal is 2^63, one above the largest int64, so >= catches the first value
    // the cast cannot hold. Larger numbers are clamped; -2.7 simply becomes -2.
    if (t >= 9223372036854775807.0)
        return std::numeric_limits<std::int64_t>::max();
    if (t <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(t);
}

std::int64_t BinaryReaderImpl::readInt() { return toInt(readDouble()); }

double BinaryReaderImpl::readDouble()
{
    require(8);
    double v;
    std::memcpy(&v, data_ + offset_, 8);
    offset_ += 8;
    return v;
}

bool BinaryReaderImpl::readBool() { return readByte() != 0; }

std::string BinaryReaderImpl::readString(std::optional<std::size_t> byteCount)
{
    const std::size_t n = byteCount ? *byteCount : readU32();
    // Must come before the UTF-8 check, which reads the buffer directly and knows nothing of
    // limit_.
    require(n);
    if (!isValidUtf8(data_ + offset_, n))
        throw FormatError("Bad UTF-8 encoding found while decoding string.");
    std::string s(reinterpret_cast<const char *>(data_ + offset_), n);
    offset_ += n;
    return s;
}

Bytes BinaryReaderImpl::readByteList()
{
    const std::size_t n = readU32();
    require(n);
    Bytes b(data_ + offset_, data_ + offset_ + n);
    offset_ += n;
    return b;
}

IntList BinaryReaderImpl::readIntList()
{
    const std::size_t n = readU32();
    // Checks the whole list before allocating, so a false count fails here. n is below 2^32, so n
    // * 8 fits a 64-bit size_t.
    require(n * 8);
    IntList out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = readInt();
    return out;
}

DoubleList BinaryReaderImpl::readDoubleList()
{
    const std::size_t n = readU32();
    require(n * 8);
    DoubleList out(n);
    if (n)
        std::memcpy(out.data(), data_ + offset_, n * 8);
    offset_ += n * 8;
    return out;
}

BoolList BinaryReaderImpl::readBoolList()
{
    const std::size_t n = readU32();
    require(n);
    BoolList out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = data_[offset_ + i] != 0;
    offset_ += n;
    return out;
}

StringList BinaryReaderImpl::readStringList()
{
    const std::size_t n = readU32();
    StringList out;
    // The count is unverified, so it must not size the allocation alone. Each text takes at least
    // its 4-byte count: with 40 bytes left, at most 10 slots are reserved, whatever n claims.
    out.reserve(std::min<std::size_t>(n, availableBytes() / 4));
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(readString());
    return out;
}

List BinaryReaderImpl::readList()
{
    const std::size_t n = readU32();
    List out;
    // Same cap as for texts, but a value can be as short as one type byte (null).
    out.reserve(std::min<std::size_t>(n, availableBytes()));
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(read());
    return out;
}

ValueMap BinaryReaderImpl::readMap()
{
    const std::size_t n = readU32();
    ValueMap out;
    for (std::size_t i = 0; i < n; ++i) {
        // Key and value are read in separate statements because the evaluation order of two read()
        // calls inside one argument list is unspecified.
        Value k = read();
        Value v = read();
        out.set(std::move(k), std::move(v));
    }
    return out;
}

Value BinaryReaderImpl::readYurnList()
{
    const std::size_t n = readU32();
    const std::size_t m = static_cast<std::size_t>(readByte());
    require(m);
    std::string name;
    for (std::size_t i = 0; i < m; ++i) {
        const std::uint8_t c = data_[offset_ + i];
        if (c < 0x80) {
            name.push_back(static_cast<char>(c));
        } else { // the character with that code, as UTF-8
            // Codes 128 to 255 need two UTF-8 bytes: 0xE9 becomes 0xC3 0xA9. The name is stored
            // one byte per character, so readString, which expects UTF-8, cannot be used for it.
            name.push_back(static_cast<char>(0xC0 | (c >> 6)));
            name.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    offset_ += m;
    std::vector<Key> keys;
    keys.reserve(std::min<std::size_t>(n, availableBytes()));
    for (std::size_t i = 0; i < n; ++i)
        keys.push_back(readKey());
    return Value(std::make_shared<YurnListImpl>(registry_, name, std::move(keys)));
}

Key BinaryReaderImpl::readKey()
{
    const int kind = readByte();
    if (kind == 0)
        return Key(static_cast<std::int64_t>(readU32()));
    if (kind == 1) {
        const std::size_t n = static_cast<std::size_t>(readByte());
        return Key(readString(n));
    }
    throw YurnError("Unsupported key type. Frame might be corrupted.");
}

namespace {
// Counts one level of nesting while a value is read or written.
struct NestingGuard {
    int &depth;
    NestingGuard(int &d, int max) : depth(d)
    {
        if (++depth > max) {
            // When a constructor throws, the destructor does not run, so the level is taken back
            // by hand.
            --depth;
            throw FormatError("Values are nested more than " + std::to_string(max) +
                              " levels deep. Frame might be corrupted.");
        }
    }
    ~NestingGuard() { --depth; }
};
} // namespace

Value BinaryReaderImpl::read()
{
    // Containers and adapters come back through read() for inner values, so depth_ counts the
    // levels open at this moment, not the values read so far.
    NestingGuard nesting(depth_, kMaxNesting);
    const int type = readByte();
    switch (type) {
    case 0:
        return Value();
    case 1:
        return Value(readInt());
    case 2:
        return Value(readDouble());
    case 3:
        return Value(readByte() != 0);
    case 4:
        return Value(readString());
    case 5:
        return Value(readByteList());
    case 6:
        return Value(readIntList());
    case 7:
        return Value(readDoubleList());
    case 8:
        return Value(readBoolList());
    case 9:
        return Value(readStringList());
    case 10:
        return Value(readList());
    case 11:
        return Value(readMap());
    case 12:
        return readYurnList();
    default:
        break;
    }
    // Codes 0 to 12 are built in; any other byte must belong to a registered adapter. The type
    // byte is already consumed when the adapter starts.
    const ResolvedAdapter *resolved = registry_ ? registry_->findAdapterForTypeId(type) : nullptr;
    if (!resolved)
        throw YurnError("Cannot read, unknown typeId: " + std::to_string(type) +
                        ". Did you forget to register an adapter?");
    return resolved->adapter->readValue(*this);
}

std::uint32_t BinaryReaderImpl::checkedFrameLength() const
{
    if (availableBytes() < 4)
        return 0;
    const std::size_t start = offset_;
    std::uint32_t length;
    std::memcpy(&length, data_ + start, 4);
    // The length counts itself and the checksum, 4 bytes each, hence the minimum of 8. A deleted
    // frame with an integer key has 4 + 5 + 4 = 13.
    if (length < 8 || length > availableBytes())
        return 0;
    std::uint32_t stored;
    std::memcpy(&stored, data_ + start + length - 4, 4);
    // The checksum covers everything before it, the length field included: for a 13-byte frame,
    // the first 9 bytes.
    if (stored != crc32(data_ + start, length - 4))
        return 0;
    return length;
}

std::optional<Frame> BinaryReaderImpl::readFrame()
{
    const std::size_t start = offset_;
    const std::uint32_t length = checkedFrameLength();
    if (length == 0)
        return std::nullopt;

    offset_ = start + 4;
    const std::size_t savedLimit = limit_;
    // Stops the decoders short of the checksum, and makes availableBytes() mean what is left of
    // this frame.
    limit_ = start + length - 4;
    Frame frame;
    try {
        frame.key = readKey();
        // A frame that ends right after its key marks a deletion. A stored null is different: it
        // still has its type byte 0.
        if (availableBytes() == 0) {
            frame.deleted = true;
        } else {
            frame.value = read();
        }
    } catch (...) {
        limit_ = savedLimit;
        offset_ = start;
        depth_ = 0;
        throw;
    }
    frame.length = length;
    frame.offset = static_cast<std::int64_t>(start);
    std::memcpy(&frame.crc, data_ + start + length - 4, 4);
    offset_ = start + length;
    limit_ = size_;
    return frame;
}

std::optional<Frame> BinaryReaderImpl::indexFrame()
{
    const std::size_t start = offset_;
    const std::uint32_t length = checkedFrameLength();
    if (length == 0)
        return std::nullopt;

    offset_ = start + 4;
    const std::size_t savedLimit = limit_;
    limit_ = start + length - 4;
    Frame frame;
    try {
        frame.key = readKey();
        if (availableBytes() == 0) {
            frame.deleted = true;
        } else {
            // Checked against the frame's own bytes: no length may run past them.
            ValueScan scan(data_ + offset_, availableBytes(), registry_);
            scan.value(0);
            const std::uint8_t *value = data_ + offset_;
            frame.inFile = true;
            // Fits 16 bits: the length field and the longest key take 4 + 2 + 255 = 261 bytes.
            frame.valueAt = static_cast<std::uint16_t>(offset_ - start);
            frame.encodedLength = static_cast<std::uint32_t>(availableBytes());
            // Only adapter types can supply a digest. It is computed from the bytes after the type
            // byte, the same place where readValue would start.
            if (const ResolvedAdapter *r = registry_ && value[0] > 12 ? registry_->findAdapterForTypeId(value[0])
                                                                      : nullptr;
                r && r->adapter->makesDigests())
                frame.digest = r->adapter->digestEncoded(value + 1, frame.encodedLength - 1, registry_);
        }
    } catch (...) {
        limit_ = savedLimit;
        offset_ = start;
        throw;
    }
    frame.length = length;
    frame.offset = static_cast<std::int64_t>(start);
    std::memcpy(&frame.crc, data_ + start + length - 4, 4);
    offset_ = start + length;
    limit_ = size_;
    return frame;
}

} // namespace yurn
