#pragma once

#include "screens/note_list_screen/add_task_panel.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

class BoxWatcher;
class DaySlider;
class QLabel;
class QVBoxLayout;

// The reminders of a chosen day, and every note whose deadline has passed; notes are
// added with the floating button and ticked off or deleted from their rows.
class NoteListScreen : public QWidget {
    Q_OBJECT
public:
    explicit NoteListScreen(QWidget *parent = nullptr);

    const QDateTime &selectedMoment() const { return m_selected; }
    void setSelectedMoment(const QDateTime &moment);
    void openAddTask();
    AddTaskPanel *addTaskPanel() const { return m_addPanel; }
    // The rows of the day's list and of the past list.
    int dayRowCount() const;
    int pastRowCount() const;
    DaySlider *daySlider() const { return m_daySlider; }
    void rebuild();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_fab = nullptr;
    QDateTime m_selected;
    DaySlider *m_daySlider = nullptr;
    QVBoxLayout *m_dayList = nullptr;
    QVBoxLayout *m_pastList = nullptr;
    BoxWatcher *m_watcher = nullptr;
    QPointer<AddTaskPanel> m_addPanel;
};
