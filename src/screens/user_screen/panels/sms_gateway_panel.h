#pragma once

#include "common/widgets/custom_dialog.h"

class CustomTextField;
class QLabel;

// "ورود با پیامک": the SMS gateway's address and account, set by an administrator. The
// stored password is never shown; leaving its field empty keeps it.
class SmsGatewayPanel : public CustomDialog {
    Q_OBJECT
public:
    explicit SmsGatewayPanel(QWidget *parent = nullptr);
    CustomTextField *hostField() const { return m_host; }
    CustomTextField *userField() const { return m_user; }
    CustomTextField *passwordField() const { return m_password; }
    QLabel *message() const { return m_message; }
    // "ذخیره": true when written.
    bool save();

    // Whether the active user may change it.
    static bool mayEdit();
    // Opens the panel, or the access-denied dialog for others.
    static void openFrom(QWidget *from);

private:
    CustomTextField *m_host;
    CustomTextField *m_user;
    CustomTextField *m_password;
    QLabel *m_message;
};
