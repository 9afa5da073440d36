/*
 * Picks the notes and raw wares that become reminder rows, words the rows of the wares, and writes
 * notes to their box. The list functions only read what they are handed and skip null entries,
 * while the writing functions change nothing but the box. Saving and deleting both take the key
 * from the note's id, and ticking a note off is a save of a changed copy.
 */
#include "screens/note_list_screen/to_do_tools.h"

#include "constants/utils.h"

#include <charconv>

#include "models/record_id.h"

namespace ToDoTools {

namespace {
QDate localDay(const DateTime &moment) { return DateTimes::toQDateTime(moment).toLocalTime().date(); }

yurn::Key keyOf(const Note &note) { return yurn::Key(note.noteId.value_or(QString()).toStdString()); }
} // namespace

// The comparison is strict: a stock of 5 with a warning level of 5 is not short. A ware without a
// level is short only below zero.
bool isShort(const RawWare &ware) { return ware.quantity < ware.warningQuantity.value_or(0.0); }

QList<Reminder> getCurrentDayToDoList(const QDateTime &day, const std::vector<std::shared_ptr<Note>> &notes,
                                      const std::vector<std::shared_ptr<RawWare>> &wares)
{
    const QDate date = day.toLocalTime().date();
    QList<Reminder> list;
    for (const auto &note : notes)
        if (note && localDay(note->deadline) == date)
            list.append({note, nullptr});
    for (const auto &ware : wares)
        if (ware && isShort(*ware))
            list.append({nullptr, ware});
    return list;
}

QList<Reminder> getPastDaysToDoList(const QDateTime &moment, const std::vector<std::shared_ptr<Note>> &notes)
{
    // Qt gives milliseconds and the deadlines are compared in microseconds, so 1,500 ms becomes
    // 1,500,000.
    const qint64 limit = moment.toMSecsSinceEpoch() * 1000;
    QList<Reminder> list;
    for (const auto &note : notes)
        if (note && DateTimes::micros(note->deadline) < limit)
            list.append({note, nullptr});
    return list;
}

QString decimalText(double value)
{
    char buffer[64];
    // Without a format, to_chars writes the shortest digits that read back as the same double,
    // whatever the locale. It adds no terminating zero, so the length comes from result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    // Only a bare whole number gets the ending: 5 becomes "5.0", while "2.5", "1e+20", "inf" and
    // "nan" stay as they are.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1String("inf"))
        && !text.contains(QLatin1String("nan")))
        text += QStringLiteral(".0");
    return text;
}

QString wareTitle(const RawWare &ware) { return QStringLiteral("کمبود موجودی کالا ") + ware.wareName; }

QString wareSubtitle(const RawWare &ware)
{
    // As every figure is shown (Persian digits, grouped, no needless ".0"); a stock below
    // zero with its sign as the formatter writes it, so it reads as the ware list and every
    // other negative figure of the program read.
    return QStringLiteral("تعداد کالا حاضر ") + utils::showNumber(ware.quantity);
}

Note makeNote(const QString &title, const QString &subTitle, const QDateTime &deadline, const QDateTime &registered)
{
    Note note;
    note.title = title;
    note.subTitle = subTitle;
    note.deadline = DateTimes::fromQDateTime(deadline);
    note.registrationDate = DateTimes::fromQDateTime(registered);
    note.noteId = newRecordId();
    note.isDone = false;
    return note;
}

void saveNote(yurn::Box<Note> box, const Note &note) { box.put(keyOf(note), std::make_shared<Note>(note)); }

void setDone(yurn::Box<Note> box, const Note &note, bool done)
{
    // The caller's note is const and keeps its old state; the copy carries the same id and so goes
    // under the same key.
    Note changed(note);
    changed.isDone = done;
    saveNote(box, changed);
}

void deleteNote(yurn::Box<Note> box, const Note &note) { box.deleteKey(keyOf(note)); }

} // namespace ToDoTools
