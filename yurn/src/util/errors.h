// Errors raised by the engine.
//
// YurnError is the engine's own refusal (an unknown box, a closed box, an
// unregistered type, a corrupt key). Its what() text is "YurnError: " and the
// message; message() is the bare message. Range problems (too few bytes, a
// position past the end) are std::out_of_range, argument problems
// std::invalid_argument, a value of the wrong kind TypeError, text that does
// not parse FormatError, and failed file calls FileError (errno kept).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace yurn {

class YurnError : public std::runtime_error {
public:
    explicit YurnError(const std::string &message)
        : std::runtime_error("YurnError: " + message), message_(message) {}
    const std::string &message() const noexcept { return message_; }

private:
    std::string message_;
};

// A value is not of the kind the caller asked for.
class TypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Text that should be UTF-8 or a decimal number is not.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file call failed. The text names the operation and the path, e.g.
// "lock failed: /data/db/shop_db.lock: Resource temporarily unavailable".
class FileError : public std::runtime_error {
public:
    FileError(const std::string &text, int errorNumber)
        : std::runtime_error(text), errorNumber_(errorNumber) {}
    int errorNumber() const noexcept { return errorNumber_; }

private:
    int errorNumber_;
};

// A record of an open box cannot be read: its bytes in the box file were cut or
// changed after the box was opened, the file could not be read, or they do not decode.
// The text names the box and the key. The box stays usable; the record is left out of
// walks over the box.
class UnreadableRecordError : public YurnError {
public:
    using YurnError::YurnError;
};

// A large write made a bounded batch at a time (BoxImpl::putFramesInBatches) stopped at
// a batch that failed after earlier ones were written: those stay written and durable,
// the failed batch and the rest are not. The text is the failure's own, with the counts.
class PartialWriteError : public YurnError {
public:
    PartialWriteError(std::size_t written, std::size_t total, const std::string &failure)
        : YurnError(std::to_string(written) + " of " + std::to_string(total) +
                    " records were written before a write failed: " + failure),
          written_(written), total_(total)
    {
    }
    std::size_t written() const noexcept { return written_; }
    std::size_t total() const noexcept { return total_; }

private:
    std::size_t written_;
    std::size_t total_;
};

// A frame of a box file passed its checksum but could not be decoded: a record of a
// type this version does not know, a crafted or garbled frame. Its bytes were written
// whole, so they are not cut off: the box does not open and its file is left as it is.
class UndecodableFrameError : public YurnError {
public:
    UndecodableFrameError(const std::string &path, std::uint64_t offset, const std::string &reason)
        : YurnError("The box file " + path + " holds a frame at byte " + std::to_string(offset) +
                    " that cannot be read: " + reason),
          path_(path), offset_(offset), reason_(reason)
    {
    }
    const std::string &path() const noexcept { return path_; }
    std::uint64_t offset() const noexcept { return offset_; }
    const std::string &reason() const noexcept { return reason_; }

private:
    std::string path_;
    std::uint64_t offset_;
    std::string reason_;
};

} // namespace yurn
