// StorageBackend: the file side of one open box: lock, replay, appends,
// compaction, clearing, closing, deletion. All calls are synchronous and durable
// when they return; failures throw.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "binary/frame.h"
#include "io/env.h"

namespace yurn {

class BinaryWriterImpl;
class Keystore;
class TypeRegistry;

// Where a frame's value lies in the bytes of its batch.
struct EncodedValueSpan {
    std::size_t start = 0;
    std::uint32_t length = 0;
};

// The bytes of a batch, coded before anything changes in memory.
struct EncodedBatch {
    std::unique_ptr<BinaryWriterImpl> writer;
    // One span per frame when the encoding was asked for them, else empty.
    std::vector<EncodedValueSpan> values;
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
    // Codes the frames into one buffer and gives each its length and the offset it
    // gets when append() succeeds. Throws (nothing written) for a value it cannot code.
    // With `valueSpans`, the batch also records where each frame's value lies in its bytes.
    virtual EncodedBatch encode(std::vector<Frame> &frames, bool valueSpans = false) = 0;
    // Writes the coded batch with one write and one sync. On failure the file is cut
    // back to where it was and it throws.
    virtual void append(EncodedBatch &batch) = 0;
    // The bytes of the last successful append as the file holds them, mapped; none when
    // the file cannot be mapped.
    virtual std::unique_ptr<FileContents> mapAppended() { return nullptr; }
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
};

} // namespace yurn
