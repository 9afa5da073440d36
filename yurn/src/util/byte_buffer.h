// ByteBuffer: an owned run of raw bytes, not zero-filled (the coded bytes of a
// batch, a whole box file read at opening): bytes are paid for once, when written.
// Buffers of 4 MB and more are mapped on their own, in huge pages where the system
// gives them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace yurn {

class ByteBuffer {
public:
    ByteBuffer() = default;
    explicit ByteBuffer(std::size_t size);
    ~ByteBuffer();
    ByteBuffer(ByteBuffer &&other) noexcept;
    ByteBuffer &operator=(ByteBuffer &&other) noexcept;
    ByteBuffer(const ByteBuffer &) = delete;
    ByteBuffer &operator=(const ByteBuffer &) = delete;

    std::uint8_t *data() { return data_; }
    const std::uint8_t *data() const { return data_; }
    std::size_t size() const { return size_; }
    // Whether the buffer is a mapping of its own (from 4 MB), and that mapping's length.
    bool isMapped() const { return mapped_ != 0; }
    std::size_t mappedSize() const { return mapped_; }
    std::uint8_t &operator[](std::size_t i) { return data_[i]; }
    const std::uint8_t &operator[](std::size_t i) const { return data_[i]; }

private:
    void release();

    std::uint8_t *data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t mapped_ = 0; // the length of the own mapping, 0 when allocated
};

} // namespace yurn
