// BinaryWriterImpl: codes frames, keys and values into one growable buffer.
// The buffer starts at 4096 bytes and grows to the smallest power of two that is at
// least twice what is needed. toBytes() hands out the written bytes without copying.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "binary/binary_writer.h"
#include "binary/frame.h"
#include "util/byte_buffer.h"

namespace yurn {

class TypeRegistry;

// Checks that text is well-formed UTF-8 (what a reader accepts).
bool isValidUtf8(const std::uint8_t *data, std::size_t size);

class BinaryWriterImpl : public BinaryWriter {
public:
    explicit BinaryWriterImpl(const TypeRegistry *registry, std::size_t initialSize = 4096);

    void writeByte(int byte) override;
    void writeInt(std::int64_t value) override;
    void writeDouble(double value) override;
    void writeBool(bool value) override;
    void writeString(std::string_view utf8, bool writeByteCount = true) override;
    void writeByteList(const Bytes &bytes) override;
    void writeIntList(const IntList &list) override;
    void writeDoubleList(const DoubleList &list) override;
    void writeBoolList(const BoolList &list) override;
    void writeStringList(const StringList &list) override;
    void writeList(const List &list) override;
    void writeMap(const ValueMap &map) override;
    void writeYurnList(YurnListImpl &list) override;
    void writeKey(const Key &key) override;
    void write(const Value &value) override;

    // Codes a whole frame; returns its length. `valueStart`, when given, receives where
    // the frame's value begins in the buffer.
    std::int64_t writeFrame(const Frame &frame, std::size_t *valueStart = nullptr);
    // Codes `frame` again over the frame of the same length that begins at `at`.
    void overwriteFrame(std::size_t at, const Frame &frame);
    std::span<const std::uint8_t> toBytes() const { return {buffer_.data(), offset_}; }
    std::size_t size() const { return offset_; }
    std::size_t capacity() const { return buffer_.size(); }
    void clear() { offset_ = 0; }
    // Grows the buffer to hold `total` bytes in all (exactly that much: the caller
    // knows the size; writing past it grows the buffer as usual).
    void reserveTotal(std::size_t total);

private:
    void reserve(std::size_t n);
    void moveTo(std::size_t newSize);
    void writeU32(std::uint64_t value, const char *what);
    void putU32At(std::size_t at, std::uint32_t v);
    void addBytes(const void *data, std::size_t n);

    const TypeRegistry *registry_;
    ByteBuffer buffer_;
    std::size_t offset_ = 0;
    int depth_ = 0;
};

} // namespace yurn
