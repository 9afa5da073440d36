// Replaying a box file: frames are read from one buffer, in file order, and applied
// to the keystore without change events. The result is -1 when the file is whole,
// else the position of the first bad frame (a torn or damaged tail).
#pragma once

#include <cstdint>
#include <span>

namespace yurn {

class Keystore;
class TypeRegistry;

struct FrameHelper {
    static std::int64_t framesFromBytes(std::span<const std::uint8_t> bytes, Keystore *keystore,
                                        const TypeRegistry *registry);
};

} // namespace yurn
