/*
 * Encodes keys, values and whole frames into a growing buffer, in the layout BinaryReaderImpl
 * decodes. Everything is appended at offset_: reserve makes room, the primitives copy bytes in,
 * and write() puts a type byte before the matching encoder or a registered adapter, which may call
 * write() again for inner values. writeFrame wraps a key and value between a length, filled in
 * afterwards, and a checksum; overwriteFrame reuses it at an earlier position. Input the format
 * cannot hold is refused with an exception. The UTF-8 check here also serves the reader.
 */
#include "binary/binary_writer_impl.h"

#include <bit>
#include <cstring>

#include "binary/binary_reader_impl.h"
#include "crypto/crc32.h"
#include "object/yurn_list.h"
#include "registry/type_registry.h"

namespace yurn {

// Numbers are copied to and from the buffer with memcpy, without byte swapping, so the host's
// order is the stored order.
static_assert(std::endian::native == std::endian::little, "the box format is little-endian");

// Accepts only well-formed UTF-8: no stray or missing continuation bytes, overlong forms,
// surrogates or codes above 0x10FFFF. Empty input is valid and s is then not touched.
bool isValidUtf8(const std::uint8_t *s, std::size_t n)
{
    std::size_t i = 0;
    while (i < n) {
        // Runs of ASCII, eight bytes at a time.
        while (i + 8 <= n) {
            std::uint64_t chunk;
            std::memcpy(&chunk, s + i, 8);
            // The mask picks the top bit of each of the eight bytes; if one is set, the chunk
            // holds a non-ASCII byte and is examined byte by byte below.
            if (chunk & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        const std::uint8_t c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t extra;
        std::uint32_t cp;
        // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
        // Example of the decoding: 0xE2 0x82 0xAC starts with cp = 2, then 0x82, then 0x20AC.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte is at i + extra and must lie inside the input, so a text cut
        // off in mid-character fails before it is read past.
        if (i + extra >= n)
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Catches what the lead byte alone cannot: 0xE0 0x80 0x80 decodes to 0, which is overlong,
        // and 0xF4 0x90 0x80 0x80 to 0x110000, which is out of range.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

BinaryWriterImpl::BinaryWriterImpl(const TypeRegistry *registry, std::size_t initialSize)
    : registry_(registry), buffer_(initialSize)
{
}

void BinaryWriterImpl::reserve(std::size_t n)
{
    if (buffer_.size() - offset_ >= n)
        return;
    // Growing to a power of two of at least twice the need keeps repeated small appends cheap.
    // With offset_ 10 and n 4, 28 is rounded up to 32.
    moveTo(std::bit_ceil(2 * (offset_ + n)));
}

// Grows to exactly the given total, without the doubling of reserve; it never shrinks the buffer.
void BinaryWriterImpl::reserveTotal(std::size_t total)
{
    if (total > buffer_.size())
        moveTo(total);
}

void BinaryWriterImpl::moveTo(std::size_t newSize)
{
    ByteBuffer next(newSize);
    // Only the bytes before offset_ are carried over. Pointers into the old buffer must not be
    // used after this.
    if (offset_)
        std::memcpy(next.data(), buffer_.data(), offset_);
    buffer_ = std::move(next);
}

void BinaryWriterImpl::addBytes(const void *data, std::size_t n)
{
    // data must not point into this writer's own buffer, since reserve may replace that buffer
    // before the copy.
    reserve(n);
    if (n)
        std::memcpy(buffer_.data() + offset_, data, n);
    offset_ += n;
}

void BinaryWriterImpl::writeU32(std::uint64_t value, const char *what)
{
    if (value > 0xFFFFFFFFULL)
        throw std::invalid_argument(std::string(what) + " is too long for the box format.");
    reserve(4);
    putU32At(offset_, static_cast<std::uint32_t>(value));
    offset_ += 4;
}

// Neither grows the buffer nor moves offset_, so the four bytes must already be reserved. This is
// what lets writeFrame fill in a length later.
void BinaryWriterImpl::putU32At(std::size_t at, std::uint32_t v)
{
    std::memcpy(buffer_.data() + at, &v, 4);
}

void BinaryWriterImpl::writeByte(int byte)
{
    reserve(1);
    buffer_[offset_++] = static_cast<std::uint8_t>(byte & 0xFF);
}

// Integers are stored as doubles, so they are exact up to 2^53 in magnitude; 2^53 + 1 is stored as
// 2^53.
void BinaryWriterImpl::writeInt(std::int64_t value) { writeDouble(static_cast<double>(value)); }

void BinaryWriterImpl::writeDouble(double value) { addBytes(&value, 8); }

void BinaryWriterImpl::writeBool(bool value) { writeByte(value ? 1 : 0); }

void BinaryWriterImpl::writeString(std::string_view utf8, bool writeByteCount)
{
    const auto *p = reinterpret_cast<const std::uint8_t *>(utf8.data());
    if (!isValidUtf8(p, utf8.size()))
        throw std::invalid_argument("Cannot write a text that is not valid UTF-8.");
    // Without the count the caller must store the length elsewhere, as the reader needs it to find
    // the end of the text.
    if (writeByteCount)
        writeU32(utf8.size(), "A text");
    addBytes(p, utf8.size());
}

void BinaryWriterImpl::writeByteList(const Bytes &bytes)
{
    writeU32(bytes.size(), "A byte list");
    addBytes(bytes.data(), bytes.size());
}

void BinaryWriterImpl::writeIntList(const IntList &list)
{
    writeU32(list.size(), "A list");
    reserve(list.size() * 8);
    for (auto v : list)
        writeInt(v);
}

void BinaryWriterImpl::writeDoubleList(const DoubleList &list)
{
    writeU32(list.size(), "A list");
    addBytes(list.data(), list.size() * 8);
}

void BinaryWriterImpl::writeBoolList(const BoolList &list)
{
    writeU32(list.size(), "A list");
    // Room for the whole list is made here because the loop stores into the buffer directly,
    // without going through writeByte.
    reserve(list.size());
    for (bool b : list)
        buffer_[offset_++] = b ? 1 : 0;
}

void BinaryWriterImpl::writeStringList(const StringList &list)
{
    writeU32(list.size(), "A list");
    for (const auto &s : list)
        writeString(s);
}

void BinaryWriterImpl::writeList(const List &list)
{
    writeU32(list.size(), "A list");
    for (const auto &v : list)
        write(v);
}

void BinaryWriterImpl::writeMap(const ValueMap &map)
{
    writeU32(map.size(), "A map");
    for (std::size_t i = 0; i < map.size(); ++i) {
        write(map.keyAt(i));
        write(map.valueAt(i));
    }
}

void BinaryWriterImpl::writeYurnList(YurnListImpl &list)
{
    const auto &objects = list.delegate();
    const std::string &name = list.boxName();
    std::vector<std::uint8_t> nameBytes;
    // The box name is written one byte per character; only codes 0..255 fit.
    {
        const auto *s = reinterpret_cast<const std::uint8_t *>(name.data());
        std::size_t i = 0;
        while (i < name.size()) {
            if (s[i] < 0x80) {
                nameBytes.push_back(s[i++]);
            } else if ((s[i] & 0xE0) == 0xC0 && i + 1 < name.size() && (s[i + 1] & 0xC0) == 0x80) {
                // Joins the payload bits of both bytes: 0xC3 0xA9 gives 0xE9, stored as one byte.
                // A result below 0x80 is an overlong form and is refused too.
                const std::uint32_t cp = ((s[i] & 0x1F) << 6) | (s[i + 1] & 0x3F);
                if (cp > 0xFF || cp < 0x80)
                    throw std::invalid_argument("A box name of a reference list holds a character above code 255.");
                nameBytes.push_back(static_cast<std::uint8_t>(cp));
                i += 2;
            } else {
                throw std::invalid_argument("A box name of a reference list holds a character above code 255.");
            }
        }
    }
    // The length goes into a single byte and counts characters, not UTF-8 bytes: 200 two-byte
    // characters pass although they take 400 bytes in name.
    if (nameBytes.size() > 255)
        throw std::invalid_argument("A box name of a reference list is longer than 255 characters.");
    writeU32(objects.size(), "A list");
    writeByte(static_cast<int>(nameBytes.size()));
    addBytes(nameBytes.data(), nameBytes.size());
    for (const auto &o : objects) {
        // The list is stored as keys only, not as the objects' contents, so an object without a
        // key has nothing to be referred to by.
        if (!o->key())
            throw YurnError("This object is currently not in a box.");
        writeKey(*o->key());
    }
}

void BinaryWriterImpl::writeKey(const Key &key)
{
    if (key.isInt()) {
        const auto k = key.asInt();
        // The key is stored as an unsigned 32-bit number, so -1 and 2^32 are both refused, before
        // the kind byte is written.
        if (k < 0 || k > 0xFFFFFFFFLL)
            throw std::invalid_argument("Integer keys need to be in the range 0 - 0xFFFFFFFF, got " +
                                        std::to_string(k) + ".");
        writeByte(0);
        writeU32(static_cast<std::uint64_t>(k), "A key");
    } else {
        const auto &s = key.asString();
        // The length byte counts UTF-8 bytes, so 128 two-byte characters, 256 bytes, are already
        // too long.
        if (s.size() > 255)
            throw std::invalid_argument("String keys need to be at most 255 UTF-8 bytes long.");
        if (!isValidUtf8(reinterpret_cast<const std::uint8_t *>(s.data()), s.size()))
            throw std::invalid_argument("String keys need to be valid UTF-8.");
        writeByte(1);
        writeByte(static_cast<int>(s.size()));
        addBytes(s.data(), s.size());
    }
}

void BinaryWriterImpl::write(const Value &value)
{
    // What a reader refuses is refused here, before anything reaches a file.
    if (depth_ >= BinaryReaderImpl::kMaxNesting)
        throw std::invalid_argument("Values nested more than " + std::to_string(BinaryReaderImpl::kMaxNesting) +
                                    " levels deep cannot be stored.");
    ++depth_;
    // Gives the level back on each return and when an encoder or adapter throws, so depth_ matches
    // the values still open.
    struct Leave {
        int &depth;
        ~Leave() { --depth; }
    } leave{depth_};
    using K = Value::Kind;
    switch (value.kind()) {
    case K::Null:
        writeByte(0);
        return;
    case K::Int:
        writeByte(1);
        writeInt(value.asInt());
        return;
    case K::Double:
        writeByte(2);
        writeDouble(value.asDouble());
        return;
    case K::Bool:
        writeByte(3);
        writeBool(value.asBool());
        return;
    case K::String:
        writeByte(4);
        writeString(value.asString());
        return;
    case K::YurnList:
        writeByte(12);
        writeYurnList(*value.asYurnList());
        return;
    case K::Bytes:
        writeByte(5);
        writeByteList(value.asBytes());
        return;
    case K::IntList:
        writeByte(6);
        writeIntList(value.asIntList());
        return;
    case K::DoubleList:
        writeByte(7);
        writeDoubleList(value.asDoubleList());
        return;
    case K::BoolList:
        writeByte(8);
        writeBoolList(value.asBoolList());
        return;
    case K::StringList:
        writeByte(9);
        writeStringList(value.asStringList());
        return;
    case K::List:
        writeByte(10);
        writeList(value.asList());
        return;
    case K::Map:
        writeByte(11);
        writeMap(value.asMap());
        return;
    default:
        break;
    }
    const ResolvedAdapter *resolved = registry_ ? registry_->findAdapterForValue(value) : nullptr;
    if (!resolved)
        throw YurnError("Cannot write, unknown type: " + value.typeName() + ". Did you forget to register an adapter?");
    // The adapter writes only what follows this byte; read() uses the same id to find the adapter
    // again.
    writeByte(resolved->typeId);
    resolved->adapter->writeValue(*this, value);
}

std::int64_t BinaryWriterImpl::writeFrame(const Frame &frame, std::size_t *valueStart)
{
    const std::size_t start = offset_;
    reserve(4);
    // Leaves a gap for the length, which is not known until the key and value are written.
    offset_ += 4;
    writeKey(frame.key);
    if (valueStart)
        *valueStart = offset_;
    // Nothing is written for a deleted frame; the missing value is how the reader recognises it.
    // Otherwise bytes that are already encoded take precedence over frame.value.
    if (frame.deleted) {
    } else if (frame.encoded) {
        addBytes(frame.encoded, frame.encodedLength);
    } else {
        write(frame.value.get());
    }
    // The extra 4 is the checksum still to come. An integer key with a null value gives 4 + 5 + 1
    // + 4 = 14.
    const std::size_t length = offset_ - start + 4;
    if (length > 0xFFFFFFFFULL)
        throw std::invalid_argument("A frame is too long for the box format.");
    // The length must be in place before the checksum is computed, because the checksum covers it.
    putU32At(start, static_cast<std::uint32_t>(length));
    const std::uint32_t crc = crc32(buffer_.data() + start, offset_ - start);
    reserve(4);
    putU32At(offset_, crc);
    offset_ += 4;
    return static_cast<std::int64_t>(length);
}

void BinaryWriterImpl::overwriteFrame(std::size_t at, const Frame &frame)
{
    const std::size_t end = offset_;
    offset_ = at;
    std::uint32_t before;
    // The old length has to be read before writeFrame replaces it; it is compared with the new one
    // afterwards.
    std::memcpy(&before, buffer_.data() + at, 4);
    const std::int64_t length = writeFrame(frame);
    // Appending continues behind the last frame, not behind the one just replaced.
    offset_ = end;
    if (static_cast<std::uint32_t>(length) != before)
        throw std::logic_error("A frame written over another must have its length.");
}

} // namespace yurn
