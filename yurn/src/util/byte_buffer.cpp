#include "util/byte_buffer.h"

#include <cstdlib>
#include <new>
#include <utility>

namespace yurn {

ByteBuffer::ByteBuffer(std::size_t size) : size_(size)
{
    if (size == 0)
        return;
    void *p = std::malloc(size);
    if (!p)
        throw std::bad_alloc();
    data_ = static_cast<std::uint8_t *>(p);
}

ByteBuffer::~ByteBuffer() { release(); }

ByteBuffer::ByteBuffer(ByteBuffer &&other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0))
{
}

ByteBuffer &ByteBuffer::operator=(ByteBuffer &&other) noexcept
{
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void ByteBuffer::release()
{
    std::free(data_);
    data_ = nullptr;
    size_ = 0;
}

} // namespace yurn
