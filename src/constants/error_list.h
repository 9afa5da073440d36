#pragma once

#include <QList>
#include <QString>

#include <memory>

class Bug;

// The logic of the error list: the kept error records newest first, held at 200.
// The list screen calls rows() on every change of "bug_db"; rows() removes the oldest
// record while more than 200 are kept (each removal changes the box, so the list comes
// down to the 200 newest over the following rebuilds) and returns the list it sorted.
class ErrorList {
public:
    static constexpr int cap = 200;

    // The records of "bug_db" by date, newest first. When more than `cap` are kept,
    // the oldest one is deleted from the box (the returned list still holds it).
    static QList<std::shared_ptr<Bug>> rows();

    // Deletes the oldest records until at most `cap` remain; the number deleted.
    static int trimToCap();

    // Deletes every record.
    static void clear();

    // An error text as the list shows it inside the Persian page: the whole text keeps
    // the direction of its first letter (an English message reads left to right), and
    // each path in it reads as it is on disk (BidiText::path), its leading slash on the left.
    static QString shownText(const QString &text);
};
