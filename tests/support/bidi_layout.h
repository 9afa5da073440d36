#pragma once

// How a path shown inside a Persian text is read once the text is laid out as the
// program's labels lay it out (right to left), from where its words and figures land.

#include <QFont>
#include <QString>

namespace bidi_layout {

// Whether `path` (a path, a file name or an address, as it is on disk) reads as it is
// inside `shown` (the text a label shows, direction marks and isolates included): its
// names (the parts between slashes) one after another from left to right, and inside each
// name its words and figures in their order from left to right, whatever its first
// letter, as the path is written. Empty when it does, else what a person reads wrong.
// The paragraph (line of `shown`) that holds the path is laid out in `font` on one line,
// or, with a `width`, on lines of that width as a word-wrapping label breaks it: then the
// path reads so on each line, and no name is broken between two lines. `direction` is the
// line's own (a field that reads left to right).
QString pathMisread(const QString &shown, const QString &path, const QFont &font = QFont(), qreal width = 0,
                    Qt::LayoutDirection direction = Qt::RightToLeft);

} // namespace bidi_layout
