#pragma once

#include <QVariant>
#include <QWidget>

#include <memory>

#include "screens/items_screen/sort_item/sort_item_state.h"

class QComboBox;
class QListView;
class CategorySlider;
class CheckButton;
class CustomFloatActionButton;
class SortItemModel;

// The custom order of the menu items (route "/sort-ware-screen", argument: the items).
// The user drags items (flat view) or whole category groups (grouped view) into place,
// narrows by the category bar and may start from another sort; "ذخیره" writes the
// positions and closes, leaving by the back arrow or Escape writes nothing.
// Ctrl+Up/Down moves the current row, Enter or Space opens or closes a group, Ctrl+S saves.
class SortItemScreen : public QWidget {
    Q_OBJECT
public:
    explicit SortItemScreen(const QVariant &items = QVariant(), QWidget *parent = nullptr);

    SortItemState &state() { return *m_state; }
    SortItemModel *model() const { return m_model; }
    QListView *view() const { return m_view; }
    CategorySlider *slider() const { return m_slider; }
    CheckButton *groupedButton() const { return m_grouped; }
    QComboBox *sortChoice() const { return m_sort; }
    CustomFloatActionButton *saveButton() const { return m_save; }

    // Writes the order and closes; a failed write is reported and keeps the screen.
    bool save();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void reload();
    void leave();

    std::unique_ptr<SortItemState> m_state;
    SortItemModel *m_model;
    QListView *m_view;
    CategorySlider *m_slider;
    CheckButton *m_grouped;
    QComboBox *m_sort;
    CustomFloatActionButton *m_save;
};
