#pragma once

#include <QDialog>
#include <QFrame>

#include "models/item.h"

class DetailsPanel;

// The details of a menu item: as a dialog (narrow lists) and as a side panel (wide).
// Both show the stored item of the given id and follow it through edits and deletes.
class ItemInfoPanel : public QDialog {
    Q_OBJECT
public:
    explicit ItemInfoPanel(const QString &itemId, QWidget *parent = nullptr);
    DetailsPanel *panel() const { return m_panel; }

private:
    DetailsPanel *m_panel;
};

class ItemInfoPanelDesktop : public QFrame {
    Q_OBJECT
public:
    explicit ItemInfoPanelDesktop(const QString &itemId, QWidget *parent = nullptr);
    DetailsPanel *panel() const { return m_panel; }

signals:
    // The item was deleted (from here or elsewhere).
    void onDeleted();

private:
    DetailsPanel *m_panel;
};

// What the item panels show: the picture, price, tags, figures and rows of an item.
struct InfoPanelContent;
InfoPanelContent itemPanelContent(const Item &item);
