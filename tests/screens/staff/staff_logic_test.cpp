#include <gtest/gtest.h>

#include "common/time/clock.h"
#include "screens/customer_screen/services/customer_tools.h"
#include "screens/user_screen/services/login_flow.h"
#include "screens/user_screen/services/role_editor_model.h"
#include "screens/user_screen/services/staff_tools.h"
#include "screens/user_screen/services/user_editor_rules.h"
#include "services/permission_rules.h"

namespace {

DateTime at(int day) { return DateTimes::local(2024, 1, day); }

User person(const QString &id, const QString &name, std::optional<QString> last = std::nullopt,
            std::optional<QString> nick = std::nullopt, std::optional<double> score = std::nullopt, int created = 1,
            int modified = 1)
{
    User u;
    u.userId = id;
    u.name = name;
    u.lastName = last;
    u.nickName = nick;
    u.score = score;
    u.createDate = at(created);
    u.modifiedDate = at(modified);
    return u;
}

QStringList ids(const QList<User> &users)
{
    QStringList out;
    for (const User &u : users)
        out << u.userId;
    return out;
}

// ---------------------------------------------------------------- customer filter

struct CustomerFilterCase {
    const char *what;
    std::optional<QString> search;
    QString sort;
    QStringList expected;
};
void PrintTo(const CustomerFilterCase &c, std::ostream *os) { *os << c.what; }

class CustomerFilterTest : public ::testing::TestWithParam<CustomerFilterCase> {};

TEST_P(CustomerFilterTest, FiltersAndSorts)
{
    const QList<User> all = {
        person("a", QStringLiteral("Ali"), QStringLiteral("Rezaei"), std::nullopt, 5, 3, 1),
        person("b", QStringLiteral("Sara"), std::nullopt, QStringLiteral("AliRezaei"), std::nullopt, 1, 4),
        person("c", QStringLiteral("Reza"), QStringLiteral("Ahmadi"), std::nullopt, 0, 2, 2),
        person("d", QStringLiteral("Mina"), QStringLiteral("Karimi"), QStringLiteral("mimi"), 9, 4, 3),
    };
    const CustomerFilterCase &c = GetParam();
    EXPECT_EQ(ids(CustomerTools::filterList(all, c.search, c.sort)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Customers, CustomerFilterTest, ::testing::Values(
    CustomerFilterCase{"first and last name with a blank, any case", QStringLiteral("ali rezaei"), "x", {"a", "b"}},
    CustomerFilterCase{"nickname", QStringLiteral("MIMI"), "x", {"d"}},
    CustomerFilterCase{"no match", QStringLiteral("zzz"), QStringLiteral("حروف الفبا"), {}},
    CustomerFilterCase{"empty search keeps all", QString(), "x", {"a", "b", "c", "d"}},
    CustomerFilterCase{"alphabet: no last name first", std::nullopt, QStringLiteral("حروف الفبا"), {"b", "c", "d", "a"}},
    CustomerFilterCase{"score: none after zero", std::nullopt, QStringLiteral("امتیاز"), {"d", "a", "c", "b"}},
    CustomerFilterCase{"created newest first", std::nullopt, QStringLiteral("تاریخ ثبت"), {"d", "a", "c", "b"}},
    CustomerFilterCase{"edited newest first", std::nullopt, QStringLiteral("تاریخ ویرایش"), {"b", "d", "c", "a"}},
    CustomerFilterCase{"search then sort", QStringLiteral("a"), QStringLiteral("امتیاز"), {"d", "a", "c", "b"}}));

// ---------------------------------------------------------------- staff filter

TEST(UserFilter, SearchesUserNameAndNameThenSorts)
{
    User a = person("a", QStringLiteral("Zahra"), std::nullopt, std::nullopt, 10, 1, 5);
    a.userName = QStringLiteral("Cashier One");
    User b = person("b", QStringLiteral("Amir Ali"), std::nullopt, std::nullopt, 10, 3, 1);
    User c = person("c", QStringLiteral("Bita"), std::nullopt, std::nullopt, 10, 2, 2);
    const QList<User> all{a, b, c};
    EXPECT_EQ(ids(UserTools::filterList(all, QStringLiteral("cashierone"), QStringLiteral("حروف الفبا"))),
              QStringList{"a"});
    EXPECT_EQ(ids(UserTools::filterList(all, QStringLiteral("amirali"), QString())), QStringList{"b"});
    EXPECT_EQ(ids(UserTools::filterList(all, std::nullopt, QStringLiteral("حروف الفبا"))), (QStringList{"b", "c", "a"}));
    EXPECT_EQ(ids(UserTools::filterList(all, QString(), QStringLiteral("تاریخ ثبت"))), (QStringList{"b", "c", "a"}));
    EXPECT_EQ(ids(UserTools::filterList(all, QStringLiteral("a"), QStringLiteral("تاریخ ویرایش"))),
              (QStringList{"a", "c", "b"}));
    EXPECT_TRUE(UserTools::filterList(all, QStringLiteral("nobody"), QString()).isEmpty());
}

struct PhoneCase {
    QString typed;
    std::optional<QString> number;
};

TEST(StaffPhone, KeepsTenDigitsStartingWithNine)
{
    const QList<PhoneCase> cases = {
        {QStringLiteral("09123456789"), QStringLiteral("9123456789")},
        {QStringLiteral("9123456789"), QStringLiteral("9123456789")},
        {QStringLiteral("۰۹۱۲۳۴۵۶۷۸۹"), QStringLiteral("9123456789")},
        {QStringLiteral("٩١٢٣٤٥٦٧٨٩"), QStringLiteral("9123456789")},
        {QStringLiteral("0912345678"), std::nullopt},
        {QStringLiteral("8123456789"), std::nullopt},
        {QStringLiteral("91234a6789"), std::nullopt},
        {QStringLiteral("009123456789"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const PhoneCase &c : cases)
        EXPECT_EQ(StaffPhone::normalize(c.typed), c.number) << c.typed.toStdString();
}

TEST(StaffPhone, IsShownAsAPersonWritesIt)
{
    const QList<std::pair<std::optional<QString>, QString>> cases = {
        {QStringLiteral("9120000001"), QStringLiteral("09120000001")},  // kept without the zero
        {QStringLiteral("09120000001"), QStringLiteral("09120000001")}, // kept as typed
        {QStringLiteral("۹۱۲۰۰۰۰۰۰۱"), QStringLiteral("09120000001")},
        {QStringLiteral(" 9120000001 "), QStringLiteral("09120000001")},
        {QStringLiteral("02144556677"), QStringLiteral("02144556677")}, // not a mobile: as it stands
        {QStringLiteral("12345"), QStringLiteral("12345")},
        {QString(), QString()},
        {std::nullopt, QString()},
    };
    for (const auto &[stored, shown] : cases)
        EXPECT_EQ(StaffPhone::display(stored), shown) << stored.value_or(QStringLiteral("<none>")).toStdString();
}

// ---------------------------------------------------------------- role editor model

TEST(RoleEditorModel, StartsWithTheDefaultRoleSelected)
{
    RoleEditorModel model(std::nullopt);
    ASSERT_EQ(model.roles().size(), 1);
    EXPECT_EQ(model.selectedIndex(), 0);
    EXPECT_EQ(model.selectedRole()->value("name").toString(), QStringLiteral("فروشنده"));
    int allowed = 0;
    for (const auto &e : PermissionRules::permissionTable())
        allowed += model.allows(e.id) ? 1 : 0;
    EXPECT_EQ(allowed, 27 - 9);
    for (const char *id : {"/user-list-screen", "/add-user-screen", "deleteUser", "/SettingScreen"})
        EXPECT_FALSE(model.allows(QString::fromLatin1(id))) << id;
}

TEST(RoleEditorModel, AddsTrimmedNewNamesThatDenyTheSensitiveIds)
{
    RoleEditorModel model(QList<QVariantMap>{RoleEditorModel::defaultRole()});
    EXPECT_EQ(model.add(QStringLiteral("   ")), RoleEditorModel::AddResult::empty);
    EXPECT_EQ(model.add(QStringLiteral("فروشنده ")), RoleEditorModel::AddResult::duplicate);
    EXPECT_EQ(model.add(QStringLiteral(" صندوقدار ")), RoleEditorModel::AddResult::added);
    EXPECT_EQ(RoleEditorModel::message(RoleEditorModel::AddResult::duplicate), QStringLiteral("این نام قبلا ثبت شده است"));
    ASSERT_EQ(model.roles().size(), 2);
    EXPECT_EQ(model.selectedIndex(), 0);
    model.select(1);
    EXPECT_EQ(model.selectedRole()->value("name").toString(), QStringLiteral("صندوقدار"));
    EXPECT_FALSE(model.allows(QStringLiteral("/CustomerListScreen")));
    for (const QString &id : PermissionRules::sensitiveIds())
        EXPECT_FALSE(model.allows(id)) << id.toStdString();
    EXPECT_TRUE(model.allows(QStringLiteral("/AddOrderScreen")));
}

TEST(RoleEditorModel, TicksAddAndRemoveOnce)
{
    RoleEditorModel model(std::nullopt);
    model.setAllowed(QStringLiteral("/AddBill"), false);
    model.setAllowed(QStringLiteral("/AddBill"), false);
    EXPECT_EQ(model.selectedRole()->value("routes").toStringList().count(QStringLiteral("/AddBill")), 1);
    model.setAllowed(QStringLiteral("/SettingScreen"), true);
    EXPECT_TRUE(model.allows(QStringLiteral("/SettingScreen")));
}

TEST(RoleEditorModel, DeletingEveryRoleStoresTheDefault)
{
    QVariantMap twin = RoleEditorModel::newRole(QStringLiteral("x"));
    RoleEditorModel model(QList<QVariantMap>{twin, RoleEditorModel::newRole(QStringLiteral("y")), twin});
    model.removeSelected();
    ASSERT_EQ(model.roles().size(), 1);
    EXPECT_EQ(model.selectedRole()->value("name").toString(), QStringLiteral("y"));
    model.removeSelected();
    EXPECT_EQ(model.selectedIndex(), -1);
    EXPECT_EQ(model.toStore(), QList<QVariantMap>{RoleEditorModel::defaultRole()});
}

// ---------------------------------------------------------------- user editor rules

User staff(const QString &id, const QString &type)
{
    User u = person(id, id);
    u.userType = type;
    return u;
}

TEST(UserEditorRules, FirstUserIsTheAdministrator)
{
    UserEditorContext ctx;
    EXPECT_TRUE(UserEditorRules::mayOpen(ctx));
    EXPECT_EQ(UserEditorRules::roleChoices(ctx), QStringList{QStringLiteral("ادمین")});
    EXPECT_EQ(UserEditorRules::initialRole(ctx), QStringLiteral("ادمین"));
    UserForm form{QStringLiteral("Owner"), QStringLiteral("owner"), {}, QStringLiteral("09123456789"), {},
                  QStringLiteral("ادمین")};
    EXPECT_EQ(UserEditorRules::saveError(ctx, form), QString::fromUtf8(UserEditorRules::adminPasswordMessage));
    form.newPassword = QStringLiteral("s3cret");
    EXPECT_EQ(UserEditorRules::saveError(ctx, form), std::nullopt);
    const User saved = UserEditorRules::build(ctx, std::nullopt, form, at(2), QStringLiteral("new-id"), 1000);
    EXPECT_EQ(saved.userId, QStringLiteral("new-id"));
    EXPECT_EQ(saved.phone, QStringLiteral("9123456789"));
    EXPECT_EQ(saved.userType, QStringLiteral("ادمین"));
    EXPECT_TRUE(saved.checkPassword(QStringLiteral("s3cret")));
    EXPECT_EQ(saved.score, 10.0);
}

struct AccessCase {
    const char *what;
    std::optional<QString> activeType; // "self" edits: the active user is the edited one
    bool editsSelf;
    std::optional<QString> editedType; // none: a new user
    bool mayOpen;
    bool mayPickRole;
    bool showsDelete;
};
void PrintTo(const AccessCase &c, std::ostream *os) { *os << c.what; }

class EditorAccessTest : public ::testing::TestWithParam<AccessCase> {};

TEST_P(EditorAccessTest, Decides)
{
    const AccessCase &c = GetParam();
    UserEditorContext ctx;
    ctx.staffExists = true;
    if (c.activeType)
        ctx.active = staff(QStringLiteral("me"), *c.activeType);
    if (c.editedType)
        ctx.edited = staff(c.editsSelf ? QStringLiteral("me") : QStringLiteral("other"), *c.editedType);
    EXPECT_EQ(UserEditorRules::mayOpen(ctx), c.mayOpen);
    EXPECT_EQ(UserEditorRules::mayPickRole(ctx), c.mayPickRole);
    EXPECT_EQ(UserEditorRules::showsDelete(ctx), c.showsDelete);
    EXPECT_EQ(UserEditorRules::mayOpenRoleEditor(ctx), c.mayPickRole || (c.activeType && *c.activeType == "ادمین"));
}

INSTANTIATE_TEST_SUITE_P(Access, EditorAccessTest, ::testing::Values(
    AccessCase{"admin adds", QStringLiteral("ادمین"), false, std::nullopt, true, true, false},
    AccessCase{"admin edits a seller", QStringLiteral("admin"), false, QStringLiteral("فروشنده"), true, true, true},
    AccessCase{"admin edits himself", QStringLiteral("ادمین"), true, QStringLiteral("ادمین"), true, false, false},
    AccessCase{"manager may not add", QStringLiteral("مدیر"), false, std::nullopt, false, false, false},
    AccessCase{"seller may not open the admin", QStringLiteral("فروشنده"), false, QStringLiteral("ادمین"), false, false,
               false},
    AccessCase{"seller edits himself without the role", QStringLiteral("فروشنده"), true, QStringLiteral("فروشنده"),
               true, false, false},
    AccessCase{"nobody logged in", std::nullopt, false, QStringLiteral("مدیر"), false, false, false}));

TEST(UserEditorRules, RoleChoicesFollowTheStoredRoles)
{
    UserEditorContext ctx;
    ctx.staffExists = true;
    ctx.active = staff(QStringLiteral("me"), QStringLiteral("ادمین"));
    EXPECT_EQ(UserEditorRules::roleChoices(ctx), UserType::getList());
    EXPECT_EQ(UserEditorRules::initialRole(ctx), QStringLiteral("مدیر"));
    ctx.roles = QList<QVariantMap>{RoleEditorModel::defaultRole(), RoleEditorModel::newRole(QStringLiteral("صندوق"))};
    EXPECT_EQ(UserEditorRules::roleChoices(ctx), (QStringList{QStringLiteral("فروشنده"), QStringLiteral("صندوق")}));
    ctx.edited = staff(QStringLiteral("x"), QStringLiteral("انباردار")); // a role deleted since
    EXPECT_EQ(UserEditorRules::roleChoices(ctx),
              (QStringList{QStringLiteral("فروشنده"), QStringLiteral("صندوق"), QStringLiteral("انباردار")}));
    EXPECT_EQ(UserEditorRules::initialRole(ctx), QStringLiteral("انباردار"));
    ctx.roles.reset();
    ctx.edited = staff(QStringLiteral("x"), QStringLiteral("manager"));
    EXPECT_EQ(UserEditorRules::initialRole(ctx), QStringLiteral("مدیر"));
    ctx.edited = staff(QStringLiteral("x"), QStringLiteral("admin"));
    EXPECT_EQ(UserEditorRules::roleChoices(ctx), QStringList{QStringLiteral("ادمین")});
    UserEditorContext waiter;
    waiter.waiterEdition = true;
    waiter.staffExists = true;
    EXPECT_EQ(UserEditorRules::roleChoices(waiter), QStringList{QStringLiteral("سفارشگیر")});
    EXPECT_TRUE(UserEditorRules::mayOpen(waiter));
}

TEST(UserEditorRules, EditsKeepTheStoredFieldsAndHash)
{
    UserEditorContext ctx;
    ctx.staffExists = true;
    ctx.active = staff(QStringLiteral("me"), QStringLiteral("ادمین"));
    User stored = staff(QStringLiteral("other"), QStringLiteral("فروشنده"));
    stored.setPassword(QStringLiteral("old"), 1000);
    stored.address = QStringLiteral("Tehran");
    stored.socialCode = QStringLiteral("123");
    stored.createDate = at(1);
    ctx.edited = stored;
    UserForm form{QStringLiteral("  Renamed "), QStringLiteral("new-login"), {}, QStringLiteral("9123456789"), {},
                  QStringLiteral("مدیر")};
    const User saved = UserEditorRules::build(ctx, stored, form, at(9), QStringLiteral("unused"), 1000);
    EXPECT_EQ(saved.userId, QStringLiteral("other"));
    EXPECT_EQ(saved.name, QStringLiteral("Renamed"));
    EXPECT_EQ(saved.password, stored.password);
    EXPECT_TRUE(saved.checkPassword(QStringLiteral("old")));
    EXPECT_EQ(saved.address, QStringLiteral("Tehran"));
    EXPECT_EQ(saved.socialCode, QStringLiteral("123"));
    EXPECT_EQ(saved.createDate, at(1));
    EXPECT_EQ(saved.modifiedDate, at(9));
    EXPECT_EQ(saved.userType, QStringLiteral("مدیر"));

    // A seller editing himself keeps his role whatever the form says.
    UserEditorContext self;
    self.staffExists = true;
    self.active = stored;
    self.edited = stored;
    form.userType = QStringLiteral("ادمین");
    EXPECT_EQ(UserEditorRules::build(self, stored, form, at(9), {}, 1000).userType, QStringLiteral("فروشنده"));
}

TEST(UserEditorRules, PhoneMessages)
{
    EXPECT_EQ(UserEditorRules::phoneError(QString()), QStringLiteral(" ضروری !"));
    EXPECT_EQ(UserEditorRules::phoneError(QStringLiteral("0912345678")), QStringLiteral("شماره معتبر نیست"));
    EXPECT_EQ(UserEditorRules::phoneError(QStringLiteral("09123456789")), std::nullopt);
}

// ---------------------------------------------------------------- login flow

class LoginFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::setSource([this] { return now; });
    }
    void TearDown() override { Clock::reset(); }
    QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(10, 0));
};

TEST_F(LoginFlowTest, CodeLivesSixtySeconds)
{
    LoginFlow flow;
    flow.chooseUser(QStringLiteral("u1"));
    EXPECT_EQ(flow.beginSend(QStringLiteral("09123456789")), QStringLiteral("9123456789"));
    EXPECT_TRUE(flow.sending());
    flow.sendFinished(QStringLiteral("4321"));
    EXPECT_EQ(flow.state(), LoginFlow::SendState::sent);
    EXPECT_EQ(flow.secondsLeft(), 60);
    EXPECT_EQ(flow.countdownText(), QStringLiteral("۱:۰۰"));
    now = now.addSecs(59);
    EXPECT_TRUE(flow.countdownRunning());
    EXPECT_EQ(flow.checkCode(QStringLiteral("۴۳۲۱")), LoginFlow::CodeCheck::ok);
    now = now.addSecs(1);
    EXPECT_EQ(flow.state(), LoginFlow::SendState::none);
    EXPECT_EQ(flow.checkCode(QStringLiteral("4321")), LoginFlow::CodeCheck::expired);
}

TEST_F(LoginFlowTest, ACodeOnceExpiredStaysVoid)
{
    LoginFlow flow;
    flow.beginSend(QStringLiteral("9123456789"));
    flow.sendFinished(QStringLiteral("4321"));
    now = now.addSecs(61);
    flow.tick();
    now = now.addSecs(-61);
    EXPECT_EQ(flow.state(), LoginFlow::SendState::none);
    EXPECT_EQ(flow.checkCode(QStringLiteral("4321")), LoginFlow::CodeCheck::expired);
}

TEST_F(LoginFlowTest, RefusedNotAcceptedAndVoided)
{
    LoginFlow flow;
    EXPECT_EQ(flow.beginSend(QStringLiteral("0912345678")), std::nullopt);
    EXPECT_EQ(flow.state(), LoginFlow::SendState::refused);
    EXPECT_EQ(flow.beginSend(std::nullopt), std::nullopt);
    flow.beginSend(QStringLiteral("9123456789"));
    flow.sendFinished(std::nullopt);
    EXPECT_EQ(flow.state(), LoginFlow::SendState::none);
    EXPECT_FALSE(flow.countdownRunning());
    flow.beginSend(QStringLiteral("9123456789"));
    flow.sendFinished(QStringLiteral("1001"));
    flow.chooseUser(QStringLiteral("u2"));
    EXPECT_EQ(flow.state(), LoginFlow::SendState::none);
    EXPECT_EQ(flow.checkCode(QStringLiteral("1001")), LoginFlow::CodeCheck::expired);
    EXPECT_EQ(flow.checkCode(QString()), LoginFlow::CodeCheck::empty);
}

TEST_F(LoginFlowTest, FiveWrongCodesVoidTheCode)
{
    LoginFlow flow;
    flow.beginSend(QStringLiteral("9123456789"));
    flow.sendFinished(QStringLiteral("2222"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(flow.checkCode(QStringLiteral("1111")), LoginFlow::CodeCheck::wrong);
    EXPECT_EQ(flow.checkCode(QStringLiteral("1111")), LoginFlow::CodeCheck::wrong);
    EXPECT_EQ(flow.checkCode(QStringLiteral("2222")), LoginFlow::CodeCheck::expired);
    EXPECT_EQ(LoginFlow::message(LoginFlow::CodeCheck::wrong), QStringLiteral("کد وارد شده معتبر نمی‌باشد!"));
}

} // namespace
