// Replaying a box file: frames are read in file order and applied to the keystore
// without change events.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace yurn {

class File;
class Keystore;
class TypeRegistry;
struct Frame;

struct FrameHelper {
    // The plain replay: -1 when the file is whole, else the position of the first bad
    // frame (a torn or damaged tail); frames behind it are not read. A frame that
    // passes its checksum but does not decode throws the reader's error.
    static std::int64_t framesFromBytes(std::span<const std::uint8_t> bytes, Keystore *keystore,
                                        const TypeRegistry *registry);

    struct Replay {
        std::int64_t badFrom = -1;    // first frame that could not be read; -1 when the file is whole
        std::uint64_t keptFrom = 0;   // end of the first unreadable stretch (the file size when it runs to the end)
        std::size_t frames = 0;       // frames applied
        std::size_t framesBehindDamage = 0;
        std::size_t framesCut = 0;    // frames in the unreadable stretches, at least 1 each
        // Every unreadable stretch [from, to), in file order; the last one may run to the end.
        std::vector<std::pair<std::uint64_t, std::uint64_t>> cut;
        bool tornBatch = false;       // the tail is a batch the file holds only part of
        std::uint64_t fileSize = 0;   // the bytes the replay found in the file
        std::uint64_t bytesCut() const
        {
            std::uint64_t n = 0;
            for (const auto &[from, to] : cut)
                n += to - from;
            return n;
        }
    };
    // The replay at opening: each frame's checksum and key are checked and its value
    // is scanned (ValueScan) but left in the file (Frame::inFile). A frame that cannot
    // be read (torn, damaged) is skipped: reading picks up at the next whole frame
    // (length and checksum right) and only the unreadable bytes are listed in `cut`.
    // A batch whose mark (batchMark) promises more bytes than the file holds was torn
    // by a crash: it is dropped whole, from its mark to the end. A frame that passes its
    // checksum but does not decode throws UndecodableFrameError naming `path` and the
    // frame's position.
    static Replay replay(std::span<const std::uint8_t> bytes, Keystore *keystore, const TypeRegistry *registry,
                         const std::string &path);
    // The same replay read from the file a window of about `window` bytes at a time,
    // into one buffer used again for each window (a frame larger than the window gets a
    // buffer of its size). Only when a frame cannot be read is the whole file read, and
    // the replay goes on from that frame as `replay` does.
    static constexpr std::size_t kReplayWindow = std::size_t(8) << 20;
    static Replay replayFile(File &file, Keystore *keystore, const TypeRegistry *registry, const std::string &path,
                             std::size_t window = kReplayWindow);
    // The first whole frame (plausible length and key, right checksum) after the bad
    // frame at `bad`; bytes.size() when there is none.
    static std::size_t nextWholeFrame(std::span<const std::uint8_t> bytes, std::size_t bad);

    // A batch of more than one frame begins with a mark: the deletion frame of a text
    // key no record uses, which names the batch's length in bytes (the mark included).
    // Files without marks read as before, and a reader that knows nothing of marks
    // takes one as the deletion of a key it does not hold.
    static std::string batchMarkKey(std::uint64_t batchLength);
    static constexpr std::size_t kBatchMarkFrameLength = 4 + 2 + 12 + 16 + 4;
    // The batch length a key names when it is a mark; 0 otherwise.
    static std::uint64_t batchMarkLength(const Frame &frame);
    // Where whole frames begin that run from there exactly to the end of `bytes`,
    // searched after `bad`; bytes.size() when there is no such place.
    static std::size_t findChainToEnd(std::span<const std::uint8_t> bytes, std::size_t bad);
};

} // namespace yurn
