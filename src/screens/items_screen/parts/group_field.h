#pragma once

#include <QWidget>

class QComboBox;

// The editors' group choice: the groups of one kind (menu items or raw wares) in a
// drop-down, "همه" first for none; choosing one sets that kind's selected group in the
// ware state, which the editor stores with the record. It follows the group list when
// the categories change.
class GroupField : public QWidget {
    Q_OBJECT
public:
    explicit GroupField(bool isRaw, QWidget *parent = nullptr);
    QComboBox *combo() const { return m_combo; }
    // Shows the kind's selected group again.
    void refresh();

private:
    bool m_isRaw;
    QComboBox *m_combo;
    bool m_filling = false;
};

// The group field of an editor; a small seam so another selector can take its place.
QWidget *makeGroupField(bool isRaw, QWidget *parent = nullptr);
