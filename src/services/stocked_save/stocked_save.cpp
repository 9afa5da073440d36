#include "services/stocked_save/stocked_save.h"

#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include "binary/binary_reader_impl.h"
#include "constants/error_handler.h"
#include "binary/binary_writer_impl.h"
#include "binary/frame.h"
#include "io/env.h"
#include "models/raw_ware.h"
#include "registry/yurn.h"
#include "screens/orders_screen/services/order_tools.h"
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
};

const std::string kBox = "box";
const std::string kKey = "key";
const std::string kAfter = "after";
const std::string kBefore = "before";
const std::string kWarePrefix = "w:";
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
    if (intent.deletion)
        frames.push_back(Frame::deletion(kAfter));
    else
        frames.emplace_back(kAfter, intent.after);
    frames.emplace_back(kBefore, intent.before);
    for (const WareMove &w : intent.wares)
        frames.emplace_back(kWarePrefix + w.wareId, Value(yurn::DoubleList{w.before, w.after}));
    frames.emplace_back(kEnd, Value(static_cast<std::int64_t>(frames.size())));
    return encode(frames);
}

// The intent in the bytes, or none when they are torn, damaged or incomplete.
std::optional<Intent> decodeIntent(const std::vector<std::uint8_t> &bytes)
{
    Intent intent;
    bool haveBox = false, haveKey = false, haveAfter = false, ended = false;
    std::int64_t count = 0;
    try {
        yurn::BinaryReaderImpl reader(bytes.data(), bytes.size(), &yurn::Yurn::instance());
        while (reader.availableBytes() > 0 && !ended) {
            auto frame = reader.readFrame();
            if (!frame || !frame->key.isString())
                return std::nullopt;
            const std::string &k = frame->key.asString();
            if (k == kEnd) {
                if (frame->deleted || frame->value.asInt() != count)
                    return std::nullopt;
                ended = true;
            } else if (k == kBox) {
                intent.box = frame->value.asString();
                haveBox = true;
            } else if (k == kKey) {
                intent.key = frame->value.asString();
                haveKey = true;
            } else if (k == kAfter) {
                intent.deletion = frame->deleted;
                if (!frame->deleted)
                    intent.after = frame->value;
                haveAfter = true;
            } else if (k == kBefore) {
                intent.before = frame->value;
            } else if (k.starts_with(kWarePrefix)) {
                const auto &pair = frame->value.asDoubleList();
                if (pair.size() != 2)
                    return std::nullopt;
                intent.wares.push_back({k.substr(kWarePrefix.size()), pair[0], pair[1]});
            }
            ++count;
        }
    } catch (const std::exception &) {
        return std::nullopt;
    }
    if (!ended || !haveBox || !haveKey || !haveAfter)
        return std::nullopt;
    return intent;
}

yurn::Env &env() { return yurn::Yurn::instance().env(); }

std::shared_ptr<yurn::BoxImpl> boxNamed(const std::string &name)
{
    auto box = yurn::Yurn::instance().getBoxWithoutCheckInternal(name);
    if (!box || !box->isOpen())
        throw std::runtime_error("box " + name + " is not open");
    return box;
}

void writeJournal(const std::vector<std::uint8_t> &bytes)
{
    const std::string path = StockedSave::journalPath();
    const bool existed = env().fileExists(path);
    auto file = env().open(path, yurn::Env::Mode::WriteTruncate);
    file->writeAt(0, bytes.data(), bytes.size());
    file->sync();
    file->close();
    if (!existed)
        env().syncDirectory(yurn::parentFolder(path));
}

// Empties the journal. Not synced: an intent that comes back after a power loss finds
// its after state in place (or overtaken by later writes) and changes nothing.
void dropJournal() noexcept
{
    try {
        const std::string path = StockedSave::journalPath();
        if (!env().fileExists(path))
            return;
        auto file = env().open(path, yurn::Env::Mode::ReadWrite);
        file->truncate(0);
        file->close();
    } catch (...) {
    }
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

} // namespace

std::string StockedSave::journalPath()
{
    return yurn::joinPath(yurn::parentFolder(YurnBoxes::getRawWare().raw().path()), journalName);
}

void StockedSave::run(const std::string &boxName, const std::string &key, const Value &after,
                      const QHash<QString, double> &delta)
{
    auto box = boxNamed(boxName);
    Intent intent;
    intent.box = boxName;
    intent.key = key;
    intent.deletion = after.isNull();
    intent.after = after;
    if (box->containsKey(key))
        intent.before = box->get(key);
    for (const auto &change : OrderTools::applyDelta(delta))
        intent.wares.push_back({change.wareId.toStdString(), change.before, change.after});

    writeJournal(encodeIntent(intent));

    auto wares = YurnBoxes::getRawWare();
    if (!intent.wares.empty()) {
        try {
            wares.raw().putFrames(wareFrames(intent.wares, true));
        } catch (...) {
            dropJournal(); // the batch failed whole: nothing moved
            throw;
        }
    }
    try {
        writeRecord(*box, intent);
    } catch (...) {
        if (!intent.wares.empty()) {
            try {
                wares.raw().putFrames(wareFrames(intent.wares, false));
            } catch (...) {
                throw; // the intent stays; the next start completes the save
            }
        }
        dropJournal();
        throw;
    }
    dropJournal();
}

void StockedSave::saveOrder(const std::shared_ptr<Order> &order)
{
    auto orders = YurnBoxes::getOrders();
    const auto stored = orders.get(order->orderId.toStdString());
    const QList<Item> oldLines = stored ? stored->items : QList<Item>();
    run(YurnBoxes::orderDb, order->orderId.toStdString(), Value::object(order),
        OrderTools::stockDelta(oldLines, order->items));
}

void StockedSave::deleteOrder(const QString &orderId, bool returnStock)
{
    auto orders = YurnBoxes::getOrders();
    const auto stored = orders.get(orderId.toStdString());
    if (!stored)
        return;
    run(YurnBoxes::orderDb, orderId.toStdString(), Value(),
        returnStock ? OrderTools::stockDelta(stored->items, {}) : QHash<QString, double>());
}

StockedSave::Replay StockedSave::replayPending()
{
    const std::string path = journalPath();
    if (!env().fileExists(path))
        return Replay::none;
    const std::vector<std::uint8_t> bytes = env().readFile(path);
    if (bytes.empty())
        return Replay::none;
    const std::optional<Intent> intent = decodeIntent(bytes);
    if (!intent) {
        dropJournal();
        return Replay::unreadable;
    }
    auto box = yurn::Yurn::instance().getBoxWithoutCheckInternal(intent->box);
    if (!box || !box->isOpen()) {
        dropJournal();
        return Replay::unreadable;
    }

    // Still the before or the after state everywhere? Otherwise later writes overtook it.
    const Value current = box->containsKey(intent->key) ? box->get(intent->key) : Value();
    const auto currentBytes = recordBytes(current);
    const bool recordOk = currentBytes == recordBytes(intent->before) || currentBytes == recordBytes(intent->after);
    bool waresOk = true;
    auto wares = YurnBoxes::getRawWare();
    for (const WareMove &m : intent->wares) {
        auto w = wares.get(m.wareId);
        if (w && w->quantity != m.before && w->quantity != m.after)
            waresOk = false;
    }
    if (!recordOk || !waresOk) {
        dropJournal();
        return Replay::stale;
    }

    if (!intent->wares.empty())
        wares.raw().putFrames(wareFrames(intent->wares, true));
    if (currentBytes != recordBytes(intent->after))
        writeRecord(*box, *intent);
    dropJournal();
    return Replay::applied;
}

void StockedSave::replayAtStart() noexcept
{
    try {
        replayPending();
    } catch (const std::exception &e) {
        try {
            ErrorHandler::errorManger(nullptr, e, {.title = QStringLiteral("StockedSave replay error")});
        } catch (...) {
        }
    } catch (...) {
    }
}
