#include "backend/vm/storage_backend_vm.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <span>

#include "backend/deferred_sync.h"
#include "backend/frame_helper.h"
#include "binary/binary_writer_impl.h"
#include "io/buffered_file.h"
#include "box/keystore.h"
#include "crypto/crc32.h"
#include "util/errors.h"

namespace yurn {

StorageBackendVm::StorageBackendVm(std::shared_ptr<Env> env, std::string path, std::string lockPath,
                                   BackendReporter reporter)
    : env_(std::move(env)), path_(std::move(path)), lockPath_(std::move(lockPath)), reporter_(std::move(reporter))
{
}

StorageBackendVm::~StorageBackendVm()
{
    try {
        closeInternal();
    } catch (...) {
    }
}

void StorageBackendVm::open()
{
    file_ = std::shared_ptr<File>(env_->open(path_, Env::Mode::ReadWrite));
    identity_ = file_->identity();
    writeOffset_ = file_->size();
    displacedFrom_.reset();
    if (keystore_)
        keystore_->holdSource(file_);
    tailLength_ = 0;
    rememberFile();
}

void StorageBackendVm::rememberFile()
{
    seen_ = file_ ? file_->status() : std::nullopt;
    if (!seen_ || !file_)
        return;
    // The last bytes of the log, as the file holds them now (at opening, after a cut or a
    // rewrite); after an append they are known from the bytes written.
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kTail, writeOffset_));
    try {
        tailLength_ = file_->readAt(writeOffset_ - n, tail_, n) == n ? n : 0;
    } catch (const std::exception &) {
        tailLength_ = 0;
    }
}

void StorageBackendVm::rememberTail(const std::uint8_t *bytes, std::size_t n)
{
    if (n >= kTail) {
        std::memcpy(tail_, bytes + n - kTail, kTail);
        tailLength_ = kTail;
        return;
    }
    // The older tail's last bytes, then these.
    const std::size_t keep = std::min(tailLength_, kTail - n);
    std::memmove(tail_, tail_ + tailLength_ - keep, keep);
    std::memcpy(tail_ + keep, bytes, n);
    tailLength_ = keep + n;
}

void StorageBackendVm::releaseFile()
{
    std::shared_ptr<File> f = std::move(file_);
    // Held elsewhere (the keystore, held values), the file closes with its last holder.
    if (f && f.use_count() == 1)
        f->close();
}

std::optional<std::uint64_t> StorageBackendVm::freeSpace() const
{
    try {
        return env_->freeSpace(parentFolder(path_));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

File &StorageBackendVm::file()
{
    if (!file_)
        throw YurnError("The box file " + path_ + " is not open; open the box again.");
    return *file_;
}

std::string StorageBackendVm::compactionPath() const
{
    return path_.substr(0, path_.size() - 5) + ".yurnc";
}

void StorageBackendVm::initialize(const TypeRegistry *registry, Keystore &keystore)
{
    registry_ = registry;
    keystore_ = &keystore;
    if (!lock_)
        lock_ = env_->lockFile(lockPath_);
    // Read a window at a time into memory of our own, used again for each: nothing
    // decoded later depends on these bytes, and a large box needs no buffer of its size.
    const FrameHelper::Replay replay = FrameHelper::replayFile(file(), &keystore, registry, path_);
    const std::uint64_t fileSize = replay.fileSize;
    keystore.holdSource(file_);
    tellFoundFiles();
    if (replay.cut.empty())
        return;
    std::cout << "Recovering corrupted box." << std::endl;
    const auto bad = static_cast<std::uint64_t>(replay.badFrom);
    // Keep the whole file, durably, before anything is cut from it.
    const std::string backup = path_ + ".corrupted_" + std::to_string(env_->nowMilliseconds()) + ".bak";
    env_->copyFile(path_, backup);
    if (replay.cut.size() > 1 || replay.cut.front().second < fileSize) {
        // Frames behind the damage are kept: the file is rewritten with the live
        // frames only, which leaves the unreadable bytes out.
        std::vector<Frame *> live;
        live.reserve(keystore.length());
        for (auto *n = keystore.store().first(); n; n = IndexableSkipList::next(n))
            live.push_back(&n->frame);
        compact(live);
        keystore.resetDeletedEntries();
    } else {
        file().truncate(bad);
        file().sync();
        writeOffset_ = bad;
        rememberFile();
    }
    DamageReport report;
    report.path = path_;
    report.backupPath = backup;
    report.fileSize = fileSize;
    report.damagedFrom = bad;
    report.damagedTo = replay.keptFrom;
    report.recordsKept = replay.frames;
    report.recordsKeptBehindDamage = replay.framesBehindDamage;
    report.recordsCut = replay.framesCut;
    report.cutBytes = replay.bytesCut();
    report.stretches = replay.cut.size();
    report.tornBatch = replay.tornBatch;
    // Only the newest copies of a box are kept; a failure here loses nothing.
    std::string pruneError;
    try {
        const std::string file = path_.substr(parentFolder(path_).size() + 1);
        pruneDamagedCopies(*env_, parentFolder(path_), file.substr(0, file.size() - 5));
    } catch (const std::exception &e) {
        pruneError = e.what();
    }
    if (damageHook_)
        damageHook_(report);
    if (reporter_) {
        reporter_("Recovering corrupted box.", report.message());
        if (!pruneError.empty())
            reporter_("Old copies of a damaged box could not be removed.", pruneError);
    }
}

EncodedBatch::EncodedBatch() = default;
EncodedBatch::EncodedBatch(EncodedBatch &&) noexcept = default;
EncodedBatch &EncodedBatch::operator=(EncodedBatch &&) noexcept = default;
EncodedBatch::~EncodedBatch() = default;

EncodedBatch StorageBackendVm::encode(std::vector<Frame> &frames, std::size_t maxBytes)
{
    EncodedBatch batch;
    batch.writer = std::make_unique<BinaryWriterImpl>(registry_);
    BinaryWriterImpl &writer = *batch.writer;
    // A batch of several frames opens with its mark, written again with the batch's
    // length once that is known.
    const bool marked = frames.size() > 1;
    if (marked)
        writer.writeFrame(Frame::deletion(Key(FrameHelper::batchMarkKey(0))));
    for (std::size_t i = 0; i < frames.size(); ++i) {
        Frame &f = frames[i];
        const std::size_t start = writer.size();
        std::size_t valueStart = 0;
        // A value that cannot be coded stops here.
        const std::int64_t length = writer.writeFrame(f, &valueStart);
        if (i == 0 && frames.size() > 64) // room for frames of about this size
            writer.reserveTotal(std::min(static_cast<std::size_t>(length) * frames.size() * 5 / 4,
                                         maxBytes == SIZE_MAX ? SIZE_MAX : maxBytes + maxBytes / 4));
        const auto bytes = writer.toBytes();
        f.length = length;
        f.offset = static_cast<std::int64_t>(writeOffset_ + start);
        std::memcpy(&f.crc, bytes.data() + start + static_cast<std::size_t>(length) - 4, 4);
        f.encoded = nullptr; // written; the frame's value now also lies here:
        f.inFile = false;
        f.valueAt = static_cast<std::uint16_t>(valueStart - start);
        // The value runs up to the frame's checksum.
        f.encodedLength = f.deleted ? 0 : static_cast<std::uint32_t>(start + static_cast<std::size_t>(length) - 4 - valueStart);
        batch.frames = i + 1;
        if (writer.size() >= maxBytes)
            break; // the rest goes in a batch of its own
    }
    if (marked)
        writer.overwriteFrame(0, Frame::deletion(Key(FrameHelper::batchMarkKey(writer.size()))));
    return batch;
}

void StorageBackendVm::syncFolder()
{
    if (!folderUnsynced_)
        return;
    env_->syncDirectory(parentFolder(path_));
    folderUnsynced_ = false;
}

void StorageBackendVm::syncPending()
{
    if (!pending_)
        return;
    file().sync();
    pending_ = false;
}

void StorageBackendVm::forgetPending()
{
    pending_ = false;
    DeferredSync::synced(path_);
}

void StorageBackendVm::append(EncodedBatch &batch)
{
    BinaryWriterImpl &writer = *batch.writer;
    File &f = file();
    const bool defer = DeferredSync::deferring();
    if (!defer)
        DeferredSync::beforeDurableWrite(path_); // a log that redoes writes here is emptied first
    syncFolder(); // the last compaction's names are durable before anything is written to its file
    if (tailUncertain_) {
        // An earlier failed append could not be cut back. Try again; if that still
        // fails, cover every byte it may have left with this write, so that no frame
        // of it can be read back behind ours.
        try {
            f.truncate(writeOffset_);
            f.sync();
            tailUncertain_ = false;
        } catch (const std::exception &) {
            const std::uint64_t end = f.size();
            if (end > writeOffset_ + writer.size())
                addFiller(writer, static_cast<std::size_t>(end - writeOffset_ - writer.size()));
        }
    }
    const auto bytes = writer.toBytes();
    try {
        // Over bytes a failed append may have left, at their place; otherwise at the
        // file's end as it is now, which shows a cut made from outside meanwhile.
        if (tailUncertain_) {
            f.writeAt(writeOffset_, bytes.data(), bytes.size());
        } else if (f.append(writeOffset_, bytes.data(), bytes.size()) != writeOffset_ && !displacedFrom_) {
            displacedFrom_ = writeOffset_;
        }
        if (!defer)
            f.sync();
    } catch (...) {
        try {
            f.truncate(writeOffset_);
            f.sync();
            rememberFile();
        } catch (const std::exception &) {
            tailUncertain_ = true;
        }
        throw;
    }
    tailUncertain_ = false;
    writeOffset_ += bytes.size(); // the frames, and filler frames if any
    rememberTail(bytes.data(), bytes.size());
    seen_ = f.status();
    if (defer) {
        pending_ = true;
        DeferredSync::markPending(path_, [this] { syncPending(); });
    } else if (pending_) {
        forgetPending(); // this sync covered the earlier appends too
    }
}

void StorageBackendVm::addFiller(BinaryWriterImpl &writer, std::size_t gap)
{
    // Deletion frames of keys the box does not hold change nothing when replayed.
    while (gap > 0) {
        const std::size_t n = gap < 10 ? 0 : std::min<std::size_t>(gap - 10, 255);
        char fill = '~';
        std::string key(n, fill);
        while (keystore_ && keystore_->store().find(Key(key)) && fill > ' ')
            key.assign(n, --fill);
        writer.writeFrame(Frame::deletion(Key(key)));
        gap = gap > 10 + n ? gap - 10 - n : 0;
    }
}

StorageBackend::FileState StorageBackendVm::fileState()
{
    if (!identity_ || !file_ || closed_)
        return FileState::inPlace; // cannot tell
    std::optional<FileStatus> now;
    try {
        now = env_->statusOf(path_);
    } catch (const std::exception &) {
        return FileState::inPlace; // the folder cannot be looked at: nothing to go by
    }
    if (!now)
        return FileState::deleted;
    if (!(now->identity == *identity_))
        return FileState::replaced;
    if (now->size < writeOffset_)
        return FileState::cut;
    if (displacedFrom_ || (now->size > writeOffset_ && !tailUncertain_))
        return FileState::changed;
    // Written since the box's own last change of it (a copy written over it, as a person
    // putting a backup back by hand does), even when the size came out the same.
    if (seen_ && seen_->changeTime != 0 && now->changeTime != seen_->changeTime)
        return FileState::changed;
    // Changed within the clock's tick of the box's own write: its last bytes tell.
    if (tailLength_ > 0) {
        std::uint8_t last[kTail];
        try {
            if (file_->readAt(writeOffset_ - tailLength_, last, tailLength_) != tailLength_ ||
                std::memcmp(last, tail_, tailLength_) != 0)
                return FileState::changed;
        } catch (const std::exception &) {
            return FileState::inPlace; // cannot be read now: the next write's look tells
        }
    }
    return FileState::inPlace;
}

std::string StorageBackendVm::keepFoundFile()
{
    if (!identity_)
        return {};
    const std::optional<FileStatus> now = env_->statusOf(path_); // a failure fails the compaction
    if (!now || now->identity == *identity_)
        return {};
    // Another file has the box's name: it goes aside, whole, under a name no file has.
    return renameToFoundCopy(*env_, path_, path_);
}

std::pair<std::size_t, std::size_t> StorageBackendVm::countFoundRecords(const std::string &found)
{
    std::size_t notHeld = 0, differing = 0;
    auto file = env_->open(found, Env::Mode::Read); // a failure to read it passes on
    try {
        Keystore theirs(nullptr, nullptr);
        FrameHelper::replayFile(*file, &theirs, registry_, found);
        for (auto *n = theirs.store().first(); n; n = IndexableSkipList::next(n)) {
            const Frame *mine = keystore_->store().find(n->frame.key);
            if (!mine)
                ++notHeld;
            else if (mine->crc != 0 && n->frame.crc != 0 && mine->crc != n->frame.crc)
                ++differing;
        }
    } catch (const FileError &) {
        throw;
    } catch (const std::exception &) {
        return {0, 0}; // not a box file this engine can read (another program's file): no records
    }
    return {notHeld, differing};
}

void StorageBackendVm::writeFoundNote(const std::string &found, std::size_t notHeld, std::size_t differing)
{
    const std::string text = std::to_string(notHeld) + " " + std::to_string(differing) + "\n";
    auto note = env_->open(foundRecordsNote(found), Env::Mode::WriteTruncate);
    note->writeAt(0, reinterpret_cast<const std::uint8_t *>(text.data()), text.size());
    note->sync();
    note->close();
}

void StorageBackendVm::noteFoundRecords(Compaction &result)
{
    if (result.foundPath.empty() || !keystore_)
        return;
    std::pair<std::size_t, std::size_t> counted;
    try {
        counted = countFoundRecords(result.foundPath);
    } catch (const std::exception &) {
        // Cannot be read now: its note stays uncounted, and the next start counts it.
        result.foundRecordsNotHeld = result.foundRecordsDiffering = 0;
        return;
    }
    result.foundRecordsNotHeld = counted.first;
    result.foundRecordsDiffering = counted.second;
    if (!result.foundRecordsNotHeld && !result.foundRecordsDiffering) {
        // Nothing the box lacks: the note made when it was set aside goes, and the file
        // may be pruned in its turn.
        try {
            env_->removeFile(foundRecordsNote(result.foundPath));
        } catch (const std::exception &) {
            // It stays uncounted: the next start counts the file and removes it then.
        }
        return;
    }
    // Durable with the folder's sync that follows, before the write-back counts.
    writeFoundNote(result.foundPath, result.foundRecordsNotHeld, result.foundRecordsDiffering);
}

void StorageBackendVm::tellFoundFiles()
{
    const std::string folder = parentFolder(path_);
    const std::string prefix = path_.substr(folder.size() + 1) + ".found_";
    std::vector<std::string> names;
    try {
        names = env_->listFolder(folder);
    } catch (const std::exception &) {
        return; // the opening reads the box all the same
    }
    bool removed = false;
    for (const std::string &name : names) {
        const std::string foundName = foundCopyOfNote(name);
        if (foundName.empty() || !foundName.starts_with(prefix))
            continue;
        const std::string note = joinPath(folder, name);
        const std::string found = joinPath(folder, foundName);
        try {
            if (!env_->fileExists(found)) {
                // The person removed the file, or a cut came before it was set aside
                // (it is still where it was): nothing left to tell.
                env_->removeFile(note);
                removed = true;
                continue;
            }
            FoundFileNotice notice;
            notice.path = path_;
            notice.foundPath = found;
            const std::vector<std::uint8_t> bytes = env_->readFile(note);
            const std::string text(bytes.begin(), bytes.end());
            unsigned long long notHeld = 0, differing = 0;
            if (std::sscanf(text.c_str(), "%llu %llu", &notHeld, &differing) < 1) {
                // Not counted yet (a cut came between setting it aside and counting): counted now.
                const auto [nowNotHeld, nowDiffering] = countFoundRecords(found);
                if (!nowNotHeld && !nowDiffering) {
                    env_->removeFile(note);
                    removed = true;
                    continue;
                }
                writeFoundNote(found, nowNotHeld, nowDiffering);
                removed = true; // the note's bytes are synced; its name is made durable below
                notHeld = nowNotHeld;
                differing = nowDiffering;
            }
            notice.recordsNotHeld = static_cast<std::size_t>(notHeld);
            notice.recordsDiffering = static_cast<std::size_t>(differing);
            if (foundFileHook_)
                foundFileHook_(notice);
            else if (reporter_)
                reporter_(notice.title(), notice.message());
        } catch (const std::exception &e) {
            if (reporter_)
                reporter_("A file kept beside a box could not be looked at.", e.what());
        }
    }
    if (removed) {
        try {
            env_->syncDirectory(folder);
        } catch (const std::exception &) {
        }
    }
}

std::string StorageBackendVm::placeCompacted(const std::string &cpath, bool ownFileKept)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        try {
            // The usual case: the box's own file is at the path; the names are swapped,
            // so a file put there at this moment is never replaced.
            env_->exchangeFiles(cpath, path_);
        } catch (const FileError &e) {
            if (e.errorNumber() == ENOENT) {
                // Nothing at the path (deleted, or moved aside): the new file goes there,
                // unless one was put there meanwhile.
                try {
                    env_->renameNoReplace(cpath, path_);
                    return {};
                } catch (const FileError &again) {
                    if (again.errorNumber() != EEXIST)
                        throw;
                    continue;
                }
            }
            if (e.errorNumber() != EINVAL)
                throw;
            // A file system that cannot swap names: one look, then the rename.
            const std::optional<FileStatus> now = env_->statusOf(path_);
            if (now && identity_ && !(now->identity == *identity_)) {
                const std::string found = renameToFoundCopy(*env_, path_, path_);
                env_->renameNoReplace(cpath, path_);
                return found;
            }
            env_->renameFile(cpath, path_);
            return {};
        }
        // The new file has the box's name: the compaction is done, whatever the tidying
        // below meets. The compaction file's name now names what the path held.
        std::optional<FileStatus> was;
        try {
            was = env_->statusOf(cpath);
        } catch (const std::exception &e) {
            leaveAtCompactionPath(cpath, !ownFileKept, e.what()); // most likely its own old file: looked at again then
            return {};
        }
        const bool own = !ownFileKept && (!was || !identity_ || was->identity == *identity_);
        try {
            if (own) {
                env_->removeFile(cpath);
                return {};
            }
            return renameToFoundCopy(*env_, cpath, path_);
        } catch (const std::exception &e) {
            leaveAtCompactionPath(cpath, own, e.what());
            return {};
        }
    }
    throw YurnError("Could not put the compacted file of " + path_ + " in place: the path kept changing.");
}

void StorageBackendVm::leaveAtCompactionPath(const std::string &cpath, bool own, const std::string &error)
{
    left_ = true;
    leftOwn_ = own;
    leftIdentity_ = identity_; // of the old file, still open
    leftFile_ = file_;
    if (!reporter_)
        return;
    if (own)
        reporter_("The old file of a compacted box could not be removed.",
                  cpath + ": " + error +
                      ". The compaction is done and every record is in the box file; the old file is removed at the "
                      "box's next compaction or at the next start.");
    else
        reporter_("A file found at a box's place is kept under its compaction file's name.",
                  cpath + ": " + error +
                      ". The compaction is done and every record is in the box file; the found file is moved aside at "
                      "the box's next compaction (the next start removes it: move it away by hand before).");
}

void StorageBackendVm::settleCompactionPath(const std::string &cpath, Compaction &result)
{
    if (!left_)
        return;
    // A failure here fails the compaction before anything changed.
    const std::optional<FileStatus> now = env_->statusOf(cpath);
    if (now || env_->fileExists(cpath)) {
        const bool own = now && leftIdentity_ ? now->identity == *leftIdentity_ : leftOwn_;
        if (!own) {
            result.foundPath = renameToFoundCopy(*env_, cpath, path_);
        } else {
            try {
                env_->removeFile(cpath);
            } catch (const std::exception &) {
                // Records read before the last compaction may still read the old file:
                // it is never written over while they do.
                if (!leftFile_.expired())
                    throw;
            }
        }
    }
    left_ = false;
    leftIdentity_.reset();
    leftFile_.reset();
}

StorageBackendVm::LockState StorageBackendVm::checkLock(std::string &error)
{
    if (!lock_ || closed_ || lock_->stillHeld())
        return LockState::held;
    try {
        try {
            lock_ = env_->lockFile(lockPath_); // the old one lets go of a file no name points to
        } catch (const FileError &e) {
            if (e.errorNumber() != ENOENT)
                throw;
            // The folder went with it: made again, as the box file's write-back does.
            env_->createDirectories(parentFolder(lockPath_));
            lock_ = env_->lockFile(lockPath_);
        }
        return LockState::takenAgain;
    } catch (const std::exception &e) {
        error = e.what();
        return LockState::heldElsewhere;
    }
}

StorageBackend::Compaction StorageBackendVm::compact(const std::vector<Frame *> &frames, bool salvage, bool keepOwnFile)
{
    Compaction result;
    if (compactionScheduled_)
        return result;
    DeferredSync::beforeDurableWriteQuietly(path_);
    compactionScheduled_ = true;
    struct Clear {
        bool &flag;
        ~Clear() { flag = false; }
    } clearMark{compactionScheduled_};

    std::vector<Frame *> sorted(frames);
    std::stable_sort(sorted.begin(), sorted.end(), [](const Frame *a, const Frame *b) { return a->offset < b->offset; });

    const std::string cpath = compactionPath();
    File &source = file();
    // Frames whose bytes in the file are no longer what was written (changed outside
    // the program) but whose values are in memory are written anew from memory; their
    // new length, checksum and value place, applied once the new file is in place.
    struct Anew {
        Frame *frame;
        std::int64_t length;
        std::uint32_t crc;
        std::uint16_t valueAt;
        std::uint32_t valueLength;
    };
    std::vector<Anew> anew;
    std::vector<Frame *> written; // in the order of the new file
    written.reserve(sorted.size());
    // What the last compaction could not tidy away is settled first: its old file is never
    // written over while records still read it, nor a found file at all.
    settleCompactionPath(cpath, result);
    std::unique_ptr<File> out;
    try {
        out = env_->open(cpath, Env::Mode::WriteTruncate);
    } catch (const FileError &e) {
        if (e.errorNumber() != ENOENT)
            throw;
        // The folder went from outside with the file: made again.
        env_->createDirectories(parentFolder(path_));
        out = env_->open(cpath, Env::Mode::WriteTruncate);
    }
    // Frames that lie wholly within the file as it is now but do not hold what the box
    // wrote show that its contents are another file's, not a mere cut. Frames of an
    // append that went elsewhere than their offsets say do not count.
    std::uint64_t sourceSize = 0;
    try {
        sourceSize = source.size();
    } catch (const std::exception &) {
    }
    const std::uint64_t countedBelow = displacedFrom_ ? std::min(*displacedFrom_, sourceSize) : sourceSize;
    try {
        BufferedFileReader reader(source);
        BufferedFileWriter writer(*out);
        for (Frame *fr : sorted) {
            if (fr->offset < 0 || !fr->length)
                continue;
            const auto offset = static_cast<std::uint64_t>(fr->offset);
            const auto length = static_cast<std::size_t>(*fr->length);
            // The frame's bytes as the file holds them, checked against its checksum.
            bool whole = false;
            const std::uint64_t position = reader.position();
            if (position <= offset) {
                const auto skip = static_cast<std::size_t>(offset - position);
                if (reader.ready() >= skip || reader.loadBytes(skip) >= skip) {
                    reader.consume(skip);
                    if (reader.ready() >= length || reader.loadBytes(length) >= length) {
                        const std::uint8_t *p = reader.peek();
                        std::uint32_t head, stored;
                        std::memcpy(&head, p, 4);
                        std::memcpy(&stored, p + length - 4, 4);
                        whole = head == length && (fr->crc == 0 || stored == fr->crc) &&
                                stored == crc32(p, length - 4);
                    }
                } else {
                    reader.consume(reader.ready());
                }
            }
            if (whole) {
                writer.write(reader.peek(), length);
                reader.consume(length);
                written.push_back(fr);
                continue;
            }
            if (offset + length <= countedBelow)
                result.contentsDiffer = true;
            if (fr->inFile) {
                if (salvage) {
                    result.lost.push_back(fr);
                    continue;
                }
                throw YurnError("Could not compact box: the record under key " + fr->key.toString() + " in " + path_ +
                                " changed after the box was opened.");
            }
            BinaryWriterImpl again(registry_);
            std::size_t valueStart = 0;
            const std::int64_t length2 = again.writeFrame(*fr, &valueStart);
            const auto bytes = again.toBytes();
            std::uint32_t crc;
            std::memcpy(&crc, bytes.data() + bytes.size() - 4, 4);
            writer.write(bytes.data(), bytes.size());
            anew.push_back({fr, length2, crc, static_cast<std::uint16_t>(valueStart),
                            fr->deleted ? 0u : static_cast<std::uint32_t>(bytes.size() - 4 - valueStart)});
            written.push_back(fr);
        }
        writer.flush();
        out->sync();
        out->close();
    } catch (...) {
        try {
            out->close();
        } catch (...) {
        }
        try {
            env_->removeFile(cpath);
        } catch (...) {
        }
        throw;
    }
    out.reset();

    // Swap the files: the old file stays whole until the new one takes its name. A file
    // put at the box's path from outside is never replaced: it is kept beside it. So is
    // the box's own file when its contents are another file's (written over it).
    const bool keepOwn = keepOwnFile || result.contentsDiffer;
    try {
        if (keepOwn) {
            const std::optional<FileStatus> now = env_->statusOf(path_);
            if (now && identity_ && now->identity == *identity_)
                result.foundPath = renameToFoundCopy(*env_, path_, path_);
            else
                result.foundPath = keepFoundFile();
        } else {
            result.foundPath = keepFoundFile();
        }
        const std::string also = placeCompacted(cpath, keepOwn);
        if (!also.empty())
            result.foundPath = also; // put there during the swap: the newest found file
    } catch (...) {
        // With the found file moved aside the path is empty: the compaction file then
        // stays, and the next opening takes it as the box file.
        if (result.foundPath.empty()) {
            try {
                env_->removeFile(cpath);
            } catch (...) {
            }
        }
        throw;
    }
    try {
        noteFoundRecords(result);
    } catch (const std::exception &e) {
        if (reporter_)
            reporter_("A file kept beside a box holds records the box does not; its note could not be written.",
                      result.foundPath + ": " + e.what());
    }
    releaseFile(); // closed once no held value reads it any more
    open(); // the keystore reads the new file from now on (and it is remembered as it is)
    forgetPending(); // the rewritten file was synced whole
    folderUnsynced_ = true; // until the swap of the names is durable

    for (const Anew &a : anew) {
        a.frame->length = a.length;
        a.frame->crc = a.crc;
        a.frame->valueAt = a.valueAt;
        a.frame->encodedLength = a.valueLength;
    }
    result.written = written.size();
    std::uint64_t offset = 0;
    for (Frame *fr : written) {
        fr->offset = static_cast<std::int64_t>(offset);
        offset += static_cast<std::uint64_t>(*fr->length);
    }
    // The box reads the new file from here on, whatever follows. A folder that cannot be
    // synced now fails the compaction, and the next write syncs it before it counts.
    syncFolder();
    if (!result.foundPath.empty()) {
        try {
            const std::string name = path_.substr(parentFolder(path_).size() + 1);
            // A copy without a note (kept before notes were made first) that holds records
            // the box lacks gets its note now, and stays.
            pruneFoundCopies(*env_, parentFolder(path_), name.substr(0, name.size() - 5), kKeptDamagedCopies,
                             [&](const std::string &copy) {
                                 std::pair<std::size_t, std::size_t> counted;
                                 if (!keystore_)
                                     return true;
                                 try {
                                     counted = countFoundRecords(copy);
                                 } catch (const std::exception &) {
                                     return true; // cannot be read now: not removed unread
                                 }
                                 if (!counted.first && !counted.second)
                                     return false;
                                 writeFoundNote(copy, counted.first, counted.second);
                                 return true;
                             });
        } catch (const std::exception &e) {
            if (reporter_)
                reporter_("Old files found at a box's place could not be removed.", e.what());
        }
    }
    return result;
}

void StorageBackendVm::clear()
{
    File &f = file();
    DeferredSync::beforeDurableWrite(path_); // a log that redoes writes here is emptied first
    f.truncate(0);
    f.sync();
    writeOffset_ = 0;
    tailUncertain_ = false;
    displacedFrom_.reset();
    tailLength_ = 0;
    rememberFile();
    forgetPending();
}

void StorageBackendVm::closeInternal()
{
    if (closed_)
        return;
    DeferredSync::beforeDurableWriteQuietly(path_);
    closed_ = true;
    if (file_ && pending_) {
        try {
            file_->sync();
        } catch (...) {
        }
    }
    forgetPending();
    releaseFile();
    if (folderUnsynced_) {
        try {
            syncFolder();
        } catch (const std::exception &e) {
            if (reporter_)
                reporter_("The folder of a compacted box could not be synced at closing.", e.what());
        }
    }
    if (lock_) {
        // Remove the lock file while still holding the lock, then release it. A lock file
        // that cannot be removed stays: the box closes all the same, and the next opening
        // takes that file's lock as it takes any lock file left behind.
        try {
            if (env_->fileExists(lockPath_))
                env_->removeFile(lockPath_);
        } catch (const std::exception &e) {
            if (reporter_)
                reporter_("The lock file of a box could not be removed at closing.",
                          std::string(e.what()) + ". The box is closed and its lock let go; the file is taken as a "
                                                  "lock left behind at the next opening.");
        }
        lock_.reset();
    }
}

void StorageBackendVm::close() { closeInternal(); }

void StorageBackendVm::deleteFromDisk()
{
    if (!closed_)
        DeferredSync::beforeDurableWrite(path_);
    closeInternal();
    if (env_->fileExists(path_))
        env_->removeFile(path_);
    env_->syncDirectory(parentFolder(path_));
}

} // namespace yurn
