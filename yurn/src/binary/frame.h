// Frame: one entry of a box file and of the in-memory key index.
//
// On disk: u32 length | key | value (absent in a deletion frame) | u32 CRC-32 of the
// bytes before it. length counts all of it and is at least 8. offset is -1 until the
// frame has been appended; length is unset until the frame has been coded.
//
// A frame read at opening keeps its value encoded: `encoded` points at the value's
// bytes in the box's opening bytes (held by the keystore) until the first read
// decodes it (Keystore::valueOf); `value` is null until then.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "util/value.h"

namespace yurn {

struct Frame {
    Key key;
    Value value;
    bool deleted = false;
    std::optional<std::int64_t> length;
    std::int64_t offset = -1;
    const std::uint8_t *encoded = nullptr;
    std::uint32_t encodedLength = 0;
    // The record's digest (AnyAdapter::digest), when its type makes one.
    std::shared_ptr<const void> digest;

    Frame() = default;
    Frame(Key k, Value v) : key(std::move(k)), value(std::move(v)) {}
    static Frame deletion(Key k)
    {
        Frame f;
        f.key = std::move(k);
        f.deleted = true;
        return f;
    }

    bool isEncoded() const { return encoded != nullptr; }

    // Equal key, value, length and deletion flag (the offset does not count).
    friend bool operator==(const Frame &a, const Frame &b)
    {
        return a.key == b.key && a.value == b.value && a.length == b.length && a.deleted == b.deleted;
    }
    std::size_t hash() const;
    std::string toString() const;
};

} // namespace yurn
