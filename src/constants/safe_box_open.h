#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>

#include "registry/yurn.h"

// Stops start-up with a message for the user, in Persian and in English.
class StartUpError : public std::runtime_error {
public:
    StartUpError(const QString &persian, const QString &english)
        : std::runtime_error(english.toStdString()), persian_(persian), english_(english)
    {
    }
    const QString &persian() const { return persian_; }
    const QString &english() const { return english_; }

private:
    QString persian_;
    QString english_;
};

// Opens one box of the store so that a damaged box file never loses data silently:
// - a box locked by another process (a second running copy of the program) is tried
//   once more after 300 ms; still locked, start-up stops with "the program is already
//   running" and the files are left as they are;
// - a box with a frame that passes its checksum but cannot be read (a record of a newer
//   version, say) is never emptied: start-up stops naming the box and the reason;
// - a file error (no permission, a read-only or full disk, ...) stops start-up with
//   its real cause; nothing is touched;
// - any other failure keeps a durable copy of the box file beside it as
//   "<box>.corrupted_<ms>.bak" (the five newest copies of a box are kept), removes the
//   box's files and opens the box again empty; if the copy cannot be made nothing is
//   deleted and start-up stops.
// A damaged tail or damaged frames are repaired by the engine itself when it opens
// the box (see yurn::DamageReport). Every failure is recorded through the error handler.
namespace SafeBoxOpen {

struct Report {
    bool recovered = false;              // the box was emptied after a failure
    std::optional<QString> backupPath;   // where the damaged file's copy lies
    QString error;                       // the failure that led to the recovery
    bool recorded = false;               // an error record was stored ("bug_db" was open)
};

// How start-up waits before the retry; tests replace it.
void setSleep(std::function<void(int ms)> sleep);

// The general routine: `open` opens the box and throws on failure. With `failed` (an
// opening of the box already tried elsewhere, that failed so) the routine goes on from
// that failure instead of opening first.
void openWith(const QString &name, const QString &folder, const std::function<void()> &open, Report *report,
              std::exception_ptr failed = nullptr);

// True when an open failed because another process holds the box.
bool isLockConflict(const std::exception &error);

template <class E>
yurn::Box<E> openBoxSafe(const QString &name, const QString &folder, Report *report = nullptr,
                         std::exception_ptr failed = nullptr)
{
    const std::string n = name.toStdString();
    openWith(name, folder, [&] { yurn::Yurn::openBox<E>(n, folder.toStdString()); }, report, std::move(failed));
    return yurn::Yurn::box<E>(n);
}

} // namespace SafeBoxOpen
