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
    if (f.isEncoded()) {
        held.encoded = f.encoded;
        held.size = f.encodedLength;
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

void releaseHeldPages(const HeldValue &held)
{
    if (!held.encoded || !held.owner)
        return;
    const std::less<const std::uint8_t *> before;
    for (const auto &buffer : held.owner->buffers) {
        const auto bytes = buffer->bytes();
        if (bytes.empty() || before(held.encoded, bytes.data()) || !before(held.encoded, bytes.data() + bytes.size()))
            continue;
        buffer->releaseResident(0, bytes.size());
        return;
    }
}

Value decodeHeld(const HeldValue &held)
{
    if (!held.encoded)
        return held.decoded ? *held.decoded : Value();
    BinaryReaderImpl reader(held.encoded, held.size, held.registry);
    try {
        return reader.read();
    } catch (const std::exception &e) {
        throw YurnError(std::string("A held record cannot be read: ") + e.what());
    }
}

} // namespace yurn
