#pragma once

#include <QString>

// Text a user typed, placed among the program's own labels and figures.
//
//   label->setText(QStringLiteral("مشتری: ") + BidiText::isolate(customer.name));
//
// A name, description or phone is shown as one isolated run (a Unicode first-strong
// isolate), so its own direction cannot reorder the figures and words around it; the
// explicit direction controls inside it (overrides, embeddings, isolates) are dropped
// from what is shown. Stored text is never changed: these are for display only.
namespace BidiText {

// Whether the character is an explicit direction control: an embedding, an override,
// their terminator, an isolate or its terminator (U+202A..U+202E, U+2066..U+2069).
bool isExplicitControl(QChar c);

// The typed text with its explicit direction controls dropped.
QString withoutControls(const QString &typed);

// The typed text as one isolated run of its own (first strong character decides its
// direction); "" stays "".
QString isolate(const QString &typed);

// A typed text of several lines (a note, an address) as typed: each line an isolated run
// of its own, so that "Cold & Hot <b>Drink</b>" keeps its brackets where they were typed
// among the Persian words around it and a line's direction never reaches the next.
QString isolateLines(const QString &typed);

// A Persian line that begins with typed text (an isolate): a right-to-left mark in front
// keeps the line right to left, since a label takes its direction from the first strong
// letter outside the isolates.
QString persianLine(const QString &line);

// A path, a file name, an address or a device's name shown inside a Persian sentence,
// reading as it is on disk, whatever its first letter: the whole runs left to right, root
// first, as a path is written (a left-to-right isolate, whose digits utils::toPersianDigits
// leaves alone), and so does each name in it, word after word and figure after figure: a
// left-to-right mark after each Persian word keeps the figures that follow it from being
// taken as Arabic ones, so "سارا-کریمی-11-2026-12-16-06-19-32.pdf" reads from "سارا" on the
// left to ".pdf" on the right, its date in order. A line breaks only after a slash, never
// inside a name (word joiners hold a name's spaces, dashes and dots). Direction controls
// already in the text are dropped; "" stays "". For display only: a path copied or stored is
// the text itself.
QString path(const QString &pathOrName);

// A file name as a left-to-right field shows it, reading as on disk whatever its first
// letter: only a left-to-right mark after each Persian word (no isolates, which a field
// would keep in the name). withoutShownMarks gives the name back.
QString leftToRightName(const QString &name);

// A text shown with the marks above, as it is: direction controls, left-to-right marks,
// zero-width spaces and word joiners taken out (what a path label copies).
QString withoutShownMarks(const QString &shown);

// Any text about to be shown: embeddings and overrides dropped, isolates balanced (a
// terminator without an opening is dropped, an opening left open is closed at the end),
// so nothing in it reaches past its end. Isolates the program made are kept.
QString forDisplay(const QString &text);

} // namespace BidiText
