#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

#include "models/user.h"
#include "screens/user_screen/services/login_flow.h"
#include "screens/user_screen/panels/set_password_panel.h"

class ActionButton;
class BoxWatcher;
class CustomTextField;
class PassTextField;
class QCheckBox;
class QLabel;
class QTabWidget;
class QTimer;
class QVBoxLayout;

// "انتخاب کاربر و ورود": the staff member picks their user and logs in with the
// password or with a one-time code sent by SMS. A login replaces every screen with the
// home screen; there is no way back.
class ChooseUserScreen : public QWidget {
    Q_OBJECT
public:
    explicit ChooseUserScreen(QWidget *parent = nullptr);

    const std::optional<User> &selectedUser() const { return m_selected; }
    void selectUser(const User &user);
    LoginFlow &flow() { return m_flow; }

    QTabWidget *tabs() const { return m_tabs; }
    PassTextField *passwordField() const { return m_password; }
    QCheckBox *rememberBox() const { return m_remember; }
    CustomTextField *codeField() const { return m_code; }
    ActionButton *sendButton() const { return m_send; }
    ActionButton *verifyButton() const { return m_verify; }
    QLabel *refusedLine() const { return m_refused; }
    SetPasswordPanel *passwordPanel() const { return m_panel; }
    int tileCount() const;

    // "ورود": true when logged in.
    bool logInWithPassword();
    // "ارسال کد".
    void sendCode();
    // "احراز و ورود": true when logged in.
    bool logInWithCode();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuildUsers();
    void rebuildTabs();
    void refreshCodeTab();
    bool finishLogin(const User &user, bool remember);

    std::optional<User> m_selected;
    LoginFlow m_flow;
    QVBoxLayout *m_usersColumn;
    QVBoxLayout *m_tabsHost;
    QLabel *m_userLine;
    QTabWidget *m_tabs = nullptr;
    PassTextField *m_password = nullptr;
    QCheckBox *m_remember = nullptr;
    CustomTextField *m_code = nullptr;
    ActionButton *m_send = nullptr;
    ActionButton *m_verify = nullptr;
    QLabel *m_refused = nullptr;
    QLabel *m_passwordError = nullptr;
    QTimer *m_tick;
    BoxWatcher *m_watcher;
    QPointer<SetPasswordPanel> m_panel;
};
