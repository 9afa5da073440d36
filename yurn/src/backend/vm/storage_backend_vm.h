// StorageBackendVm: the box file backend on an Env.
//
// Durability: every append is one write of all frames of a batch and one fdatasync,
// except inside a DeferredSync scope, where the fdatasync waits for
// DeferredSync::syncAll(), a compaction, an ordinary append or the closing. Before an
// ordinary append, a compaction, a clearing, a closing or a deletion of a file that a
// write-ahead log names, DeferredSync's hook runs first.
// A failed append is cut back to the write offset. Compaction writes the ".yurnc"
// file, syncs it, renames it over the box file and syncs the folder. Once the new file
// has the box's name the compaction is done: what the ".yurnc" name got in the swap and
// cannot be removed (or moved aside, when found there) is told and settled at the next
// compaction, and a folder that cannot be synced is synced before the next write counts.
// A lock file that cannot be removed at closing is told; the closing goes on.
//
// Damage at opening: before anything is cut, the whole file is copied durably beside
// it as "<file>.corrupted_<ms>.bak" (the five newest copies of a box are kept). A frame
// that cannot be read is skipped and reading picks up at the next whole frame; a batch
// torn by a crash (its mark promises more than the file holds) is dropped whole. Only
// the unreadable bytes leave the file: a tail is cut off, damage in the middle is left
// out by rewriting the file with the frames read. The damage hook gets a DamageReport,
// the error hook its text. A frame that passes its checksum but does not decode fails
// the opening (UndecodableFrameError) and the file is not changed.
//
// The file under outside change: the backend remembers which file it opened (its
// identity), its change time and size after each of its own writes, and the last bytes
// it wrote; when asked (fileState: one look at the folder and a read of those last
// bytes) it tells whether the box file's name still points to it, the file was cut
// below the frames written to it, or its contents were changed by someone else. Appends
// go to the file's end as it is when the write happens, so a cut made just before leaves
// no hole and shows in the size. A compaction never renames its file over one it did not
// write: a file found at the path is moved aside without replacing anything as
// "<file>.found_<ms>.bak" (the five newest of a box are kept), and the final step swaps
// the names, so a file put there meanwhile is kept the same way. A compaction asked to
// salvage leaves out frames held only in the file whose bytes it no longer holds, and
// lists them, instead of failing. A found file holding records the box does not hold
// (under other keys, or other values) gets a note beside it, "<found>.records", synced
// with the folder before the write-back counts; each opening tells of it while the file
// is there (FoundFileNotice), and the pruning of found files leaves it.
//
// The file is read into memory for the replay and that memory goes right after: values
// stay in the file (Frame::inFile) and are read again, checked, when first read. The
// file is shared with the keystore and the values taken as held (HeldBytes): after a
// compaction the old file closes, and its space is free, once the last of them lets go.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "backend/damage_report.h"
#include "backend/file_change_report.h"
#include "backend/storage_backend.h"
#include "io/env.h"

namespace yurn {

class BinaryWriterImpl;

using BackendReporter = std::function<void(const std::string &title, const std::string &message)>;

class StorageBackendVm : public StorageBackend {
public:
    StorageBackendVm(std::shared_ptr<Env> env, std::string path, std::string lockPath, BackendReporter reporter);
    ~StorageBackendVm() override;

    // Opens the box file; write offset = its length.
    void open();
    // Hands over a lock taken before the files were looked at.
    void adoptLock(std::unique_ptr<FileLock> lock) { lock_ = std::move(lock); }
    // Told, at opening, what was done about a damaged file.
    void setDamageHook(DamageHook hook) { damageHook_ = std::move(hook); }
    // Told, at opening, of each file kept beside the box by an earlier write-back that
    // held records the box did not hold then (while the file and its note are there).
    void setFoundFileHook(FoundFileHook hook) { foundFileHook_ = std::move(hook); }

    std::string path() const override { return path_; }
    bool supportsCompaction() const override { return true; }
    void initialize(const TypeRegistry *registry, Keystore &keystore) override;
    EncodedBatch encode(std::vector<Frame> &frames, std::size_t maxBytes = SIZE_MAX) override;
    void append(EncodedBatch &batch) override;
    FileState fileState() override;
    Compaction compact(const std::vector<Frame *> &frames, bool salvage = false, bool keepOwnFile = false) override;
    LockState checkLock(std::string &error) override;
    void clear() override;
    void close() override;
    void deleteFromDisk() override;
    bool tailUncertain() const override { return tailUncertain_; }
    std::uint64_t fileSize() const override { return writeOffset_; }
    std::optional<std::uint64_t> freeSpace() const override;

    std::uint64_t writeOffset() const { return writeOffset_; }
    bool compactionScheduled() const { return compactionScheduled_; }
    std::string compactionPath() const;

private:
    void closeInternal();
    void releaseFile();
    File &file();
    void addFiller(BinaryWriterImpl &writer, std::size_t gap);
    std::string keepFoundFile();
    // The records of the found file the box does not hold, and those it holds with other
    // values; none for a file that is no box file this engine reads. Throws FileError
    // when the file cannot be read.
    std::pair<std::size_t, std::size_t> countFoundRecords(const std::string &found);
    // Writes the found file's note with its counts, synced.
    void writeFoundNote(const std::string &found, std::size_t notHeld, std::size_t differing);
    // Counts what the found file holds that the box does not, and notes it beside it (or
    // removes the note made when it was set aside, when it holds nothing the box lacks).
    void noteFoundRecords(Compaction &result);
    // Tells of every found file of this box with a note (counting one not counted yet);
    // a note whose file is gone goes.
    void tellFoundFiles();
    // Puts the compaction file at the box's path; returns where a file found there went.
    std::string placeCompacted(const std::string &cpath, bool ownFileKept);
    // A compaction's new file has the box's name, but what the compaction file's name got
    // in the swap could not be removed (`own`: the box's old file) or moved aside (a file
    // found at the box's place): told, and settled at the next compaction.
    void leaveAtCompactionPath(const std::string &cpath, bool own, const std::string &error);
    void settleCompactionPath(const std::string &cpath, Compaction &result);
    // Makes the last compaction's swap of names durable, when it is not yet.
    void syncFolder();
    // Remembers the file as this backend leaves it: its status, and the last bytes written.
    void rememberFile();
    void rememberTail(const std::uint8_t *bytes, std::size_t n);

    std::shared_ptr<Env> env_;
    std::string path_;
    std::string lockPath_;
    BackendReporter reporter_;
    DamageHook damageHook_;
    FoundFileHook foundFileHook_;
    std::shared_ptr<File> file_; // shared with the keystore and held values
    std::optional<FileIdentity> identity_; // of file_, when the file layer tells it
    std::optional<FileStatus> seen_;       // of file_ after the backend's last change of it
    static constexpr std::size_t kTail = 16;
    std::uint8_t tail_[kTail] = {};        // the last bytes of the valid log
    std::size_t tailLength_ = 0;
    // An append went to another place than the write offset (the file had been cut or
    // grown from outside): the frames from here on were not where their offsets say.
    std::optional<std::uint64_t> displacedFrom_;
    std::unique_ptr<FileLock> lock_;
    const TypeRegistry *registry_ = nullptr;
    Keystore *keystore_ = nullptr;
    std::uint64_t writeOffset_ = 0;
    bool compactionScheduled_ = false;
    bool tailUncertain_ = false;
    bool closed_ = false;
    bool pending_ = false; // appended inside a DeferredSync scope, not yet synced
    bool folderUnsynced_ = false; // a compaction's swap of names is not durable yet
    // Left under the compaction file's name by the last compaction (leaveAtCompactionPath):
    // the box's old file by its identity (and whether it was taken for its own when the
    // layer tells none), and the old file itself while records still read it.
    bool left_ = false;
    bool leftOwn_ = false;
    std::optional<FileIdentity> leftIdentity_;
    std::weak_ptr<File> leftFile_;

    void syncPending();
    void forgetPending();
};

} // namespace yurn
