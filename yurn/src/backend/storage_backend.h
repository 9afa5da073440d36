// StorageBackend: the file side of one open box: lock, replay, appends,
// compaction, clearing, closing, deletion. All calls are synchronous and durable
// when they return; failures throw.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "binary/frame.h"
#include "io/env.h"

namespace yurn {

class BinaryWriterImpl;
class Keystore;
class TypeRegistry;

struct EncodedBatch {
    std::unique_ptr<BinaryWriterImpl> writer;
    std::size_t frames = 0; // the frames coded, from the first
    EncodedBatch();
    EncodedBatch(EncodedBatch &&) noexcept;
    EncodedBatch &operator=(EncodedBatch &&) noexcept;
    ~EncodedBatch();
};

class StorageBackend {
public:
    virtual ~StorageBackend() = default;
    virtual std::string path() const = 0;
    virtual bool supportsCompaction() const = 0;
    // Takes the lock and replays the file into the keystore (cutting a damaged tail).
    virtual void initialize(const TypeRegistry *registry, Keystore &keystore) = 0;
    // Codes the frames into one buffer and gives each its length, checksum, the place of
    // its value and the offset it gets when append() succeeds. A batch of more than one
    // frame is marked so that a torn write of it is dropped whole at opening. Throws
    // (nothing written) for a value it cannot code. With `maxBytes`, coding stops after
    // the frame that brings the batch to that size (at least one frame is coded):
    // `frames` in the batch says how many were.
    virtual EncodedBatch encode(std::vector<Frame> &frames, std::size_t maxBytes = SIZE_MAX) = 0;
    // Writes the coded batch with one write and one sync. On failure the file is cut
    // back to where it was and it throws.
    virtual void append(EncodedBatch &batch) = 0;
    void writeFrames(std::vector<Frame> &frames)
    {
        EncodedBatch batch = encode(frames);
        append(batch);
    }
    // Whether the name of the box file still points to the file this backend writes, and
    // that file still holds what it wrote, as far as one look at the folder and at the
    // last bytes written tells: `replaced` (another file has the name), `deleted` (nothing
    // has it), `cut` (the file is shorter than the frames written to it) or `changed` (its
    // contents were changed by someone else: it is longer, its change time moved, or the
    // last bytes the box wrote are not there; e.g. an older copy written over it). In
    // place when the file layer cannot tell.
    enum class FileState { inPlace, replaced, deleted, cut, changed };
    virtual FileState fileState() { return FileState::inPlace; }

    struct Compaction {
        // A file found at the box's path that was not the box's own (put there from
        // outside): kept under this name; empty when there was none.
        std::string foundPath;
        // Records the found file holds that the box does not (FileChangeReport); a note
        // beside it says so at every opening while both are there.
        std::size_t foundRecordsNotHeld = 0;
        std::size_t foundRecordsDiffering = 0;
        // Frames held in the file (Frame::inFile) whose bytes it no longer holds, left
        // out (only when asked to salvage).
        std::vector<Frame *> lost;
        std::size_t written = 0; // frames in the new file
        // Frames the file still had room for did not hold what the box wrote: its
        // contents are another file's (kept under foundPath), not a mere cut.
        bool contentsDiffer = false;
    };
    // Rewrites the file with the given live frames and renumbers their offsets. A frame
    // whose bytes the file no longer holds is written from memory when the box holds its
    // value; one held only in the file fails the compaction, or with `salvage` is left
    // out and listed in `lost`. The box's own file is kept beside the new one as a found
    // file when `keepOwnFile` or when its contents turn out to be another file's. The new
    // file never replaces a file the box did not write: one put at the path, also during
    // the final rename, is kept under foundPath.
    virtual Compaction compact(const std::vector<Frame *> &frames, bool salvage = false, bool keepOwnFile = false) = 0;
    // The box's lock, looked at again: still held; taken again (its file had been removed
    // or replaced from outside); or held by another holder now (`error` says why).
    enum class LockState { held, takenAgain, heldElsewhere };
    virtual LockState checkLock(std::string &error)
    {
        (void)error;
        return LockState::held;
    }
    // The box told that another program holds this lock now (told once, until it is
    // held again).
    bool lockRefusalTold = false;
    virtual void clear() = 0;
    virtual void close() = 0;
    virtual void deleteFromDisk() = 0;
    // True when the last failed write may have left bytes behind that could not be
    // cut off; the box then appends what it restored in memory again.
    virtual bool tailUncertain() const = 0;
    // The box file's length, and the room left on its disk when the file layer can tell.
    virtual std::uint64_t fileSize() const = 0;
    virtual std::optional<std::uint64_t> freeSpace() const { return std::nullopt; }
};

} // namespace yurn
