#pragma once

// A file layer on the real one that knows what a power cut would keep, as a
// fault-injection layer does: per file, the bytes it held at its last sync (every byte
// written since is lost); per folder, the names (created, renamed, removed) as they were
// at its last sync (a rename or a new file whose folder was not synced since is undone,
// a removal too). cut() takes that picture; restore() lays it back over the files, as
// the machine would find them after the cut. A file first seen on disk counts as synced,
// its name as durable. It tells the engine which file a name and an open file are, so
// the engine's looks at its files (and its write-backs after a change from outside) run
// as on the real layer. onStep, when set, is called before every sync (of a file or a
// folder), rename and removal: a test takes its picture there to cut the power in the
// middle of a write.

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

    // Every name its folder's last sync made durable, with the bytes its file held at the
    // file's last sync.
    Picture cut() const
    {
        Picture picture;
        for (const auto &[path, node] : durable_)
            picture[path] = synced_.at(node);
        return picture;
    }
    std::function<void()> onStep;

    // Changes made from outside the program, durable at once (as a tool's own syncs make them).
    void outsideRemove(const std::string &path)
    {
        real_->removeFile(path);
        live_.erase(path);
        durable_.erase(path);
    }

    // Every file this layer has seen gets the bytes it had in `picture` (or goes, when
    // it had none there); from here on those bytes count as synced, their names as durable.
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
        live_.clear();
        durable_.clear();
        synced_.clear();
        for (const auto &[path, bytes] : picture) {
            const int node = newNode(bytes);
            live_[path] = node;
            durable_[path] = node;
        }
    }

    std::unique_ptr<yurn::File> open(const std::string &path, Mode mode) override
    {
        const bool existed = real_->fileExists(path);
        auto file = real_->open(path, mode);
        seen_.insert(path);
        auto it = live_.find(path);
        int node;
        if (it != live_.end() && existed) {
            node = it->second;
        } else if (existed) {
            node = known(path);
        } else {
            node = newNode({}); // a new file: neither its bytes nor its name are durable yet
            live_[path] = node;
        }
        return std::make_unique<CutFile>(this, std::move(file), path, node);
    }
    bool fileExists(const std::string &p) override { return real_->fileExists(p); }
    void createDirectories(const std::string &p) override { real_->createDirectories(p); }
    void removeFile(const std::string &p) override
    {
        step();
        real_->removeFile(p);
        live_.erase(p);
    }
    void renameFile(const std::string &from, const std::string &to) override
    {
        step();
        known(from);
        real_->renameFile(from, to);
        moved(from, to);
    }
    void renameNoReplace(const std::string &from, const std::string &to) override
    {
        step();
        known(from);
        real_->renameNoReplace(from, to);
        moved(from, to);
    }
    void exchangeFiles(const std::string &a, const std::string &b) override
    {
        step();
        if (real_->fileExists(a))
            known(a);
        if (real_->fileExists(b))
            known(b);
        real_->exchangeFiles(a, b);
        auto ia = live_.find(a), ib = live_.find(b);
        std::optional<int> wasA, wasB;
        if (ia != live_.end())
            wasA = ia->second;
        if (ib != live_.end())
            wasB = ib->second;
        live_.erase(a);
        live_.erase(b);
        if (wasA)
            live_[b] = *wasA;
        if (wasB)
            live_[a] = *wasB;
    }
    std::optional<yurn::FileStatus> statusOf(const std::string &p) override { return real_->statusOf(p); }
    void syncDirectory(const std::string &p) override
    {
        step();
        real_->syncDirectory(p);
        // The folder's names as they are now become what a cut keeps.
        const std::string folder = p.size() > 1 && p.back() == '/' ? p.substr(0, p.size() - 1) : p;
        std::erase_if(durable_, [&](const auto &entry) { return yurn::parentFolder(entry.first) == folder; });
        for (const auto &[path, node] : live_)
            if (yurn::parentFolder(path) == folder)
                durable_[path] = node;
    }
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
    int newNode(std::vector<std::uint8_t> bytes)
    {
        synced_[next_] = std::move(bytes);
        return next_++;
    }
    // The file a name points to, taken as it is on disk (synced, its name durable) when
    // this layer has not seen it before.
    int known(const std::string &path)
    {
        seen_.insert(path);
        auto it = live_.find(path);
        if (it != live_.end())
            return it->second;
        const int node = newNode(real_->readFile(path));
        live_[path] = node;
        durable_[path] = node;
        return node;
    }
    void moved(const std::string &from, const std::string &to)
    {
        seen_.insert(to);
        auto it = live_.find(from);
        if (it == live_.end())
            return;
        live_[to] = it->second;
        live_.erase(it);
    }

    class CutFile : public yurn::File {
    public:
        CutFile(PowerCutEnv *env, std::unique_ptr<yurn::File> real, std::string path, int node)
            : env_(env), real_(std::move(real)), path_(std::move(path)), node_(node)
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
            // The file's bytes now, whatever names point to it (none, when it was deleted
            // or replaced from outside: then they are kept under no name).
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
            env_->synced_[node_] = std::move(bytes);
        }
        void truncate(std::uint64_t s) override { real_->truncate(s); }
        std::uint64_t size() override { return real_->size(); }
        void close() override { real_->close(); }

    private:
        PowerCutEnv *env_;
        std::unique_ptr<yurn::File> real_;
        std::string path_;
        int node_;
    };

    std::shared_ptr<yurn::Env> real_ = yurn::Env::posix();
    std::set<std::string> seen_;
    // The file (node) each name points to now, and as the last sync of its folder left it.
    std::map<std::string, int> live_;
    std::map<std::string, int> durable_;
    // Each file's bytes at its last sync.
    std::map<int, std::vector<std::uint8_t>> synced_;
    int next_ = 0;
};
