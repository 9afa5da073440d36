#pragma once

// How a path shown inside a Persian text is read once the text is laid out as the
// program's labels lay it out (right to left), from where its words and figures land.

#include <QFont>
#include <QString>

namespace bidi_layout {

// Whether `path` (a path, a file name or an address, as it is on disk) reads as it is
// inside `shown` (the text a label shows, direction marks and isolates included): its
// names (the parts between slashes) one after another from left to right, and inside each
// name its words and figures in their order: from right to left in a name whose first
// letter is Persian, from left to right otherwise. Empty when it does, else what a person
// reads wrong. The paragraph (line of `shown`) that holds the path is laid out on one
// line in `font`.
QString pathMisread(const QString &shown, const QString &path, const QFont &font = QFont());

} // namespace bidi_layout
