/*
 * Tests who may open a screen or run an action, first as a pure decision over roles, user type and
 * staff presence, then through the stored shop, users and active user. The table-driven half feeds
 * literal inputs to the rules and needs no store or window. The fixture half seeds one shop with a
 * role, lets each test add staff or log in, and watches two outcomes: dialogs created under the
 * window and routes recorded by a fake navigator. In both halves a role's route list names what it
 * forbids, so listing an id takes access away.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>

#include "constants/global_task.h"
#include "constants/utils.h"
#include "constants/utils_ui.h"
#include "models/shop.h"
#include "models/user.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "services/access_denied_dialog.h"
#include "services/permission_rules.h"
#include "services/user_permission.h"
#include "services/yurn_boxes.h"
#include "test_store.h"

namespace {

// Builds a role in the map shape the rules read, with the keys "name" and "routes". The routes are
// denials: a role with an empty list forbids nothing by itself.
QVariantMap role(const QString &name, const QStringList &routes)
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("routes"), routes}};
}

// One row of the decision table. An empty userType means nobody is logged in, which is a different
// case from a type that matches no stored role. staffExists is set separately, so a row can
// combine a logged-in user with an empty staff list.
struct RuleCase {
    const char *what;
    QVariantList roles;
    std::optional<QString> userType;
    bool staffExists;
    QString id;
    bool allowed;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// RuleCase. A failing row is then reported by its description instead of a raw dump of the struct.
void PrintTo(const RuleCase &c, std::ostream *os) { *os << c.what; }

class PermissionRulesTest : public ::testing::TestWithParam<RuleCase> {};

// The braces fill the rule input by position: roles, user type, staff presence. Reordering those
// members would change what each row tests.
TEST_P(PermissionRulesTest, Decides)
{
    const RuleCase &c = GetParam();
    EXPECT_EQ(PermissionRules::isAllowed({c.roles, c.userType, c.staffExists}, c.id), c.allowed);
}

// The seller role is stored twice on purpose: the first entry denies deleteOrder, the second
// denies nothing. The admin role denies the settings screen so that a row can show administrators
// pass despite it.
const QVariantList kRoles = {
    role(QStringLiteral("مدیر"), {QStringLiteral("/analytics-screen")}),
    role(QStringLiteral("فروشنده"), {QStringLiteral("/SettingScreen"), QStringLiteral("deleteOrder")}),
    role(QStringLiteral("فروشنده"), {}),
    role(QStringLiteral("admin"), {QStringLiteral("/SettingScreen")}),
};

// Rows differ in few inputs, so a failure points at one rule. For example, type "seller" matches
// the Persian seller role, whose first entry lists deleteOrder, so the result is false; had the
// second, empty entry been used, it would be true. A type that matches no role falls back to
// defaults: daily work stays open, while deletions and the staff and role editors are closed. The
// "Manager " rows rely on this, since the trailing blank misses the role that denies /AddBill and
// the id is therefore allowed.
INSTANTIATE_TEST_SUITE_P(Rules, PermissionRulesTest, ::testing::Values(
    RuleCase{"no staff yet: everything", kRoles, std::nullopt, false, "/SettingScreen", true},
    RuleCase{"no staff, a role user's role still applies", kRoles, QStringLiteral("فروشنده"), false, "deleteOrder", false},
    RuleCase{"no staff, a role user's other ids", kRoles, QStringLiteral("فروشنده"), false, "/AddBill", true},
    RuleCase{"staff, nobody logged in: guarded id denied", kRoles, std::nullopt, true, "/SettingScreen", false},
    RuleCase{"staff, nobody logged in: action denied", {}, std::nullopt, true, "deleteUser", false},
    RuleCase{"staff, nobody logged in: login screen open", kRoles, std::nullopt, true, "/choose-user-screen", true},
    RuleCase{"active user, no roles stored", {}, QStringLiteral("فروشنده"), true, "/SettingScreen", true},
    RuleCase{"administrator despite a role", kRoles, QStringLiteral("admin"), true, "/SettingScreen", true},
    RuleCase{"Persian administrator", kRoles, QStringLiteral("ادمین"), true, "deleteUser", true},
    RuleCase{"English type matches Persian role", kRoles, QStringLiteral("manager"), true, "/analytics-screen", false},
    RuleCase{"role allows other ids", kRoles, QStringLiteral("manager"), true, "/billListScreen", true},
    RuleCase{"first of two same-named roles counts", kRoles, QStringLiteral("seller"), true, "deleteOrder", false},
    RuleCase{"unmatched role: daily work allowed", kRoles, QStringLiteral("انباردار"), true, "/AddBill", true},
    RuleCase{"unmatched role: staff editor denied", kRoles, QStringLiteral("انباردار"), true, "/add-user-screen", false},
    RuleCase{"unmatched role: role editor denied", kRoles, QStringLiteral("انباردار"), true, "/user-types-screen", false},
    RuleCase{"unmatched role: deletions denied", kRoles, QStringLiteral("انباردار"), true, "deleteCustomer", false},
    RuleCase{"manager without a stored role keeps the analytics", {role(QStringLiteral("فروشنده"), {})},
             QStringLiteral("مدیر"), true, "/analytics-screen", true},
    RuleCase{"manager without a stored role: no settings", {role(QStringLiteral("فروشنده"), {})},
             QStringLiteral("مدیر"), true, "/SettingScreen", false},
    RuleCase{"unmatched role: other id allowed", kRoles, QStringLiteral("انباردار"), true, "/home-screen", true},
    RuleCase{"names compare exactly: a trailing blank matches no role", {role(QStringLiteral("Manager"), {"/AddBill"})},
             QStringLiteral("Manager "), true, "/AddBill", true},
    RuleCase{"names compare exactly: the same name matches", {role(QStringLiteral("Manager"), {"/AddBill"})},
             QStringLiteral("Manager"), true, "/AddBill", false},
    RuleCase{"unguarded id listed by a role is denied", {role(QStringLiteral("x"), {"/bug-screen"})},
             QStringLiteral("x"), true, "/bug-screen", false}));

TEST(PermissionRules, TableHasTwentySevenIds)
{
    const auto &table = PermissionRules::permissionTable();
    // Stops the test on a wrong size, because the indexed reads below need at least 19 rows. The
    // first, nineteenth and last ids then pin the order of the table.
    ASSERT_EQ(table.size(), 27);
    EXPECT_EQ(table.first().id, QStringLiteral("/present-order-screen"));
    EXPECT_EQ(table.at(18).id, QStringLiteral("backup-screen"));
    EXPECT_EQ(table.last().id, QStringLiteral("deleteUser"));
    EXPECT_TRUE(PermissionRules::isGuardedId(QStringLiteral("deleteWare")));
    EXPECT_FALSE(PermissionRules::isGuardedId(QStringLiteral("/home-screen")));
}

// Records what the screens would open.
class RecordingNavigator : public Navigator {
public:
    // Answers at once, before returning, so a test can check the callback's result right after the
    // call without running an event loop. It leaves depth alone; tests set that by hand.
    void pushNamed(const QString &route, const QVariant &arguments, ResultCallback onResult) override
    {
        pushed.append({route, arguments});
        if (onResult)
            onResult(QVariant(QStringLiteral("done")));
    }
    bool canPop() const override { return depth > 0; }
    // Lowers depth without checking it, so a caller that skips canPop would drive it below zero
    // and still be counted in pops.
    void pop(const QVariant &) override
    {
        --depth;
        ++pops;
    }
    QList<std::pair<QString, QVariant>> pushed;
    int depth = 0;
    int pops = 0;
};

// Connects the permission check to a real window and the recording navigator. Staff records and
// the active user are separate state: addStaff logs nobody in, and logIn stores no staff, which
// lets tests cover each combination.
class PermissionCheckTest : public testing_store::StoreTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first because the shop is put into a box further down.
        StoreTest::SetUp();
        utils::installUiSeams();
        window.show();
        GlobalTask::setContext(&window);
        GlobalTask::setNavigator(&navigator);
        auto shop = std::make_shared<Shop>();
        // The denials the fixture tests depend on: sellers may not open /SettingScreen or run
        // deleteBill, while /AddBill is not listed and stays open to them.
        shop->userTypes = QList<QVariantMap>{role(QStringLiteral("فروشنده"), {QStringLiteral("/SettingScreen"),
                                                                             QStringLiteral("deleteBill")})};
        YurnBoxes::getShopInfo().put(std::int64_t(0), shop);
    }
    void TearDown() override
    {
        // findChildren returns a separate list of pointers, so deleting dialogs inside the loop
        // does not disturb the iteration.
        for (auto *d : window.findChildren<AccessDeniedDialog *>())
            delete d;
        // The globals point at fixture members, which are destroyed after TearDown, so they are
        // cleared here to avoid dangling into the next test.
        GlobalTask::setNavigator(nullptr);
        GlobalTask::setContext(nullptr);
        StoreTest::TearDown();
    }
    // The key is built from the type, so two staff members of one type would share the same key.
    // Use different types to get separate records.
    void addStaff(const QString &type)
    {
        auto user = std::make_shared<User>();
        user->userId = QStringLiteral("s-") + type;
        user->name = type;
        user->userType = type;
        YurnBoxes::getUsers().put(user->userId.toStdString(), user);
    }
    void logIn(const QString &type)
    {
        User user;
        user.userType = type;
        AppProviders::user().activeUser = user;
    }
    // Counts hidden dialogs as well as visible ones, so a dismissed dialog still counts for as
    // long as the object exists under the window.
    int dialogs() const { return int(window.findChildren<AccessDeniedDialog *>().size()); }

    QMainWindow window;
    RecordingNavigator navigator;
};

TEST_F(PermissionCheckTest, EverythingIsOpenWhileNoStaffExists)
{
    EXPECT_TRUE(UserTools::userPermission(&window, QStringLiteral("/SettingScreen")));
    EXPECT_EQ(dialogs(), 0);
}

TEST_F(PermissionCheckTest, ActiveUsersRoleAppliesWithoutStoredStaff)
{
    // No staff record exists here, yet the logged-in seller is still bound by the role: the first
    // check below fails on a listed route and the second passes on an unlisted one.
    logIn(QStringLiteral("فروشنده"));
    EXPECT_FALSE(UserTools::userPermission(&window, QStringLiteral("/SettingScreen"), false));
    EXPECT_TRUE(UserTools::userPermission(&window, QStringLiteral("/AddBill"), false));
}

TEST_F(PermissionCheckTest, DenialShowsTheDialogUnlessSilent)
{
    addStaff(QStringLiteral("فروشنده"));
    // Logs in with the English type although the shop stores the role under its Persian name, so
    // the denial also proves the two are matched through the stored shop.
    logIn(QStringLiteral("seller"));
    EXPECT_FALSE(UserTools::userPermission(&window, QStringLiteral("deleteBill"), false));
    EXPECT_EQ(dialogs(), 0);
    EXPECT_FALSE(UserTools::userPermission(&window, QStringLiteral("deleteBill")));
    // Must hold before going on, since the lines below dereference the dialog that was found.
    ASSERT_EQ(dialogs(), 1);
    auto *dialog = window.findChild<AccessDeniedDialog *>();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("accessDeniedTitle"))->text(), QStringLiteral("Access Denied"));
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("accessDeniedMessage"))->text(),
              QStringLiteral("شما اجازه دسترسی به این بخش را ندارید."));
    auto *back = dialog->findChild<QPushButton *>(QStringLiteral("accessDeniedBack"));
    EXPECT_EQ(back->text(), QStringLiteral("برگشت"));
    back->click();
    // Reading the pointer after the click relies on the button hiding the dialog without
    // destroying it immediately.
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(UserTools::userPermission(&window, QStringLiteral("/AddBill")));
}

TEST_F(PermissionCheckTest, NobodyLoggedInOnceStaffExists)
{
    addStaff(QStringLiteral("admin"));
    EXPECT_FALSE(UserTools::userPermission(&window, QStringLiteral("/user-list-screen"), false));
    // The user chooser has to stay open with nobody logged in, otherwise no one could get past
    // this state once staff exists.
    EXPECT_TRUE(UserTools::userPermission(&window, QStringLiteral("/choose-user-screen"), false));
    logIn(QStringLiteral("admin"));
    EXPECT_TRUE(UserTools::userPermission(&window, QStringLiteral("/user-list-screen"), false));
}

TEST_F(PermissionCheckTest, GoToOpensOnlyAllowedRoutes)
{
    addStaff(QStringLiteral("فروشنده"));
    logIn(QStringLiteral("فروشنده"));
    // Starts with a value so that the later nullopt check proves the callback ran on denial; an
    // empty start would pass even if it were never called.
    std::optional<QVariant> result = QVariant(1);
    EXPECT_FALSE(utils::goTo(&window, QStringLiteral("/SettingScreen"), QVariant(),
                             [&](const std::optional<QVariant> &r) { result = r; }));
    EXPECT_EQ(result, std::nullopt);
    EXPECT_TRUE(navigator.pushed.isEmpty());
    EXPECT_EQ(dialogs(), 1);

    EXPECT_TRUE(utils::goTo(&window, QStringLiteral("/AddBill"), QVariant(QStringLiteral("arg")),
                            [&](const std::optional<QVariant> &r) { result = r; }));
    ASSERT_EQ(navigator.pushed.size(), 1);
    EXPECT_EQ(navigator.pushed.first().first, QStringLiteral("/AddBill"));
    EXPECT_EQ(navigator.pushed.first().second, QVariant(QStringLiteral("arg")));
    EXPECT_EQ(result, QVariant(QStringLiteral("done")));

    // With depth 0 canPop is false and nothing is popped; raising depth to 1 lets the same call
    // through once.
    utils::popFunction();
    EXPECT_EQ(navigator.pops, 0);
    navigator.depth = 1;
    utils::popFunction();
    EXPECT_EQ(navigator.pops, 1);
}

} // namespace
