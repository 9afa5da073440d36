#include "util/byte_buffer.h"

#include <cstdlib>
#include <new>
#include <sys/mman.h>
#include <utility>

namespace yurn {

namespace {

// From this size a buffer is mapped on its own and asks for huge pages: the first touch
// of a fresh 4 KB page costs a fault, and a large batch touches thousands of them.
constexpr std::size_t kMappedFrom = std::size_t(4) << 20;
constexpr std::size_t kHugePage = std::size_t(2) << 20;

} // namespace

ByteBuffer::ByteBuffer(std::size_t size) : size_(size)
{
    if (size == 0)
        return;
    if (size >= kMappedFrom) {
        mapped_ = (size + kHugePage - 1) / kHugePage * kHugePage;
        void *p = ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) {
            mapped_ = 0;
            size_ = 0;
            throw std::bad_alloc();
        }
#ifdef MADV_HUGEPAGE
        ::madvise(p, mapped_, MADV_HUGEPAGE); // advice only: small pages still work
#endif
        data_ = static_cast<std::uint8_t *>(p);
        return;
    }
    void *p = std::malloc(size);
    if (!p)
        throw std::bad_alloc();
    data_ = static_cast<std::uint8_t *>(p);
}

ByteBuffer::~ByteBuffer() { release(); }

ByteBuffer::ByteBuffer(ByteBuffer &&other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0))
{
}

ByteBuffer &ByteBuffer::operator=(ByteBuffer &&other) noexcept
{
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, 0);
    }
    return *this;
}

void ByteBuffer::release()
{
    if (mapped_)
        ::munmap(data_, mapped_);
    else
        std::free(data_);
    data_ = nullptr;
    size_ = 0;
    mapped_ = 0;
}

} // namespace yurn
