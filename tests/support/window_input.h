#pragma once

// Drives the program's windows as a person does: widgets are found by what a person sees
// (visible text, placeholder, accessible name) or by object name, and every click and key
// goes through the window's QWindow, so press delivery, focus changes and mouse grabbing
// happen as they do on a real screen.

#include <QListView>
#include <QModelIndex>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>

class QAbstractItemView;
class QLineEdit;

namespace walk {

// The visible widget under root (all top-level windows when null) whose visible text (button text,
// label text, line-edit text or placeholder), accessible name or object name equals `name`; nullptr when none.
QWidget *find(const QString &name, QWidget *root = nullptr);

template <class T>
T *findAs(const QString &name, QWidget *root = nullptr)
{
    return qobject_cast<T *>(find(name, root));
}

// A click through the window's QWindow (QTest's QWindow overloads) at pos (centre when null) mapped into the window.
void click(QWidget *w, Qt::MouseButton button = Qt::LeftButton, QPoint pos = {});

// The same with keys held down (Ctrl+click, say).
void click(QWidget *w, Qt::MouseButton button, QPoint pos, Qt::KeyboardModifiers mods);

// A row of a shown list (an item view) whose display text, as a person reads it, equals
// `name`; lists draw their rows, so a row is no widget of its own.
struct ShownRow {
    QAbstractItemView *view = nullptr;
    QModelIndex index;
    explicit operator bool() const { return view && index.isValid(); }
};
ShownRow findRow(const QString &name, QWidget *root = nullptr);
// Scrolls the row into the list's view, as a person does, and clicks it through the window
// (at `pos` inside the row's rectangle; its middle when null).
void clickRow(const ShownRow &row, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier,
              QPoint pos = {});

// The columns where a widget draws something dark (its text, say), as [first, last] in its
// own coordinates; [-1, -1] when it draws nothing dark.
std::pair<int, int> inkColumns(QWidget *w);

// The left button pressed at `from`, moved with it held and released at `to` (both in w's
// own coordinates), through the window: a drag, or a selection of a label's text.
void drag(QWidget *w, QPoint from, QPoint to);

// The wheel turned towards the end (down) over w until nothing under the pointer scrolls
// any more: the list under it, then the page that holds the list.
void wheelToEnd(QWidget *w, QPoint pos = {});

// Whether a person's pointer lands on w (or a part of it) everywhere in `area` (in w's
// coordinates): nothing of the window stands over any of it.
bool uncovered(QWidget *w, const QRect &area);

// Where the card list's row `row` draws its action `i` (in the list's viewport), as its
// card delegate lays it out; an empty rectangle when the list draws no cards.
QRect cardActionRect(QListView *list, int row, int i = 0);

// find + click; records a test failure naming `name` when nothing is found.
void clickText(const QString &name, QWidget *root = nullptr);

// Clicks the field to focus it, then sends key events carrying the text through the window (Persian letters and digits too).
void typeText(QWidget *field, const QString &text);

// Sends key events carrying the text through the window that holds the field, as the
// keyboard stands: no click first, so a caret or selection set before stays in play.
void typeKeys(QWidget *field, const QString &text);

// The wheel turned by `notches` (positive: up, away from the person) with the pointer
// over w at pos (its middle when null): the widget under the pointer there has it first,
// then its parents in turn, as a mouse wheel's turn travels.
void wheel(QWidget *w, int notches, QPoint pos = {});

// A key press and release sent through the window that holds w.
void key(QWidget *w, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier);
// One key with its modifiers into a window, each event only while the window is still there
// (a key can close the window it went to); false when it went away on the way.
bool clickKey(QWindow *window, Qt::Key code, const QString &text, Qt::KeyboardModifiers mods = Qt::NoModifier);

// A text as a person reads it: direction marks and isolates, which only shape the layout, left out.
QString seenText(const QString &text);

// Processes events until cond() holds or ms pass; returns cond().
bool waitFor(const std::function<bool()> &cond, int ms = 5000);

// find() kept to widgets of the class kind (any class when null): a label is found by its
// text even where a button or a field under root shows the same.
QWidget *findKind(const QString &name, QWidget *root, const QMetaObject *kind);

template <class T>
T *findKind(const QString &name, QWidget *root = nullptr)
{
    return static_cast<T *>(findKind(name, root, &T::staticMetaObject));
}

// A widget as a failure message names it: its class, object name, accessible name and text.
QString describe(const QWidget *w);

// typeText, then records a test failure when the field does not end with the text (a key
// lost on its way, or refused by the field).
void typeInto(QLineEdit *field, const QString &text);

} // namespace walk
