// StorageBackend: the file side of one open box: lock, replay, appends,
// compaction, clearing, closing, deletion. All calls are synchronous and durable
// when they return; failures throw.
#pragma once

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
    // (nothing written) for a value it cannot code.
    virtual EncodedBatch encode(std::vector<Frame> &frames) = 0;
    // Writes the coded batch with one write and one sync. On failure the file is cut
    // back to where it was and it throws.
    virtual void append(EncodedBatch &batch) = 0;
    void writeFrames(std::vector<Frame> &frames)
    {
        EncodedBatch batch = encode(frames);
        append(batch);
    }
    // Rewrites the file with the given live frames and renumbers their offsets.
    virtual void compact(const std::vector<Frame *> &frames) = 0;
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
