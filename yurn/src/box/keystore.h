// Keystore: the whole content of an open box in memory, the count of superseded
// file frames (input of the compaction rule), the integer keys handed out by
// autoIncrement, and the batches applied in memory whose disk write has not
// finished (KeyTransaction), so a failed write can be undone.
//
// Frames read at opening, and those of batches kept encoded, keep their values in the
// box file only (Frame::inFile); valueOf reads such a frame again from the file the
// keystore holds (holdSource), checks it against its remembered checksum, decodes it and
// binds a record to the box and key then. A frame that changed in the file since (cut,
// rewritten, unreadable) gives a YurnError naming the box and the key, never the
// changed bytes.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "backend/storage_backend.h"
#include "box/change_notifier.h"
#include "box/indexable_skip_list.h"
#include "io/env.h"

namespace yurn {

class BoxImpl;
class TypeRegistry;

// The box file that frames held in the file are read from, shared with the values taken
// as held: it stays open while any of them is held, after the box is compacted, cleared
// or closed too (a compaction replaces the keystore's file; the old one closes, and its
// space is free, when the last holder lets go).
struct HeldBytes {
    std::shared_ptr<File> file;
    std::string boxName;
};

// Where a frame's value lies in the box file, with the checksum the frame had.
struct InFileValue {
    std::uint64_t offset = 0;
    std::uint32_t frameLength = 0;
    std::uint16_t valueAt = 0;
    std::uint32_t valueLength = 0;
    std::uint32_t crc = 0;
};

// Reads the frame of `at` from `file` into `scratch` and returns its value's bytes.
// Throws YurnError with the reason when the file no longer holds that frame as it was
// written (cut, changed, a read error).
std::span<const std::uint8_t> readInFileValue(File &file, const InFileValue &at, std::vector<std::uint8_t> &scratch);

// The frame of `at` as read into `frame` (`got` bytes of it read, at most its length):
// none when it holds the frame as it was written, else why not.
const char *inFileFrameFault(const std::uint8_t *frame, std::size_t got, const InFileValue &at);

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
    // The box file that frames held in the file are read from (after opening and after
    // every compaction); `releaseSource` lets go of it (the box is closed).
    void holdSource(std::shared_ptr<File> file);
    void releaseSource() { held_.reset(); }
    // The file frames held in the file are read from, shared (see HeldBytes); null when
    // there is none.
    std::shared_ptr<const HeldBytes> heldBytes() const { return held_; }
    // True when the box file is held beyond the keystore (by a value taken as held): it
    // must then not be cut or rewritten in place.
    bool sourceHeldElsewhere() const { return held_ && held_.use_count() > 1; }
    // After a batch is durable: each frame of it that the index still holds as written
    // (same key and offset, given in `written`) gives up its decoded value and is held in
    // the file, decoded again on its next read like a frame read at opening. A record
    // linked into a list stays decoded. Returns how many frames were kept in the file.
    std::size_t keepEncoded(const std::vector<std::pair<Key, std::int64_t>> &written);
    // The value bytes of a frame held in the file, read and checked (readInFileValue);
    // YurnError naming the box and key when they cannot be.
    std::span<const std::uint8_t> inFileBytes(const Frame &stored, std::vector<std::uint8_t> &scratch) const;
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
    std::shared_ptr<const HeldBytes> held_;
    const TypeRegistry *registry_ = nullptr;
};

} // namespace yurn
