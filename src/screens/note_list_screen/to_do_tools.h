#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

#include "box/box.h"
#include "models/note.h"
#include "models/raw_ware.h"

// One reminder: a note, or a raw ware whose stock has fallen below its warning level.
struct Reminder {
    std::shared_ptr<Note> note;
    std::shared_ptr<RawWare> ware;

    bool isNote() const { return note != nullptr; }
    bool isWare() const { return ware != nullptr; }
};

// The logic of the reminder notes: which notes and stock shortages are due, and the
// texts their rows show.
namespace ToDoTools {

// The reminders of a day: the notes whose deadline falls on that local day (any time
// of it), then every raw ware whose quantity is below its warning level (none counts
// as 0), each in the given order.
QList<Reminder> getCurrentDayToDoList(const QDateTime &day, const std::vector<std::shared_ptr<Note>> &notes,
                                      const std::vector<std::shared_ptr<RawWare>> &wares);

// The notes whose deadline is strictly earlier than the moment, in the given order.
QList<Reminder> getPastDaysToDoList(const QDateTime &moment, const std::vector<std::shared_ptr<Note>> &notes);

// Whether a raw ware is short of stock.
bool isShort(const RawWare &ware);

// The row texts of a short raw ware.
QString wareTitle(const RawWare &ware);
QString wareSubtitle(const RawWare &ware);

// A number as a decimal text with at least one decimal ("5.0", "2.5"), digits 0-9.
QString decimalText(double value);

// A new note due at `deadline`, registered at `registered`, with a new id.
Note makeNote(const QString &title, const QString &subTitle, const QDateTime &deadline,
              const QDateTime &registered);

// Stores a note under its id; ticks it off or back on; deletes it.
void saveNote(yurn::Box<Note> box, const Note &note);
void setDone(yurn::Box<Note> box, const Note &note, bool done);
void deleteNote(yurn::Box<Note> box, const Note &note);

} // namespace ToDoTools
