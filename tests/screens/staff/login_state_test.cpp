// The active user as the program's state: saving the shop record never logs anybody
// out, the first administrator is logged in as soon as it is created, a log-in is
// always reachable while staff users exist, and only an administrator switches the
// edition.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>

#include "../shell_fixture.h"
#include "common/widgets/action_button.h"
#include "common/widgets/custom_alert.h"
#include "common/widgets/custom_text_field.h"
#include "models/shop.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "screens/side_bar/services/shop_record.h"
#include "screens/side_bar/setting/setting_rows.h"
#include "screens/user_screen/active_user_panel.h"
#include "screens/user_screen/add_user_screen.h"
#include "screens/user_screen/choose_user_screen.h"
#include "screens/user_screen/panels/set_password_panel.h"
#include "screens/user_screen/services/role_editor_model.h"
#include "screens/user_screen/user_types_screen.h"
#include "screens/user_screen/widgets/pass_text_field.h"
#include "screens/user_screen/widgets/user_tile.h"
#include "services/user_permission.h"
#include "services/yurn_boxes.h"
#include "window_input.h"

namespace {

using testing_store::drainEvents;
using walk::click;
using walk::typeInto;

// Each test starts with a stored shop of type "main" that has one default role and no active user.
// Staff users are added by the tests themselves, since their presence or absence decides what is
// allowed.
class LoginStateTest : public shell_test::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Shop shop;
        shop.appType = QStringLiteral("main");
        shop.userTypes = QList<QVariantMap>{RoleEditorModel::defaultRole()};
        // The same shop goes into the box and to the user provider, so the stored record and the
        // state in memory agree before a test makes them differ.
        YurnBoxes::getShopInfo().put(yurn::Key(Shop::storageKey), std::make_shared<Shop>(shop));
        AppProviders::user().getData(shop);
    }
    // Stores a staff user without logging it in; the returned copy can be handed to setUser for
    // that. The id doubles as the name, which is how logInThroughTheScreen finds the tile, and
    // "pw" is the password it types.
    User putStaff(const QString &id, const QString &type)
    {
        User u;
        u.userId = id;
        u.name = id;
        u.userType = type;
        u.phone = QStringLiteral("9123456789");
        u.setPassword(QStringLiteral("pw"), 1000);
        YurnBoxes::getUsers().put(yurn::Key(id.toStdString()), std::make_shared<User>(u));
        return u;
    }
    // Logs in on the log-in screen: the user's tile, the password, "ورود"; the remember
    // box is left as it is (unticked).
    void logInThroughTheScreen(const QString &name)
    {
        auto *screen = open<ChooseUserScreen>(QStringLiteral("/choose-user-screen"));
        // A failed ASSERT leaves only this helper, not the test that called it, so callers check
        // the active user again before reading it.
        ASSERT_NE(screen, nullptr);
        UserTile *tile = nullptr;
        for (UserTile *t : screen->findChildren<UserTile *>())
            if (walk::findKind<QLabel>(name, t))
                tile = t;
        click(tile);
        drainEvents();
        ASSERT_NE(screen->passwordField(), nullptr);
        // An unticked box is the premise here: a remembered login would be written to the shop
        // record, and the tests could not tell the two states apart.
        ASSERT_FALSE(screen->rememberBox()->isChecked());
        typeInto(screen->passwordField()->field()->lineEdit(), QStringLiteral("pw"));
        click(screen->findChild<ActionButton *>(QStringLiteral("passwordLogin")));
        drainEvents();
        ASSERT_TRUE(AppProviders::user().activeUser.has_value());
    }
    // The user panel as the home screen's user button opens it.
    ActiveUserPanel *openPanel()
    {
        auto *panel = new ActiveUserPanel(&host);
        // Closing the panel also deletes it, so callers look up its children before close() and
        // don't use the pointer afterwards.
        panel->setAttribute(Qt::WA_DeleteOnClose);
        panel->open();
        // EXPECT is used because ASSERT returns without a value and can't stand in a function that
        // returns a pointer.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(panel));
        return panel;
    }
};

} // namespace

// The login exists only in the provider while the stored record names no active user. The record
// is then saved twice, once by leaving the settings screen and once directly, and neither save may
// carry the record's empty user back into the provider.
TEST_F(LoginStateTest, SavingTheShopRecordKeepsAUserWhoseLoginIsNotRemembered)
{
    putStaff(QStringLiteral("owner"), QStringLiteral("ادمین"));
    navigator().open(QStringLiteral("/home-screen"));
    logInThroughTheScreen(QStringLiteral("owner"));
    EXPECT_FALSE(ShopRecord::load()->activeUser.has_value()) << "the login is not remembered";

    // A setting changed on the settings screen is stored when the screen is left.
    RoutePage *page = nav->open(QStringLiteral("/SettingScreen"));
    ASSERT_NE(page, nullptr);
    drainEvents();
    SwitchItem *ipPrinting = nullptr;
    for (SwitchItem *row : page->findChildren<SwitchItem *>())
        for (QLabel *l : row->findChildren<QLabel *>())
            if (l->text() == QStringLiteral("چاپ با پرینتر IP"))
                ipPrinting = row;
    ASSERT_NE(ipPrinting, nullptr);
    click(ipPrinting->control());
    EXPECT_TRUE(ipPrinting->control()->isChecked());
    nav->maybePop();
    drainEvents();
    // Objects released with deleteLater are destroyed here, so whatever the page does on its
    // destruction has also run before the record is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ShopRecord::load()->useIpPrinting.value_or(false));

    // Any other save of the record (the LAN server's, say) goes the same way.
    Shop shop = ShopRecord::loadOrDefault();
    shop.serverPort = 4001;
    ShopRecord::store(shop);
    drainEvents();

    // An ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(AppProviders::user().activeUser.has_value());
    EXPECT_EQ(AppProviders::user().activeUser->userId, QStringLiteral("owner"));
    EXPECT_FALSE(ShopRecord::load()->activeUser.has_value());
    ActiveUserPanel *panel = openPanel();
    EXPECT_EQ(panel->findChild<QWidget *>(QStringLiteral("noActiveUser")), nullptr);
    EXPECT_NE(panel->findChild<QWidget *>(QStringLiteral("logOut")), nullptr);
    EXPECT_TRUE(UserTools::userPermission(nullptr, QStringLiteral("/user-types-screen"), false));
    panel->close();
}

// Starts with no staff user and goes through the real form, so the login checked at the end can
// only come from saving the user.
TEST_F(LoginStateTest, WhoeverCreatesTheFirstAdministratorIsLoggedInAsIt)
{
    navigator().open(QStringLiteral("/home-screen"));
    auto *screen = open<AddUserScreen>(QStringLiteral("/add-user-screen"));
    ASSERT_NE(screen, nullptr);
    typeInto(screen->field(QStringLiteral("name"))->lineEdit(), QStringLiteral("Owner"));
    typeInto(screen->field(QStringLiteral("phone"))->lineEdit(), QStringLiteral("09123456789"));
    // The password is entered in a panel of its own, opened from the form, and is confirmed there
    // before the user is saved.
    click(screen->findChild<ActionButton *>(QStringLiteral("changePassword")));
    drainEvents();
    SetPasswordPanel *panel = screen->passwordPanel();
    ASSERT_NE(panel, nullptr);
    typeInto(panel->newPassword()->field()->lineEdit(), QStringLiteral("pw"));
    typeInto(panel->repeatPassword()->field()->lineEdit(), QStringLiteral("pw"));
    click(panel->findChild<ActionButton *>(QStringLiteral("confirmPassword")));
    drainEvents();
    click(screen->findChild<ActionButton *>(QStringLiteral("saveUser")));
    drainEvents();

    ASSERT_EQ(YurnBoxes::getUsers().length(), 1u);
    // The id is not typed into the form, so it is taken from the stored user; with exactly one in
    // the box, index 0 must be the new one.
    const User saved = *YurnBoxes::getUsers().getAt(0);
    ASSERT_TRUE(AppProviders::user().activeUser.has_value());
    EXPECT_EQ(AppProviders::user().activeUser->userId, saved.userId);
    // Every section and the role editor are open to the new administrator.
    for (const char *id : {"/itemScreen", "/CustomerListScreen", "/user-types-screen", "/backup-screen"})
        EXPECT_TRUE(UserTools::userPermission(nullptr, QString::fromLatin1(id), false)) << id;
    auto *roles = open<UserTypesScreen>(QStringLiteral("/user-types-screen"));
    ASSERT_NE(roles, nullptr);
    EXPECT_FALSE(roles->isDenied());
    EXPECT_EQ(denials, 0);
}

TEST_F(LoginStateTest, TheUserPanelOffersALoginWhileStaffUsersExist)
{
    navigator().open(QStringLiteral("/home-screen"));
    {
        ActiveUserPanel *panel = openPanel();
        EXPECT_EQ(panel->findChild<QWidget *>(QStringLiteral("logIn")), nullptr) << "no staff user: nobody to log in";
        EXPECT_NE(panel->findChild<QWidget *>(QStringLiteral("addAdmin")), nullptr);
        panel->close();
        // The first panel is closed and its events handled before a user is stored, so the second
        // one is opened on the changed store.
        drainEvents();
    }
    putStaff(QStringLiteral("owner"), QStringLiteral("ادمین"));
    ActiveUserPanel *panel = openPanel();
    EXPECT_NE(panel->findChild<QWidget *>(QStringLiteral("noActiveUser")), nullptr);
    click(panel->findChild<ActionButton *>(QStringLiteral("logIn")));
    drainEvents();
    // The list holds one route, so the login screen has replaced the home screen instead of being
    // laid over it.
    EXPECT_EQ(nav->routeNames(), QStringList{QStringLiteral("/choose-user-screen")});
}

// Each case tries both ways to the switch, the user panel and the settings screen. While staff
// users exist, only the type "ادمین" reaches the question; with none stored, nobody could log in
// as administrator, so the switch is open.
TEST_F(LoginStateTest, OnlyAnAdministratorSwitchesTheEdition)
{
    struct Case {
        const char *who;        // the logged-in user's type; "" for nobody
        bool staff;             // staff users stored
        bool asked;             // the switch goes on to its question
    };
    for (const Case &c : {Case{"فروشنده", true, false}, Case{"مدیر", true, false}, Case{"", true, false},
                          Case{"ادمین", true, true}, Case{"", false, true}}) {
        SCOPED_TRACE(c.who);
        // The cases share one store and one provider. Without this reset, the owner stored by the
        // fourth case would still be there in the last, which needs an empty staff list.
        YurnBoxes::getUsers().clear();
        AppProviders::user().setUser(std::nullopt);
        if (c.staff)
            putStaff(QStringLiteral("owner"), QStringLiteral("ادمین"));
        // An empty string ends at its first character, so nobody is logged in. Otherwise "someone"
        // is stored beside the administrator "owner".
        if (*c.who)
            AppProviders::user().setUser(putStaff(QStringLiteral("someone"), QString::fromUtf8(c.who)));
        denials = 0;
        // Also clears away the settings page the previous case left open.
        navigator().openAndRemoveAll(QStringLiteral("/home-screen"));
        drainEvents();

        ActiveUserPanel *panel = openPanel();
        click(panel->findChild<ActionButton *>(QStringLiteral("changeAppType")));
        drainEvents();
        EXPECT_EQ(panel->changeAlert() != nullptr, c.asked);
        EXPECT_EQ(denials, c.asked ? 0 : 1);
        // The question is answered with no, so the edition stays as it was for the settings half
        // and for the cases after it.
        if (panel->changeAlert())
            click(panel->changeAlert()->noButton());
        drainEvents();
        panel->close();
        drainEvents();

        // The settings screen's way to the same switch is guarded alike.
        RoutePage *page = nav->open(QStringLiteral("/SettingScreen"));
        ASSERT_NE(page, nullptr);
        drainEvents();
        QWidget *tile = nullptr;
        for (QLabel *l : page->findChildren<QLabel *>())
            if (l->text() == QStringLiteral("تغییر نوع کاربری برنامه"))
                tile = l->parentWidget();
        // The label's parent limits the search for the button, so another button with the same
        // text elsewhere on the page isn't clicked.
        ASSERT_NE(tile, nullptr);
        QAbstractButton *change = walk::findKind<QAbstractButton>(QStringLiteral("تغییر"), tile);
        click(change);
        drainEvents();
        CustomAlert *question = nullptr;
        // The question is looked for among the top-level windows, and only a visible one counts,
        // since an alert already closed may not be deleted yet.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *a = qobject_cast<CustomAlert *>(w); a && a->isVisible())
                question = a;
        EXPECT_EQ(question != nullptr, c.asked);
        // The count runs on from the panel: a refused case has 1 from there and 1 from here, which
        // makes 2.
        EXPECT_EQ(denials, c.asked ? 0 : 2);
        if (question)
            click(question->noButton());
        drainEvents();
    }
}
