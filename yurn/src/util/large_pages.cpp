#include "util/large_pages.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace yurn {

void *LargePages::map(std::size_t length)
{
#ifdef __linux__
    // Mapped a large page longer, then cut to the aligned part.
    void *mapped = ::mmap(nullptr, length + kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kSize - 1) / kSize * kSize;
    if (aligned > start)
        ::munmap(mapped, aligned - start);
    if (const std::uintptr_t tail = start + length + kSize - (aligned + length); tail > 0)
        ::munmap(reinterpret_cast<void *>(aligned + length), tail);
    void *block = reinterpret_cast<void *>(aligned);
#ifdef MADV_HUGEPAGE
    ::madvise(block, length, MADV_HUGEPAGE); // advice only: without it the block works the same
#endif
    return block;
#else
    (void)length;
    return nullptr;
#endif
}

void LargePages::unmap(void *at, std::size_t length)
{
#ifdef __linux__
    ::munmap(at, length);
#else
    (void)at;
    (void)length;
#endif
}

} // namespace yurn
