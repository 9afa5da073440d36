// Buffered reading and writing for compaction: the old box file is streamed
// through a 64000-byte buffer, the new one is written in blocks of 64000 bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "io/env.h"

namespace yurn {

class BufferedFileReader {
public:
    explicit BufferedFileReader(File &file, std::size_t bufferSize = 64000) : file_(file), buffer_(bufferSize) {}
    // Makes at least n bytes ready when the file has them; returns the bytes ready.
    std::size_t loadBytes(std::size_t n);
    std::size_t ready() const { return size_ - offset_; }
    std::uint64_t position() const { return fileOffset_ - ready(); }
    const std::uint8_t *peek() const { return buffer_.data() + offset_; }
    void consume(std::size_t n) { offset_ += n; }

private:
    File &file_;
    std::vector<std::uint8_t> buffer_;
    std::size_t size_ = 0;
    std::size_t offset_ = 0;
    std::uint64_t fileOffset_ = 0;
};

class BufferedFileWriter {
public:
    explicit BufferedFileWriter(File &file, std::size_t threshold = 64000) : file_(file), threshold_(threshold) {}
    void write(const std::uint8_t *data, std::size_t n);
    void flush();
    std::uint64_t written() const { return fileOffset_ + pending_.size(); }

private:
    File &file_;
    std::size_t threshold_;
    std::vector<std::uint8_t> pending_;
    std::uint64_t fileOffset_ = 0;
};

} // namespace yurn
