#pragma once

#include <QList>
#include <QWidget>

#include <functional>

#include "screens/note_list_screen/to_do_tools.h"

class CustomDialog;

namespace ToDoTools {

// One row per reminder, in order: a note's row ticks it off or on (stored at once) and
// opens its details; a short raw ware's row is red and does nothing. `onChanged` runs
// after a tick and after the details have closed.
QList<QWidget *> generateNoteList(const QList<Reminder> &list, QWidget *context, std::function<void()> onChanged);

} // namespace ToDoTools

// The details of a note with its "حذف" button, which deletes the note without asking.
CustomDialog *noteInfoPanel(QWidget *context, const Note &note);
