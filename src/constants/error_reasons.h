#pragma once

#include <QString>

#include <exception>

// What a failure means to the person at the counter: its cause and the way out, in
// Persian. The internal text (English engine or system text, a path, a byte count)
// stays in the error list; these sentences are what the message shows beside its title.
//
//   ErrorReasons::of(e)   // "فضای دیسک پر است. ..." for a full disk, empty when unknown
namespace ErrorReasons {

enum class Cause {
    unknown,
    diskFull,         // no space left on the disk
    folderMissing,    // the folder or file is not there
    fileInTheWay,     // a file stands where a folder of the path should be
    noPermission,     // the system refuses the file or folder
    readOnly,         // the disk or folder cannot be written
    lockedByCopy,     // another running copy of the program holds the data
    damaged,          // a data file is damaged
    changedOutside,   // a data file was cut or changed from outside while the program ran
    replacedOutside,  // a data file was replaced or deleted from outside while the program ran
    newerVersion,     // a data file holds records a newer version wrote
    nestedTooDeep,    // a data file holds a record nested too deep to be a real one
    boxClosed,        // the data was closed (the program is closing)
    journalOwed,      // the saves of the last session are not complete yet
    printerSilent,    // the printer's network address does not answer
    hostNotFound,     // the address names no machine
    timedOut,         // the other side took too long
    networkDown,      // the network cannot be reached
    // A text from outside (a file, a message) refused by JsonGuard before it was read:
    jsonTooDeep,      // ... nested deeper than any the program writes
    jsonTooLarge,     // ... larger than any the program writes
    jsonListTooLong,  // ... with a list longer than any the program writes
};

// The cause of a failure, from its exception type and system error number when it has
// them, else from its text.
Cause causeOf(const std::exception &error);
Cause causeOf(const QString &errorText);

// The cause and the way out, in Persian; empty for an unknown cause.
QString text(Cause cause);

// text(causeOf(...)).
QString of(const std::exception &error);
QString of(const QString &errorText);

// Said when the cause is not known: the details are kept in the error list.
QString seeErrorList();

// What a message says under a failure's title: the cause and the way out, or, when the
// cause is not known, where the details are kept. Never the internal text itself.
QString detail(const std::exception &error);
QString detail(const QString &errorText);

// The message a user sees for a failure: the title as it stands, then on its own line
// the reason (or, without one, where the details are kept).
QString message(const QString &title, const QString &reason);

} // namespace ErrorReasons
