#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>
#include <cerrno>
#include <functional>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <cstdio>
#include <cstdlib>
#include <sys/uio.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "io/env.h"
#include "util/byte_buffer.h"
#include "util/errors.h"

namespace yurn {

namespace {

class BufferContents : public FileContents {
public:
    BufferContents(ByteBuffer buffer, std::size_t size) : buffer_(std::move(buffer)), size_(size) {}
    std::span<const std::uint8_t> bytes() const override { return {buffer_.data(), size_}; }

private:
    ByteBuffer buffer_;
    std::size_t size_;
};

[[noreturn]] void fail(const std::string &what, const std::string &path, int err)
{
    throw FileError(what + ": " + path + ": " + std::strerror(err), err);
}

FileStatus statusFrom(const struct stat &st)
{
    return FileStatus{{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)},
                      static_cast<std::uint64_t>(st.st_size),
                      static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

class PosixFile : public File {
public:
    PosixFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~PosixFile() override
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    std::size_t readAt(std::uint64_t offset, std::uint8_t *buffer, std::size_t n) override
    {
        std::size_t done = 0;
        while (done < n) {
            const ssize_t r = ::pread(fd_, buffer + done, n - done, static_cast<off_t>(offset + done));
            if (r < 0) {
                if (errno == EINTR)
                    continue;
                fail("read failed", path_, errno);
            }
            if (r == 0)
                break;
            done += static_cast<std::size_t>(r);
        }
        return done;
    }

    void writeAt(std::uint64_t offset, const std::uint8_t *data, std::size_t n) override
    {
        std::size_t done = 0;
        while (done < n) {
            const ssize_t w = ::pwrite(fd_, data + done, n - done, static_cast<off_t>(offset + done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                fail("write failed", path_, errno);
            }
            done += static_cast<std::size_t>(w);
        }
    }

    std::uint64_t append(std::uint64_t expected, const std::uint8_t *data, std::size_t n) override
    {
#ifdef RWF_APPEND
        // At the file's end as it is when the write happens: a cut made from outside just
        // before leaves no hole below the bytes, and where they went tells of it.
        std::uint64_t landed = expected;
        std::size_t done = 0;
        while (done < n) {
            iovec part{const_cast<std::uint8_t *>(data + done), n - done};
            const ssize_t w = ::pwritev2(fd_, &part, 1, -1, RWF_APPEND);
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                if (done == 0 && (errno == EOPNOTSUPP || errno == EINVAL || errno == ENOSYS)) {
                    writeAt(expected, data, n); // a file system without it
                    return expected;
                }
                fail("write failed", path_, errno);
            }
            if (done == 0) {
                const off_t end = ::lseek(fd_, 0, SEEK_CUR);
                if (end >= w)
                    landed = static_cast<std::uint64_t>(end - w);
            }
            done += static_cast<std::size_t>(w);
        }
        return landed;
#else
        writeAt(expected, data, n);
        return expected;
#endif
    }

    void sync() override
    {
        if (::fdatasync(fd_) != 0)
            fail("sync failed", path_, errno);
    }

    void truncate(std::uint64_t size) override
    {
        if (::ftruncate(fd_, static_cast<off_t>(size)) != 0)
            fail("truncate failed", path_, errno);
    }

    std::uint64_t size() override
    {
        struct stat st {};
        if (::fstat(fd_, &st) != 0)
            fail("stat failed", path_, errno);
        return static_cast<std::uint64_t>(st.st_size);
    }

    std::optional<FileIdentity> identity() override
    {
        struct stat st {};
        if (fd_ < 0 || ::fstat(fd_, &st) != 0)
            return std::nullopt;
        return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    }

    std::optional<FileStatus> status() override
    {
        struct stat st {};
        if (fd_ < 0 || ::fstat(fd_, &st) != 0)
            return std::nullopt;
        return statusFrom(st);
    }

    void close() override
    {
        if (fd_ >= 0) {
            const int fd = fd_;
            fd_ = -1;
            if (::close(fd) != 0 && errno != EINTR)
                fail("close failed", path_, errno);
        }
    }

private:
    int fd_;
    std::string path_;
};

// Opens the file at `path` (created, emptied) and locks it exclusively without waiting;
// returns the descriptor, or -1 with `err` set (EWOULDBLOCK: another holder has it).
// The lock is taken on the file the name points to afterwards: a holder before us may
// have removed it after we opened it. With `readOnlyServes`, a file that exists in a
// folder this program may not write is locked as it is.
int lockNamedFile(const std::string &path, int &err, FileIdentity &identity, bool readOnlyServes = false)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 && readOnlyServes && (errno == EACCES || errno == EROFS || errno == EPERM)) {
            // A folder this program may not write: a lock file made there before still serves.
            const int denied = errno;
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                err = errno == ENOENT ? denied : errno;
                return -1;
            }
        }
        if (fd < 0) {
            err = errno;
            return -1;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            err = errno;
            ::close(fd);
            return -1;
        }
        struct stat held {}, current {};
        if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &current) == 0 && held.st_ino == current.st_ino &&
            held.st_dev == current.st_dev) {
            identity = {static_cast<std::uint64_t>(held.st_dev), static_cast<std::uint64_t>(held.st_ino)};
            return fd;
        }
        ::close(fd);
    }
    err = EAGAIN;
    return -1;
}

// The store's folder as one absolute path, its links followed where they exist.
std::string storePath(const std::string &folder)
{
    std::error_code ec;
    std::filesystem::path p = std::filesystem::weakly_canonical(folder, ec);
    if (ec)
        p = std::filesystem::absolute(folder, ec).lexically_normal();
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

// Where the lock of a store whose folder's parent may not be written lies: a folder of
// this user's own, the lock file named by the store's path.
std::string pathKeyedLockFile(const std::string &store, std::string &folderUsed)
{
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string base = runtime && *runtime ? std::string(runtime) : std::string("/tmp");
    folderUsed = joinPath(base, "yurn-store-locks-" + std::to_string(::getuid()));
    if (::mkdir(folderUsed.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat st {};
    if (::lstat(folderUsed.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return {}; // not this user's own folder: no lock is trusted there
    std::uint64_t hash = 1469598103934665603ull; // FNV-1a of the path
    for (const unsigned char c : store) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.lock", static_cast<unsigned long long>(hash));
    return joinPath(folderUsed, name);
}

} // namespace

std::string storeLockPath(const std::string &folder)
{
    const std::string store = storePath(folder);
    const std::string name = store.substr(store.find_last_of('/') + 1);
    if (name.empty())
        return {};
    return joinPath(parentFolder(store), "." + name + ".yurn-lock");
}

namespace {

// The lock on a store's path, held while any box of this process in the store is locked:
// a lock file beside the folder, in its parent, named by the folder's name. Whatever
// happens to the folder (replaced by a copy of itself, as a sync tool restoring it does;
// removed and made again), a second copy of the program finds this lock held and opens
// nothing of the store. When the parent may not be written, the lock file is kept in a
// folder of this user's own, named by the store's path. One per store path and process;
// its file goes when it is let go.
class StoreLock {
public:
    StoreLock(int fd, std::string path, FileIdentity identity)
        : fd_(fd), path_(std::move(path)), identity_(identity)
    {
    }
    ~StoreLock()
    {
        // Removed while still held, when its name still points to it; then let go.
        struct stat current {};
        if (::stat(path_.c_str(), &current) == 0 && identity_.inode == static_cast<std::uint64_t>(current.st_ino) &&
            identity_.device == static_cast<std::uint64_t>(current.st_dev))
            ::unlink(path_.c_str());
        ::close(fd_);
    }

private:
    int fd_;
    std::string path_;
    FileIdentity identity_;
};

std::shared_ptr<StoreLock> lockStore(const std::string &folder, const std::string &lockPath)
{
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<StoreLock>> held;
    const std::string store = storePath(folder);
    std::lock_guard<std::mutex> guard(mutex);
    auto &slot = held[store];
    if (auto mine = slot.lock())
        return mine;
    const std::string beside = storeLockPath(folder);
    int err = EACCES;
    FileIdentity identity;
    int fd = beside.empty() ? -1 : lockNamedFile(beside, err, identity, true);
    std::string where = beside;
    if (fd < 0 && (err == EACCES || err == EROFS || err == EPERM)) {
        std::string keyedFolder;
        const std::string keyed = pathKeyedLockFile(store, keyedFolder);
        int keyedErr = EACCES;
        fd = keyed.empty() ? -1 : lockNamedFile(keyed, keyedErr, identity, true);
        if (fd < 0 && keyedErr != EWOULDBLOCK)
            fail("lock failed",
                 lockPath + " (the store's lock can be made neither beside its folder, in " + parentFolder(store) +
                     ": " + std::strerror(err) + ", nor in " + keyedFolder + ")",
                 keyedErr);
        err = keyedErr;
        where = keyed;
    }
    if (fd < 0) {
        if (err == EWOULDBLOCK)
            fail("lock failed", lockPath + " (the store " + store + " is held by another program: " + where + ")", err);
        fail("lock failed", lockPath + " (the store's lock " + where + ")", err);
    }
    auto lock = std::make_shared<StoreLock>(fd, where, identity);
    slot = lock;
    return lock;
}

// The lock on a store's folder, held while any box of this process in that folder is
// locked: removing or replacing the box's lock file from outside (a cleaning or sync
// tool, every file of the folder deleted) leaves it held, so a second copy of the
// program never opens a box this one holds. One per folder and process. It holds the
// store's lock too, which stays when the folder itself is replaced.
class FolderLock {
public:
    FolderLock(int fd, FileIdentity identity, std::shared_ptr<StoreLock> store)
        : fd_(fd), identity_(identity), store_(std::move(store))
    {
    }
    ~FolderLock() { ::close(fd_); }
    const FileIdentity &identity() const { return identity_; }

private:
    int fd_;
    FileIdentity identity_;
    std::shared_ptr<StoreLock> store_;
};

// The lock the kernel holds for one path of a store: a socket bound to a name of the
// abstract namespace made from the path. It lives only as long as the descriptor, not on
// any folder or file: no change to the folders above or below the store (replaced by a
// copy, removed and made anew, a link put in its place), no cleaning tool and no setting
// of the environment removes it, moves it or makes a second one for the same path. One
// per path and process. Where the system has no such names, the file locks beside it serve.
class PathKeyLock {
public:
    explicit PathKeyLock(int fd) : fd_(fd) {}
    ~PathKeyLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

private:
    int fd_;
};

// The name of a store path's kernel lock: 128 bits of the path's hash (two FNV-1a runs
// from different seeds), so that any path fits the address.
std::string pathKeyName(const std::string &path)
{
    std::uint64_t a = 1469598103934665603ull, b = 0x9e3779b97f4a7c15ull;
    for (const unsigned char c : path) {
        a = (a ^ c) * 1099511628211ull;
        b = (b ^ c) * 1099511628211ull;
    }
    char name[64];
    std::snprintf(name, sizeof name, "yurn-store-lock-%016llx%016llx", static_cast<unsigned long long>(a),
                  static_cast<unsigned long long>(b));
    return name;
}

std::shared_ptr<PathKeyLock> lockPathKey(const std::string &path, const std::string &lockPath)
{
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<PathKeyLock>> held;
    std::lock_guard<std::mutex> guard(mutex);
    auto &slot = held[path];
    if (auto mine = slot.lock())
        return mine;
#ifdef __linux__
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        fail("lock failed", lockPath + " (the store's lock for " + path + ")", errno);
    const std::string name = pathKeyName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    address.sun_path[0] = '\0'; // the abstract namespace: no file is made
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), length) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EADDRINUSE)
            fail("lock failed", lockPath + " (the store " + path + " is held by another program)", EWOULDBLOCK);
        fail("lock failed", lockPath + " (the store's lock for " + path + ")", err);
    }
    auto lock = std::make_shared<PathKeyLock>(fd);
#else
    auto lock = std::make_shared<PathKeyLock>(-1);
#endif
    slot = lock;
    return lock;
}

// The store's folder as named: absolute, without "." and "..", its links not followed.
std::string namedStorePath(const std::string &folder)
{
    std::error_code ec;
    std::string s = std::filesystem::absolute(folder, ec).lexically_normal().string();
    if (ec)
        s = std::filesystem::path(folder).lexically_normal().string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

// The kernel locks of a store in `folder`: its path as named and its path with every
// link followed, each when it differs from the other. The path as named is the one this
// program writes to; when the folder (or a folder above) is later replaced by a link to a
// copy, a second copy opening the same name finds it held. The path followed finds a
// second copy that names the same folder another way.
std::vector<std::shared_ptr<PathKeyLock>> lockStorePaths(const std::string &folder, const std::string &lockPath)
{
    std::vector<std::shared_ptr<PathKeyLock>> locks;
    const std::string named = namedStorePath(folder), followed = storePath(folder);
    locks.push_back(lockPathKey(named, lockPath));
    if (followed != named)
        locks.push_back(lockPathKey(followed, lockPath));
    return locks;
}

std::shared_ptr<FolderLock> lockFolder(const std::string &folder, const std::string &lockPath)
{
    // The store's path first: while another program holds it, nothing of the store is touched.
    std::shared_ptr<StoreLock> store = lockStore(folder, lockPath);
    static std::mutex mutex;
    static std::map<std::pair<std::uint64_t, std::uint64_t>, std::weak_ptr<FolderLock>> held;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        fail("lock failed", folder, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        fail("lock failed", folder, err);
    }
    const FileIdentity identity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    std::lock_guard<std::mutex> guard(mutex);
    auto &slot = held[{identity.device, identity.inode}];
    if (auto mine = slot.lock()) {
        ::close(fd);
        return mine;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        // Named as the box's lock: the same conflict, another copy of the program.
        fail("lock failed", lockPath + " (its folder is held by another program)", err);
    }
    auto lock = std::make_shared<FolderLock>(fd, identity, std::move(store));
    slot = lock;
    return lock;
}

class PosixLock : public FileLock {
public:
    PosixLock(int fd, std::string path, FileIdentity identity, std::shared_ptr<FolderLock> folder,
              std::vector<std::shared_ptr<PathKeyLock>> keys)
        : fd_(fd), path_(std::move(path)), identity_(identity), folder_(std::move(folder)), keys_(std::move(keys))
    {
    }
    ~PosixLock() override { ::close(fd_); } // closing the descriptor releases the lock

    bool stillHeld() override
    {
        struct stat current {};
        if (::stat(path_.c_str(), &current) != 0)
            return errno != ENOENT && errno != ENOTDIR;
        return identity_.inode == static_cast<std::uint64_t>(current.st_ino) &&
               identity_.device == static_cast<std::uint64_t>(current.st_dev);
    }

private:
    int fd_;
    std::string path_;
    FileIdentity identity_;
    std::shared_ptr<FolderLock> folder_;
    std::vector<std::shared_ptr<PathKeyLock>> keys_;
};

class PosixEnv : public Env {
public:
    std::unique_ptr<File> open(const std::string &path, Mode mode) override
    {
        int flags = O_CLOEXEC;
        switch (mode) {
        case Mode::Read:
            flags |= O_RDONLY;
            break;
        case Mode::ReadWrite:
            flags |= O_RDWR | O_CREAT;
            break;
        case Mode::WriteTruncate:
            flags |= O_RDWR | O_CREAT | O_TRUNC;
            break;
        }
        const int fd = ::open(path.c_str(), flags, 0644);
        if (fd < 0)
            fail("open failed", path, errno);
        return std::make_unique<PosixFile>(fd, path);
    }

    bool fileExists(const std::string &path) override
    {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }

    void createDirectories(const std::string &path) override
    {
        std::error_code ec;
        std::filesystem::create_directories(path, ec);
        if (ec)
            fail("create folder failed", path, ec.value());
    }

    void removeFile(const std::string &path) override
    {
        if (::unlink(path.c_str()) != 0)
            fail("delete failed", path, errno);
    }

    void renameFile(const std::string &from, const std::string &to) override
    {
        if (::rename(from.c_str(), to.c_str()) != 0)
            fail("rename failed", from + " -> " + to, errno);
    }

    void renameNoReplace(const std::string &from, const std::string &to) override
    {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return;
        if (errno != EINVAL && errno != ENOSYS)
            fail("rename failed", from + " -> " + to, errno);
        // A file system without it: a second name that cannot replace, then the first goes.
        if (::link(from.c_str(), to.c_str()) != 0)
            fail("rename failed", from + " -> " + to, errno);
        if (::unlink(from.c_str()) != 0)
            fail("rename failed", from + " -> " + to, errno);
    }

    void exchangeFiles(const std::string &a, const std::string &b) override
    {
        if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) != 0)
            fail("exchange failed", a + " <-> " + b, errno == ENOSYS ? EINVAL : errno);
    }

    std::optional<FileStatus> statusOf(const std::string &path) override
    {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            if (errno == ENOENT || errno == ENOTDIR)
                return std::nullopt;
            fail("stat failed", path, errno);
        }
        return statusFrom(st);
    }

    void syncDirectory(const std::string &path) override
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            fail("open folder failed", path, errno);
        const int r = ::fsync(fd);
        const int err = errno;
        ::close(fd);
        if (r != 0)
            fail("sync folder failed", path, err);
    }

    std::vector<std::uint8_t> readFile(const std::string &path) override
    {
        auto f = open(path, Mode::Read);
        const std::uint64_t n = f->size();
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n));
        const std::size_t got = f->readAt(0, bytes.data(), bytes.size());
        bytes.resize(got);
        return bytes;
    }

    void copyFile(const std::string &from, const std::string &to) override { durableCopy(*this, from, to); }

    std::unique_ptr<FileLock> lockFile(const std::string &path) override
    {
        // The store's paths first, then its folder: while another program holds one,
        // nothing of the box is touched.
        std::vector<std::shared_ptr<PathKeyLock>> keys = lockStorePaths(parentFolder(path), path);
        std::shared_ptr<FolderLock> folder = lockFolder(parentFolder(path), path);
        int err = 0;
        FileIdentity identity;
        const int fd = lockNamedFile(path, err, identity);
        if (fd < 0)
            fail("lock failed", path, err);
        return std::make_unique<PosixLock>(fd, path, identity, std::move(folder), std::move(keys));
    }

    std::optional<std::uint64_t> freeSpace(const std::string &folder) override
    {
        struct statvfs st {};
        if (::statvfs(folder.c_str(), &st) != 0)
            return std::nullopt;
        return static_cast<std::uint64_t>(st.f_bavail) * static_cast<std::uint64_t>(st.f_frsize);
    }

    std::int64_t nowMilliseconds() override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
};

} // namespace

std::unique_ptr<FileContents> File::readAll()
{
    const auto n = static_cast<std::size_t>(size());
    ByteBuffer buffer(n);
#ifdef MADV_NOHUGEPAGE
    // Small pages: the buffer lives for the replay only, and the first touches of huge
    // pages may wait while the system gathers free memory for them.
    if (buffer.isMapped())
        ::madvise(buffer.data(), buffer.mappedSize(), MADV_NOHUGEPAGE);
#endif
    // A large file is read a slice per thread: the copies, and the first touches of the
    // fresh memory's pages, are shared among them.
    constexpr std::size_t kSlice = std::size_t(32) << 20;
    const std::size_t slices =
        std::min<std::size_t>({n / kSlice, 8, std::max(1u, std::thread::hardware_concurrency())});
    if (slices < 2) {
        const std::size_t got = n ? readAt(0, buffer.data(), n) : 0;
        return std::make_unique<BufferContents>(std::move(buffer), got);
    }
    const std::size_t each = (n + slices - 1) / slices;
    std::vector<std::size_t> got(slices, 0);
    std::vector<std::exception_ptr> failed(slices);
    const auto readSlice = [&](std::size_t i) {
        const std::size_t from = i * each, length = std::min(each, n - from);
        try {
            got[i] = readAt(from, buffer.data() + from, length);
        } catch (...) {
            failed[i] = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    try {
        for (std::size_t i = 1; i < slices; ++i)
            helpers.emplace_back(readSlice, i);
    } catch (const std::system_error &) {
        // No more threads: this one reads what is left.
    }
    readSlice(0);
    for (std::size_t i = helpers.size() + 1; i < slices; ++i)
        readSlice(i);
    for (std::thread &t : helpers)
        t.join();
    for (const std::exception_ptr &e : failed)
        if (e)
            std::rethrow_exception(e);
    // The bytes up to the first slice read short (the file was cut meanwhile).
    std::size_t whole = 0;
    for (std::size_t i = 0; i < slices; ++i) {
        whole += got[i];
        if (got[i] < std::min(each, n - i * each))
            break;
    }
    return std::make_unique<BufferContents>(std::move(buffer), whole);
}

void durableCopy(Env &env, const std::string &from, const std::string &to)
{
    // Under a temporary name until it is whole and durable: a copy cut short (a full
    // disk) never lies beside the box under the final name.
    const std::string part = to + ".part";
    try {
        auto src = env.open(from, Env::Mode::Read);
        auto dst = env.open(part, Env::Mode::WriteTruncate);
        std::vector<std::uint8_t> buffer(1 << 20);
        std::uint64_t offset = 0;
        for (;;) {
            const std::size_t n = src->readAt(offset, buffer.data(), buffer.size());
            if (n == 0)
                break;
            dst->writeAt(offset, buffer.data(), n);
            offset += n;
        }
        dst->sync();
        dst->close();
        env.renameFile(part, to);
        env.syncDirectory(parentFolder(to));
    } catch (...) {
        try {
            if (env.fileExists(part))
                env.removeFile(part);
        } catch (...) {
        }
        throw;
    }
}

std::vector<std::string> Env::listFolder(const std::string &path)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError))
            names.push_back(it->path().filename().string());
    }
    if (ec)
        fail("list folder failed", path, ec.value());
    return names;
}

namespace {

// Removes all but the `keep` newest files of `folder` named a prefix of `prefixes`, a
// time in milliseconds and ".bak".
std::vector<std::string> pruneCopies(Env &env, const std::string &folder, const std::vector<std::string> &prefixes,
                                     std::size_t keep, bool keepNoted = false,
                                     const std::function<bool(const std::string &)> &stillNeeded = {})
{
    // (milliseconds, file name) of every copy of this box.
    std::vector<std::pair<std::uint64_t, std::string>> copies;
    const std::vector<std::string> names = env.listFolder(folder);
    for (const std::string &name : names) {
        if (keepNoted && std::find(names.begin(), names.end(), foundRecordsNote(name)) != names.end())
            continue; // holds records the box did not: only the person lets it go
        for (const std::string &prefix : prefixes) {
            if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
                !name.ends_with(".bak"))
                continue;
            const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 4);
            if (digits.empty() || digits.size() > 19 ||
                digits.find_first_not_of("0123456789") != std::string::npos)
                continue;
            copies.emplace_back(std::stoull(digits), name);
            break;
        }
    }
    std::vector<std::string> removed;
    if (copies.size() <= keep)
        return removed;
    std::sort(copies.begin(), copies.end(), std::greater<>());
    for (std::size_t i = keep; i < copies.size(); ++i) {
        const std::string path = joinPath(folder, copies[i].second);
        if (stillNeeded && stillNeeded(path))
            continue;
        env.removeFile(path);
        removed.push_back(path);
    }
    env.syncDirectory(folder);
    return removed;
}

} // namespace

std::vector<std::string> pruneDamagedCopies(Env &env, const std::string &folder, const std::string &boxName,
                                            std::size_t keep)
{
    return pruneCopies(env, folder, {boxName + ".yurn.corrupted_", boxName + ".corrupted_"}, keep);
}

std::string foundCopyName(const std::string &boxFile, std::int64_t milliseconds)
{
    return boxFile + ".found_" + std::to_string(milliseconds) + ".bak";
}

std::string renameToFoundCopy(Env &env, const std::string &from, const std::string &boxFile)
{
    const std::string folder = parentFolder(boxFile);
    std::int64_t ms = env.nowMilliseconds();
    for (int attempt = 0;; ++attempt, ++ms) {
        const std::string found = foundCopyName(boxFile, ms);
        const std::string note = foundRecordsNote(found);
        // A copy kept within the same millisecond, or a note left from a cut, has that
        // name: the next one.
        if (attempt < 1000 && (env.fileExists(found) || env.fileExists(note)))
            continue;
        // The note first, empty (its records not counted yet), its name durable before
        // the file takes its own: a kill or a power cut between leaves a note without
        // its file (nothing was moved; the next start removes it) or both, never the file
        // alone, untold and free to prune.
        env.open(note, Env::Mode::WriteTruncate)->close();
        env.syncDirectory(folder);
        try {
            env.renameNoReplace(from, found);
            return found;
        } catch (const FileError &e) {
            try {
                env.removeFile(note);
            } catch (const std::exception &) {
            }
            if (e.errorNumber() != EEXIST || attempt >= 1000)
                throw;
        }
    }
}

std::vector<std::string> pruneFoundCopies(Env &env, const std::string &folder, const std::string &boxName,
                                          std::size_t keep, const std::function<bool(const std::string &)> &stillNeeded)
{
    return pruneCopies(env, folder, {boxName + ".yurn.found_"}, keep, true, stillNeeded);
}

namespace {
constexpr const char *kFoundPart = ".found_";
constexpr const char *kNotePart = ".records-in-found_";
} // namespace

std::string foundRecordsNote(const std::string &foundCopy)
{
    const std::size_t at = foundCopy.rfind(kFoundPart);
    if (at == std::string::npos || !foundCopy.ends_with(".bak"))
        return foundCopy + ".records.txt";
    return foundCopy.substr(0, at) + kNotePart +
           foundCopy.substr(at + std::strlen(kFoundPart), foundCopy.size() - 4 - at - std::strlen(kFoundPart)) +
           ".txt";
}

std::string foundCopyOfNote(const std::string &note)
{
    const std::size_t at = note.rfind(kNotePart);
    if (at == std::string::npos || !note.ends_with(".txt"))
        return {};
    return note.substr(0, at) + kFoundPart +
           note.substr(at + std::strlen(kNotePart), note.size() - 4 - at - std::strlen(kNotePart)) + ".bak";
}

std::shared_ptr<Env> Env::posix()
{
    static std::shared_ptr<Env> env = std::make_shared<PosixEnv>();
    return env;
}

std::string joinPath(const std::string &folder, const std::string &name)
{
    const char sep = static_cast<char>(std::filesystem::path::preferred_separator);
    if (folder.empty())
        return name;
    if (folder.back() == sep)
        return folder + name;
    return folder + sep + name;
}

std::string parentFolder(const std::string &path)
{
    const char sep = static_cast<char>(std::filesystem::path::preferred_separator);
    const auto pos = path.find_last_of(sep);
    if (pos == std::string::npos)
        return ".";
    if (pos == 0)
        return std::string(1, sep);
    return path.substr(0, pos);
}

} // namespace yurn
