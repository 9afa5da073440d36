#pragma once

#include "common/widgets/custom_alert.h"

#include <QPointer>

#include "common/widgets/custom_dialog.h"

class QPushButton;

// The dialog "کاربر حاضر": who is logged in, with a log-out button; without an active
// user, the way to add an admin account and, while staff users exist, the way to the
// log-in. Its header leads to the choice of program type after a confirmation, for an
// administrator (or anyone while no staff user exists).
class ActiveUserPanel : public CustomDialog {
    Q_OBJECT
public:
    explicit ActiveUserPanel(QWidget *parent = nullptr);

    // Forgets the active user (here and in the shop record) and goes to the login screen.
    void logOut();
    // Asks, then goes to the choice of program type; refused (the access-denied dialog)
    // to anyone but an administrator once staff users exist.
    void askChangeAppType();
    CustomAlert *changeAlert() const { return m_changeAlert; }

    static constexpr const char *changeQuestion = "آیا از تغییر نوع برنامه (اصلی به سفارش‌گیر) مطمئن هستید؟";

private:
    QPointer<CustomAlert> m_changeAlert;
};
