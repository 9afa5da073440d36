#include "services/stocked_save/stocked_save.h"

#include <QCoreApplication>
#include <QTimer>

#include <cerrno>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include "backend/deferred_sync.h"
#include "binary/binary_reader_impl.h"
#include "constants/error_handler.h"
#include "binary/binary_writer_impl.h"
#include "binary/frame.h"
#include "io/env.h"
#include "constants/utils.h"
#include "models/bill.h"
#include "models/raw_ware.h"
#include "registry/yurn.h"
#include "screens/orders_screen/services/order_tools.h"
#include "services/deleted_orders.h"
#include "services/yurn_boxes.h"

namespace {

using yurn::Frame;
using yurn::Value;

struct WareMove {
    std::string wareId;
    double before = 0;
    double after = 0;
};

struct Intent {
    std::string box;
    std::string key;
    bool deletion = false;
    Value after;  // the new version (null for a deletion)
    Value before; // the version it replaces (null when there was none)
    std::vector<WareMove> wares;
    // A save that was refused after its wares moved: the record stays as it is and each
    // ware goes back (its moves run from the moved quantity to the one before). `what`
    // names the record for the person ("سفارش شمارهٔ ۱۲").
    bool undo = false;
    std::string what;
    // Room held in the journal while the save runs, given back when the wares must go
    // back (bytes; not part of what is replayed).
    std::size_t reserve = 0;
};

const std::string kBox = "box";
const std::string kKey = "key";
const std::string kAfter = "after";
const std::string kBefore = "before";
const std::string kWarePrefix = "w:";
const std::string kUndo = "undo";
const std::string kReserve = "room";
const std::string kEnd = "end";

std::vector<std::uint8_t> encode(const std::vector<Frame> &frames)
{
    yurn::BinaryWriterImpl writer(&yurn::Yurn::instance());
    for (const Frame &f : frames)
        writer.writeFrame(f);
    const auto bytes = writer.toBytes();
    return {bytes.begin(), bytes.end()};
}

// The bytes of a record as a box would store it, for comparing versions.
std::vector<std::uint8_t> recordBytes(const Value &record)
{
    if (record.isNull())
        return {};
    return encode({Frame(std::string("r"), record)});
}

std::vector<std::uint8_t> encodeIntent(const Intent &intent)
{
    std::vector<Frame> frames;
    frames.emplace_back(kBox, Value(intent.box));
    frames.emplace_back(kKey, Value(intent.key));
    if (intent.undo) {
        frames.emplace_back(kUndo, Value(intent.what));
    } else {
        if (intent.deletion)
            frames.push_back(Frame::deletion(kAfter));
        else
            frames.emplace_back(kAfter, intent.after);
        frames.emplace_back(kBefore, intent.before);
    }
    for (const WareMove &w : intent.wares)
        frames.emplace_back(kWarePrefix + w.wareId, Value(yurn::DoubleList{w.before, w.after}));
    frames.emplace_back(kEnd, Value(static_cast<std::int64_t>(frames.size())));
    return encode(frames);
}

// Room held behind a save's intent, of at least `bytes`: a frame of zeros and its end.
std::vector<std::uint8_t> encodeFiller(std::size_t bytes)
{
    std::vector<Frame> frames;
    frames.emplace_back(kReserve, Value(yurn::Bytes(std::max<std::size_t>(bytes, 1), 0)));
    frames.emplace_back(kEnd, Value(static_cast<std::int64_t>(frames.size())));
    return encode(frames);
}

// The intents of a journal, in the order they were written. Reading stops at the first
// one that is torn, damaged or incomplete (`torn` is then set): it was never committed.
struct Journal {
    std::vector<Intent> intents;
    bool torn = false;
};

Journal decodeJournal(const std::vector<std::uint8_t> &bytes)
{
    Journal journal;
    try {
        yurn::BinaryReaderImpl reader(bytes.data(), bytes.size(), &yurn::Yurn::instance());
        while (reader.availableBytes() > 0) {
            Intent intent;
            bool haveBox = false, haveKey = false, haveAfter = false, ended = false;
            std::int64_t count = 0;
            while (reader.availableBytes() > 0 && !ended) {
                auto frame = reader.readFrame();
                if (!frame || !frame->key.isString()) {
                    journal.torn = true;
                    return journal;
                }
                const std::string &k = frame->key.asString();
                if (k == kEnd) {
                    if (frame->deleted || frame->value->asInt() != count) {
                        journal.torn = true;
                        return journal;
                    }
                    ended = true;
                } else if (k == kBox) {
                    intent.box = frame->value->asString();
                    haveBox = true;
                } else if (k == kKey) {
                    intent.key = frame->value->asString();
                    haveKey = true;
                } else if (k == kAfter) {
                    intent.deletion = frame->deleted;
                    if (!frame->deleted)
                        intent.after = frame->value.get();
                    haveAfter = true;
                } else if (k == kBefore) {
                    intent.before = frame->value.get();
                } else if (k == kUndo) {
                    intent.undo = true;
                    intent.what = frame->value->asString();
                    haveAfter = true; // the record stays as it is
                } else if (k == kReserve) {
                    intent.reserve = std::max<std::size_t>(1, frame->value->asBytes().size());
                } else if (k.starts_with(kWarePrefix)) {
                    const auto &pair = frame->value->asDoubleList();
                    if (pair.size() != 2) {
                        journal.torn = true;
                        return journal;
                    }
                    intent.wares.push_back({k.substr(kWarePrefix.size()), pair[0], pair[1]});
                }
                ++count;
            }
            if (ended && !haveBox && !haveKey && !haveAfter && intent.reserve > 0)
                continue; // room held for a save's undoing: nothing to redo
            if (!ended || !haveBox || !haveKey || !haveAfter) {
                journal.torn = true;
                return journal;
            }
            // A save refused after its wares moved: its record was never written, and
            // its ware moves go back. The save itself is not redone.
            if (intent.undo && !journal.intents.empty() && !journal.intents.back().undo
                && journal.intents.back().box == intent.box && journal.intents.back().key == intent.key)
                journal.intents.pop_back();
            journal.intents.push_back(std::move(intent));
        }
    } catch (const std::exception &) {
        journal.torn = true;
    }
    return journal;
}

yurn::Env &env() { return yurn::Yurn::instance().env(); }

std::shared_ptr<yurn::BoxImpl> boxNamed(const std::string &name)
{
    auto box = yurn::Yurn::instance().getBoxWithoutCheckInternal(name);
    if (!box || !box->isOpen())
        throw std::runtime_error("box " + name + " is not open");
    return box;
}

// What this process knows of the journal it appends to: its committed length and how
// many saves it holds since it was last emptied.
struct JournalState {
    std::string path;
    std::uint64_t size = 0;
    int count = 0;
};

// A checkpoint makes the box files durable and empties the journal every this many
// saves (or bytes), so the journal stays small and start-up has little to read.
constexpr int kCheckpointSaves = 16;
constexpr std::uint64_t kCheckpointBytes = 512 * 1024;

// The journal's path while "ware_db" is open; once it is closed (the program closing),
// the path last seen.
JournalState &journalState()
{
    static JournalState state;
    std::string path;
    try {
        path = StockedSave::journalPath();
    } catch (const std::exception &) {
        if (state.path.empty())
            throw;
        return state;
    }
    if (state.path != path) {
        state.path = path;
        state.size = env().fileExists(path) ? env().open(path, yurn::Env::Mode::Read)->size() : 0;
        state.count = state.size > 0 ? kCheckpointSaves : 0; // unknown: empty it at the next save
    }
    return state;
}

// True while a save or a replay runs on this thread: their own durable writes (putting
// wares back after a failure) and the compactions their writes set off must not
// trigger a checkpoint half way. A checkpoint asked for meanwhile is made at the end.
thread_local bool busy = false;
thread_local bool checkpointWanted = false;

struct Busy {
    bool was = busy;
    Busy() { busy = true; }
    ~Busy() { busy = was; }
    Busy(const Busy &) = delete;
    Busy &operator=(const Busy &) = delete;
};

// Set while the journal holds saves that are not all in place: one found at start that
// could not be replayed, or one whose wares could not be put back after its record
// failed. The journal is then never emptied before a replay has completed them.
bool replayOwed = false;

// The undoing of a save not yet written over its held room (a write that failed): the
// replays of this run put it in its place.
struct PendingUndo {
    std::uint64_t at = 0;
    std::vector<std::uint8_t> bytes;
};
std::optional<PendingUndo> pendingUndo;

// Appends one intent and makes it durable: from here on the save is committed.
// Returns the journal's length before it. Throws with the journal as it was.
std::uint64_t appendIntent(const std::vector<std::uint8_t> &bytes)
{
    JournalState &state = journalState();
    const bool existed = env().fileExists(state.path);
    std::unique_ptr<yurn::File> file;
    try {
        file = env().open(state.path, yurn::Env::Mode::ReadWrite);
    } catch (const yurn::FileError &e) {
        if (e.errorNumber() != ENOENT)
            throw;
        // The data folder went from outside (renamed away, removed): made again, as the
        // boxes make it again when they write themselves back to their places.
        env().createDirectories(yurn::parentFolder(state.path));
        file = env().open(state.path, yurn::Env::Mode::ReadWrite);
    }
    std::uint64_t start = state.size;
    try {
        const std::uint64_t size = file->size();
        if (size < start) {
            start = size; // emptied or replaced by someone else: append where it ends
            state.count = 0;
        } else if (size > start) {
            file->truncate(start); // bytes of a save that never committed
        }
        file->writeAt(start, bytes.data(), bytes.size());
        file->sync();
    } catch (...) {
        try {
            file->truncate(start);
            file->sync();
        } catch (...) {
        }
        file->close();
        throw;
    }
    file->close();
    if (!existed)
        env().syncDirectory(yurn::parentFolder(state.path));
    state.size = start + bytes.size();
    ++state.count;
    return start;
}

// Cuts the journal back to `length`, durably. Returns false when it cannot.
bool cutJournal(std::uint64_t length) noexcept
{
    try {
        JournalState &state = journalState();
        if (env().fileExists(state.path)) {
            auto file = env().open(state.path, yurn::Env::Mode::ReadWrite);
            file->truncate(length);
            file->sync();
            file->close();
        }
        if (length < state.size)
            state.count = length == 0 ? 0 : std::max(0, state.count - 1);
        state.size = length;
        return true;
    } catch (...) {
        return false;
    }
}

// Makes every box write made under the journal durable, then empties the journal: no
// box is named by it any more. Throws when the box files cannot be synced or the
// journal cannot be emptied (it then stays, and so do the boxes it names).
void checkpoint()
{
    if (replayOwed)
        StockedSave::replayPending(); // completes the owed saves first
    yurn::DeferredSync::syncAll();
    if (!cutJournal(0))
        throw std::runtime_error("the save journal " + journalState().path + " could not be emptied");
    yurn::DeferredSync::release();
    pendingUndo.reset();
    checkpointWanted = false;
}

void checkpointQuietly() noexcept
{
    try {
        checkpoint();
    } catch (...) {
    }
}

// Tries the owed replay again from the event loop, outside any engine call (the hook
// runs inside one, where the boxes must not be written). One try at a time.
void scheduleReplay()
{
    static bool scheduled = false;
    QCoreApplication *app = QCoreApplication::instance();
    if (scheduled || !app)
        return;
    scheduled = true;
    QTimer::singleShot(0, app, [] {
        scheduled = false;
        if (!replayOwed)
            return;
        try {
            StockedSave::replayPending();
        } catch (const std::exception &e) {
            ErrorHandler::errorManger(nullptr, e, {.title = QStringLiteral("StockedSave replay error")});
        }
    });
}

// Before a write that does not go through the journal lands on a box the journal
// names (or that box is compacted, cleared, closed or deleted), everything is made
// durable and the journal emptied: start-up then never redoes a save over a value
// written after it. When that fails the write is refused (the engine throws it to the
// writer); during a save the checkpoint waits for the save's end. While saves of the
// journal are owed, the write is refused and the replay tried again soon after.
void installHook()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    yurn::DeferredSync::setBeforeDurableWrite([] {
        if (busy) {
            checkpointWanted = true;
        } else if (replayOwed) {
            scheduleReplay();
            throw std::runtime_error("the saves of the last session are not complete yet (the save journal "
                                     + journalState().path + " could not be replayed)");
        } else {
            checkpoint();
        }
    });
}

std::vector<Frame> wareFrames(const std::vector<WareMove> &moves, bool toAfter)
{
    auto wares = YurnBoxes::getRawWare();
    std::vector<Frame> frames;
    frames.reserve(moves.size());
    for (const WareMove &m : moves) {
        auto current = wares.get(m.wareId);
        if (!current)
            continue;
        auto copy = std::make_shared<RawWare>(*current);
        copy->quantity = toAfter ? m.after : m.before;
        frames.emplace_back(m.wareId, Value::object(copy));
    }
    return frames;
}

void writeRecord(yurn::BoxImpl &box, const Intent &intent)
{
    if (intent.deletion)
        box.deleteKey(intent.key);
    else
        box.put(intent.key, intent.after);
}

// The record of a save as the person knows it: "سفارش شمارهٔ ۱۲", "فاکتور شمارهٔ ۵".
std::string describe(const Intent &intent)
{
    const Value &record = intent.after.isNull() ? intent.before : intent.after;
    const auto numbered = [](const QString &kind, std::optional<std::int64_t> number) {
        if (!number || *number <= 0)
            return kind;
        return kind + QStringLiteral(" شمارهٔ ") + utils::toPersianDigits(QString::number(*number));
    };
    QString what = QStringLiteral("یک ذخیره");
    try {
        if (intent.box == YurnBoxes::orderDb) {
            const auto order = record.isNull() ? nullptr : record.asObject<Order>();
            what = numbered(QStringLiteral("سفارش"), order ? order->billNumber : std::nullopt);
        } else if (intent.box == YurnBoxes::billDb) {
            const auto bill = record.isNull() ? nullptr : record.asObject<Bill>();
            what = numbered(QStringLiteral("فاکتور"), bill ? bill->billNumber : std::nullopt);
        }
    } catch (const std::exception &) {
    }
    return what.toStdString();
}

// The intent that undoes a save refused after its wares moved: its record stays, each
// ware goes back from the moved quantity to the one before.
Intent undoOf(const Intent &intent)
{
    Intent undo;
    undo.box = intent.box;
    undo.key = intent.key;
    undo.undo = true;
    undo.what = describe(intent);
    for (const WareMove &w : intent.wares)
        undo.wares.push_back({w.wareId, w.after, w.before});
    return undo;
}

// The room a save holds behind its intent so that its wares can go back when its record
// cannot be written (a full disk): more than putting them back appends to the ware box,
// in whole pages of the disk, and the undo's own intent.
std::size_t roomToPutBack(const Intent &intent, std::size_t undoBytes)
{
    constexpr std::size_t page = 4096;
    const std::size_t wares = encode(wareFrames(intent.wares, false)).size() + 1024;
    return undoBytes + (wares + page - 1) / page * page + page;
}


// Writes `bytes` over the journal's held room at `at` and cuts what is left of it: the
// bytes go where the journal's own already lie, so it needs no room on the disk, and
// cutting gives the rest back. A cut short by a crash leaves the room's frames torn
// behind the undo, which a reading stops at. False when it cannot be done.
bool writeUndo(std::uint64_t at, const std::vector<std::uint8_t> &bytes) noexcept
{
    try {
        JournalState &state = journalState();
        auto file = env().open(state.path, yurn::Env::Mode::ReadWrite);
        if (file->size() < at + bytes.size()) {
            file->close();
            return false;
        }
        file->writeAt(at, bytes.data(), bytes.size());
        file->truncate(at + bytes.size());
        file->sync();
        file->close();
        state.size = at + bytes.size();
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

std::string StockedSave::journalPath()
{
    return yurn::joinPath(yurn::parentFolder(YurnBoxes::getRawWare().raw().path()), journalName);
}

void StockedSave::run(const std::string &boxName, const std::string &key, const Value &after,
                      const QHash<QString, double> &delta)
{
    auto box = boxNamed(boxName);
    installHook();
    if (replayOwed)
        checkpoint(); // the saves of the last run come first; throws when they cannot be done
    Busy guard;
    Intent intent;
    intent.box = boxName;
    intent.key = key;
    intent.deletion = after.isNull();
    intent.after = after;
    if (box->containsKey(key))
        intent.before = box->get(key);
    for (const auto &change : OrderTools::applyDelta(delta))
        intent.wares.push_back({change.wareId.toStdString(), change.before, change.after});

    // The one durable write of a save; the box writes that follow are synced later, at
    // a checkpoint, since the journal can redo them. A save that moves wares holds room
    // behind its intent for its undoing: when its record cannot be written, the undo
    // takes that room's place and the rest is given back, so the wares can go back on
    // a full disk too.
    std::vector<std::uint8_t> bytes = encodeIntent(intent);
    const std::uint64_t undoAt = bytes.size();
    std::vector<std::uint8_t> undoBytes;
    if (!intent.wares.empty()) {
        undoBytes = encodeIntent(undoOf(intent));
        const auto filler = encodeFiller(roomToPutBack(intent, undoBytes.size()));
        bytes.insert(bytes.end(), filler.begin(), filler.end());
    }
    std::uint64_t journalBefore = 0;
    try {
        journalBefore = appendIntent(bytes);
    } catch (...) {
        checkpointQuietly(); // nothing changed; earlier saves are made durable all the same
        throw;
    }

    auto wares = YurnBoxes::getRawWare();
    if (!intent.wares.empty()) {
        try {
            yurn::DeferredSync::Scope defer;
            wares.raw().putFrames(wareFrames(intent.wares, true));
        } catch (...) {
            // The batch failed whole: nothing moved. The intent goes; where the journal
            // cannot be cut, it is undone where it lies (its wares are as they were).
            if (!cutJournal(journalBefore) && !writeUndo(journalBefore + undoAt, undoBytes))
                pendingUndo = PendingUndo{journalBefore + undoAt, undoBytes};
            checkpointQuietly();
            throw;
        }
    }
    try {
        yurn::DeferredSync::Scope defer;
        writeRecord(*box, intent);
    } catch (...) {
        // The save is refused: the journal says so first (the wares go back, the record
        // stays), so that nothing finishes it later; then the wares go back, durably.
        // When that fails too, the undoing is owed: the next save, checkpoint or start
        // does it, and the start names the record.
        bool putBack = true;
        if (!intent.wares.empty()) {
            if (!writeUndo(journalBefore + undoAt, undoBytes))
                pendingUndo = PendingUndo{journalBefore + undoAt, undoBytes};
            try {
                wares.raw().putFrames(wareFrames(intent.wares, false));
            } catch (...) {
                putBack = false;
            }
        }
        if (putBack) {
            if (cutJournal(journalBefore))
                pendingUndo.reset();
            else
                journalState().size = journalBefore; // the next append cuts it off
            checkpointQuietly();
        } else {
            replayOwed = true;
        }
        throw;
    }

    const JournalState &state = journalState();
    if (checkpointWanted || state.count >= kCheckpointSaves || state.size >= kCheckpointBytes)
        checkpointQuietly(); // the save stands either way; a later one tries again
}

void StockedSave::checkpointNow()
{
    if (busy || (!replayOwed && !yurn::DeferredSync::anyNamed()))
        return; // nothing journalled (every save checkpointed or none was made)
    checkpoint();
}

namespace {
StockedSave::OrderListener &orderListener()
{
    static StockedSave::OrderListener listener;
    return listener;
}
} // namespace

void StockedSave::setOrderListener(OrderListener listener) { orderListener() = std::move(listener); }

void StockedSave::tellDeleted(const QString &orderId)
{
    if (const OrderListener listener = orderListener())
        listener(orderId, nullptr);
}

void StockedSave::saveOrder(const std::shared_ptr<Order> &order)
{
    auto orders = YurnBoxes::getOrders();
    const auto stored = orders.get(order->orderId.toStdString());
    const QList<Item> oldLines = stored ? stored->items : QList<Item>();
    run(YurnBoxes::orderDb, order->orderId.toStdString(), Value::object(order),
        OrderTools::stockDelta(oldLines, order->items));
    if (const OrderListener listener = orderListener())
        listener(order->orderId, std::make_shared<const Order>(*order));
}

void StockedSave::deleteOrder(const QString &orderId, bool returnStock)
{
    auto orders = YurnBoxes::getOrders();
    const auto stored = orders.get(orderId.toStdString());
    if (!stored)
        return;
    // Remembered first: an order-taker's later send of it is then refused, not taken as new.
    DeletedOrders::remember(orderId);
    run(YurnBoxes::orderDb, orderId.toStdString(), Value(),
        returnStock ? OrderTools::stockDelta(stored->items, {}) : QHash<QString, double>());
    if (const OrderListener listener = orderListener())
        listener(orderId, nullptr);
}

StockedSave::Replay StockedSave::replayPending()
{
    installHook();
    const std::string path = journalPath();
    if (!env().fileExists(path)) {
        replayOwed = false;
        return Replay::none;
    }
    std::vector<std::uint8_t> bytes = env().readFile(path);
    if (pendingUndo && bytes.size() >= pendingUndo->at) {
        // The undoing of a refused save that could not be written over its room.
        bytes.resize(pendingUndo->at);
        bytes.insert(bytes.end(), pendingUndo->bytes.begin(), pendingUndo->bytes.end());
    }
    if (bytes.empty()) {
        replayOwed = false;
        return Replay::none;
    }
    const Journal journal = decodeJournal(bytes);
    Busy guard;

    // Until the journal is emptied, its boxes are named by it: a write elsewhere first
    // completes these saves (see installHook).
    auto wares = YurnBoxes::getRawWare();
    for (const Intent &intent : journal.intents) {
        if (auto box = yurn::Yurn::instance().getBoxWithoutCheckInternal(intent.box); box && box->isOpen() && !intent.undo)
            yurn::DeferredSync::name(box->path());
        if (!intent.wares.empty())
            yurn::DeferredSync::name(wares.raw().path());
    }
    if (!journal.intents.empty())
        replayOwed = true;

    // The saves are redone in order, each record and each ware on its own: a value still
    // at a save's before state takes its after state, one at the after state stays, any
    // other value was overtaken by a later write and stays too. Whatever the box files
    // kept of the saves' writes, every value so ends at its last save's after state.
    std::map<std::pair<std::string, std::string>, const Intent *> lastOfRecord;
    std::map<std::string, double> lastOfWare;
    {
        yurn::DeferredSync::Scope defer;
        for (const Intent &intent : journal.intents) {
            auto box = yurn::Yurn::instance().getBoxWithoutCheckInternal(intent.box);
            if (!box || !box->isOpen())
                continue;
            if (!intent.undo) {
                lastOfRecord[{intent.box, intent.key}] = &intent;
                const Value current = box->containsKey(intent.key) ? box->get(intent.key) : Value();
                const auto currentBytes = recordBytes(current);
                if (currentBytes == recordBytes(intent.before) && currentBytes != recordBytes(intent.after))
                    writeRecord(*box, intent);
            }
            std::vector<Frame> moved;
            for (const WareMove &m : intent.wares) {
                auto w = wares.get(m.wareId);
                if (!w)
                    continue;
                lastOfWare[m.wareId] = m.after;
                if (w->quantity == m.before && m.before != m.after) {
                    auto copy = std::make_shared<RawWare>(*w);
                    copy->quantity = m.after;
                    moved.emplace_back(m.wareId, Value::object(copy));
                }
            }
            if (!moved.empty())
                wares.raw().putFrames(std::move(moved));
        }
    }
    // A value that did not end at its last save's after state was overtaken by a write
    // the journal does not know of, and was left as it is.
    bool overtaken = false;
    for (const auto &[where, intent] : lastOfRecord) {
        auto box = yurn::Yurn::instance().getBoxWithoutCheckInternal(where.first);
        const Value current = box->containsKey(where.second) ? box->get(where.second) : Value();
        overtaken = overtaken || recordBytes(current) != recordBytes(intent->after);
    }
    for (const auto &[wareId, after] : lastOfWare) {
        auto w = wares.get(wareId);
        overtaken = overtaken || (w && w->quantity != after);
    }
    yurn::DeferredSync::syncAll(); // throws: the journal stays for the next start
    if (!cutJournal(0))
        throw std::runtime_error("the save journal " + path + " could not be emptied");
    yurn::DeferredSync::release();
    replayOwed = false;
    pendingUndo.reset();
    checkpointWanted = false;
    if (journal.intents.empty())
        return Replay::unreadable;
    return overtaken ? Replay::stale : Replay::applied;
}

StockedSave::Replay StockedSave::replayAtStart() noexcept
{
    try {
        return replayPending();
    } catch (const std::exception &e) {
        try {
            ErrorHandler::errorManger(nullptr, e, {.title = QStringLiteral("StockedSave replay error")});
        } catch (...) {
        }
    } catch (...) {
    }
    return Replay::failed;
}

StockedSave::Owed StockedSave::owedNow() noexcept
{
    Owed owed;
    try {
        const std::string path = journalPath();
        if (!env().fileExists(path))
            return owed;
        for (const Intent &intent : decodeJournal(env().readFile(path)).intents) {
            if (!intent.undo) {
                // A save whose record is in place was done (its box files were only not
                // synced yet); one whose record is not was cut short.
                auto box = yurn::Yurn::instance().getBoxWithoutCheckInternal(intent.box);
                const bool open = box && box->isOpen();
                const Value current = open && box->containsKey(intent.key) ? box->get(intent.key) : Value();
                owed.cut = owed.cut || !open || recordBytes(current) != recordBytes(intent.after);
            } else if (const QString what = QString::fromStdString(intent.what); !owed.refused.contains(what))
                owed.refused << what;
        }
    } catch (...) {
    }
    return owed;
}

QString StockedSave::replayMessage(Replay replay) { return replayMessage(replay, Owed()); }

QString StockedSave::replayMessage(Replay replay, const Owed &owed)
{
    QStringList named;
    for (const QString &what : owed.refused)
        named << QStringLiteral("«") + what + QStringLiteral("»");
    const QString refused = named.join(QStringLiteral("، "));
    QString undone;
    if (!named.isEmpty())
        undone = QStringLiteral("ذخیرهٔ %1 ناموفق اعلام شده بود و ذخیره نشده است؛ موجودی کالاهایی که برای آن کم شده بود "
                                "اکنون به مقدار پیش از آن برگشت.").arg(refused);
    switch (replay) {
    case Replay::none:
    case Replay::applied: return undone;
    case Replay::stale:
        if (!undone.isEmpty() && !owed.cut)
            return undone;
        return (undone.isEmpty() ? QString() : undone + QLatin1Char('\n')) + QStringLiteral("ذخیره‌های نیمه‌تمامِ پیش از بسته‌شدن ناگهانی برنامه کامل شد؛ بعضی از مقادیر آن‌ها بعداً تغییر کرده بود "
                              "و همان مقدار تازه‌تر ماند. موجودی کالاها و آخرین سفارش‌ها را یک بار بررسی کنید.");
    case Replay::unreadable:
        return QStringLiteral("فایل ذخیره‌های نیمه‌تمامِ پیش از بسته‌شدن ناگهانی برنامه آسیب دیده بود و کنار گذاشته شد. "
                              "آخرین سفارش یا فاکتوری را که پیش از آن ثبت کردید و موجودی کالاهای آن را بررسی کنید.");
    case Replay::failed: {
        QStringList told;
        if (owed.cut || named.isEmpty())
            told << QStringLiteral("ذخیره‌های نیمه‌تمامِ پیش از بسته‌شدن ناگهانی برنامه کامل نشد و تا کامل نشود تغییر کالاها و سفارش‌ها "
                                   "ممکن نیست. فضای دیسک و دسترسی پوشه داده‌ها را بررسی کنید؛ با هر ذخیره دوباره تلاش می‌شود.");
        if (!named.isEmpty())
            told << QStringLiteral("ذخیرهٔ %1 ناموفق اعلام شده بود و ذخیره نشده است، ولی موجودی کالاهایی که برای آن کم شده بود "
                                   "هنوز برنگشته است و تا برنگردد تغییر کالاها و سفارش‌ها ممکن نیست. فضای دیسک و دسترسی پوشه "
                                   "داده‌ها را بررسی کنید؛ با هر ذخیره دوباره تلاش می‌شود.").arg(refused);
        return told.join(QLatin1Char('\n'));
    }
    }
    return QString();
}
