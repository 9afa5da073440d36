#pragma once

#include <QDialog>
#include <QFrame>

#include "models/raw_ware.h"

class DetailsPanel;
struct InfoPanelContent;

// The details of a raw ware: as a dialog (narrow lists) and as a side panel (wide).
// Both show the stored ware of the given id and follow it through edits and deletes.
class WareInfoPanel : public QDialog {
    Q_OBJECT
public:
    explicit WareInfoPanel(const QString &wareId, QWidget *parent = nullptr);
    DetailsPanel *panel() const { return m_panel; }

private:
    DetailsPanel *m_panel;
};

class InfoPanelDesktop : public QFrame {
    Q_OBJECT
public:
    explicit InfoPanelDesktop(const QString &wareId, QWidget *parent = nullptr);
    DetailsPanel *panel() const { return m_panel; }

signals:
    void onDeleted();

private:
    DetailsPanel *m_panel;
};

InfoPanelContent warePanelContent(const RawWare &ware);
