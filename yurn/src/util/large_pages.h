// Memory mapped at a boundary of the system's large pages and asked to be backed by
// them: in a block of small pages every page's first touch is a fault of its own, and
// where faults are dear (a virtual machine) those cost more than filling the memory.
#pragma once

#include <cstddef>

namespace yurn {

struct LargePages {
    static constexpr std::size_t kSize = std::size_t(2) << 20;
    static constexpr std::size_t roundUp(std::size_t bytes) { return (bytes + kSize - 1) / kSize * kSize; }
    // `length` bytes (a multiple of kSize), zeroed and aligned to kSize; nullptr when they
    // cannot be mapped, or on a system without such mappings.
    static void *map(std::size_t length);
    // Gives back `length` bytes from `at`: a block map gave, or a part of one cut at kSize
    // boundaries.
    static void unmap(void *at, std::size_t length);
};

} // namespace yurn
