// Env: every file call of the engine goes through this interface, so tests can
// inject faults. Every failure throws FileError naming the call and the path.
#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "util/errors.h"

namespace yurn {

// Which file a folder entry or an open file is: the disk and the file's number on it.
// Two names, or a name and an open file, with the same identity are the same file.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

// What a name in a folder points to now (Env::statusOf), or an open file is (File::status).
struct FileStatus {
    FileIdentity identity;
    std::uint64_t size = 0;
    // When the file's contents or entry last changed (nanoseconds), 0 when not told. Any
    // write changes it, also one that leaves the size as it was.
    std::int64_t changeTime = 0;
};

// The bytes of a whole file, read into memory of the process's own and held for as
// long as this object lives.
class FileContents {
public:
    virtual ~FileContents() = default;
    virtual std::span<const std::uint8_t> bytes() const = 0;
};

class File {
public:
    virtual ~File() = default;
    // The whole file at once (the replay at opening), read through readAt into one
    // buffer of the process's own: nothing done to the file afterwards reaches it.
    std::unique_ptr<FileContents> readAll();
    // Reads up to n bytes at offset; returns the count read (0 at the end). Safe to call
    // from several threads at once.
    virtual std::size_t readAt(std::uint64_t offset, std::uint8_t *buffer, std::size_t n) = 0;
    // Writes all n bytes at offset.
    virtual void writeAt(std::uint64_t offset, const std::uint8_t *data, std::size_t n) = 0;
    // Writes all n bytes at the file's end as it is at the moment of the write, wherever
    // that is (a file cut from outside meanwhile gets them at its new end, with no hole
    // below them); `expected` is where the caller thinks the end is. Returns where the
    // bytes went. A layer that cannot append writes at `expected`.
    virtual std::uint64_t append(std::uint64_t expected, const std::uint8_t *data, std::size_t n)
    {
        writeAt(expected, data, n);
        return expected;
    }
    // Makes written data durable (fdatasync).
    virtual void sync() = 0;
    virtual void truncate(std::uint64_t size) = 0;
    virtual std::uint64_t size() = 0;
    virtual void close() = 0;
    // Which file this is (it stays the same file whatever is done to its name); none when
    // the file layer cannot tell. A layer that tells it also answers Env::statusOf.
    virtual std::optional<FileIdentity> identity() { return std::nullopt; }
    // Identity, size and change time of the open file; none when the layer cannot tell.
    virtual std::optional<FileStatus> status() { return std::nullopt; }
};

// Held while the box is open; released when destroyed.
class FileLock {
public:
    virtual ~FileLock() = default;
    // False when the lock file's name no longer points to the file this lock holds (it
    // was removed or replaced from outside): another opening would then take a lock of its
    // own. True when the file layer cannot tell. One look at the folder.
    virtual bool stillHeld() { return true; }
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
    // Renames without replacing: fails with EEXIST (FileError::errorNumber) when `to` exists.
    virtual void renameNoReplace(const std::string &from, const std::string &to)
    {
        if (fileExists(to))
            throw FileError("rename failed: " + from + " -> " + to + ": File exists", EEXIST);
        renameFile(from, to);
    }
    // Swaps the two names at once: each then names the file the other named. Fails with
    // ENOENT when one of them does not exist. A layer that cannot swap throws with
    // EINVAL before changing anything.
    virtual void exchangeFiles(const std::string &a, const std::string &b)
    {
        throw FileError("exchange failed: " + a + " <-> " + b + ": not supported", EINVAL);
    }
    // The file the name points to now, without opening it: none when nothing has that
    // name. Throws FileError when it cannot be told (a folder that may not be read).
    // Layers whose files tell no identity need not answer it.
    virtual std::optional<FileStatus> statusOf(const std::string &path)
    {
        (void)path;
        return std::nullopt;
    }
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
    // "lock failed: <path>: ...". The POSIX layer first takes a lock the kernel holds by
    // the store's path (a name of Linux's abstract socket namespace, for the path as
    // named and, when it differs, with its links followed), then locks the file's folder
    // and the lock file beside it (storeLockPath); each is shared by the locks of one
    // process there. A lock file removed from outside, the folder emptied, or the folder
    // or the one above it replaced by a copy of itself, made anew or replaced by a link
    // to a copy, never lets a second process take the box: that second opening fails
    // as a held lock does (EWOULDBLOCK).
    virtual std::unique_ptr<FileLock> lockFile(const std::string &path) = 0;
    virtual std::int64_t nowMilliseconds() = 0;
    // The room left for this process's files on the disk that holds `folder`; none when
    // it cannot be told.
    virtual std::optional<std::uint64_t> freeSpace(const std::string &folder)
    {
        (void)folder;
        return std::nullopt;
    }

    static std::shared_ptr<Env> posix();
};

// The lock file of the store in `folder` that the POSIX layer holds while any box of
// the store is open: beside the folder, in its parent, named by the folder's name
// (".<name>.yurn-lock"), so that no change to the folder itself frees it. When the
// parent may not be written, a file named by the store's path in a folder of the user's
// own (under XDG_RUNTIME_DIR, else /tmp) is locked instead. Empty for a folder without a
// name (the root).
std::string storeLockPath(const std::string &folder);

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

// Files found at a box's place, put there from outside while the box was open, and kept
// beside it when the box wrote its own file back: "<box>.yurn.found_<ms>.bak". The five
// newest of a box are kept, as with damaged copies.
std::string foundCopyName(const std::string &boxFile, std::int64_t milliseconds);
// Renames `from` to a found copy's name of `boxFile` that no file has (the time, or a
// later one when two are kept within a millisecond), never over a file; returns that name.
// The copy's note (foundRecordsNote) is made first, empty, and its name made durable
// before the rename: a kill or a power cut anywhere never leaves the copy without it.
std::string renameToFoundCopy(Env &env, const std::string &from, const std::string &boxFile);
// Copies that hold records the box did not hold when they were kept have a note beside
// them, "<box>.yurn.records-in-found_<ms>.txt" (foundRecordsNote; foundCopyOfNote goes
// back): "<records not held> <records held with other values>", or empty while they are
// not counted yet. A copy with a note is never removed by the pruning; nor one for which
// `stillNeeded`, when given, answers true (asked of each copy the pruning would remove).
std::vector<std::string> pruneFoundCopies(Env &env, const std::string &folder, const std::string &boxName,
                                          std::size_t keep = kKeptDamagedCopies,
                                          const std::function<bool(const std::string &)> &stillNeeded = {});
std::string foundRecordsNote(const std::string &foundCopy);
std::string foundCopyOfNote(const std::string &note); // empty when `note` is no such note

} // namespace yurn
