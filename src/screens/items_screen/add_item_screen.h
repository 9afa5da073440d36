#pragma once

#include <QVariant>

#include "screens/items_screen/parts/record_editor.h"

// "/add-item-screen": adds menu items one after another, or edits the `Item` given as
// the argument and closes with false after its save.
class AddItemScreen : public RecordEditor {
    Q_OBJECT
public:
    explicit AddItemScreen(const QVariant &argument = QVariant(), QWidget *parent = nullptr);
};
