// HeldValue: a box's value as the box holds it, either still in the bytes it was read
// from (a record not read since the box was opened, or since its batch was kept
// encoded) or decoded. forEachHeld walks a box that way, decoding nothing: the way to
// take a few fields out of every record of a large box (EncodedFields over the bytes).
//
//   forEachHeld(box.raw(), [&](const Key &key, const HeldValue &held) {
//       if (held.encoded && held.encoded[0] == myTypeByte) {
//           EncodedFields f(held.encoded + 1, held.size - 1, held.registry);
//           ...
//       } else if (held.decoded) { ... }
//       return true;
//   });
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "util/errors.h"
#include "util/key.h"
#include "util/value.h"

namespace yurn {

class BoxImpl;
class TypeRegistry;
struct HeldBytes;

struct HeldValue {
    const Value *decoded = nullptr;        // the value, once decoded
    const std::uint8_t *encoded = nullptr; // else its bytes, type byte first, checked at opening
    std::size_t size = 0;
    const TypeRegistry *registry = nullptr; // what reads the bytes
    // Keeps the bytes valid for as long as it is held, after the box is written,
    // compacted or closed too (set with the bytes). A copy of the HeldValue holding it
    // may be kept and decoded later, on any thread (decodeHeld).
    std::shared_ptr<const HeldBytes> owner;
};

// Visits every key of the open box in key order with its value as held. The bytes are
// valid while the HeldValue's owner is held, the decoded value during the visit only;
// the visit must not write to the box. Stop by
// returning false. YurnError when the box is closed.
void forEachHeld(const BoxImpl &box, const std::function<bool(const Key &, const HeldValue &)> &visit);

// The value under the key as held now; false when the key is absent. The bytes are valid
// while its owner is held, the decoded value until the box is next written. YurnError when the box is closed.
bool heldValue(const BoxImpl &box, const Key &key, HeldValue &held);

// The value the bytes of `held` encode, decoded without binding it to its box and
// without touching the box: the box keeps holding its bytes, and a change of the box
// afterwards does not reach the value. The registry is only read, so a worker thread
// may decode while the box goes on being used, as long as `held.owner` is held. A
// decoded `held` gives a copy of its value (read on the box's thread only). YurnError
// when the bytes do not decode.
Value decodeHeld(const HeldValue &held);

// Lets the memory holding the bytes `held` is among go back to the system where they
// can be read again from the box's file when touched (the pages of the file the box was
// opened from, all of them: reading a page maps its neighbours in too); they stay
// readable. For a reader going through many records once, now and then, from any
// thread while `held.owner` is held.
void releaseHeldPages(const HeldValue &held);

// decodeHeld's record, of type E; YurnError when it holds another kind of value.
template <class E>
std::shared_ptr<E> decodeHeldAs(const HeldValue &held)
{
    const Value value = decodeHeld(held);
    if (value.isNull())
        return nullptr;
    if (!value.isObjectOf<E>())
        throw YurnError(std::string("The held value is not a record of type ") + typeid(E).name() + ".");
    return value.asObject<E>();
}

} // namespace yurn
