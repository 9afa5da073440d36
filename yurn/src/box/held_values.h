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

#include "util/key.h"
#include "util/value.h"

namespace yurn {

class BoxImpl;
class TypeRegistry;

struct HeldValue {
    const Value *decoded = nullptr;        // the value, once decoded
    const std::uint8_t *encoded = nullptr; // else its bytes, type byte first, checked at opening
    std::size_t size = 0;
    const TypeRegistry *registry = nullptr; // what reads the bytes
};

// Visits every key of the open box in key order with its value as held. The bytes are
// valid during the visit only, and the visit must not write to the box. Stop by
// returning false. YurnError when the box is closed.
void forEachHeld(const BoxImpl &box, const std::function<bool(const Key &, const HeldValue &)> &visit);

// The value under the key as held now; false when the key is absent. The bytes are valid
// until the box is next written. YurnError when the box is closed.
bool heldValue(const BoxImpl &box, const Key &key, HeldValue &held);

} // namespace yurn
