#pragma once

// What a start tells the person of a change it finished, or set aside, after a crash or
// a full disk cut it (LargeWrite): kept as a notice of the program's own in "notice_db",
// under "start:<name>", so it stays shown until the person closes it and can be read
// again in the notices list. The notices downloaded from the maker's service never
// replace or remove these.
//
//   StartNotices::keep("large_write_1700000000000_1.json", told); // throws when not kept
//   for (const Notice &n : StartNotices::unseen()) ...            // shown at every start
//   StartNotices::markSeen(n.noticeId);                           // the person closed it
//
// A change cut while the program runs is told the same way at once (tell): kept under
// its intention's name, so the notices list holds it and the next start shows it until
// closed, or replaces it with what that start did of the change.

#include <QList>
#include <QString>

#include <functional>
#include <string>

#include "models/notice.h"

namespace StartNotices {

inline constexpr const char *prefix = "start:";

// Whether the notice is one of these (kept by the program, not downloaded).
bool isOwn(const QString &noticeId);

// The title of what a start tells of a change an earlier run left half done.
QString startTitle();

// Keeps `told` durably as an unseen notice named after `name` (under `title`, the start's
// own when empty), replacing one of the same name. Throws when it cannot be written.
void keep(const std::string &name, const QString &told, const QString &title = QString());

// Shows a notice over the window until the person closes it; `kept` when it is stored
// (closing it then marks it read). The window installs one at start; called on any
// thread, it shows on the window's.
using Sink = std::function<void(const Notice &notice, bool kept)>;
void setSink(Sink sink);

// Tells now, while the program runs, a change cut part way: kept as keep() does (when it
// cannot be written the error list has it, and the next start tells the change anyway)
// and shown through the sink until the person closes it. Never throws.
void tell(const std::string &name, const QString &title, const QString &told) noexcept;

// The notices of this kind the person has not closed yet, oldest first.
QList<Notice> unseen();

// The person closed the notice: it stays in the list, read.
void markSeen(const QString &noticeId);

} // namespace StartNotices
