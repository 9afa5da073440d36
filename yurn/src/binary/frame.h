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
//
// The key index holds one Frame per key, most of them with the value in the file: the
// fields are ordered so that none leaves a gap, and the value lies behind a pointer
// made only for a value that is not null.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "util/value.h"

namespace yurn {

// A value held behind a pointer: a null value costs the pointer alone. Reads give the
// null Value when there is none. Assigning keeps the held value's place (a reference
// taken to it stays valid) unless the value assigned is null, which frees it.
class FrameValue {
public:
    FrameValue() = default;
    FrameValue(Value v) { assign(std::move(v)); }
    FrameValue(const FrameValue &other) : held_(other.held_ ? std::make_unique<Value>(*other.held_) : nullptr) {}
    FrameValue(FrameValue &&) noexcept = default;
    FrameValue &operator=(const FrameValue &other)
    {
        if (this != &other)
            assign(Value(other.get()));
        return *this;
    }
    FrameValue &operator=(FrameValue &&) noexcept = default;
    FrameValue &operator=(Value v)
    {
        assign(std::move(v));
        return *this;
    }

    const Value &get() const { return held_ ? *held_ : nullValue(); }
    const Value &operator*() const { return get(); }
    const Value *operator->() const { return &get(); }
    bool isNull() const { return !held_; }

    friend bool operator==(const FrameValue &a, const FrameValue &b) { return a.get() == b.get(); }
    friend bool operator==(const FrameValue &a, const Value &b) { return a.get() == b; }

private:
    static const Value &nullValue()
    {
        static const Value null;
        return null;
    }
    void assign(Value &&v)
    {
        if (v.isNull())
            held_.reset();
        else if (held_)
            *held_ = std::move(v);
        else
            held_ = std::make_unique<Value>(std::move(v));
    }

    std::unique_ptr<Value> held_;
};

struct Frame {
    Key key;
    FrameValue value;
    // The record's digest (AnyAdapter::digest), when its type makes one.
    std::shared_ptr<const void> digest;
    std::optional<std::int64_t> length;
    std::int64_t offset = -1;
    // Bytes of the value to write as they are (a frame written again after a failed
    // write); never held beyond the write.
    const std::uint8_t *encoded = nullptr;
    std::uint32_t encodedLength = 0; // of `encoded`, or of the value in the file
    std::uint32_t crc = 0;
    std::uint16_t valueAt = 0; // where the value begins in the frame (in the file)
    bool deleted = false;
    bool inFile = false;
    bool unreadableReported = false; // its bytes in the file failed their check, and that was reported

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
