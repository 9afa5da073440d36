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

// How a typed name drawn in a right-to-left row or tile reads. `drawn` is what was drawn,
// its lines apart by line breaks, each with its direction marks. Empty when each line is the
// name's next whole words (a cut last one ending in "…" after whole letters) and, for a name
// that begins with a Latin letter, every character of each line, brackets and "…" too,
// stands left of the next as typed, laid out right to left in `font`; else what is wrong.
QString typedMisread(const QString &drawn, const QString &typed, const QFont &font = QFont());

// Where the character of `shown` at `at` is drawn (the middle of its glyph, -1 when none)
// once the text is laid out on one line right to left in `font`.
qreal drawnAt(const QString &shown, qsizetype at, const QFont &font = QFont());

} // namespace bidi_layout
