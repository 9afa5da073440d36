// BinaryReaderImpl: decodes frames, keys and values from one buffer (for a box, the
// whole file). It does not own the buffer. Texts are decoded straight from it; only
// byte lists are copied out.
#pragma once

#include <cstdint>
#include <optional>

#include "binary/binary_reader.h"
#include "binary/frame.h"

namespace yurn {

class TypeRegistry;

class BinaryReaderImpl : public BinaryReader {
public:
    BinaryReaderImpl(const std::uint8_t *data, std::size_t size, const TypeRegistry *registry);

    std::size_t availableBytes() const override { return limit_ - offset_; }
    std::size_t usedBytes() const override { return offset_; }
    void skip(std::size_t bytes) override;
    // Moves to a position of the buffer (at most its end).
    void seek(std::size_t offset);

    int readByte() override;
    std::int64_t readInt() override;
    double readDouble() override;
    bool readBool() override;
    std::string readString(std::optional<std::size_t> byteCount = std::nullopt) override;
    Bytes readByteList() override;
    IntList readIntList() override;
    DoubleList readDoubleList() override;
    BoolList readBoolList() override;
    StringList readStringList() override;
    List readList() override;
    ValueMap readMap() override;
    Value readYurnList() override;
    Key readKey() override;
    Value read() override;

    // Values nest (lists, maps, records holding values) at most this many levels deep.
    // Real records nest a handful of levels; the cap keeps a crafted frame from
    // exhausting the stack of any thread that reads it, sanitizers included.
    static constexpr int kMaxNesting = 256;

    // One frame at the current offset; nullopt for a bad frame (nothing consumed).
    std::optional<Frame> readFrame();
    // The same, with the value left in the file (Frame::inFile: where it lies in the
    // frame, its length, the frame's checksum) after ValueScan checked it; throws what
    // decoding would throw for a value that does not pass.
    std::optional<Frame> indexFrame();
    std::size_t offset() const { return offset_; }

private:
    // The length of a whole frame at the current offset whose checksum holds; 0 when there is none.
    std::uint32_t checkedFrameLength() const;
    void require(std::size_t n) const;
    std::uint32_t readU32();
    static std::int64_t toInt(double d);

    const std::uint8_t *data_;
    std::size_t size_;
    const TypeRegistry *registry_;
    std::size_t limit_;
    std::size_t offset_ = 0;
    int depth_ = 0;
};

} // namespace yurn
