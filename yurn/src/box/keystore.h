// Keystore: the whole content of an open box in memory, the count of superseded
// file frames (input of the compaction rule), the integer keys handed out by
// autoIncrement, and the batches applied in memory whose disk write has not
// finished (KeyTransaction), so a failed write can be undone.
//
// Frames read at opening keep their values encoded in the bytes the box was read
// from, which the keystore holds (holdSource); valueOf decodes such a value on its
// first read and binds a record to the box and key then.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "backend/storage_backend.h"
#include "box/change_notifier.h"
#include "box/indexable_skip_list.h"
#include "io/env.h"

namespace yurn {

class BoxImpl;
class TypeRegistry;

// The byte buffers that encoded frames point into (the file the box was opened from
// first, then the batches kept encoded), shared with the values taken as held.
struct HeldBytes {
    std::vector<std::shared_ptr<const FileContents>> buffers;
};

struct KeyTransaction {
    std::vector<Key> added;                         // keys put by the batch, in order
    std::vector<std::pair<Key, Frame>> superseded;  // frames to put back if the batch fails

    const Frame *findSuperseded(const Key &k) const;
    bool removeSuperseded(const Key &k);
    bool hasAdded(const Key &k) const;
};

// What undoing a batch put back: frames restored into memory and keys removed again.
struct UndoResult {
    std::vector<Frame> restored;
    std::vector<Key> removed;
};

class Keystore {
public:
    Keystore(BoxImpl *box, ChangeNotifier *notifier);

    std::size_t length() const { return store_.length(); }
    IndexableSkipList &store() { return store_; }
    const IndexableSkipList &store() const { return store_; }

    // Applies one frame; returns the frame it superseded. Binds a stored object to the
    // box and key (YurnError when it belongs to another box or key).
    std::optional<Frame> insert(Frame frame, bool notify = true, Frame **stored = nullptr);
    // Many inserts in a row (the replay at opening): keys are ordered once at the end.
    // `expectedKeys` makes room in the index for that many keys at once.
    void beginBulk(std::size_t expectedKeys = 0);
    void endBulk();
    // Throws, before anything changes, when a frame of the batch would be refused.
    void checkBatch(const std::vector<Frame> &frames) const;
    // Applies the batch (checkBatch first); false when it changed nothing.
    bool beginTransaction(std::vector<Frame> &&frames);
    bool beginTransaction(const std::vector<Frame> &frames) { return beginTransaction(std::vector<Frame>(frames)); }
    void commitTransaction();
    UndoResult cancelTransaction();
    std::size_t pendingTransactions() const { return transactions_.size(); }

    std::int64_t autoIncrement() { return ++lastIntKey_; }
    std::int64_t lastIntKey() const { return lastIntKey_; }
    std::size_t deletedEntries() const { return deletedEntries_; }
    void addDeletedEntries(std::size_t n) { deletedEntries_ += n; }
    void resetDeletedEntries() { deletedEntries_ = 0; }
    std::size_t clear();

    // The adapters that decode encoded values and make the digests of records put.
    void setRegistry(const TypeRegistry *registry) { registry_ = registry; }
    const TypeRegistry *registry() const { return registry_; }
    // Keeps the bytes that encoded frames point into.
    void holdSource(std::unique_ptr<FileContents> source)
    {
        source_ = std::move(source);
        heldBytes_.reset();
    }
    bool holdsSource() const { return source_ != nullptr; }
    // Keeps every byte buffer the encoded frames point into now (the source and the
    // batches kept encoded) for as long as the returned owner lives, after the box is
    // written, compacted, cleared or closed too; null when there is none. The buffers
    // are never changed, so they may be read from any thread through the owner.
    std::shared_ptr<const HeldBytes> heldBytes() const;
    // True when the bytes the box was opened from, or a kept batch's, are held beyond
    // the keystore (by a value taken as held): the file they may be mapped from must not
    // be cut then.
    bool sourceHeldElsewhere();
    // After a batch written with value spans (StorageBackend::encode) is durable: each
    // frame of it that the index still holds as written (same key and offset) gives up
    // its decoded value for its bytes in the batch, which the keystore then holds until
    // cleared, and is decoded again on its next read like a frame read at opening. A
    // record linked into a list stays decoded. `written` is each frame's key and offset.
    // Returns how many frames were kept encoded.
    // `inFile`, when given, is the batch's bytes as the file holds them (mapped): the
    // records then point there and the batch's own buffer goes, so that what they hold
    // leaves memory until read again; it is used only if its bytes equal the batch's.
    std::size_t keepEncoded(EncodedBatch &&batch, const std::vector<std::pair<Key, std::int64_t>> &written,
                            std::unique_ptr<FileContents> inFile = nullptr);
    std::size_t heldBatches() const { return heldBatches_.size(); }
    // The value of a frame held by the index, decoded first when it is still encoded.
    // Throws YurnError naming the key when its bytes do not decode.
    const Value &valueOf(Frame &stored) const;

private:
    void decode(Frame &stored) const;
    YurnObject *storedObject(const Frame &f) const;
    std::optional<Frame> apply(Frame &&frame, bool notify, Frame **stored, std::uint32_t mark,
                               std::uint32_t *previousMark);

    BoxImpl *box_;
    ChangeNotifier *notifier_;
    IndexableSkipList store_;
    std::deque<KeyTransaction> transactions_;
    std::size_t deletedEntries_ = 0;
    std::int64_t lastIntKey_ = -1;
    std::uint32_t batchMark_ = 0;
    std::shared_ptr<BoxImpl> bulkBox_; // the owning box, held while in bulk mode
    std::shared_ptr<const FileContents> source_;
    std::vector<std::shared_ptr<const FileContents>> heldBatches_; // bytes of batches kept encoded
    mutable std::shared_ptr<const HeldBytes> heldBytes_; // heldBytes(), until the buffers change
    const TypeRegistry *registry_ = nullptr;
};

} // namespace yurn
