// Box: an open box. Every value lives in memory or in the box file; reads never
// depend on the file staying as it was. Opening reads the file into memory of its own,
// checks every frame (checksum, key, a scan of the value's coding), indexes it and lets
// that memory go: a value is left in the file until it is first read, then its frame is
// read again and checked against the checksum it had at opening before it is decoded,
// and it stays decoded. A value whose frame the file no longer holds as it was (cut,
// rewritten, unreadable) is never decoded: the read throws UnreadableRecordError (a
// YurnError) naming the box and the key. No read maps the file, so nothing done to the file from outside can crash
// the process.
//
// Writes that hold many records (a restore, deleting a range, renaming a group in every
// record that uses it) go a bounded batch at a time (putFramesInBatches): a batch torn
// by a crash or cut by damage from outside costs that batch alone, at most
// kLargeWriteRecords records.
//
// The box file under outside change: before a write counts as done (before and after
// its append: one look at the folder and a read of the last bytes it wrote, each), when
// the box is compacted and when asked (checkFile, e.g. when the program comes back to the
// front), the box looks whether the name of its file still points to the file it writes
// and whether that file still holds all it wrote and nothing else (size, change time,
// last bytes). When the file was replaced, deleted, cut short or written over from
// outside, the box writes everything it holds to its path as a fresh file (a file found
// there, or its own file holding another file's contents, is kept beside it as
// "<box>.yurn.found_<ms>.bak", never replaced), takes its lock again when that went too,
// and tells the engine's file-change hook; only then does the write count as done. When
// it cannot write its file back, the write fails with the reason.
//
// One writer: before each write the box checks that its lock file is still the one it
// locks (one more look at the folder) and takes it again when it went; when another
// program holds it now, the write is refused with the reason, and so is every later one.
//
// Writes change memory at once, queue their change events (delivered later through
// the engine's executor), append their frames with one write and one fdatasync per
// call, and return when the data is durable. A batch of several frames is written
// behind a mark that names its length, so a batch a crash tore is dropped whole at the
// next opening. A failed write throws and leaves memory and file as they were. Every
// call on a closed box throws YurnError "Box has already been closed.".
//
//   auto orders = yurn::Yurn::openBox<Order>("order_db", dbFolder);   // Box<Order>
//   orders.put(order->orderId, order);
//   std::shared_ptr<Order> o = orders.get(id);                       // nullptr when absent
//   for (const auto &o : orders.values()) ...
//
//   auto settings = yurn::Yurn::openBox("category_settings_db", dbFolder); // untyped: Box<Value>
//   settings.put("itemSort", Value("manual"));
//   settings.get("itemSort", Value("simple")).asString();
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "binary/frame.h"
#include "box/box_event.h"
#include "box/box_listenable.h"
#include "box/change_notifier.h"
#include "util/value.h"

namespace yurn {

class YurnImpl;
class StorageBackend;
class Keystore;
struct Frame;
struct UndoResult;

// True when a box with `entries` live keys and `deletedEntries` superseded frames
// should be rewritten.
bool defaultCompactionStrategy(std::size_t entries, std::size_t deletedEntries);

class BoxImpl : public std::enable_shared_from_this<BoxImpl> {
public:
    BoxImpl(YurnImpl *engine, std::string name, std::unique_ptr<StorageBackend> backend,
            std::type_index valueType, std::string valueTypeName);
    ~BoxImpl();
    BoxImpl(const BoxImpl &) = delete;
    BoxImpl &operator=(const BoxImpl &) = delete;

    const std::string &name() const { return name_; }
    bool isOpen() const { return isOpen_; }
    std::type_index valueType() const { return valueType_; }
    const std::string &valueTypeName() const { return valueTypeName_; }
    std::string path() const; // the box file

    // ---- reads
    Value get(const Key &key, const Value &defaultValue = Value()) const;
    Value getAt(std::size_t index) const; // std::out_of_range when there is none
    Key keyAt(std::size_t index) const;   // std::out_of_range when there is none
    bool containsKey(const Key &key) const;
    std::size_t length() const;
    bool isEmpty() const { return length() == 0; }
    bool isNotEmpty() const { return length() > 0; }
    // Visits every value in key order; stop by returning false. A record whose bytes
    // the box file no longer holds as written is left out (reported through the engine's
    // error hook once); get() of its key throws.
    void forEach(const std::function<bool(const Key &, const Value &)> &visit) const;
    std::vector<Value> values() const;
    std::vector<Key> keys() const;
    // The digest of the record under the key (AnyAdapter::digest): nullptr when the key
    // is absent or its type makes none. A new digest object for every put of the key.
    std::shared_ptr<const void> digest(const Key &key) const;
    // Visits every key in key order with its digest, decoding nothing; stop by returning false.
    void forEachDigest(const std::function<bool(const Key &, const std::shared_ptr<const void> &)> &visit) const;

    // ---- writes (each one batch: one write, one fdatasync)
    // Large writes: at most this many records, or about this many bytes, per batch.
    static constexpr std::size_t kLargeWriteRecords = 1000;
    static constexpr std::size_t kLargeWriteBytes = std::size_t(2) << 20;
    void put(const Key &key, Value value);
    void putAll(std::vector<std::pair<Key, Value>> entries);
    // putAll of frames made as Frame(key, value), in order (saves building the pairs).
    void putFrames(std::vector<Frame> frames);
    // putFrames for large batches (a restore): once the batch is written, its records are
    // held in the box file where they were written, not as decoded objects, and a later
    // read decodes each one again (a new instance, equal to the one put) as for a record
    // read at opening.
    // The instances put leave the box then (their save() refuses); change events still
    // carry them.
    void putFramesKeepEncoded(std::vector<Frame> frames);
    void putAt(std::size_t index, Value value);
    std::int64_t add(Value value);
    void deleteKey(const Key &key);
    void deleteAll(const std::vector<Key> &keys);
    // putFrames (or putFramesKeepEncoded) and deleteAll for writes of many records: a
    // batch of at most kLargeWriteRecords records and about kLargeWriteBytes at a time,
    // each durable before the next. Unlike one batch, a crash can leave the first
    // batches written and the rest not. When a batch after the first fails, the batches
    // before it stay written and PartialWriteError says how many records they held; a
    // failure of the first batch passes on as it is.
    void putFramesInBatches(std::vector<Frame> frames, bool keepEncoded = false);
    void deleteAllInBatches(const std::vector<Key> &keys);

    // ---- the box file under outside change
    // Looks whether the box file is still in place (see above); when it was replaced,
    // deleted or cut from outside, writes what the box holds back to its path and tells
    // the engine's file-change hook. True when it did; throws YurnError (naming the box and
    // the failure's reason) when the file could not be written back.
    bool checkFile();
    // Looks at the box's lock file only: taken again when it was removed or replaced
    // from outside (told to the engine's error hook, or, when another holder has it now,
    // to the file-change hook).
    void checkLock();
    // ---- maintenance
    std::size_t clear();
    void compact();
    void close();
    void deleteFromDisk();
    Subscription watch(ChangeNotifier::Listener listener);
    BoxListenable listenable();
    // How many change events the box has raised since it was opened (ChangeNotifier).
    std::uint64_t changesRaised() const;
    // Where the box's change events are delivered (none without an engine executor).
    std::shared_ptr<Executor> executor() const;
    // Hands a failure to the engine's error hook (none without an engine).
    void reportError(const std::string &title, const std::string &message) const;

    // The rule that decides when a write is followed by a compaction
    // (defaultCompactionStrategy unless replaced, e.g. by a benchmark).
    using CompactionStrategy = std::function<bool(std::size_t entries, std::size_t deletedEntries)>;
    void setCompactionStrategy(CompactionStrategy strategy) { compactionStrategy_ = std::move(strategy); }

    // ---- engine internals
    void initialize();
    Keystore &keystore() { return *keystore_; }
    const Keystore &keystore() const { return *keystore_; }
    std::size_t deletedEntries() const;

private:
    void checkOpen() const;
    // Writes the frames as one batch, or as many of them as reach `maxBytes` (at least
    // one); returns those it did not write.
    std::vector<Frame> writeFrames(std::vector<Frame> frames, bool keepEncoded = false,
                                   std::size_t maxBytes = SIZE_MAX);
    // checkFile's work; `writing` while a batch is appended but not yet committed.
    bool keepFileInPlace(bool writing);
    void writeInBatches(std::vector<Frame> frames, bool keepEncoded);
    static void prepareFrames(std::vector<Frame> &frames);
    void writeAgain(const UndoResult &undo);
    void performCompactionIfNeeded();
    void compactInternal(bool reportOnly);

    YurnImpl *engine_;
    std::string name_;
    std::unique_ptr<StorageBackend> backend_;
    std::unique_ptr<ChangeNotifier> notifier_;
    std::unique_ptr<Keystore> keystore_;
    std::type_index valueType_;
    std::string valueTypeName_;
    bool isOpen_ = true;
    CompactionStrategy compactionStrategy_ = defaultCompactionStrategy;
    // The box's size and the disk's free room when a compaction last failed.
    struct CompactionFailure {
        std::uint64_t fileSize = 0;
        std::optional<std::uint64_t> freeSpace;
    };
    std::optional<CompactionFailure> compactionFailure_;
    bool writeBackFailureTold_ = false; // a failed write-back of the box file was told (once until one succeeds)
};

// How a typed box hands out its values: records as shared pointers, Value as itself.
template <class E>
struct BoxValueTraits {
    using Ref = std::shared_ptr<E>;
    static Value toValue(Ref r) { return Value::object(std::move(r)); }
    static Ref fromValue(const Value &v) { return v.isNull() ? nullptr : v.asObject<E>(); }
};
template <>
struct BoxValueTraits<Value> {
    using Ref = Value;
    static Value toValue(Value v) { return v; }
    static Value fromValue(const Value &v) { return v; }
};

// A typed handle on an open box (cheap to copy).
template <class E>
class Box {
public:
    using Traits = BoxValueTraits<E>;
    using Ref = typename Traits::Ref;

    Box() = default;
    explicit Box(std::shared_ptr<BoxImpl> impl) : impl_(std::move(impl)) {}

    BoxImpl &raw() const { return *impl_; }
    const std::shared_ptr<BoxImpl> &impl() const { return impl_; }
    explicit operator bool() const { return impl_ != nullptr; }

    const std::string &name() const { return impl_->name(); }
    bool isOpen() const { return impl_->isOpen(); }
    Ref get(const Key &key, Ref defaultValue = Ref()) const
    {
        Value v = impl_->get(key);
        if (v.isNull() && !impl_->containsKey(key))
            return defaultValue;
        return Traits::fromValue(v);
    }
    Ref getAt(std::size_t index) const { return Traits::fromValue(impl_->getAt(index)); }
    bool containsKey(const Key &key) const { return impl_->containsKey(key); }
    std::size_t length() const { return impl_->length(); }
    bool isEmpty() const { return impl_->isEmpty(); }
    bool isNotEmpty() const { return impl_->isNotEmpty(); }
    std::vector<Ref> values() const
    {
        std::vector<Ref> out;
        out.reserve(impl_->length());
        impl_->forEach([&](const Key &, const Value &v) {
            out.push_back(Traits::fromValue(v));
            return true;
        });
        return out;
    }
    std::vector<Key> keys() const { return impl_->keys(); }

    void put(const Key &key, Ref value) { impl_->put(key, Traits::toValue(std::move(value))); }
    void putAll(const std::vector<std::pair<Key, Ref>> &entries) { impl_->putFrames(framesOf(entries)); }
    // putAll whose records are held in their written bytes afterwards
    // (BoxImpl::putFramesKeepEncoded).
    void putAllKeepEncoded(const std::vector<std::pair<Key, Ref>> &entries)
    {
        impl_->putFramesKeepEncoded(framesOf(entries));
    }
    void putAt(std::size_t index, Ref value) { impl_->putAt(index, Traits::toValue(std::move(value))); }
    std::int64_t add(Ref value) { return impl_->add(Traits::toValue(std::move(value))); }
    void deleteKey(const Key &key) { impl_->deleteKey(key); }
    void deleteAll(const std::vector<Key> &keys) { impl_->deleteAll(keys); }
    // Large writes, a bounded batch at a time (BoxImpl::putFramesInBatches).
    void putAllInBatches(const std::vector<std::pair<Key, Ref>> &entries) { impl_->putFramesInBatches(framesOf(entries)); }
    void putAllKeepEncodedInBatches(const std::vector<std::pair<Key, Ref>> &entries)
    {
        impl_->putFramesInBatches(framesOf(entries), true);
    }
    void deleteAllInBatches(const std::vector<Key> &keys) { impl_->deleteAllInBatches(keys); }
    bool checkFile() { return impl_->checkFile(); }
    std::size_t clear() { return impl_->clear(); }
    void compact() { impl_->compact(); }
    void close() { impl_->close(); }
    void deleteFromDisk() { impl_->deleteFromDisk(); }
    Subscription watch(ChangeNotifier::Listener listener) { return impl_->watch(std::move(listener)); }
    BoxListenable listenable() { return impl_->listenable(); }

private:
    static std::vector<Frame> framesOf(const std::vector<std::pair<Key, Ref>> &entries)
    {
        std::vector<Frame> frames;
        frames.reserve(entries.size());
        for (const auto &[k, v] : entries)
            frames.emplace_back(k, Traits::toValue(v));
        return frames;
    }
    std::shared_ptr<BoxImpl> impl_;
};

} // namespace yurn
