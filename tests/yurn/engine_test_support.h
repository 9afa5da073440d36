// Helpers shared by the engine's tests: temporary folders, a small record type
// with its adapter, and a file layer that fails on request.
#pragma once

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "binary/binary_writer_impl.h"
#include "io/env.h"
#include "registry/yurn.h"

namespace yurn {
inline void PrintTo(const Value &v, std::ostream *os) { *os << v.typeName() << "(" << v.toString() << ")"; }
inline void PrintTo(const Key &k, std::ostream *os) { *os << (k.isInt() ? "" : "\"") << k.toString() << (k.isInt() ? "" : "\""); }
} // namespace yurn

namespace yurn::test {

// Runs `work` in a child process and waits for it to end.
inline void inChild(const std::function<void()> &work)
{
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        work();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

class TempDir {
public:
    TempDir()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "yurn-test-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data()) ? tmpl : throw std::runtime_error("mkdtemp failed");
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline std::vector<std::uint8_t> readBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::string &path, const std::vector<std::uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A record: a name, an amount and a list of nested records.
struct Note : YurnObject {
    std::string name;
    double amount = 0;
    std::vector<std::shared_ptr<Note>> children;
};

// A record type derived from Note without an adapter of its own.
struct SpecialNote : Note {
    bool special = true;
};

class NoteAdapter : public TypeAdapter<Note> {
public:
    explicit NoteAdapter(int id = 5) : id_(id) {}
    int typeId() const override { return id_; }
    std::shared_ptr<Note> read(BinaryReader &r) override
    {
        auto n = std::make_shared<Note>();
        const int count = r.readByte();
        for (int i = 0; i < count; ++i) {
            const int field = r.readByte();
            const Value v = r.read();
            if (field == 0)
                n->name = v.asString();
            else if (field == 1)
                n->amount = v.asNumber();
            else if (field == 2)
                for (const Value &c : v.asList())
                    n->children.push_back(c.asObject<Note>());
        }
        return n;
    }
    void write(BinaryWriter &w, const Note &n) override
    {
        w.writeByte(3);
        w.writeByte(0);
        w.write(Value(n.name));
        w.writeByte(1);
        w.write(Value(n.amount));
        w.writeByte(2);
        List children;
        for (const auto &c : n.children)
            children.push_back(Value::object(c));
        w.write(Value(std::move(children)));
    }

private:
    int id_;
};

inline std::shared_ptr<Note> makeNote(const std::string &name, double amount = 0)
{
    auto n = std::make_shared<Note>();
    n->name = name;
    n->amount = amount;
    return n;
}

// Wraps the POSIX file layer; each hook, when set, may throw before the real call.
class FaultyEnv : public Env {
public:
    std::function<void(const std::string &path)> beforeWrite, beforeSync, beforeTruncate, beforeRename,
        beforeOpen, beforeRead, beforeRemove, beforeSyncDirectory;
    int writes = 0, syncs = 0;
    bool skipSync = false; // for speed where durability is not under test
    // A file system whose change time moves once a coarse tick: every change within the
    // test falls in one tick (statusOf and File::status tell the same time throughout).
    bool stillChangeTime = false;

    std::unique_ptr<File> open(const std::string &path, Mode mode) override
    {
        if (beforeOpen)
            beforeOpen(path);
        return std::make_unique<FaultyFile>(this, real_->open(path, mode), path);
    }
    bool fileExists(const std::string &p) override { return real_->fileExists(p); }
    void createDirectories(const std::string &p) override { real_->createDirectories(p); }
    void removeFile(const std::string &p) override
    {
        if (beforeRemove)
            beforeRemove(p);
        real_->removeFile(p);
    }
    void renameFile(const std::string &a, const std::string &b) override
    {
        if (beforeRename)
            beforeRename(a);
        real_->renameFile(a, b);
    }
    void renameNoReplace(const std::string &a, const std::string &b) override
    {
        if (beforeRename)
            beforeRename(a);
        real_->renameNoReplace(a, b);
    }
    void exchangeFiles(const std::string &a, const std::string &b) override
    {
        if (beforeRename)
            beforeRename(a);
        real_->exchangeFiles(a, b);
    }
    std::optional<FileStatus> statusOf(const std::string &p) override { return told(real_->statusOf(p)); }
    void syncDirectory(const std::string &p) override
    {
        if (beforeSyncDirectory)
            beforeSyncDirectory(p);
        if (!skipSync)
            real_->syncDirectory(p);
    }
    std::vector<std::uint8_t> readFile(const std::string &p) override
    {
        if (beforeRead)
            beforeRead(p);
        return real_->readFile(p);
    }
    void copyFile(const std::string &a, const std::string &b) override
    {
        if (skipSync)
            std::filesystem::copy_file(a, b, std::filesystem::copy_options::overwrite_existing);
        else
            durableCopy(*this, a, b); // through this layer, so its faults reach the copy
    }
    std::unique_ptr<FileLock> lockFile(const std::string &p) override { return real_->lockFile(p); }
    std::int64_t nowMilliseconds() override { return real_->nowMilliseconds(); }
    // The room on the disk as this layer tells it (none told when unset).
    std::function<std::optional<std::uint64_t>()> space;
    std::optional<std::uint64_t> freeSpace(const std::string &) override
    {
        return space ? space() : std::nullopt;
    }

private:
    std::optional<FileStatus> told(std::optional<FileStatus> status) const
    {
        if (status && stillChangeTime)
            status->changeTime = 1;
        return status;
    }

    class FaultyFile : public File {
    public:
        FaultyFile(FaultyEnv *env, std::unique_ptr<File> real, std::string path)
            : env_(env), real_(std::move(real)), path_(std::move(path))
        {
        }
        std::size_t readAt(std::uint64_t o, std::uint8_t *b, std::size_t n) override { return real_->readAt(o, b, n); }
        void writeAt(std::uint64_t o, const std::uint8_t *d, std::size_t n) override
        {
            ++env_->writes;
            if (env_->beforeWrite)
                env_->beforeWrite(path_);
            real_->writeAt(o, d, n);
        }
        std::uint64_t append(std::uint64_t o, const std::uint8_t *d, std::size_t n) override
        {
            ++env_->writes;
            if (env_->beforeWrite)
                env_->beforeWrite(path_);
            return real_->append(o, d, n);
        }
        void sync() override
        {
            ++env_->syncs;
            if (env_->beforeSync)
                env_->beforeSync(path_);
            if (!env_->skipSync)
                real_->sync();
        }
        void truncate(std::uint64_t s) override
        {
            if (env_->beforeTruncate)
                env_->beforeTruncate(path_);
            real_->truncate(s);
        }
        std::uint64_t size() override { return real_->size(); }
        void close() override { real_->close(); }
        std::optional<FileIdentity> identity() override { return real_->identity(); }
        std::optional<FileStatus> status() override { return env_->told(real_->status()); }

    private:
        FaultyEnv *env_;
        std::unique_ptr<File> real_;
        std::string path_;
    };

    std::shared_ptr<Env> real_ = Env::posix();
};

// Runs `write` in a child process, which reports each operation it finished as an
// int64 through the descriptor it is given, kills the child with SIGKILL `delayMicros`
// after its first report (waited for up to a minute) and returns the reports in the
// order written. Fails the calling test (and returns what it has) when the child stopped
// on its own.
inline std::vector<std::int64_t> killedWriter(long delayMicros, const std::function<void(int reportFd)> &write)
{
    std::vector<std::int64_t> reports;
    int fds[2];
    if (::pipe(fds) != 0) {
        ADD_FAILURE() << "no pipe";
        return reports;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        try {
            write(fds[1]);
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(3);
    }
    ::close(fds[1]);
    // The delay counts from the first acknowledged write, not from the fork: on a busy
    // machine the child may not have opened its box within the delay.
    pollfd first{fds[0], POLLIN, 0};
    if (::poll(&first, 1, 60000) == 1 && (first.revents & POLLIN)) {
        std::int64_t i;
        if (::read(fds[0], &i, sizeof i) == sizeof i)
            reports.push_back(i);
    }
    ::usleep(static_cast<useconds_t>(delayMicros));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own: " << WEXITSTATUS(status);
    for (std::int64_t i; ::read(fds[0], &i, sizeof i) == sizeof i;)
        reports.push_back(i);
    ::close(fds[0]);
    return reports;
}

// Reports `i` through `fd` (killedWriter); ends the child when the parent is gone.
inline void report(int fd, std::int64_t i)
{
    if (::write(fd, &i, sizeof i) != sizeof i)
        ::_exit(3);
}

// `count` records under keys 0.. ("order <k>" and 40 x's), one frame each, coded as a
// box writes single puts; `starts`, when given, receives where each frame begins.
inline std::vector<std::uint8_t> orderFrames(std::uint32_t count, std::vector<std::size_t> *starts = nullptr)
{
    BinaryWriterImpl writer(nullptr);
    for (std::uint32_t k = 0; k < count; ++k) {
        if (starts)
            starts->push_back(writer.size());
        writer.writeFrame(Frame(k, Value("order " + std::to_string(k) + std::string(40, 'x'))));
    }
    const auto bytes = writer.toBytes();
    return {bytes.begin(), bytes.end()};
}

[[noreturn]] inline void injectedFault(const std::string &path)
{
    throw FileError("write failed: " + path + ": injected fault", 5);
}

} // namespace yurn::test
