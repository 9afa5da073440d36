#include "box/held_values.h"

#include "box/box.h"
#include "box/keystore.h"
#include "util/errors.h"

namespace yurn {

void forEachHeld(const BoxImpl &box, const std::function<bool(const Key &, const HeldValue &)> &visit)
{
    if (!box.isOpen())
        throw YurnError("Box has already been closed.");
    const Keystore &keystore = box.keystore();
    for (auto *n = keystore.store().first(); n; n = IndexableSkipList::next(n)) {
        const Frame &f = n->frame;
        HeldValue held;
        if (f.isEncoded()) {
            held.encoded = f.encoded;
            held.size = f.encodedLength;
            held.registry = keystore.registry();
        } else {
            held.decoded = &f.value;
        }
        if (!visit(f.key, held))
            return;
    }
}

} // namespace yurn
