#include "box/held_values.h"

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
        held.decoded = &f.value;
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
    if (!held.owner || !held.owner->file)
        throw YurnError("A held record" + box + " cannot be read: its box file is not held.");
    std::span<const std::uint8_t> bytes;
    try {
        bytes = readInFileValue(*held.owner->file, {held.fileOffset, held.frameLength, held.valueAt, held.size, held.crc},
                                scratch);
    } catch (const YurnError &e) {
        throw YurnError("A held record" + box + " cannot be read: " + e.what());
    }
    HeldValue loaded = held;
    loaded.inFile = false;
    loaded.encoded = bytes.data();
    loaded.size = bytes.size();
    return loaded;
}

Value decodeHeld(const HeldValue &held)
{
    if (!held.isStored())
        return held.decoded ? *held.decoded : Value();
    thread_local std::vector<std::uint8_t> scratch;
    const HeldValue loaded = loadHeld(held, scratch);
    BinaryReaderImpl reader(loaded.encoded, loaded.size, loaded.registry);
    Value value;
    try {
        value = reader.read();
    } catch (const std::exception &e) {
        throw YurnError(std::string("A held record cannot be read: ") + e.what());
    }
    if (scratch.capacity() > (std::size_t(1) << 20))
        std::vector<std::uint8_t>().swap(scratch);
    return value;
}

} // namespace yurn
