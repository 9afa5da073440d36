#pragma once

#include <QDateTime>

#include "common/widgets/custom_dialog.h"

class ActionButton;
class CustomTextField;
class QPushButton;

// The dialog that adds a reminder note: a required title, an optional text and the
// deadline (one day after the dialog opened unless another day is picked).
class AddTaskPanel : public CustomDialog {
    Q_OBJECT
public:
    explicit AddTaskPanel(QWidget *parent = nullptr);

    CustomTextField *titleField() const { return m_title; }
    CustomTextField *textField() const { return m_text; }
    QPushButton *deadlineButton() const { return m_deadlineButton; }
    const QDateTime &deadline() const { return m_deadline; }
    void setDeadline(const QDateTime &deadline);
    // Validates and stores the note; false (the dialog stays) without a title.
    bool save();

private:
    struct Parts {
        QWidget *content = nullptr;
        CustomTextField *title = nullptr;
        CustomTextField *text = nullptr;
        QPushButton *deadline = nullptr;
        ActionButton *add = nullptr;
    };
    static Parts buildParts();
    AddTaskPanel(const Parts &parts, QWidget *parent);
    void pickDeadline();

    CustomTextField *m_title;
    CustomTextField *m_text;
    QPushButton *m_deadlineButton;
    QDateTime m_registered;
    QDateTime m_deadline;
};
