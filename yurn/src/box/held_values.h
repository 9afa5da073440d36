// HeldValue: a box's value as the box holds it, either still in the box file (a record
// not read since the box was opened, or since its batch was kept encoded) or decoded.
// forEachHeld walks a box that way, reading and decoding nothing: the way to take a few
// fields out of every record of a large box. loadHeld reads a record's bytes from the
// file, checked against the checksum the frame had, into the caller's buffer (any
// thread); EncodedFields then reads them.
//
//   std::vector<std::uint8_t> scratch;
//   forEachHeld(box.raw(), [&](const Key &key, const HeldValue &held) {
//       if (held.isStored()) {
//           const HeldValue bytes = loadHeld(held, scratch);   // YurnError when changed
//           EncodedFields f(bytes.encoded + 1, bytes.size - 1, bytes.registry);
//           ...
//       } else if (held.decoded) { ... }
//       return true;
//   });
//
// loadHeldMany does the same for many held values with few reads of the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <typeinfo>
#include <vector>

#include "util/errors.h"
#include "util/key.h"
#include "util/value.h"

namespace yurn {

class BoxImpl;
class TypeRegistry;
struct HeldBytes;

struct HeldValue {
    const Value *decoded = nullptr;        // the value, once decoded
    const std::uint8_t *encoded = nullptr; // its bytes, type byte first, once loaded (loadHeld)
    std::size_t size = 0;
    const TypeRegistry *registry = nullptr; // what reads the bytes
    // Keeps the box file the value lies in open for as long as it is held, after the box
    // is written, compacted or closed too. A copy of the HeldValue holding it may be kept
    // and read later, on any thread (loadHeld, decodeHeld).
    std::shared_ptr<const HeldBytes> owner;
    // Where the value lies in that file, with its frame's checksum, while `inFile`.
    bool inFile = false;
    std::uint64_t fileOffset = 0;
    std::uint32_t frameLength = 0;
    std::uint16_t valueAt = 0;
    std::uint32_t crc = 0;

    // Held in stored bytes (in the file or loaded), not decoded.
    bool isStored() const { return inFile || encoded; }
};

// Visits every key of the open box in key order with its value as held. The bytes are
// valid while the HeldValue's owner is held, the decoded value during the visit only;
// the visit must not write to the box. Stop by
// returning false. YurnError when the box is closed.
void forEachHeld(const BoxImpl &box, const std::function<bool(const Key &, const HeldValue &)> &visit);

// The value under the key as held now; false when the key is absent. The bytes are valid
// while its owner is held, the decoded value until the box is next written. YurnError when the box is closed.
bool heldValue(const BoxImpl &box, const Key &key, HeldValue &held);

// `held` with its bytes in `scratch` when it lies in the box file: read from the file
// and checked against its frame's checksum. A held value already loaded or decoded comes
// back as it is. YurnError naming the box when the file no longer holds the bytes as
// they were written (cut, changed, unreadable). Any thread, while `held.owner` is held;
// the bytes are valid until `scratch` changes.
HeldValue loadHeld(const HeldValue &held, std::vector<std::uint8_t> &scratch);

// loadHeld of each of `held` at once, into `scratch`: values lying close together in the
// same box file are read with one read of the file (in the order of their places in it),
// and each one's frame is checked against its checksum, as loadHeld checks it. `loaded`
// gets one value for each of `held`, in their order: loaded, or as it was (still
// `inFile`) when the file no longer holds its bytes as they were written (loadHeld of it
// says why). The bytes are valid until `scratch` changes. Any thread, while the owners
// are held. The way to read many records' bytes: one read instead of one per record.
void loadHeldMany(std::span<const HeldValue> held, std::vector<std::uint8_t> &scratch, std::vector<HeldValue> &loaded);

// The value the bytes of `held` encode (loaded first when in the file), decoded without
// binding it to its box and without touching the box: the box keeps holding its bytes,
// and a change of the box afterwards does not reach the value. The registry is only
// read, so a worker thread may decode while the box goes on being used, as long as
// `held.owner` is held. A decoded `held` gives a copy of its value (read on the box's
// thread only). YurnError when the bytes cannot be read or do not decode.
Value decodeHeld(const HeldValue &held);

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
