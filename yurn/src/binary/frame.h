// Frame: one entry of a box file and of the in-memory key index.
//
// On disk: u32 length | key | value (absent in a deletion frame) | u32 CRC-32 of the
// bytes before it. length counts all of it and is at least 8. offset is -1 until the
// frame has been appended; length is unset until the frame has been coded.
//
// A frame read at opening, or written by a batch kept encoded, keeps its value in the
// box file only (`inFile`): the first read reads the frame again from the file, checks
// it against the checksum remembered here and decodes it (Keystore::valueOf); `value`
// is null until then. `crc` is the frame's checksum as written (0 when not known).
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
    // Bytes of the value to write as they are (a frame written again after a failed
    // write); never held beyond the write.
    const std::uint8_t *encoded = nullptr;
    std::uint32_t encodedLength = 0; // of `encoded`, or of the value in the file
    std::uint32_t crc = 0;
    std::uint16_t valueAt = 0; // where the value begins in the frame (in the file)
    bool inFile = false;
    bool unreadableReported = false; // its bytes in the file failed their check, and that was reported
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

    bool isEncoded() const { return inFile; }

    // Equal key, value, length and deletion flag (the offset does not count).
    friend bool operator==(const Frame &a, const Frame &b)
    {
        return a.key == b.key && a.value == b.value && a.length == b.length && a.deleted == b.deleted;
    }
    std::size_t hash() const;
    std::string toString() const;
};

} // namespace yurn
