// Env: every file call of the engine goes through this interface, so tests can
// inject faults. Every failure throws FileError naming the call and the path.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace yurn {

// The bytes of a whole file, held in memory for as long as this object lives.
class FileContents {
public:
    virtual ~FileContents() = default;
    virtual std::span<const std::uint8_t> bytes() const = 0;
    // Gives back the memory the bytes occupy where they can be read again from the
    // file when touched (a mapping); the bytes stay readable either way.
    virtual void releaseResident() {}
    // The same for the pages that hold bytes [offset, offset + length), from any thread;
    // the bytes of the neighbouring pages included stay readable too.
    virtual void releaseResident(std::size_t offset, std::size_t length) const
    {
        (void)offset;
        (void)length;
    }
};

class File {
public:
    virtual ~File() = default;
    // The whole file at once (the replay at opening). The default reads it through
    // readAt into one buffer; a file may map it instead.
    virtual std::unique_ptr<FileContents> readAll();
    // Bytes [offset, offset + length) of the file, mapped read-only where the file can
    // be mapped and not paged in until read; none where it cannot (the caller keeps
    // its own copy then).
    virtual std::unique_ptr<FileContents> mapRange(std::uint64_t offset, std::size_t length)
    {
        (void)offset;
        (void)length;
        return nullptr;
    }
    // Reads up to n bytes at offset; returns the count read (0 at the end).
    virtual std::size_t readAt(std::uint64_t offset, std::uint8_t *buffer, std::size_t n) = 0;
    // Writes all n bytes at offset.
    virtual void writeAt(std::uint64_t offset, const std::uint8_t *data, std::size_t n) = 0;
    // Makes written data durable (fdatasync).
    virtual void sync() = 0;
    virtual void truncate(std::uint64_t size) = 0;
    virtual std::uint64_t size() = 0;
    virtual void close() = 0;
};

// Held while the box is open; released when destroyed.
class FileLock {
public:
    virtual ~FileLock() = default;
};

class Env {
public:
    enum class Mode {
        Read,          // existing file, read only
        ReadWrite,     // created when missing, kept as it is
        WriteTruncate, // created, or emptied when it exists
    };

    virtual ~Env() = default;
    virtual std::unique_ptr<File> open(const std::string &path, Mode mode) = 0;
    virtual bool fileExists(const std::string &path) = 0;
    virtual void createDirectories(const std::string &path) = 0;
    virtual void removeFile(const std::string &path) = 0;
    virtual void renameFile(const std::string &from, const std::string &to) = 0;
    // Makes a folder's entries (new, renamed, removed files) durable.
    virtual void syncDirectory(const std::string &path) = 0;
    virtual std::vector<std::uint8_t> readFile(const std::string &path) = 0;
    // A durable copy: written under a temporary name beside `to`, synced, renamed to
    // `to`, and the folder synced. On failure the temporary file is removed and `to`
    // is not touched.
    virtual void copyFile(const std::string &from, const std::string &to) = 0;
    // The names of the regular files in a folder.
    virtual std::vector<std::string> listFolder(const std::string &path);
    // Exclusive lock on the file (created, emptied), without waiting. A lock held
    // elsewhere, also by another open in this process, fails with
    // "lock failed: <path>: ...".
    virtual std::unique_ptr<FileLock> lockFile(const std::string &path) = 0;
    virtual std::int64_t nowMilliseconds() = 0;

    static std::shared_ptr<Env> posix();
};

// Joins a folder and a file name with the platform's separator.
std::string joinPath(const std::string &folder, const std::string &name);
// The folder of a path (without the separator).
std::string parentFolder(const std::string &path);

// The durable copy every Env's copyFile may use, made through the Env's own calls.
void durableCopy(Env &env, const std::string &from, const std::string &to);

// Copies of damaged box files kept per box: "<box>.yurn.corrupted_<ms>.bak" (made by the
// engine) and "<box>.corrupted_<ms>.bak" (made by the program's start-up).
constexpr std::size_t kKeptDamagedCopies = 5;
// Removes all but the `keep` newest such copies of the box `boxName` in `folder`;
// returns the paths removed.
std::vector<std::string> pruneDamagedCopies(Env &env, const std::string &folder, const std::string &boxName,
                                            std::size_t keep = kKeptDamagedCopies);

} // namespace yurn
