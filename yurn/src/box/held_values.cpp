/*
 * Hands out a box's values as the keystore holds them and turns stored ones into bytes or a Value
 * on request. heldOf copies a frame's place in the file, or points at its decoded value;
 * forEachHeld and heldValue build on it. loadHeld and loadHeldMany then read and check the bytes
 * into the caller's buffer, without going back to the keystore. decodeHeld adds the decoding step
 * on top of loadHeld.
 */
#include "box/held_values.h"

#include <algorithm>
#include <functional>

#include "binary/binary_reader_impl.h"
#include "box/box.h"
#include "box/keystore.h"
#include "util/errors.h"

namespace yurn {

namespace {

HeldValue heldOf(const Frame &f, const Keystore &keystore)
{
    HeldValue held;
    if (f.inFile) {
        held.inFile = true;
        held.fileOffset = static_cast<std::uint64_t>(f.offset);
        held.frameLength = static_cast<std::uint32_t>(f.length.value_or(0));
        held.valueAt = f.valueAt;
        held.size = f.encodedLength;
        held.crc = f.crc;
        held.registry = keystore.registry();
        held.owner = keystore.heldBytes();
    } else {
        // Points into the frame itself, without a copy or an owner: a change to that frame in the
        // keystore ends its validity.
        held.decoded = &f.value.get();
    }
    return held;
}

const Keystore &keystoreOf(const BoxImpl &box)
{
    if (!box.isOpen())
        throw YurnError("Box has already been closed.");
    return box.keystore();
}

} // namespace

void forEachHeld(const BoxImpl &box, const std::function<bool(const Key &, const HeldValue &)> &visit)
{
    const Keystore &keystore = keystoreOf(box);
    for (auto *n = keystore.store().first(); n; n = IndexableSkipList::next(n))
        if (!visit(n->frame.key, heldOf(n->frame, keystore)))
            return;
}

bool heldValue(const BoxImpl &box, const Key &key, HeldValue &held)
{
    const Keystore &keystore = keystoreOf(box);
    const Frame *f = keystore.store().find(key);
    if (!f)
        return false;
    held = heldOf(*f, keystore);
    return true;
}

HeldValue loadHeld(const HeldValue &held, std::vector<std::uint8_t> &scratch)
{
    if (!held.inFile)
        return held;
    const std::string box = held.owner ? " of box \"" + held.owner->boxName + "\"" : std::string();
    // Without an owner there is no open file to read from, and the offsets alone say nothing.
    if (!held.owner || !held.owner->file)
        throw YurnError("A held record" + box + " cannot be read: its box file is not held.");
    std::span<const std::uint8_t> bytes;
    try {
        bytes = readInFileValue(*held.owner->file, {held.fileOffset, held.frameLength, held.valueAt, held.size, held.crc},
                                scratch);
    } catch (const YurnError &e) {
        throw YurnError("A held record" + box + " cannot be read: " + e.what());
    }
    // The copy keeps owner and registry, but its bytes lie in `scratch` or wherever
    // readInFileValue placed them, so they do not outlive the next use of that buffer.
    HeldValue loaded = held;
    loaded.inFile = false;
    loaded.encoded = bytes.data();
    loaded.size = bytes.size();
    return loaded;
}

void loadHeldMany(std::span<const HeldValue> held, std::vector<std::uint8_t> &scratch, std::vector<HeldValue> &loaded)
{
    // Starts as a copy, so a value that is skipped or fails below stays as it was, at its own
    // index.
    loaded.assign(held.begin(), held.end());
    // Those in a file, by file and place: a run is a stretch of one file read at once,
    // up to the end of a frame within kGap of the run's end and kRun of its start (the
    // bytes between frames are read with them: cheaper than another read).
    constexpr std::uint64_t kGap = 16 * 1024;
    constexpr std::uint64_t kRun = 1024 * 1024;
    std::vector<std::size_t> order;
    order.reserve(held.size());
    for (std::size_t i = 0; i < held.size(); ++i)
        if (held[i].inFile && held[i].owner && held[i].owner->file && held[i].frameLength > 0)
            order.push_back(i);
    // Sorting indices leaves `held` untouched. std::less gives unrelated file pointers a total
    // order, which groups the values of one file together.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const HeldValue &x = held[a];
        const HeldValue &y = held[b];
        return x.owner->file != y.owner->file ? std::less<>()(x.owner->file.get(), y.owner->file.get())
                                              : x.fileOffset < y.fileOffset;
    });
    struct Run {
        std::size_t from, to; // in `order`
        std::uint64_t start, end; // in the file
        std::size_t at;           // in `scratch`
    };
    std::vector<Run> runs;
    std::size_t bytes = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const HeldValue &v = held[order[k]];
        const std::uint64_t end = v.fileOffset + v.frameLength;
        // Only the last run can grow, so its bytes in `scratch` stay contiguous. Frames at 100
        // (length 50) and 1000 (length 200) join, as 1000 <= 150 + kGap: the run becomes 100 to
        // 1200 and `bytes` goes from 50 to 1100. The same frame listed twice adds nothing.
        if (!runs.empty()) {
            Run &r = runs.back();
            const HeldValue &first = held[order[r.from]];
            if (first.owner->file == v.owner->file && v.fileOffset >= r.start && v.fileOffset <= r.end + kGap
                && std::max(end, r.end) - r.start <= kRun) {
                bytes += std::max(end, r.end) - r.end;
                r.end = std::max(end, r.end);
                r.to = k + 1;
                continue;
            }
        }
        // A new run takes its first frame whatever its length; kRun limits only the joining of
        // further ones.
        runs.push_back({k, k + 1, v.fileOffset, end, bytes});
        bytes += v.frameLength;
    }
    // Sized once, before any pointer into it is taken: a later resize could move the bytes that
    // `loaded` points at.
    scratch.resize(bytes);
    for (const Run &r : runs) {
        File &file = *held[order[r.from]].owner->file;
        std::uint8_t *run = scratch.data() + r.at;
        std::size_t got = 0;
        try {
            got = file.readAt(r.start, run, std::size_t(r.end - r.start));
        } catch (const std::exception &) {
            continue; // left as they were: loadHeld of each says why
        }
        for (std::size_t k = r.from; k < r.to; ++k) {
            const HeldValue &v = held[order[k]];
            const std::size_t from = std::size_t(v.fileOffset - r.start);
            // How much of this frame arrived. With 120 bytes read and a frame of length 50
            // starting 100 into the run, 20 are there, and the check below is told so.
            const std::size_t have = got > from ? std::min<std::size_t>(got - from, v.frameLength) : 0;
            if (inFileFrameFault(run + from, have, {v.fileOffset, v.frameLength, v.valueAt, std::uint32_t(v.size), v.crc}))
                continue;
            HeldValue &out = loaded[order[k]];
            out.inFile = false;
            // Skips the part of the frame before the value; `size` was already right in the copy.
            out.encoded = run + from + v.valueAt;
        }
    }
}

Value decodeHeld(const HeldValue &held)
{
    // A HeldValue with neither bytes nor a decoded value gives a default Value.
    if (!held.isStored())
        return held.decoded ? *held.decoded : Value();
    // One buffer per thread, reused from call to call, so decoding many records does not allocate
    // a buffer for each.
    thread_local std::vector<std::uint8_t> scratch;
    const HeldValue loaded = loadHeld(held, scratch);
    BinaryReaderImpl reader(loaded.encoded, loaded.size, loaded.registry);
    Value value;
    try {
        value = reader.read();
    } catch (const std::exception &e) {
        throw YurnError(std::string("A held record cannot be read: ") + e.what());
    }
    // Gives back a buffer that grew beyond 1 MiB, so one large record does not hold that memory
    // for the life of the thread.
    if (scratch.capacity() > (std::size_t(1) << 20))
        std::vector<std::uint8_t>().swap(scratch);
    return value;
}

} // namespace yurn
