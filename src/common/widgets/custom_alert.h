#pragma once

#include <QDialog>
#include <QVariant>

#include <functional>

class ActionButton;

// The yes/no confirmation: a close mark, the question, an optional extra view and the
// buttons "بله" and "خیر". "بله" runs onYes and leaves closing to it; "خیر" runs onNo,
// or without one closes with false; the close mark closes with no result. Enter answers
// "بله" (or the focused button), Escape closes with no result.
class CustomAlert : public QDialog {
    Q_OBJECT
public:
    CustomAlert(const QString &title, std::function<void()> onYes, std::function<void()> onNo = {},
                QWidget *extra = nullptr, QWidget *parent = nullptr);

    // Opens the question an editor asks when it is left with changes, "تغییرات داده شده
    // ذخیره شود؟" (object name "leaveQuestion"), without a modal loop: "بله" closes it with
    // true and runs save, "خیر" closes it with false and runs leave. It deletes itself once
    // answered.
    static CustomAlert *askSaveBeforeLeaving(QWidget *parent, std::function<void()> save,
                                             std::function<void()> leave);

    void closeWith(const QVariant &value);
    // false, true, or invalid when closed with no result.
    QVariant answer() const { return m_answer; }
    ActionButton *yesButton() const { return m_yes; }
    ActionButton *noButton() const { return m_no; }
    QWidget *closeMark() const { return m_close; }

signals:
    void answered(const QVariant &answer);

protected:
    void done(int r) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    ActionButton *m_yes;
    ActionButton *m_no;
    QWidget *m_close;
    QVariant m_answer;
};
