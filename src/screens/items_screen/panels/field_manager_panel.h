#pragma once

#include <QWidget>

#include <functional>

#include "screens/items_screen/services/item_tools.h"

class CustomDialog;
class QCheckBox;
class QVBoxLayout;

// The switches of the form's optional parts. It edits its own copy of the field map;
// only "تایید" hands the copy to the owner, so a dismissed sheet changes nothing. Only
// the keys of the given map are listed.
class FieldManagerPanel : public QWidget {
    Q_OBJECT
public:
    explicit FieldManagerPanel(const FieldMap &fields, QWidget *parent = nullptr);
    const FieldMap &localFields() const { return m_fields; }
    QCheckBox *switchOf(const QString &key) const;
    // Shows the level titles again (after the level names changed).
    void rebuild();

    // The title of a field key ("تصویر آیتم", the level name for a price key, ...).
    static QString titleOf(const QString &key);

    // Opens the sheet over `parent`; `confirmed` gets the changed map on "تایید".
    static CustomDialog *open(const FieldMap &fields, QWidget *parent, std::function<void(const FieldMap &)> confirmed);

private:
    FieldMap m_fields;
    QVBoxLayout *m_rows;
    QList<QCheckBox *> m_switches;
};
