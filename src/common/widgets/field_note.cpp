/*
 * Finds where a line can go under a field, and tells typing keys from the rest. slotBelow() climbs
 * from the anchor through its parents; at each one pathTo() lists the nested layouts down to the
 * widget, and the list is searched backwards for the nearest vertical box. A window, or a parent
 * whose layout is absent or does not hold the widget, ends the climb with an empty slot.
 */
#include "common/widgets/field_note.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QList>
#include <QWidget>

namespace FieldNote {

namespace {

// The layouts from `root` down to the one that holds `widget` directly; empty when none.
bool pathTo(QLayout *root, QWidget *widget, QList<QLayout *> &path)
{
    path.append(root);
    for (int i = 0; i < root->count(); ++i) {
        QLayoutItem *item = root->itemAt(i);
        if (item->widget() == widget)
            return true;
        if (QLayout *inner = item->layout(); inner && pathTo(inner, widget, path))
            return true;
    }
    // A branch without the widget takes itself off again, so a found path holds only the enclosing
    // layouts, outermost first.
    path.removeLast();
    return false;
}

bool isColumn(const QLayout *layout)
{
    const auto *box = qobject_cast<const QBoxLayout *>(layout);
    return box && (box->direction() == QBoxLayout::TopToBottom || box->direction() == QBoxLayout::BottomToTop);
}

} // namespace

Slot slotBelow(QWidget *anchor)
{
    for (QWidget *w = anchor; w && !w->isWindow(); w = w->parentWidget()) {
        QWidget *parent = w->parentWidget();
        if (!parent || !parent->layout())
            return {};
        QList<QLayout *> path;
        if (!pathTo(parent->layout(), w, path))
            return {};
        // From the layout that holds the widget outwards: the first column takes the
        // reason right under the row that holds the field.
        const QLayoutItem *item = nullptr;
        for (qsizetype i = path.size() - 1; i >= 0; --i) {
            QLayout *layout = path.at(i);
            // The innermost layout is asked for the widget, each outer one for the layout just
            // left: a field in a row that is a column's third item gives index 2.
            const int index = item ? layout->indexOf(item) : layout->indexOf(w);
            if (isColumn(layout) && index >= 0)
                return {static_cast<QBoxLayout *>(layout), index};
            item = layout;
        }
    }
    return {};
}

bool typesACharacter(const QKeyEvent *event)
{
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool altGr = (mods & Qt::ControlModifier) && (mods & Qt::AltModifier);
    if (!altGr && (mods & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    if (mods & Qt::MetaModifier)
        return false;
    for (QChar c : text)
        if (!c.isPrint())
            return false;
    return true;
}

} // namespace FieldNote
