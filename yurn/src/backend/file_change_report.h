// FileChangeReport: an open box found that its file had been replaced, deleted or cut
// from outside (a sync or backup tool writing a file of its own and renaming it over
// the box's, deleting it, an old copy put back) and what it did about it. The box wrote
// everything it holds to its path as a fresh file; a file found at that path was kept
// beside it (foundPath), so neither side is lost. Records whose bytes only the cut part
// of the file held, and that the box did not hold in memory, are gone (recordsLost).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace yurn {

struct FileChangeReport {
    enum class Change {
        replaced, // another file was put at the box's path
        deleted,  // nothing is at the box's path any more
        cut,      // the box's own file is shorter than what the box wrote to it
    };
    std::string boxName;          // the box (set by the engine)
    std::string path;             // the box file
    Change change = Change::replaced;
    std::string foundPath;        // where the file found at the path was kept (empty when none)
    // Records the kept file holds that the box does not: under keys the box does not
    // hold, and with another value than the box's (another writer's, or older ones).
    std::size_t foundRecordsNotHeld = 0;
    std::size_t foundRecordsDiffering = 0;
    std::size_t recordsWritten = 0;
    std::size_t recordsLost = 0;  // records held only in the cut part of the file
    // When the box could not write its file back: why (the box then refuses its writes
    // until it can); empty when it did.
    std::string error;
    // The box's lock file had been removed or replaced as well: taken again, or, when
    // another program holds it now, why not.
    bool lockTakenAgain = false;
    std::string lockError;

    const char *changeText() const
    {
        switch (change) {
        case Change::replaced: return "replaced";
        case Change::deleted: return "deleted";
        case Change::cut: return "cut short";
        }
        return "changed";
    }
    // A title and one line for logs and the error list.
    std::string title() const { return "Box \"" + boxName + "\": its file was " + changeText() + " from outside"; }
    std::string message() const
    {
        std::string m = "The box file " + path + " was " + changeText() + " from outside while the box was open";
        if (!error.empty())
            return m + "; what the box holds could not be written back: " + error;
        m += "; the box wrote the " + std::to_string(recordsWritten) + " record(s) it holds back to it";
        if (recordsLost)
            m += ", " + std::to_string(recordsLost) + " record(s) held only in the cut part of the file were lost";
        if (!foundPath.empty())
            m += "; the file found there was kept as " + foundPath;
        if (foundRecordsNotHeld || foundRecordsDiffering)
            m += ", holding " + std::to_string(foundRecordsNotHeld) + " record(s) the box does not hold and " +
                 std::to_string(foundRecordsDiffering) + " with another value (told at every start until it is removed)";
        if (lockTakenAgain)
            m += "; its lock file was gone and was taken again";
        if (!lockError.empty())
            m += "; its lock could not be taken again: " + lockError;
        return m + ".";
    }
};

using FileChangeHook = std::function<void(const FileChangeReport &)>;

// A file that a write-back found at a box's place and kept beside it holds records the
// box did not hold then: another writer's (a copy of the program on another machine
// whose folder a sync tool brought over), or older ones the box had deleted or changed
// since. Only the person can tell whether they are wanted, so the opening of the box
// tells it every time until the file is removed. The way out: open the file as the box
// of a store of its own (copied into an empty folder under the box file's name) to see
// or take its records, then remove it.
struct FoundFileNotice {
    std::string boxName;   // the box (set by the engine)
    std::string path;      // the box file
    std::string foundPath; // the file kept
    std::size_t recordsNotHeld = 0;
    std::size_t recordsDiffering = 0;

    std::string title() const { return "Box \"" + boxName + "\": a file kept beside it holds records the box does not"; }
    std::string message() const
    {
        return "The file " + foundPath + ", found at the place of " + path +
               " and kept beside it when the box wrote its file back, holds " + std::to_string(recordsNotHeld) +
               " record(s) the box does not hold and " + std::to_string(recordsDiffering) +
               " with another value than the box's. To see or take them, copy the file into an empty folder as " +
               path.substr(path.find_last_of('/') + 1) +
               " and open that folder as a store of its own; once done, remove the file. This is told at every start "
               "until then.";
    }
};

using FoundFileHook = std::function<void(const FoundFileNotice &)>;

} // namespace yurn
