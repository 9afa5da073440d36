#pragma once

#include "common/widgets/custom_dialog.h"

class PassTextField;

// "تنظیم رمزعبور": a new password typed twice. It closes with the new password as a
// text, or with nothing when closed otherwise.
class SetPasswordPanel : public CustomDialog {
    Q_OBJECT
public:
    explicit SetPasswordPanel(QWidget *parent = nullptr);
    PassTextField *newPassword() const { return m_new; }
    PassTextField *repeatPassword() const { return m_repeat; }
    // "تغییر": closes with the password when both fields agree.
    bool confirm();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    PassTextField *m_new;
    PassTextField *m_repeat;
};
