#pragma once

#include "common/widgets/custom_alert.h"

#include <QPointer>

#include "common/widgets/custom_dialog.h"

class QPushButton;

// The dialog "کاربر حاضر": who is logged in, with a log-out button; without an active
// user, the way to add an admin account. Its header leads to the choice of program
// type after a confirmation.
class ActiveUserPanel : public CustomDialog {
    Q_OBJECT
public:
    explicit ActiveUserPanel(QWidget *parent = nullptr);

    // Forgets the active user (here and in the shop record) and goes to the login screen.
    void logOut();
    // Asks, then goes to the choice of program type.
    void askChangeAppType();
    CustomAlert *changeAlert() const { return m_changeAlert; }

    static constexpr const char *changeQuestion = "آیا از تغییر نوع برنامه (اصلی به سفارشگیر) مطمئن هستید؟";

private:
    QPointer<CustomAlert> m_changeAlert;
};
