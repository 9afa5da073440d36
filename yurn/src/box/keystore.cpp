/*
 * Keeps a box's frames in an ordered index and applies new frames to it, singly or as batches that
 * can be undone until they are committed. Both ways go through apply, which binds and releases
 * objects, counts superseded frames and tells the notifier. beginTransaction runs checkBatch,
 * applies the batch and queues what it replaced; commitTransaction and cancelTransaction both take
 * the oldest queued batch, so batches must finish in the order they began. Values may stay in the
 * box file, from which valueOf reads, checks and decodes them on first use through the file given
 * to holdSource.
 */
#include "box/keystore.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <unordered_map>

#include "binary/binary_reader_impl.h"
#include "binary/binary_writer_impl.h"
#include "crypto/crc32.h"
#include "util/errors.h"
#include "box/box.h"
#include "object/yurn_object.h"
#include "registry/type_registry.h"

namespace yurn {

const Frame *KeyTransaction::findSuperseded(const Key &k) const
{
    for (const auto &[key, frame] : superseded)
        if (key == k)
            return &frame;
    return nullptr;
}

bool KeyTransaction::removeSuperseded(const Key &k)
{
    for (auto it = superseded.begin(); it != superseded.end(); ++it) {
        if (it->first == k) {
            superseded.erase(it);
            return true;
        }
    }
    return false;
}

bool KeyTransaction::hasAdded(const Key &k) const
{
    for (const auto &key : added)
        if (key == k)
            return true;
    return false;
}

Keystore::Keystore(BoxImpl *box, ChangeNotifier *notifier) : box_(box), notifier_(notifier) {}

YurnObject *Keystore::storedObject(const Frame &f) const
{
    if (f.deleted || !f.value->isObject())
        return nullptr;
    return f.value->asObjectValue().object.get();
}

namespace {

// None when the value's place inside its frame can be, else why not.
const char *placeFault(const InFileValue &at)
{
    // The frame needs four bytes for its length and four for its checksum, and below 4 the
    // subtraction would wrap. With frameLength 30, valueAt 10 and valueLength 16 the value ends at
    // 26, just before the checksum, and is accepted; 17 is refused.
    if (at.frameLength < 8 || std::size_t(at.valueAt) + at.valueLength > at.frameLength - 4)
        return "the place of its bytes is not known";
    return nullptr;
}

} // namespace

const char *inFileFrameFault(const std::uint8_t *frame, std::size_t got, const InFileValue &at)
{
    if (const char *fault = placeFault(at))
        return fault;
    // Checked before the bytes are compared, since the buffer past got holds nothing read from the
    // file.
    if (got != at.frameLength)
        return "the box file was cut short after the box was opened";
    std::uint32_t length, stored;
    std::memcpy(&length, frame, 4);
    std::memcpy(&stored, frame + at.frameLength - 4, 4);
    // The checksum covers everything but its own last four bytes. Comparing with the remembered
    // one as well refuses an intact frame with another checksum that now lies at the same offset.
    if (length != at.frameLength || stored != at.crc || crc32(frame, at.frameLength - 4) != at.crc)
        return "its bytes in the box file changed after the box was opened";
    return nullptr;
}

std::span<const std::uint8_t> readInFileValue(File &file, const InFileValue &at, std::vector<std::uint8_t> &scratch)
{
    if (const char *fault = placeFault(at))
        throw YurnError(fault);
    scratch.resize(at.frameLength);
    std::size_t got = 0;
    try {
        got = file.readAt(at.offset, scratch.data(), at.frameLength);
    } catch (const std::exception &e) {
        throw YurnError(std::string("the box file could not be read: ") + e.what());
    }
    if (const char *fault = inFileFrameFault(scratch.data(), got, at))
        throw YurnError(fault);
    // The span points into scratch, so it holds only until the caller resizes or reuses that
    // buffer.
    return {scratch.data() + at.valueAt, at.valueLength};
}

// Const for the caller, yet the first read of a frame held in the file fills it in place, so later
// reads need no file access. The reference points into the frame.
const Value &Keystore::valueOf(Frame &stored) const
{
    if (stored.inFile)
        decode(stored);
    return stored.value.get();
}

std::span<const std::uint8_t> Keystore::inFileBytes(const Frame &stored, std::vector<std::uint8_t> &scratch) const
{
    const auto fail = [&](const std::string &why) {
        return UnreadableRecordError("The record under key " + stored.key.toString() +
                         (box_ ? " of box \"" + box_->name() + "\"" : std::string()) + " cannot be read: " + why);
    };
    if (!held_ || !held_->file)
        throw fail("the box file is not open");
    if (!stored.length)
        throw fail("the box file was cut or changed from outside after the box was opened, and its bytes were no "
                   "longer in it when the box wrote its file anew");
    try {
        return readInFileValue(*held_->file,
                               {static_cast<std::uint64_t>(stored.offset), static_cast<std::uint32_t>(stored.length.value_or(0)),
                                stored.valueAt, stored.encodedLength, stored.crc},
                               scratch);
    } catch (const YurnError &e) {
        throw fail(e.what());
    }
}

void Keystore::decode(Frame &stored) const
{
    thread_local std::vector<std::uint8_t> scratch;
    // A failure is a YurnError naming the box and key; the box reports it (box.cpp).
    const auto bytes = inFileBytes(stored, scratch);
    BinaryReaderImpl reader(bytes.data(), bytes.size(), registry_);
    // Decoded into a local first: when reading throws, the frame keeps inFile set and the next
    // read tries again.
    Value value;
    try {
        value = reader.read();
    } catch (const std::exception &e) {
        throw UnreadableRecordError("The record under key " + stored.key.toString() +
                                    (box_ ? " of box \"" + box_->name() + "\"" : std::string()) + " cannot be read: " +
                                    e.what());
    }
    if (scratch.capacity() > (std::size_t(1) << 20))
        std::vector<std::uint8_t>().swap(scratch); // a large record's room goes back
    stored.value = std::move(value);
    stored.inFile = false;
    if (YurnObject *object = storedObject(stored); object && box_)
        object->init(stored.key, box_->shared_from_this());
}

void Keystore::holdSource(std::shared_ptr<File> file)
{
    // A new HeldBytes rather than a changed one, so values that share the old one keep reading the
    // file their offsets belong to.
    auto held = std::make_shared<HeldBytes>();
    held->file = std::move(file);
    if (box_)
        held->boxName = box_->name();
    held_ = std::move(held);
}

std::size_t Keystore::keepEncoded(const std::vector<std::pair<Key, std::int64_t>> &written)
{
    std::size_t kept = 0;
    for (const auto &[key, offset] : written) {
        if (offset < 0)
            continue;
        // The offset tells this write from another one of the same key: if the batch wrote k at
        // 100 and again at 180, the entry with 100 is skipped and the one with 180 can be kept.
        Frame *stored = store_.find(key);
        // A later frame of the same key in this batch, or a later write, holds the key.
        if (!stored || stored->deleted || stored->inFile || stored->offset != offset || stored->encodedLength == 0 ||
            !stored->length)
            continue;
        YurnObject *object = storedObject(*stored);
        if (object && object->isInAnyYurnList())
            continue;
        if (object)
            object->dispose(); // the box no longer holds this instance; a read makes a new one
        stored->value = Value();
        stored->inFile = true;
        ++kept;
    }
    return kept;
}

void Keystore::beginBulk(std::size_t expectedKeys)
{
    store_.beginBulk();
    if (expectedKeys)
        store_.reserve(expectedKeys);
    // Every object bound in bulk mode takes the same box: look it up once.
    if (box_)
        bulkBox_ = box_->weak_from_this().lock();
}

void Keystore::endBulk()
{
    bulkBox_.reset();
    store_.endBulk();
}

std::optional<Frame> Keystore::insert(Frame frame, bool notify, Frame **stored)
{
    // Mark 0 belongs to no batch, as beginTransaction skips it, so a batch that replaces this
    // frame keeps it for undo.
    return apply(std::move(frame), notify, stored, 0, nullptr);
}

std::optional<Frame> Keystore::apply(Frame &&frame, bool notify, Frame **stored, std::uint32_t mark,
                                     std::uint32_t *previousMark)
{
    std::optional<Frame> superseded;
    if (frame.deleted) {
        superseded = store_.remove(frame.key, previousMark);
        if (stored)
            *stored = nullptr;
        if (superseded) {
            ++deletedEntries_;
            if (YurnObject *old = storedObject(*superseded))
                old->dispose();
            if (notify && notifier_)
                notifier_->notify(frame.key, Value());
        }
        return superseded;
    }
    // Keeps autoIncrement above the integer keys put: with lastIntKey_ at 3, putting key 7 makes
    // the next one handed out 8. Deletions have returned above and do not change it.
    if (frame.key.isInt() && frame.key.asInt() > lastIntKey_)
        lastIntKey_ = frame.key.asInt();
    YurnObject *incoming = storedObject(frame);
    if (!frame.inFile && frame.value->isObject() && registry_) {
        const ResolvedAdapter *r = registry_->findAdapterForValue(frame.value.get());
        if (r && r->adapter->makesDigests())
            frame.digest = r->adapter->digest(frame.value.get());
    }
    // Binding comes before the notification and the insert because init may refuse the object; the
    // index is then unchanged.
    if (incoming) {
        if (bulkBox_)
            incoming->init(frame.key, bulkBox_);
        else
            incoming->init(frame.key, box_->shared_from_this());
    }
    // Must run before the insert, which moves the value out of frame.
    if (notify && notifier_)
        notifier_->notify(frame.key, frame.value.get());
    superseded = store_.insert(std::move(frame), stored, mark, previousMark);
    if (superseded) {
        ++deletedEntries_;
        YurnObject *old = storedObject(*superseded);
        // Putting the same instance again under its key must not release the binding just made.
        if (old && old != incoming)
            old->dispose();
    }
    return superseded;
}

void Keystore::checkBatch(const std::vector<Frame> &frames) const
{
    // Fresh objects, each met once, can always be bound: nothing to simulate.
    {
        std::vector<const YurnObject *> incoming;
        bool simulate = false;
        for (const Frame &f : frames) {
            if (const YurnObject *o = storedObject(f)) {
                if (o->isInBox()) {
                    simulate = true;
                    break;
                }
                incoming.push_back(o);
            }
        }
        // Objects made one after another usually lie at rising addresses: then they
        // are all distinct without sorting.
        if (!simulate && !std::is_sorted(incoming.begin(), incoming.end(), std::less_equal<>())) {
            // less_equal makes is_sorted fail on equal neighbours too: addresses 10, 20, 20 arrive
            // here, and sorting puts duplicates side by side for adjacent_find.
            std::sort(incoming.begin(), incoming.end());
            simulate = std::adjacent_find(incoming.begin(), incoming.end()) != incoming.end();
        }
        if (!simulate)
            return;
    }
    // Simulates the bindings the batch would make, so that a refused frame stops the
    // batch before any of it is applied.
    std::unordered_map<const YurnObject *, std::optional<Key>> binding;
    // What each key would hold after the frames simulated so far, null after a deletion; other
    // keys are looked up in the index.
    std::unordered_map<Key, const YurnObject *, KeyHash> atKey;
    for (const Frame &f : frames) {
        const YurnObject *previous;
        if (auto it = atKey.find(f.key); it != atKey.end()) {
            previous = it->second;
        } else {
            const Frame *current = store_.find(f.key);
            previous = current ? storedObject(*current) : nullptr;
        }
        const YurnObject *incoming = storedObject(f);
        if (incoming) {
            // No entry means not met yet, so its real binding is checked; an entry without a key
            // means an earlier frame released it. Deleting a, which holds X, and then putting X
            // under b passes, while the other order reaches checkBinding with X still bound to a.
            auto it = binding.find(incoming);
            if (it == binding.end()) {
                incoming->checkBinding(f.key, box_);
            } else if (it->second && !(*it->second == f.key)) {
                throw YurnError("The same instance of an YurnObject cannot be stored with two different keys (\"" +
                                it->second->toString() + "\" and \"" + f.key.toString() + "\").");
            }
            binding[incoming] = f.key;
        }
        if (previous && previous != incoming)
            binding[previous] = std::nullopt;
        atKey[f.key] = incoming;
    }
}

bool Keystore::beginTransaction(std::vector<Frame> &&frames)
{
    checkBatch(frames);
    KeyTransaction t;
    // Large batches are ordered into the index once, at the end.
    const bool bulk = frames.size() >= 256 && frames.size() * 4 >= store_.length();
    if (bulk)
        beginBulk(frames.size());
    // A destructor ends bulk mode, so it ends also when apply throws partway.
    struct EndBulk {
        Keystore &keystore;
        bool on;
        ~EndBulk()
        {
            if (on)
                keystore.endBulk();
        }
    } endBulk{*this, bulk};
    // After 4294967295 the counter wraps to 0, which insert uses, so it steps on to 1.
    const std::uint32_t mark = ++batchMark_ == 0 ? ++batchMark_ : batchMark_;
    t.added.reserve(frames.size());
    constexpr std::size_t ahead = 8; // index slots are fetched this many frames early
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (i + ahead < frames.size())
            store_.prefetch(frames[i + ahead].key.hash());
        Frame &f = frames[i];
        if (!f.deleted)
            t.added.push_back(f.key);
        std::uint32_t previousMark = 0;
        // If the key held A and the batch puts B and then C, A comes back with an older mark and
        // is kept, while B carries this mark and is dropped.
        auto superseded = apply(std::move(f), true, nullptr, mark, &previousMark);
        // Only the frame a key had before the batch is worth restoring; a frame that
        // an earlier frame of this batch wrote never reached the file.
        if (superseded && previousMark != mark)
            t.superseded.emplace_back(superseded->key, std::move(*superseded));
    }
    // An empty batch, or one that only deletes absent keys, gets here; nothing is queued, so a
    // commit or cancel for it would hit another batch.
    if (t.added.empty() && t.superseded.empty())
        return false;
    transactions_.push_back(std::move(t));
    return true;
}

void Keystore::commitTransaction()
{
    if (!transactions_.empty())
        transactions_.pop_front();
}

UndoResult Keystore::cancelTransaction()
{
    UndoResult undo;
    if (transactions_.empty())
        return undo;
    KeyTransaction t = std::move(transactions_.front());
    transactions_.pop_front();

    for (auto &[key, frame] : t.superseded) {
        bool handed = false;
        // The nearest later batch that touched the key takes over. Say k held A, this batch put B
        // and the next put C: the next batch's undo frame changes from B to A, and C stays in
        // memory.
        for (auto &later : transactions_) {
            if (later.findSuperseded(key) || later.hasAdded(key)) {
                // The later batch now owns the frame to restore.
                later.removeSuperseded(key);
                later.superseded.emplace_back(key, frame);
                handed = true;
                break;
            }
        }
        if (handed)
            continue;
        if (YurnObject *o = storedObject(frame)) {
            // The restored object is bound to its key again.
            if (!o->isInBox())
                o->init(key, box_->shared_from_this());
        }
        if (const Frame *current = store_.find(key)) {
            YurnObject *replaced = storedObject(*current);
            if (replaced && replaced != storedObject(frame))
                replaced->dispose();
        }
        Frame *held = nullptr;
        // Bypasses apply, so deletedEntries_ and lastIntKey_ stay as they are.
        store_.insert(frame, &held);
        if (notifier_) {
            Value restored;
            try {
                restored = valueOf(*held);
            } catch (const YurnError &) {
                // Its bytes are put back as they were; only the event lacks the value.
            }
            notifier_->notify(key, restored);
        }
        undo.restored.push_back(frame);
    }
    for (const Key &key : t.added) {
        const bool existedBefore = t.findSuperseded(key) != nullptr;
        bool handled = false;
        for (auto &later : transactions_) {
            const bool inSuperseded = later.findSuperseded(key) != nullptr;
            if (inSuperseded || later.hasAdded(key)) {
                // The key was new with this batch, so undoing the later one must not bring this
                // batch's frame back; without that entry the key is just removed.
                if (inSuperseded && !existedBefore)
                    later.removeSuperseded(key);
                handled = true;
                break;
            }
        }
        if (handled || existedBefore)
            continue;
        // A key put twice in the batch is listed twice; the second removal finds nothing, so it is
        // reported once.
        if (auto removed = store_.remove(key)) {
            if (YurnObject *o = storedObject(*removed))
                o->dispose();
            if (notifier_)
                notifier_->notify(key, Value());
            undo.removed.push_back(key);
        }
    }
    return undo;
}

std::size_t Keystore::clear()
{
    // Copied out before the index is emptied, so the objects can still be reached for disposal and
    // the notifications go out after the index is cleared.
    std::vector<Frame> frames;
    frames.reserve(store_.length());
    for (auto *n = store_.first(); n; n = IndexableSkipList::next(n))
        frames.push_back(n->frame);
    store_.clear();
    for (const Frame &f : frames) {
        if (YurnObject *o = storedObject(f))
            o->dispose();
        if (notifier_)
            notifier_->notify(f.key, Value());
    }
    deletedEntries_ = 0;
    // The next autoIncrement gives 0.
    lastIntKey_ = -1;
    return frames.size();
}

} // namespace yurn
