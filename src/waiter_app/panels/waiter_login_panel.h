#pragma once

#include "common/widgets/custom_dialog.h"

class CustomTextField;
class QLabel;

// Asks the waiter for what the server needs to accept an order: the staff user name (kept
// on the device once set) and the password (kept in memory only, until the program ends
// or the server does not recognise it). "تایید" sets both and closes with true;
// "انصراف" or a tap outside closes with no value.
class WaiterLoginPanel : public CustomDialog {
    Q_OBJECT
public:
    explicit WaiterLoginPanel(const QString &reason, QWidget *parent = nullptr);

    CustomTextField *userNameField() const { return m_userName; }
    CustomTextField *passwordField() const { return m_password; }
    void confirm();

private:
    CustomTextField *m_userName;
    CustomTextField *m_password;
};
