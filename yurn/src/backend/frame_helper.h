// Replaying a box file: frames are read from one buffer, in file order, and applied
// to the keystore without change events.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace yurn {

class Keystore;
class TypeRegistry;

struct FrameHelper {
    // The plain replay: -1 when the file is whole, else the position of the first bad
    // frame (a torn or damaged tail); frames behind it are not read. A frame that
    // passes its checksum but does not decode throws the reader's error.
    static std::int64_t framesFromBytes(std::span<const std::uint8_t> bytes, Keystore *keystore,
                                        const TypeRegistry *registry);

    struct Replay {
        std::int64_t badFrom = -1;    // first frame that could not be read; -1 when the file is whole
        std::uint64_t keptFrom = 0;   // start of the frames kept behind the damage (the file size when none)
        std::size_t frames = 0;       // frames applied
        std::size_t framesBehindDamage = 0;
        std::size_t framesCut = 0;    // frames in [badFrom, keptFrom), at least 1 when something is cut
    };
    // The replay at opening: each frame's checksum and key are checked and its value
    // is scanned (ValueScan) but left encoded in `bytes`, which must outlive the
    // keystore's frames (Keystore::holdSource). Past a bad frame, the first position from which whole
    // frames (length and checksum right) run exactly to the end of the file is found,
    // and those frames are applied too. A frame that passes its checksum but does not
    // decode throws UndecodableFrameError naming `path` and the frame's position.
    static Replay replay(std::span<const std::uint8_t> bytes, Keystore *keystore, const TypeRegistry *registry,
                         const std::string &path);
    // Where whole frames begin that run from there exactly to the end of `bytes`,
    // searched after `bad`; bytes.size() when there is no such place.
    static std::size_t findChainToEnd(std::span<const std::uint8_t> bytes, std::size_t bad);
};

} // namespace yurn
