#pragma once

// Where a field says why an edit was refused: a line right under the field's row, inside
// the column (a vertical box layout) that holds it, so it pushes what follows down
// instead of lying over it.

class QBoxLayout;
class QKeyEvent;
class QWidget;

namespace FieldNote {

// A place in a column: the column and the index of the row that holds the anchor.
struct Slot {
    QBoxLayout *column = nullptr;
    int index = -1;
};

// The row of `anchor` in the nearest column that holds it, searched from the anchor's
// own parent outwards; an empty slot when no column holds it.
Slot slotBelow(QWidget *anchor);

// A key that types a character into a field, as opposed to one that deletes, moves the
// caret, runs a shortcut or confirms. AltGr (Ctrl+Alt on some systems) types too.
bool typesACharacter(const QKeyEvent *event);

} // namespace FieldNote
