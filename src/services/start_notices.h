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

#include <QList>
#include <QString>

#include <string>

#include "models/notice.h"

namespace StartNotices {

inline constexpr const char *prefix = "start:";

// Whether the notice is one of these (kept by the program, not downloaded).
bool isOwn(const QString &noticeId);

// Keeps `told` durably as an unseen notice named after `name`, replacing one of the same
// name. Throws when it cannot be written.
void keep(const std::string &name, const QString &told);

// The notices of this kind the person has not closed yet, oldest first.
QList<Notice> unseen();

// The person closed the notice: it stays in the list, read.
void markSeen(const QString &noticeId);

} // namespace StartNotices
