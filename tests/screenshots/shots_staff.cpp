// The staff and customer screens.

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>

#include "main_window.h"
#include "models/shop.h"
#include "navigator.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "screens/customer_screen/customer_list_screen.h"
#include "screens/customer_screen/panels/customer_info_panel.h"
#include "screens/user_screen/add_user_screen.h"
#include "screens/user_screen/choose_user_screen.h"
#include "screens/user_screen/panels/set_password_panel.h"
#include "screens/user_screen/services/role_editor_model.h"
#include "screens/user_screen/widgets/pass_text_field.h"
#include "services/yurn_boxes.h"
#include "shot_registry.h"

namespace {

// Lets the given time pass while the event loop keeps running, so timers, animations and repaints
// go on, which a plain sleep would stop. The 20 ms caps one pass over the pending events, so the
// elapsed time is checked again soon even when events keep coming; the real wait can run slightly
// past ms.
void wait(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Gives the screen on the current page as the type asked for, or null when there is no page or the
// page holds another kind of screen. Callers test the result before they use it, so a route that
// led elsewhere does not crash the shot.
template <class Screen>
Screen *current(MainWindow &w)
{
    RoutePage *page = w.navigator()->currentPage();
    return page ? qobject_cast<Screen *>(page->screen()) : nullptr;
}

// The day serves both dates, so it has to exist in March and in April: 1 to 30. Day 3 gives a
// customer created on 3 March 2025 and modified on 3 April 2025. The dates are fixed, so they do
// not change from run to run.
User customer(const char *id, const QString &name, const QString &last, const QString &nick, const QString &phone,
              int day)
{
    User c;
    c.userId = QLatin1String(id);
    c.name = name;
    c.lastName = last;
    c.nickName = nick;
    c.phone = phone;
    c.userType = QStringLiteral("customer");
    c.score = 10.0;
    c.description = QStringLiteral("مشتری ثابت صبح ها");
    c.createDate = DateTimes::local(2025, 3, day);
    c.modifiedDate = DateTimes::local(2025, 4, day);
    return c;
}

// The id doubles as the user name. No password is set here; a caller that needs one sets it on the
// returned value.
User staff(const char *id, const QString &name, const QString &type)
{
    User u;
    u.userId = QLatin1String(id);
    u.name = name;
    u.userName = QLatin1String(id);
    u.userType = type;
    u.phone = QStringLiteral("9123456789");
    u.createDate = DateTimes::local(2025, 1, 10);
    return u;
}

// Stores four customers under their ids. They differ in what is left empty: c2 and c4 have no
// nickname and c3 has no phone, so the list also shows rows with missing fields. Each stored
// object is a copy of its own, independent of the local list.
void fill()
{
    auto customers = YurnBoxes::getCustomers();
    const QList<User> list = {
        customer("c1", QStringLiteral("علی"), QStringLiteral("رضایی"), QStringLiteral("علی آقا"), QStringLiteral("09121112233"), 1),
        customer("c2", QStringLiteral("سارا"), QStringLiteral("نوری"), {}, QStringLiteral("09351234567"), 2),
        customer("c3", QStringLiteral("رضا"), QStringLiteral("احمدی"), QStringLiteral("رضا کافه"), {}, 3),
        customer("c4", QStringLiteral("مینا"), QStringLiteral("کریمی"), {}, QStringLiteral("09190001122"), 4),
    };
    for (const User &c : list)
        customers.put(yurn::Key(c.userId.toStdString()), std::make_shared<User>(c));
}

// The staff screens need staff users; they are stored for the shot and removed after it.
void putStaff()
{
    auto users = YurnBoxes::getUsers();
    User admin = staff("owner", QStringLiteral("مالک کافه"), QStringLiteral("ادمین"));
    // Has to come before the loop, which copies admin: this way both the stored owner and the
    // current user set below carry the password.
    admin.setPassword(QStringLiteral("1234"), 1000);
    for (const User &u : {admin, staff("sara", QStringLiteral("سارا صندوقدار"), QStringLiteral("فروشنده")),
                          staff("reza", QStringLiteral("رضا سفارشگیر"), QStringLiteral("سفارشگیر"))})
        users.put(yurn::Key(u.userId.toStdString()), std::make_shared<User>(u));
    AppProviders::user().setUser(admin);
}

// Undoes putStaff(): nobody is the current user any more, and the whole users box is emptied, not
// just the three users added for the shot.
void dropStaff()
{
    AppProviders::user().setUser(std::nullopt);
    YurnBoxes::getUsers().clear();
}

// Stores the staff before opening the route, so the screen finds them when it is built. The result
// is null in every case; a shot that needs a certain widget looks it up afterwards with current().
QWidget *withStaff(MainWindow &w, const QString &route, const QVariant &argument = {})
{
    putStaff();
    w.navigator()->open(route, argument);
    wait(300);
    return nullptr;
}

} // namespace

// Each shot has a name, a starting route and, where needed, a step to run on the window and a
// cleanup. The customer shots start on their own route and rely on the customers from fill(). The
// staff shots start at the home screen and move on inside their step, because the users must be
// stored first; each of them hands over dropStaff as its cleanup.
static ShotArea staffShots{
    [](QList<Shot> &shots) {
        shots << Shot{QStringLiteral("customers"), QStringLiteral("/CustomerListScreen")};
        shots << Shot{QStringLiteral("customers-details"), QStringLiteral("/CustomerListScreen"),
                      [](MainWindow &w) -> QWidget * {
                          if (auto *s = current<CustomerListScreen>(w)) {
                              s->tapRow(0);
                              wait(300);
                              // Asked for only after the wait, which gives the dialog time to
                              // open. If there is none, the step falls through to null.
                              if (s->detailsDialog())
                                  return s->detailsDialog();
                          }
                          return nullptr;
                      }};
        shots << Shot{QStringLiteral("customers-marked"), QStringLiteral("/CustomerListScreen"),
                      [](MainWindow &w) -> QWidget * {
                          if (auto *s = current<CustomerListScreen>(w)) {
                              // Rows 0 and 2 are pressed and row 1 is left alone, so the picture
                              // has an untouched row between two pressed ones. The four customers
                              // from fill() are enough for both indexes.
                              s->longPressRow(0);
                              s->longPressRow(2);
                              wait(400);
                          }
                          return nullptr;
                      }};
        shots << Shot{QStringLiteral("customer-add"), QStringLiteral("/addCustomerScreen")};
        shots << Shot{QStringLiteral("role-editor"), QStringLiteral("/home-screen"),
                      [](MainWindow &w) { return withStaff(w, QStringLiteral("/user-types-screen")); }, &dropStaff};
        shots << Shot{QStringLiteral("user-list"), QStringLiteral("/home-screen"),
                      [](MainWindow &w) { return withStaff(w, QStringLiteral("/user-list-screen")); }, &dropStaff};
        shots << Shot{QStringLiteral("user-editor"), QStringLiteral("/home-screen"),
                      [](MainWindow &w) {
                          // The user passed along is built with the same arguments as the stored
                          // "sara", so its id matches a user in the box. The password shots below
                          // open the same route without an argument.
                          return withStaff(w, QStringLiteral("/add-user-screen"),
                                           QVariant::fromValue(staff("sara", QStringLiteral("سارا صندوقدار"),
                                                                     QStringLiteral("فروشنده"))));
                      },
                      &dropStaff};
        shots << Shot{QStringLiteral("user-password"), QStringLiteral("/home-screen"),
                      [](MainWindow &w) -> QWidget * {
                          // The null result is dropped on purpose; the panel is fetched from the
                          // screen further down.
                          withStaff(w, QStringLiteral("/add-user-screen"));
                          if (auto *s = current<AddUserScreen>(w)) {
                              s->openPasswordPanel();
                              wait(200);
                              return s->passwordPanel();
                          }
                          return nullptr;
                      },
                      &dropStaff};
        shots << Shot{QStringLiteral("user-password-mismatch"), QStringLiteral("/home-screen"),
                      [](MainWindow &w) -> QWidget * {
                          withStaff(w, QStringLiteral("/add-user-screen"));
                          if (auto *s = current<AddUserScreen>(w)) {
                              s->openPasswordPanel();
                              wait(200);
                              if (SetPasswordPanel *panel = s->passwordPanel()) {
                                  // "1234" against "12" makes the two entries differ, so confirm()
                                  // runs on a mismatch.
                                  panel->newPassword()->setText(QStringLiteral("1234"));
                                  panel->repeatPassword()->setText(QStringLiteral("12"));
                                  panel->confirm();
                                  wait(200);
                              }
                              // Asked for again instead of reusing panel, since confirm() and the
                              // events handled during the wait may have changed which panel the
                              // screen holds.
                              return s->passwordPanel();
                          }
                          return nullptr;
                      },
                      &dropStaff};
        shots << Shot{QStringLiteral("login"), QStringLiteral("/home-screen"),
                      [](MainWindow &w) -> QWidget * {
                          putStaff();
                          // putStaff() has just made the owner the current user. Clearing that
                          // leaves the stored users to choose from with nobody logged in.
                          AppProviders::user().setUser(std::nullopt);
                          w.navigator()->openAndRemoveAll(QStringLiteral("/choose-user-screen"));
                          wait(300);
                          if (auto *s = current<ChooseUserScreen>(w)) {
                              // A newly built value with the stored owner's id; unlike the stored
                              // one it carries no password.
                              s->selectUser(staff("owner", QStringLiteral("مالک کافه"), QStringLiteral("ادمین")));
                              wait(200);
                          }
                          return nullptr;
                      },
                      &dropStaff};
    },
    &fill};
