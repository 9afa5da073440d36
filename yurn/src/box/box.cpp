#include "box/box.h"

#include <algorithm>

#include "backend/file_change_report.h"
#include "backend/storage_backend.h"
#include "box/keystore.h"
#include "registry/yurn.h"
#include "util/errors.h"

namespace yurn {

namespace {

void tellLockTakenAgain(const BoxImpl &box)
{
    box.reportError("Box \"" + box.name() + "\": its lock file was removed from outside",
                    "The lock file of box \"" + box.name() +
                        "\" was removed or replaced from outside while the box was open; the box took its lock again.");
}

// The box's lock looked at before a write: taken again when its file went from outside;
// throws YurnError when another program holds it now (told once), so that two copies of
// the program never write one box.
StorageBackend::LockState ensureLock(const BoxImpl &box, StorageBackend &backend, bool tellTakenAgain)
{
    std::string error;
    const StorageBackend::LockState state = backend.checkLock(error);
    switch (state) {
    case StorageBackend::LockState::held:
        backend.lockRefusalTold = false;
        break;
    case StorageBackend::LockState::takenAgain:
        backend.lockRefusalTold = false;
        if (tellTakenAgain)
            tellLockTakenAgain(box);
        break;
    case StorageBackend::LockState::heldElsewhere:
        // Another copy of the program opened the box meanwhile: this one never writes it
        // again (nor writes its file back).
        if (!backend.lockRefusalTold) {
            backend.lockRefusalTold = true;
            box.reportError("Box \"" + box.name() + "\": another program holds its lock",
                            "The lock file of box \"" + box.name() +
                                "\" was removed or replaced from outside while the box was open, and another program "
                                "holds its lock now; nothing more is written to the box by this one: " + error);
        }
        throw YurnError("Box \"" + box.name() + "\" is not written: another copy of the program holds its lock now (" +
                        error + "). Close the other copy, then this one, and start the program again.");
    }
    return state;
}

// The value of a frame of the box's index. A record that cannot be read (its bytes in
// the file changed, or do not decode) is reported through the engine's error hook the
// first time, into `later` when given (to be reported once a walk over the index is
// done: the hook may write to a box, this one too), and the YurnError passes on.
const Value &valueOf(const BoxImpl &box, const Keystore &keystore, Frame &frame, std::vector<std::string> *later = nullptr)
{
    try {
        return keystore.valueOf(frame);
    } catch (const YurnError &e) {
        if (!frame.unreadableReported) {
            frame.unreadableReported = true;
            if (later)
                later->push_back(e.what());
            else
                box.reportError("Box \"" + box.name() + "\": a record cannot be read", e.what());
        }
        throw;
    }
}

} // namespace

bool defaultCompactionStrategy(std::size_t entries, std::size_t deletedEntries)
{
    if (deletedEntries <= 60)
        return false;
    if (entries == 0)
        return true;
    return static_cast<double>(deletedEntries) / static_cast<double>(entries) > 0.15;
}

BoxImpl::BoxImpl(YurnImpl *engine, std::string name, std::unique_ptr<StorageBackend> backend,
                 std::type_index valueType, std::string valueTypeName)
    : engine_(engine), name_(std::move(name)), backend_(std::move(backend)),
      notifier_(std::make_unique<ChangeNotifier>(engine ? engine->executor() : nullptr)),
      keystore_(std::make_unique<Keystore>(this, notifier_.get())), valueType_(valueType),
      valueTypeName_(std::move(valueTypeName))
{
}

BoxImpl::~BoxImpl() = default;

std::string BoxImpl::path() const { return backend_->path(); }

void BoxImpl::checkOpen() const
{
    if (!isOpen_)
        throw YurnError("Box has already been closed.");
}

std::shared_ptr<Executor> BoxImpl::executor() const { return engine_ ? engine_->executor() : nullptr; }

void BoxImpl::initialize()
{
    keystore_->setRegistry(engine_);
    backend_->initialize(engine_, *keystore_);
}

std::size_t BoxImpl::deletedEntries() const { return keystore_->deletedEntries(); }

// ---------------------------------------------------------------- reads

Value BoxImpl::get(const Key &key, const Value &defaultValue) const
{
    checkOpen();
    Frame *f = keystore_->store().find(key);
    return f ? valueOf(*this, *keystore_, *f) : defaultValue;
}

Value BoxImpl::getAt(std::size_t index) const
{
    checkOpen();
    return valueOf(*this, *keystore_, keystore_->store().getNodeAt(index)->frame);
}

Key BoxImpl::keyAt(std::size_t index) const
{
    checkOpen();
    return keystore_->store().getNodeAt(index)->frame.key;
}

bool BoxImpl::containsKey(const Key &key) const
{
    checkOpen();
    return keystore_->store().find(key) != nullptr;
}

std::size_t BoxImpl::length() const
{
    checkOpen();
    return keystore_->length();
}

void BoxImpl::forEach(const std::function<bool(const Key &, const Value &)> &visit) const
{
    checkOpen();
    // Reported once the walk is done: the error hook may write to a box, this one too.
    std::vector<std::string> unreadable;
    struct Report {
        const BoxImpl &box;
        std::vector<std::string> &texts;
        ~Report()
        {
            for (const std::string &text : texts) {
                try {
                    box.reportError("Box \"" + box.name() + "\": a record cannot be read", text);
                } catch (...) { // a hook that fails loses only its report
                }
            }
        }
    } report{*this, unreadable};
    for (auto *n = keystore_->store().first(); n; n = IndexableSkipList::next(n)) {
        const Value *value;
        try {
            value = &valueOf(*this, *keystore_, n->frame, &unreadable);
        } catch (const YurnError &) {
            continue; // left out of the walk
        }
        if (!visit(n->frame.key, *value))
            return;
    }
}

void BoxImpl::reportError(const std::string &title, const std::string &message) const
{
    if (engine_)
        engine_->reportError(title, message);
}

std::shared_ptr<const void> BoxImpl::digest(const Key &key) const
{
    checkOpen();
    const Frame *f = keystore_->store().find(key);
    return f ? f->digest : nullptr;
}

void BoxImpl::forEachDigest(const std::function<bool(const Key &, const std::shared_ptr<const void> &)> &visit) const
{
    checkOpen();
    for (auto *n = keystore_->store().first(); n; n = IndexableSkipList::next(n))
        if (!visit(n->frame.key, n->frame.digest))
            return;
}

std::vector<Value> BoxImpl::values() const
{
    std::vector<Value> out;
    out.reserve(length());
    forEach([&](const Key &, const Value &v) {
        out.push_back(v);
        return true;
    });
    return out;
}

std::vector<Key> BoxImpl::keys() const
{
    checkOpen();
    std::vector<Key> out;
    out.reserve(keystore_->length());
    for (auto *n = keystore_->store().first(); n; n = IndexableSkipList::next(n))
        out.push_back(n->frame.key);
    return out;
}

// ---------------------------------------------------------------- writes

std::vector<Frame> BoxImpl::writeFrames(std::vector<Frame> frames, bool keepEncoded, std::size_t maxBytes)
{
    checkOpen();
    // A file replaced, deleted or cut from outside first gets everything the box holds:
    // a write never goes to a file no name points to, nor behind a hole.
    keepFileInPlace(false);
    // Refusals (binding, coding) come before anything changes.
    keystore_->checkBatch(frames);
    EncodedBatch batch = backend_->encode(frames, maxBytes);
    std::vector<Frame> rest; // past `maxBytes`: not in this batch
    if (batch.frames < frames.size()) {
        rest.assign(std::make_move_iterator(frames.begin() + static_cast<std::ptrdiff_t>(batch.frames)),
                    std::make_move_iterator(frames.end()));
        frames.resize(batch.frames);
    }
    std::vector<std::pair<Key, std::int64_t>> written;
    if (keepEncoded) {
        written.reserve(frames.size());
        for (const Frame &f : frames)
            written.emplace_back(f.key, f.deleted ? -1 : f.offset);
    }
    if (!keystore_->beginTransaction(std::move(frames)))
        return rest;
    try {
        backend_->append(batch);
        // Replaced or deleted while it was being written: the batch goes to the box's
        // path with everything else before the write counts as done.
        keepFileInPlace(true);
    } catch (...) {
        UndoResult undo = keystore_->cancelTransaction();
        if (backend_->tailUncertain())
            writeAgain(undo);
        throw;
    }
    keystore_->commitTransaction();
    batch = EncodedBatch(); // the written bytes go: the records are read from the file
    if (keepEncoded)
        keystore_->keepEncoded(written);
    performCompactionIfNeeded();
    return rest;
}

void BoxImpl::writeInBatches(std::vector<Frame> frames, bool keepEncoded)
{
    const std::size_t total = frames.size();
    std::size_t next = 0; // the first frame not written yet
    while (next < total) {
        const std::size_t n = std::min(kLargeWriteRecords, total - next);
        const auto from = frames.begin() + static_cast<std::ptrdiff_t>(next);
        std::vector<Frame> batch(std::make_move_iterator(from), std::make_move_iterator(from + static_cast<std::ptrdiff_t>(n)));
        std::vector<Frame> rest;
        try {
            rest = writeFrames(std::move(batch), keepEncoded, kLargeWriteBytes);
        } catch (const std::exception &e) {
            if (next == 0)
                throw; // nothing was written
            throw PartialWriteError(next, total, e.what());
        }
        // Frames past the batch's size go back in their places, for the next batch.
        const std::size_t wrote = n - rest.size();
        for (std::size_t i = 0; i < rest.size(); ++i)
            frames[next + wrote + i] = std::move(rest[i]);
        next += wrote;
    }
}

void BoxImpl::putFramesInBatches(std::vector<Frame> frames, bool keepEncoded)
{
    checkOpen();
    prepareFrames(frames);
    writeInBatches(std::move(frames), keepEncoded);
}

void BoxImpl::deleteAllInBatches(const std::vector<Key> &keys)
{
    checkOpen();
    std::vector<Frame> frames;
    for (const Key &k : keys)
        if (keystore_->store().find(k))
            frames.push_back(Frame::deletion(k));
    writeInBatches(std::move(frames), false);
}

void BoxImpl::writeAgain(const UndoResult &undo)
{
    // Bytes of the failed batch may still be in the file: write what memory holds
    // again over them, so that a later opening reads what memory holds now.
    std::vector<Frame> again;
    std::vector<std::vector<std::uint8_t>> loaded; // values still in the file, read back
    loaded.reserve(undo.restored.size());
    for (const Frame &f : undo.restored) {
        Frame g = f;
        if (f.inFile) {
            // Written as the bytes it was read from.
            try {
                std::vector<std::uint8_t> scratch;
                const auto bytes = keystore_->inFileBytes(f, scratch);
                loaded.emplace_back(bytes.begin(), bytes.end());
            } catch (const std::exception &e) {
                if (engine_)
                    engine_->reportError("Box \"" + name_ + "\": a record could not be written again", e.what());
                continue;
            }
            g.inFile = false;
            g.encoded = loaded.back().data();
            g.encodedLength = static_cast<std::uint32_t>(loaded.back().size());
        }
        g.length.reset();
        g.offset = -1;
        again.push_back(std::move(g));
    }
    for (const Key &k : undo.removed)
        again.push_back(Frame::deletion(k));
    if (again.empty())
        return;
    try {
        backend_->writeFrames(again);
        keystore_->addDeletedEntries(again.size());
        for (const Frame &f : again) {
            if (f.deleted)
                continue;
            if (Frame *held = keystore_->store().find(f.key)) {
                held->offset = f.offset;
                held->length = f.length;
                held->crc = f.crc;
                held->valueAt = f.valueAt;
                held->encodedLength = f.encodedLength;
            }
        }
    } catch (const std::exception &e) {
        if (engine_)
            engine_->reportError("Box \"" + name_ + "\": could not restore the box file after a failed write",
                                 e.what());
    }
}

void BoxImpl::put(const Key &key, Value value)
{
    std::vector<Frame> frames;
    frames.emplace_back(key, std::move(value));
    writeFrames(std::move(frames));
}

void BoxImpl::putAll(std::vector<std::pair<Key, Value>> entries)
{
    std::vector<Frame> frames;
    frames.reserve(entries.size());
    for (auto &[k, v] : entries)
        frames.emplace_back(std::move(k), std::move(v));
    writeFrames(std::move(frames));
}

void BoxImpl::prepareFrames(std::vector<Frame> &frames)
{
    for (Frame &f : frames) {
        f.deleted = false;
        f.length.reset();
        f.offset = -1;
    }
}

void BoxImpl::putFrames(std::vector<Frame> frames)
{
    prepareFrames(frames);
    writeFrames(std::move(frames));
}

void BoxImpl::putFramesKeepEncoded(std::vector<Frame> frames)
{
    prepareFrames(frames);
    writeFrames(std::move(frames), true);
}

void BoxImpl::putAt(std::size_t index, Value value)
{
    checkOpen();
    put(keystore_->store().getNodeAt(index)->frame.key, std::move(value));
}

std::int64_t BoxImpl::add(Value value)
{
    checkOpen();
    const std::int64_t key = keystore_->autoIncrement();
    put(key, std::move(value));
    return key;
}

void BoxImpl::deleteKey(const Key &key) { deleteAll({key}); }

void BoxImpl::deleteAll(const std::vector<Key> &keys)
{
    checkOpen();
    std::vector<Frame> frames;
    for (const Key &k : keys)
        if (keystore_->store().find(k))
            frames.push_back(Frame::deletion(k));
    if (frames.empty())
        return;
    writeFrames(std::move(frames));
}

// ---------------------------------------------------------------- maintenance

void BoxImpl::performCompactionIfNeeded()
{
    if (!compactionStrategy_ || !compactionStrategy_(keystore_->length(), keystore_->deletedEntries()))
        return;
    if (compactionFailure_) {
        // After a failure (most often a full disk) it is tried again only once the box
        // has grown markedly or the disk has room for a whole copy of the box again.
        const std::uint64_t size = backend_->fileSize();
        const std::optional<std::uint64_t> free = backend_->freeSpace();
        const bool grown = size >= compactionFailure_->fileSize + compactionFailure_->fileSize / 2;
        const bool roomAgain = free && *free > size &&
                               (!compactionFailure_->freeSpace || *free > *compactionFailure_->freeSpace);
        if (!grown && !roomAgain)
            return;
    }
    // The write that triggered this is committed; a failed compaction does not
    // turn it into a failure. The box file is left whole and the error is reported,
    // once until a compaction succeeds again.
    try {
        compactInternal(false);
        compactionFailure_.reset();
    } catch (const std::exception &e) {
        const bool first = !compactionFailure_;
        compactionFailure_ = CompactionFailure{backend_->fileSize(), backend_->freeSpace()};
        if (first && engine_)
            engine_->reportError("Box \"" + name_ + "\": compaction failed", e.what());
    }
}

void BoxImpl::compact()
{
    checkOpen();
    // A file changed from outside is rewritten whole (also with nothing to drop).
    if (!keepFileInPlace(false))
        compactInternal(false);
    compactionFailure_.reset();
}

void BoxImpl::compactInternal(bool)
{
    if (!backend_->supportsCompaction() || keystore_->deletedEntries() == 0)
        return;
    std::vector<Frame *> frames;
    frames.reserve(keystore_->length());
    for (auto *n = keystore_->store().first(); n; n = IndexableSkipList::next(n))
        frames.push_back(&n->frame);
    const StorageBackend::Compaction done = backend_->compact(frames);
    keystore_->resetDeletedEntries();
    if (!done.foundPath.empty() && engine_) {
        // Another file was put at the box's path since the write before: kept beside it.
        FileChangeReport report;
        report.boxName = name_;
        report.path = backend_->path();
        report.foundPath = done.foundPath;
        report.foundRecordsNotHeld = done.foundRecordsNotHeld;
        report.foundRecordsDiffering = done.foundRecordsDiffering;
        report.recordsWritten = done.written;
        engine_->reportFileChange(report);
    }
}

// ---------------------------------------------------------------- the box file under outside change

bool BoxImpl::checkFile()
{
    checkOpen();
    return keepFileInPlace(false);
}

bool BoxImpl::keepFileInPlace(bool writing)
{
    using State = StorageBackend::FileState;
    // One writer: the lock is looked at before anything is written (a write, a write-back).
    const StorageBackend::LockState lock = writing ? StorageBackend::LockState::held : ensureLock(*this, *backend_, false);
    const State state = backend_->fileState();
    if (state == State::inPlace) {
        if (lock == StorageBackend::LockState::takenAgain)
            tellLockTakenAgain(*this);
        return false;
    }
    FileChangeReport report;
    report.boxName = name_;
    report.path = backend_->path();
    report.change = state == State::deleted ? FileChangeReport::Change::deleted
                    : state == State::cut   ? FileChangeReport::Change::cut
                                            : FileChangeReport::Change::replaced;
    report.lockTakenAgain = lock == StorageBackend::LockState::takenAgain;
    std::vector<Frame *> frames;
    frames.reserve(keystore_->length());
    for (auto *n = keystore_->store().first(); n; n = IndexableSkipList::next(n))
        frames.push_back(&n->frame);
    // Everything the box holds goes to its path as a fresh file: frames copied from the
    // file the box has open (which no name may point to any more), values held in
    // memory written from memory. Records whose bytes only the cut or overwritten part
    // held are gone (nothing can bring them back); a file replaced or deleted by name
    // still holds every byte, so while a batch waits for its write-back nothing is left
    // out (it fails instead). This happens before the write counts as done.
    const bool bytesGone = state == State::cut || state == State::changed;
    StorageBackend::Compaction done;
    try {
        done = backend_->compact(frames, !writing || bytesGone, state == State::changed);
    } catch (const std::exception &e) {
        report.error = e.what();
        if (!writeBackFailureTold_ && engine_) {
            writeBackFailureTold_ = true;
            engine_->reportFileChange(report);
        }
        throw YurnError("The box file of \"" + name_ + "\" was " + report.changeText() +
                        " from outside while the box was open, and what the box holds could not be written back to it: " +
                        e.what());
    }
    writeBackFailureTold_ = false;
    // A shorter file whose frames are not the box's own is another file's contents put
    // in its place, not a cut: kept beside it like any file put there.
    if (state == State::cut && done.contentsDiffer)
        report.change = FileChangeReport::Change::replaced;
    report.foundPath = done.foundPath;
    report.foundRecordsNotHeld = done.foundRecordsNotHeld;
    report.foundRecordsDiffering = done.foundRecordsDiffering;
    report.recordsLost = done.lost.size();
    report.recordsWritten = done.written;
    // Records whose bytes only the cut part of the file held are not in the new file:
    // they stay refused as before (Keystore::inFileBytes) and are gone at the next opening.
    for (Frame *f : done.lost)
        f->length.reset();
    keystore_->resetDeletedEntries();
    compactionFailure_.reset();
    if (engine_)
        engine_->reportFileChange(report);
    return true;
}

void BoxImpl::checkLock()
{
    checkOpen();
    try {
        ensureLock(*this, *backend_, true);
    } catch (const YurnError &) {
        // Told through the error hook (once until the lock is held again).
    }
}

std::size_t BoxImpl::clear()
{
    checkOpen();
    // A file put at the box's path from outside is kept beside it, not emptied.
    keepFileInPlace(false);
    // Values taken as held may still read their bytes from the box file: the file is
    // then replaced by an empty one rather than cut under them.
    if (keystore_->sourceHeldElsewhere())
        backend_->compact({});
    backend_->clear();
    return keystore_->clear();
}

void BoxImpl::close()
{
    if (!isOpen_)
        return;
    isOpen_ = false;
    notifier_->close();
    if (engine_)
        engine_->unregisterBox(name_);
    keystore_->releaseSource(); // values taken as held keep the file open while they need it
    backend_->close();
}

void BoxImpl::deleteFromDisk()
{
    if (isOpen_) {
        isOpen_ = false;
        notifier_->close();
        if (engine_)
            engine_->unregisterBox(name_);
    }
    keystore_->releaseSource();
    backend_->deleteFromDisk();
}

Subscription BoxImpl::watch(ChangeNotifier::Listener listener)
{
    checkOpen();
    return notifier_->watch(std::move(listener));
}

std::uint64_t BoxImpl::changesRaised() const { return notifier_->raisedCount(); }

BoxListenable BoxImpl::listenable() { return BoxListenable(shared_from_this()); }

} // namespace yurn
