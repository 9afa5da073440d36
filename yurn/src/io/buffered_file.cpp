/*
 * Streams a file forward through one buffer when reading, and gathers written bytes up to a
 * threshold before they go out; the writer needs a last flush for its tail.
 */
#include "io/buffered_file.h"

#include <cstring>

namespace yurn {

std::size_t BufferedFileReader::loadBytes(std::size_t n)
{
    if (ready() >= n)
        return ready();
    if (buffer_.size() < n)
        buffer_.resize(n);
    const std::size_t moved = ready();
    // The unread tail moves to the front, so pointers from an earlier peek no longer hold.
    std::memmove(buffer_.data(), buffer_.data() + offset_, moved);
    offset_ = 0;
    const std::size_t got = file_.readAt(fileOffset_, buffer_.data() + moved, buffer_.size() - moved);
    size_ = moved + got;
    fileOffset_ += got;
    return size_;
}

void BufferedFileWriter::write(const std::uint8_t *data, std::size_t n)
{
    pending_.insert(pending_.end(), data, data + n);
    if (pending_.size() >= threshold_)
        flush();
}

void BufferedFileWriter::flush()
{
    if (pending_.empty())
        return;
    file_.writeAt(fileOffset_, pending_.data(), pending_.size());
    fileOffset_ += pending_.size();
    pending_.clear();
}

} // namespace yurn
