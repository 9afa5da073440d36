#pragma once

#include "common/widgets/custom_alert.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class Bug;
class BoxWatcher;
class CustomDialog;
class QVBoxLayout;

// The kept error records, newest first and at most 200, with export and clearing.
class BugListScreen : public QWidget {
    Q_OBJECT
public:
    explicit BugListScreen(QWidget *parent = nullptr);

    void rebuild();
    int rowCount() const;
    void askClear();
    CustomAlert *clearAlert() const { return m_clearAlert; }
    void share(std::function<void()> done = {});

    // The dialog with one record's details.
    static CustomDialog *bugDetailPanel(const Bug &bug, QWidget *parent);

private:
    QVBoxLayout *m_list = nullptr;
    BoxWatcher *m_watcher = nullptr;
    QPointer<CustomAlert> m_clearAlert;
};
