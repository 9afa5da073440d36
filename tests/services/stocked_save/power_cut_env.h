#pragma once

// A file layer on the real one that knows which bytes a power cut would keep: those a
// file held at its last sync. cut() takes that picture; restore() lays it back over the
// files, as the machine would find them after the cut. A rename carries the synced bytes
// of its file along; a file first seen with bytes on disk counts them as synced. It tells
// the engine which file a name and an open file are, so the engine's looks at its files
// (and its write-backs after a change from outside) run as on the real layer; a sync of
// a file no name points to any more keeps nothing under that name. onStep, when set, is
// called before every sync, rename and removal: a test takes its picture there to cut
// the power in the middle of a write.

#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "io/env.h"

class PowerCutEnv : public yurn::Env {
public:
    using Picture = std::map<std::string, std::vector<std::uint8_t>>;

    // A part of a path whose syncs do nothing (to show what a test would miss).
    std::string noSyncFor;

    Picture cut() const { return synced_; }
    std::function<void()> onStep;

    // Changes made from outside the program, durable at once (as a tool's own syncs make them).
    void outsideRemove(const std::string &path)
    {
        real_->removeFile(path);
        synced_.erase(path);
    }

    // Every file this layer has seen gets the bytes it had in `picture` (or goes, when
    // it had none there); from here on those bytes count as synced.
    void restore(const Picture &picture)
    {
        for (const std::string &path : seen_) {
            auto it = picture.find(path);
            if (it == picture.end()) {
                if (real_->fileExists(path))
                    real_->removeFile(path);
                continue;
            }
            auto f = real_->open(path, Mode::WriteTruncate);
            if (!it->second.empty())
                f->writeAt(0, it->second.data(), it->second.size());
            f->sync();
            f->close();
        }
        synced_ = picture;
    }

    std::unique_ptr<yurn::File> open(const std::string &path, Mode mode) override
    {
        if (!seen_.contains(path)) {
            seen_.insert(path);
            synced_[path] = real_->fileExists(path) ? real_->readFile(path) : std::vector<std::uint8_t>();
        }
        return std::make_unique<CutFile>(this, real_->open(path, mode), path);
    }
    bool fileExists(const std::string &p) override { return real_->fileExists(p); }
    void createDirectories(const std::string &p) override { real_->createDirectories(p); }
    void removeFile(const std::string &p) override
    {
        step();
        real_->removeFile(p);
        synced_.erase(p);
    }
    void renameFile(const std::string &from, const std::string &to) override
    {
        step();
        real_->renameFile(from, to);
        moved(from, to);
    }
    void renameNoReplace(const std::string &from, const std::string &to) override
    {
        step();
        real_->renameNoReplace(from, to);
        moved(from, to);
    }
    void exchangeFiles(const std::string &a, const std::string &b) override
    {
        step();
        real_->exchangeFiles(a, b);
        seen_.insert(a);
        seen_.insert(b);
        auto ia = synced_.find(a), ib = synced_.find(b);
        std::optional<std::vector<std::uint8_t>> wasA, wasB;
        if (ia != synced_.end())
            wasA = std::move(ia->second);
        if (ib != synced_.end())
            wasB = std::move(ib->second);
        synced_.erase(a);
        synced_.erase(b);
        if (wasA)
            synced_[b] = std::move(*wasA);
        if (wasB)
            synced_[a] = std::move(*wasB);
    }
    std::optional<yurn::FileStatus> statusOf(const std::string &p) override { return real_->statusOf(p); }
    void syncDirectory(const std::string &p) override { real_->syncDirectory(p); }
    std::vector<std::uint8_t> readFile(const std::string &p) override { return real_->readFile(p); }
    void copyFile(const std::string &from, const std::string &to) override { yurn::durableCopy(*this, from, to); }
    std::unique_ptr<yurn::FileLock> lockFile(const std::string &p) override { return real_->lockFile(p); }
    std::int64_t nowMilliseconds() override { return real_->nowMilliseconds(); }

private:
    void step()
    {
        if (onStep)
            onStep();
    }
    void moved(const std::string &from, const std::string &to)
    {
        seen_.insert(to);
        auto it = synced_.find(from);
        if (it != synced_.end()) {
            synced_[to] = std::move(it->second);
            synced_.erase(from);
        } else {
            synced_.erase(to);
        }
    }

    class CutFile : public yurn::File {
    public:
        CutFile(PowerCutEnv *env, std::unique_ptr<yurn::File> real, std::string path)
            : env_(env), real_(std::move(real)), path_(std::move(path))
        {
        }
        std::size_t readAt(std::uint64_t o, std::uint8_t *b, std::size_t n) override { return real_->readAt(o, b, n); }
        void writeAt(std::uint64_t o, const std::uint8_t *d, std::size_t n) override { real_->writeAt(o, d, n); }
        std::uint64_t append(std::uint64_t o, const std::uint8_t *d, std::size_t n) override
        {
            return real_->append(o, d, n);
        }
        std::optional<yurn::FileIdentity> identity() override { return real_->identity(); }
        std::optional<yurn::FileStatus> status() override { return real_->status(); }
        void sync() override
        {
            env_->step();
            if (!env_->noSyncFor.empty() && path_.find(env_->noSyncFor) != std::string::npos)
                return;
            real_->sync();
            // A file no name points to any more (deleted or replaced from outside): what it
            // holds is lost with the power, whatever its name held.
            const auto named = env_->real_->statusOf(path_);
            const auto mine = real_->identity();
            if (!named || !mine || !(named->identity == *mine))
                return;
            const std::uint64_t size = real_->size();
            std::vector<std::uint8_t> bytes(size);
            std::size_t done = 0;
            while (done < size) {
                const std::size_t n = real_->readAt(done, bytes.data() + done, size - done);
                if (n == 0)
                    break;
                done += n;
            }
            bytes.resize(done);
            env_->synced_[path_] = std::move(bytes);
        }
        void truncate(std::uint64_t s) override { real_->truncate(s); }
        std::uint64_t size() override { return real_->size(); }
        void close() override { real_->close(); }

    private:
        PowerCutEnv *env_;
        std::unique_ptr<yurn::File> real_;
        std::string path_;
    };

    std::shared_ptr<yurn::Env> real_ = yurn::Env::posix();
    std::set<std::string> seen_;
    Picture synced_;
};
