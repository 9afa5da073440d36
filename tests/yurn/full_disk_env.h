// A file layer on a disk with a set room left, for the tests of what a full disk does.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine_test_support.h"

namespace yurn::test {

// A write that would grow a file past the room left fails as a full disk's does
// (ENOSPC, nothing of it written); writing over bytes a file already holds needs no room,
// and cutting or removing a file gives its room back. Without a room set, every write
// goes through. The hooks of FaultyEnv still run first.
class FullDiskEnv : public FaultyEnv {
public:
    // The room left, in bytes; none: as much as wanted.
    void setRoom(std::optional<std::int64_t> bytes)
    {
        std::lock_guard lock(mutex_);
        room_ = bytes;
    }
    std::optional<std::int64_t> room() const
    {
        std::lock_guard lock(mutex_);
        return room_;
    }
    // The bytes written into new room since the last call, and the paths they grew.
    std::int64_t takeUsed(std::vector<std::string> *grown = nullptr)
    {
        std::lock_guard lock(mutex_);
        const std::int64_t used = used_;
        used_ = 0;
        if (grown)
            grown->swap(grown_);
        grown_.clear();
        return used;
    }

    std::unique_ptr<File> open(const std::string &path, Mode mode) override
    {
        const std::int64_t had = mode == Mode::WriteTruncate ? sizeOf(path) : 0;
        auto file = FaultyEnv::open(path, mode);
        giveBack(had);
        return std::make_unique<RoomFile>(this, std::move(file), path);
    }
    void removeFile(const std::string &p) override
    {
        const std::int64_t had = sizeOf(p);
        FaultyEnv::removeFile(p);
        giveBack(had);
    }
    void renameFile(const std::string &a, const std::string &b) override
    {
        const std::int64_t replaced = a == b ? 0 : sizeOf(b);
        FaultyEnv::renameFile(a, b);
        giveBack(replaced);
    }
    std::optional<std::uint64_t> freeSpace(const std::string &folder) override
    {
        if (const auto left = room())
            return std::uint64_t(std::max<std::int64_t>(0, *left));
        return FaultyEnv::freeSpace(folder);
    }

private:
    static std::int64_t sizeOf(const std::string &path)
    {
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        return ec ? 0 : std::int64_t(size);
    }
    void take(const std::string &path, std::int64_t bytes)
    {
        if (bytes <= 0)
            return;
        std::lock_guard lock(mutex_);
        if (room_ && bytes > *room_)
            throw FileError("write failed: " + path + ": No space left on device", ENOSPC);
        if (room_)
            *room_ -= bytes;
        used_ += bytes;
        grown_.push_back(path);
    }
    void giveBack(std::int64_t bytes)
    {
        if (bytes <= 0)
            return;
        std::lock_guard lock(mutex_);
        if (room_)
            *room_ += bytes;
    }

    class RoomFile : public File {
    public:
        RoomFile(FullDiskEnv *env, std::unique_ptr<File> inner, std::string path)
            : env_(env), inner_(std::move(inner)), path_(std::move(path))
        {
        }
        std::size_t readAt(std::uint64_t o, std::uint8_t *b, std::size_t n) override { return inner_->readAt(o, b, n); }
        void writeAt(std::uint64_t o, const std::uint8_t *d, std::size_t n) override
        {
            const std::uint64_t size = inner_->size();
            env_->take(path_, o + n > size ? std::int64_t(o + n - size) : 0);
            inner_->writeAt(o, d, n);
        }
        std::uint64_t append(std::uint64_t expected, const std::uint8_t *d, std::size_t n) override
        {
            env_->take(path_, std::int64_t(n));
            return inner_->append(expected, d, n);
        }
        void sync() override { inner_->sync(); }
        void truncate(std::uint64_t s) override
        {
            const std::uint64_t size = inner_->size();
            inner_->truncate(s);
            if (s < size)
                env_->giveBack(std::int64_t(size - s));
        }
        std::uint64_t size() override { return inner_->size(); }
        void close() override { inner_->close(); }
        std::optional<FileIdentity> identity() override { return inner_->identity(); }
        std::optional<FileStatus> status() override { return inner_->status(); }

    private:
        FullDiskEnv *env_;
        std::unique_ptr<File> inner_;
        std::string path_;
    };

    mutable std::mutex mutex_;
    std::optional<std::int64_t> room_;
    std::int64_t used_ = 0;
    std::vector<std::string> grown_;
};

} // namespace yurn::test
