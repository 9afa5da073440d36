#pragma once

#include <QVariant>

#include "screens/items_screen/parts/record_editor.h"

// "/add-ware-screen": adds raw wares one after another, or edits the `RawWare` given as
// the argument and closes with false after its save.
class AddWareScreen : public RecordEditor {
    Q_OBJECT
public:
    explicit AddWareScreen(const QVariant &argument = QVariant(), QWidget *parent = nullptr);
};
