#include <gtest/gtest.h>

#include <QScrollArea>
#include <QCheckBox>
#include <algorithm>
#include <QRegularExpression>
#include <QLabel>
#include <QImage>
#include <QImageReader>
#include <QFileInfo>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QListView>
#include <QScrollBar>
#include <QAbstractScrollArea>

#include "constants/bidi_text.h"
#include "../local_http_server.h"
#include "../shell_fixture.h"
#include "common/time/clock.h"
#include "common/widgets/action_button.h"
#include "common/widgets/custom_alert.h"
#include "common/widgets/custom_search_bar.h"
#include "common/widgets/custom_text_field.h"
#include "common/widgets/drop_list_model.h"
#include "common/widgets/info_panel_row.h"
#include "constants/utils.h"
#include "models/shop.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "screens/customer_screen/add_customer_screen.h"
#include "screens/customer_screen/customer_list_screen.h"
#include "screens/customer_screen/panels/customer_info_panel.h"
#include "screens/customer_screen/services/customer_list_model.h"
#include "screens/customer_screen/widgets/customer_info_holder.h"
#include "screens/customer_screen/widgets/customer_tile.h"
#include "screens/orders_screen/widgets/card_row_delegate.h"
#include "screens/user_screen/add_user_screen.h"
#include "screens/user_screen/choose_user_screen.h"
#include "screens/user_screen/panels/set_password_panel.h"
#include "screens/user_screen/services/role_editor_model.h"
#include "screens/user_screen/services/staff_session.h"
#include "screens/user_screen/user_list_screen.h"
#include "screens/user_screen/user_types_screen.h"
#include "screens/user_screen/widgets/pass_text_field.h"
#include "screens/user_screen/widgets/user_tile.h"
#include "screens/customer_screen/widgets/avatar.h"
#include "models/json_guard.h"
#include "screens/side_bar/setting/setting_rows.h"
#include "screens/side_bar/setting/setting_screen.h"
#include "services/sms/sms_gateway.h"
#include "services/yurn_boxes.h"
#include "services/address.h"
#include "constants/user_messages.h"
#include "constants/utils_ui.h"
#include "common/image/item_image_holder.h"
#include "painted_text.h"
#include "window_input.h"

namespace {

using testing_store::drainEvents;

class StaffScreensTest : public shell_test::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SmsGatewayConfig::setFolder(dir.filePath(QStringLiteral("config")));
        Shop shop;
        shop.appType = QStringLiteral("main");
        putShop(shop);
        AppProviders::user().getData(shop);
    }
    void TearDown() override
    {
        SmsGatewayConfig::setFolder(std::nullopt);
        ShellTest::TearDown();
    }
    void putShop(const Shop &s) { YurnBoxes::getShopInfo().put(yurn::Key(Shop::storageKey), std::make_shared<Shop>(s)); }
    Shop shop() { return *YurnBoxes::getShopInfo().get(yurn::Key(Shop::storageKey)); }
    User putCustomer(const QString &id, const QString &name, const QString &last, int day)
    {
        User c;
        c.userId = id;
        c.name = name;
        c.lastName = last;
        c.userType = QStringLiteral("customer");
        c.createDate = DateTimes::local(2024, 1, day);
        c.modifiedDate = DateTimes::local(2024, 1, day);
        YurnBoxes::getCustomers().put(yurn::Key(id.toStdString()), std::make_shared<User>(c));
        return c;
    }
    User putStaff(const QString &id, const QString &type, const QString &password = {})
    {
        User u;
        u.userId = id;
        u.name = id;
        u.userName = id;
        u.userType = type;
        u.phone = QStringLiteral("9123456789");
        if (!password.isEmpty())
            u.setPassword(password, 1000);
        YurnBoxes::getUsers().put(yurn::Key(id.toStdString()), std::make_shared<User>(u));
        return u;
    }
    void setRoles(const QList<QVariantMap> &roles)
    {
        Shop s = shop();
        s.userTypes = roles;
        putShop(s);
    }
    std::optional<User> customer(const QString &id)
    {
        const auto c = YurnBoxes::getCustomers().get(yurn::Key(id.toStdString()));
        return c ? std::optional<User>(*c) : std::nullopt;
    }
};

// ---------------------------------------------------------------- customers

TEST_F(StaffScreensTest, CustomerListSearchesMarksAndDeletes)
{
    putCustomer("a", QStringLiteral("Ali"), QStringLiteral("Rezaei"), 1);
    putCustomer("b", QStringLiteral("Sara"), QStringLiteral("Nori"), 2);
    putCustomer("c", QStringLiteral("Reza"), QStringLiteral("Ahmadi"), 3);
    putCustomer("d", QStringLiteral("Mina"), QStringLiteral("Karimi"), 4);
    navigator().open(QStringLiteral("/home-screen"));
    auto *screen = open<CustomerListScreen>(QStringLiteral("/CustomerListScreen"));
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->isPicker());
    EXPECT_EQ(screen->shownRows(), 4);

    screen->searchBar()->setText(QStringLiteral("ali rezaei"));
    drainEvents();
    ASSERT_EQ(screen->model()->rowCount(), 1);
    screen->searchBar()->setText(QString());
    drainEvents();

    screen->longPressRow(0);
    screen->longPressRow(0);
    screen->longPressRow(1);
    screen->tapRow(2); // with marks a tap marks too
    drainEvents();
    EXPECT_EQ(screen->model()->marks().size(), 3);
    EXPECT_EQ(screen->marksBar()->findChild<QLabel *>(QStringLiteral("marksCount"))->text(), QStringLiteral("۳"));
    EXPECT_FALSE(screen->addButton()->isVisible());

    // Back with marks clears them and stays.
    EXPECT_FALSE(nav->maybePop());
    EXPECT_EQ(nav->depth(), 2);
    EXPECT_TRUE(screen->model()->marks().isEmpty());

    for (int row : {0, 1, 2})
        screen->longPressRow(row);
    screen->askDeleteMarked();
    ASSERT_NE(screen->deleteAlert(), nullptr);
    screen->deleteAlert()->yesButton()->click();
    drainEvents();
    EXPECT_EQ(YurnBoxes::getCustomers().length(), 1u);
    EXPECT_TRUE(snackTexts().contains(QStringLiteral(" 3 آیتم‌های انتخاب‌شده حذف شده")));
    EXPECT_EQ(screen->shownRows(), 1);
}

TEST_F(StaffScreensTest, CustomerDeletionNeedsThePermission)
{
    putStaff("s1", QStringLiteral("فروشنده"));
    setRoles({RoleEditorModel::newRole(QStringLiteral("فروشنده"))});
    AppProviders::user().activeUser = StaffSession::storedUser(QStringLiteral("s1"));
    putCustomer("a", QStringLiteral("Ali"), QStringLiteral("R"), 1);
    auto *screen = open<CustomerListScreen>(QStringLiteral("/CustomerListScreen"));
    ASSERT_NE(screen, nullptr);
    screen->longPressRow(0);
    screen->askDeleteMarked();
    EXPECT_EQ(screen->deleteAlert(), nullptr);
    EXPECT_EQ(denials, 1);
    EXPECT_EQ(YurnBoxes::getCustomers().length(), 1u);
}

TEST_F(StaffScreensTest, PickerReturnsTheTappedCustomerToTheHolder)
{
    putCustomer("a", QStringLiteral("Ali"), QStringLiteral("Rezaei"), 1);
    navigator().open(QStringLiteral("/home-screen"));
    CustomerInfoHolder holder;
    std::optional<User> changed;
    int calls = 0;
    QObject::connect(&holder, &CustomerInfoHolder::customerChanged, [&](const std::optional<User> &c) {
        changed = c;
        ++calls;
    });
    ASSERT_NE(holder.findChild<ActionButton *>(QStringLiteral("pickCustomer")), nullptr);
    holder.pick();
    drainEvents();
    auto *picker = qobject_cast<CustomerListScreen *>(nav->currentPage()->screen());
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->isPicker());
    picker->tapRow(0);
    drainEvents();
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->userId, QStringLiteral("a"));
    EXPECT_EQ(holder.customer()->userId, QStringLiteral("a"));
    EXPECT_EQ(nav->depth(), 1);

    // Leaving the picker without a tap changes nothing.
    holder.pick();
    drainEvents();
    nav->maybePop();
    drainEvents();
    EXPECT_EQ(calls, 1);
}

TEST_F(StaffScreensTest, HolderShowsThePhoneThenTheOthers)
{
    User c = putCustomer("a", QStringLiteral("Ali"), QStringLiteral("Rezaei"), 1);
    c.phone = QStringLiteral("0912");
    c.phoneNumbers = QStringList{QStringLiteral("0935")};
    CustomerInfoHolder holder(c);
    drainEvents();
    const QStringList lines = holder.lines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.at(0), BidiText::isolate(QStringLiteral("Ali Rezaei")));
    EXPECT_TRUE(lines.at(1).startsWith(QChar(0x2066) + QStringLiteral("۰۹۱۲"))) << lines.at(1).toStdString();
    EXPECT_TRUE(lines.at(1).contains(QStringLiteral("۰۹۳۵")));
}

TEST_F(StaffScreensTest, HolderDialogRemovesOrKeeps)
{
    const User c = putCustomer("a", QStringLiteral("Ali"), QStringLiteral("Rezaei"), 1);
    CustomerInfoHolder holder(c);
    std::optional<std::optional<User>> changed;
    QObject::connect(&holder, &CustomerInfoHolder::customerChanged, [&](const std::optional<User> &v) { changed = v; });
    holder.openDetails();
    auto *panel = holder.window()->findChild<CustomerInfoPanel *>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->mode(), CustomerInfoPanel::Mode::holder);
    panel->closeWith(false);
    drainEvents();
    EXPECT_FALSE(changed);
    holder.openDetails();
    drainEvents();
    panel = nullptr;
    for (auto *p : holder.window()->findChildren<CustomerInfoPanel *>())
        if (p->isVisible())
            panel = p;
    ASSERT_NE(panel, nullptr);
    panel->removeOrDelete();
    drainEvents();
    ASSERT_TRUE(changed);
    EXPECT_FALSE(changed->has_value());
    EXPECT_TRUE(customer("a")) << "the record stays";
}

TEST_F(StaffScreensTest, DetailsRowsAndSidePanelFollowTheBox)
{
    User c = putCustomer("a", QStringLiteral("Ali"), QString(), 1);
    c.phoneNumbers = QStringList{QStringLiteral("0935")};
    c.score = 10.0;
    YurnBoxes::getCustomers().put(yurn::Key(std::string("a")), std::make_shared<User>(c));
    auto *screen = open<CustomerListScreen>(QStringLiteral("/CustomerListScreen"));
    screen->tapRow(0);
    drainEvents();
    ASSERT_NE(screen->sidePanel(), nullptr);
    const auto rows = screen->sidePanel()->details()->rows();
    ASSERT_EQ(rows.size(), 9);
    EXPECT_EQ(rows.at(4).second, QStringLiteral("[۰۹۳۵]"));
    EXPECT_TRUE(rows.at(8).second.startsWith(QStringLiteral("۱۰"))) << rows.at(8).second.toStdString();

    c.name = QStringLiteral("Renamed");
    YurnBoxes::getCustomers().put(yurn::Key(std::string("a")), std::make_shared<User>(c));
    drainEvents();
    ASSERT_NE(screen->sidePanel(), nullptr);
    EXPECT_EQ(screen->sidePanel()->details()->customer().name, QStringLiteral("Renamed"));
    YurnBoxes::getCustomers().deleteKey(yurn::Key(std::string("a")));
    drainEvents();
    drainEvents();
    EXPECT_EQ(screen->sidePanel(), nullptr);
}

// A customer without other phones shows an empty value there, not "[]"; one with another
// phone shows it. Seen in the details beside the list after a click on the row.
TEST_F(StaffScreensTest, OtherPhonesAreEmptyWhenThereAreNone)
{
    const struct {
        std::optional<QStringList> others;
        QString shown;
    } cases[] = {{QStringList{}, QString()},
                 {QStringList{QString()}, QString()},
                 {std::nullopt, QString()},
                 {QStringList{QStringLiteral("09350000002")}, QStringLiteral("[۰۹۳۵۰۰۰۰۰۰۲]")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.others ? c.others->join(u',').toStdString() + " in a list" : std::string("no list"));
        User u = putCustomer("a", QStringLiteral("Ali"), QStringLiteral("Rezaei"), 1);
        u.phone = QStringLiteral("09350000001");
        u.phoneNumbers = c.others;
        YurnBoxes::getCustomers().put(yurn::Key(std::string("a")), std::make_shared<User>(u));
        nav.reset();
        auto *screen = open<CustomerListScreen>(QStringLiteral("/CustomerListScreen"));
        ASSERT_NE(screen, nullptr);
        const walk::ShownRow row = walk::findRow(QStringLiteral("Ali Rezaei"), screen);
        ASSERT_TRUE(row);
        walk::clickRow(row);
        ASSERT_NE(screen->sidePanel(), nullptr);
        QString value = QStringLiteral("(no row)");
        for (const auto &[title, text] : screen->sidePanel()->details()->rows())
            if (title == QStringLiteral("شماره تلفن دیگر:"))
                value = walk::seenText(text);
        EXPECT_EQ(value, c.shown);
    }
}

// A row's number of five digits (the 24,985th customer) is shown whole in its square.
TEST_F(StaffScreensTest, RowNumbersOfTenThousandAndMoreShowWhole)
{
    std::vector<std::pair<yurn::Key, std::shared_ptr<User>>> many;
    for (int i = 0; i < 24985; ++i) {
        auto c = std::make_shared<User>();
        c->userId = QStringLiteral("c%1").arg(i);
        c->name = QStringLiteral("مشتری");
        c->lastName = QString::number(i);
        c->userType = QStringLiteral("customer");
        many.emplace_back(yurn::Key(c->userId.toStdString()), c);
    }
    YurnBoxes::getCustomers().putAll(many);
    auto *screen = open<CustomerListScreen>(QStringLiteral("/CustomerListScreen"));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen->window()));
    QListView *view = screen->view();
    // A click on the first row, then End: the list goes to its last row.
    walk::clickRow({view, view->model()->index(0, 0)});
    walk::key(view, Qt::Key_End);
    testing_store::drainEvents();
    QScrollBar *bar = view->verticalScrollBar();
    ASSERT_EQ(bar->value(), bar->maximum());
    const QModelIndex last = view->model()->index(view->model()->rowCount() - 1, 0);
    ASSERT_EQ(walk::seenText(last.data(CardRoles::Badge).toString()), QStringLiteral("۲۴۹۸۵"));
    const QRect rect = view->visualRect(last);
    ASSERT_TRUE(view->viewport()->rect().contains(rect));
    const QImage seen = view->viewport()->grab(rect).toImage();
    ASSERT_FALSE(seen.isNull());
    // The number's square (its light orange fill) and the ink drawn in it.
    const QColor fill(0xFF, 0xF3, 0xE0);
    int boxLeft = seen.width(), boxRight = -1, inkLeft = seen.width(), inkRight = -1;
    const int middle = seen.height() / 2;
    for (int x = 0; x < seen.width(); ++x)
        if (seen.pixelColor(x, middle - 12) == fill) {
            boxLeft = std::min(boxLeft, x);
            boxRight = std::max(boxRight, x);
        }
    ASSERT_GE(boxRight, boxLeft) << "no number square in the row";
    for (int y = middle - 12; y <= middle + 12; ++y)
        for (int x = boxLeft; x <= boxRight; ++x)
            if (seen.pixelColor(x, y).alpha() > 200 && seen.pixelColor(x, y).lightness() < 170) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
            }
    ASSERT_GE(inkRight, inkLeft) << "no number in the square";
    EXPECT_GT(inkLeft, boxLeft + 1) << "the number is cut at the square's left edge";
    EXPECT_LT(inkRight, boxRight - 1) << "the number is cut at the square's right edge";
}

// A refusal reads as Persian does, from the right, in a framed box.
TEST_F(StaffScreensTest, TheRefusalReadsFromTheRightInAFramedBox)
{
    putStaff("s1", QStringLiteral("فروشنده"));
    setRoles({RoleEditorModel::newRole(QStringLiteral("فروشنده"))});
    AppProviders::user().activeUser = StaffSession::storedUser(QStringLiteral("s1"));
    putCustomer("a", QStringLiteral("Ali"), QStringLiteral("R"), 1);
    utils::installUiSeams();
    UserMessages::setSnackSink([this](QObject *, const QString &m, SnackType t) { snacks.append({m, t}); });
    auto *screen = open<CustomerListScreen>(QStringLiteral("/CustomerListScreen"));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen->window()));
    screen->longPressRow(0);
    // The marks bar slides open: its delete button is clicked once it stands in sight.
    ASSERT_TRUE(QTest::qWaitFor([] {
        QWidget *del = walk::find(QStringLiteral("deleteMarks"));
        return del && walk::uncovered(del, del->rect());
    }, 10000));
    walk::click(walk::find(QStringLiteral("deleteMarks")));
    ASSERT_TRUE(QTest::qWaitFor([] { return walk::find(QStringLiteral("accessDeniedHint")) != nullptr; }, 3000));
    auto *hint = qobject_cast<QLabel *>(walk::find(QStringLiteral("accessDeniedHint")));
    ASSERT_NE(hint, nullptr);
    const auto [from, to] = walk::inkColumns(hint);
    EXPECT_GT(to, hint->width() - 12) << "the Persian text ends at the right edge";
    EXPECT_GT(from, 12) << "a short line leaves room at the left";
    QWidget *box = walk::find(QStringLiteral("accessDeniedBox"));
    ASSERT_NE(box, nullptr) << "the message has a box of its own";
    const QImage frame = box->grab().toImage();
    EXPECT_LT(qGray(frame.pixel(1, frame.height() / 2)), 200) << "the box's edge is drawn";
    walk::click(walk::find(QStringLiteral("برگشت")));
    EXPECT_EQ(YurnBoxes::getCustomers().length(), 1u);
}

// The list shows a customer's phone in Persian digits.
TEST_F(StaffScreensTest, CustomerListShowsPhonesInPersianDigits)
{
    User c = putCustomer("a", QStringLiteral("Ali"), QStringLiteral("Rezaei"), 1);
    c.phone = QStringLiteral("09350000001");
    YurnBoxes::getCustomers().put(yurn::Key(std::string("a")), std::make_shared<User>(c));
    auto *screen = open<CustomerListScreen>(QStringLiteral("/CustomerListScreen"));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen->window()));
    testing_store::drainEvents();
    const walk::ShownRow row = walk::findRow(QStringLiteral("Ali Rezaei"));
    ASSERT_TRUE(row) << "the list shows the customer";
    QStringList texts;
    for (int role = Qt::UserRole; role < Qt::UserRole + 64; ++role)
        texts << walk::seenText(row.index.data(role).toString());
    EXPECT_TRUE(texts.contains(QStringLiteral("۰۹۳۵۰۰۰۰۰۰۱"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("09350000001")));
}

// The part of w a person sees, in its window's coordinates: its rectangle cut by every
// widget around it (a scrolling area shows only what lies in its viewport).
QRect seenPart(QWidget *w)
{
    QWidget *window = w->window();
    QRect seen(w->mapTo(window, QPoint()), w->size());
    for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        seen &= QRect(p->mapTo(window, QPoint()), p->size());
    return seen & window->rect();
}

// With a customer's details open, the floating "افزودن مشتری" stands over none of the
// details rows: each one, brought into view with the wheel as a person does, is seen whole
// and nothing stands over it. Beside the list (wide and middle windows) and in the dialog
// (a narrow one).
TEST_F(StaffScreensTest, TheAddButtonLeavesEveryDetailsRowReadable)
{
    for (int i = 1; i <= 4; ++i) {
        User c = putCustomer(QStringLiteral("c%1").arg(i), QStringLiteral("Name%1").arg(i), QStringLiteral("Last%1").arg(i), i);
        c.nickName = QStringLiteral("Nick%1").arg(i);
        c.phone = QStringLiteral("0912000000%1").arg(i);
        c.description = QStringLiteral("a regular in the mornings");
        c.score = 10.0;
        YurnBoxes::getCustomers().put(yurn::Key(c.userId.toStdString()), std::make_shared<User>(c));
    }
    // The narrow window first: a page left from a wide one would keep the window wide.
    for (const QSize size : {QSize(400, 800), QSize(800, 600), QSize(1280, 800)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        nav.reset();
        auto *screen = open<CustomerListScreen>(QStringLiteral("/CustomerListScreen"), {}, size);
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen->window()));
        ASSERT_EQ(host.size(), size);
        const walk::ShownRow row = walk::findRow(QStringLiteral("Name4 Last4"), screen);
        ASSERT_TRUE(row);
        walk::clickRow(row);
        QTest::qWait(50);
        CustomerDetailsView *details = nullptr;
        if (screen->sidePanel())
            details = screen->sidePanel()->details();
        else if (screen->detailsDialog())
            details = screen->detailsDialog()->details();
        ASSERT_NE(details, nullptr) << "the click showed no details";
        ASSERT_TRUE(details->isVisible());
        QWidget *fab = screen->addButton();
        const bool beside = screen->sidePanel() != nullptr;
        if (beside) {
            ASSERT_TRUE(fab->isVisible());
            EXPECT_TRUE(screen->window()->rect().contains(QRect(fab->mapTo(fab->window(), QPoint()), fab->size())))
                << "the add button stands outside the window";
            EXPECT_TRUE(walk::uncovered(fab, fab->rect())) << "something stands over the add button";
        }
        const QList<InfoPanelRow *> rows = details->findChildren<InfoPanelRow *>();
        ASSERT_EQ(rows.size(), 9);
        for (InfoPanelRow *infoRow : rows) {
            SCOPED_TRACE(infoRow->titleText().toStdString());
            const auto wholeRow = [infoRow] { return QRect(infoRow->mapTo(infoRow->window(), QPoint()), infoRow->size()); };
            for (int turn = 0; turn < 40 && seenPart(infoRow) != wholeRow(); ++turn) {
                const QRect shown = seenPart(details);
                ASSERT_FALSE(shown.isEmpty()) << "the details are out of sight";
                walk::wheel(details, -1, details->mapFrom(details->window(), shown.center()));
            }
            const QRect whole = wholeRow();
            ASSERT_EQ(seenPart(infoRow), whole) << "the row cannot be brought into view";
            EXPECT_TRUE(walk::uncovered(infoRow, infoRow->rect())) << "something stands over the row";
            if (beside)
                EXPECT_FALSE(QRect(fab->mapTo(fab->window(), QPoint()), fab->size()).intersects(whole))
                    << "the add button lies over the row";
        }
        if (auto *dialog = screen->detailsDialog()) {
            dialog->closeWith(false);
            drainEvents();
        }
    }
}

// A customer with a long name reads whole in the details at every window size: the name
// wraps inside the panel, "ویرایش" stands whole, and each row, brought into view with the
// wheel, paints its value whole inside what the panel shows (the dates and the score too).
TEST_F(StaffScreensTest, ALongNameLeavesTheDetailsWholeAndTheirValuesShown)
{
    User c = putCustomer(QStringLiteral("long"), QStringLiteral("محمدعلی امیرحسین عبدالرحیم"),
                         QStringLiteral("شاهنشاهی‌نژاد اصفهانی‌زاده کرمانشاهانی تبریزی‌پور"), 5);
    c.nickName = QStringLiteral("مشتری همیشگی صبح‌های جمعه و شنبه");
    c.phone = QStringLiteral("09120000001");
    c.score = 12.5;
    YurnBoxes::getCustomers().put(yurn::Key(std::string("long")), std::make_shared<User>(c));
    const QString fullName = c.fullName();
    // The letters a widget paints, blanks and marks aside, whatever order its runs stand in.
    const auto letters = [](QString t) {
        t = walk::seenText(t).remove(QRegularExpression(QStringLiteral("\\s+")));
        std::sort(t.begin(), t.end());
        return t;
    };
    const auto painted = [](QWidget *w) {
        QString all;
        for (const painted_text::Run &run : painted_text::runs(w))
            all += run.text;
        return all;
    };
    for (const QSize size : {QSize(400, 800), QSize(800, 600), QSize(1280, 800)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        nav.reset();
        auto *screen = open<CustomerListScreen>(QStringLiteral("/CustomerListScreen"), {}, size);
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen->window()));
        const walk::ShownRow row = walk::findRow(fullName, screen);
        ASSERT_TRUE(row);
        walk::clickRow(row);
        QTest::qWait(50);
        CustomerDetailsView *details = nullptr;
        if (screen->sidePanel())
            details = screen->sidePanel()->details();
        else if (screen->detailsDialog())
            details = screen->detailsDialog()->details();
        ASSERT_NE(details, nullptr) << "the click showed no details";
        ASSERT_TRUE(QTest::qWaitFor([&] { return details->isVisible(); }, 3000));
        testing_store::drainEvents();

        auto *name = details->findChild<QLabel *>(QStringLiteral("customerFullName"));
        ASSERT_NE(name, nullptr);
        QWidget *change = details->findChild<QWidget *>(QStringLiteral("customerChange"));
        ASSERT_NE(change, nullptr);
        for (QWidget *top : {static_cast<QWidget *>(name), change}) {
            SCOPED_TRACE(top->objectName().toStdString());
            for (int turn = 0; turn < 40 && seenPart(top) != QRect(top->mapTo(top->window(), QPoint()), top->size()); ++turn)
                walk::wheel(details, 1, details->mapFrom(details->window(), seenPart(details).center()));
            EXPECT_EQ(seenPart(top), QRect(top->mapTo(top->window(), QPoint()), top->size())) << "cut by the panel's edge";
        }
        EXPECT_EQ(letters(painted(name)), letters(fullName)) << "the name is not shown whole: " << painted(name).toStdString();
        EXPECT_TRUE(walk::seenText(painted(change)).contains(QStringLiteral("ویرایش"))) << painted(change).toStdString();

        const QList<InfoPanelRow *> rows = details->findChildren<InfoPanelRow *>();
        ASSERT_EQ(rows.size(), 9);
        for (InfoPanelRow *infoRow : rows) {
            SCOPED_TRACE(walk::seenText(infoRow->titleText()).toStdString());
            if (walk::seenText(infoRow->valueText()).isEmpty())
                continue; // "شماره تلفن دیگر:" and "توضیحات:" hold nothing here
            QLabel *value = nullptr;
            for (QLabel *label : infoRow->findChildren<QLabel *>())
                if (label->text() == infoRow->valueText())
                    value = label;
            ASSERT_NE(value, nullptr);
            const auto whole = [value] { return QRect(value->mapTo(value->window(), QPoint()), value->size()); };
            for (int turn = 0; turn < 40 && seenPart(value) != whole(); ++turn) {
                const QRect shown = seenPart(details);
                ASSERT_FALSE(shown.isEmpty()) << "the details are out of sight";
                walk::wheel(details, seenPart(value).top() > shown.center().y() || seenPart(value).isEmpty() ? -1 : 1,
                            details->mapFrom(details->window(), shown.center()));
            }
            EXPECT_EQ(seenPart(value), whole()) << "the value is cut by the panel's edge";
            EXPECT_EQ(letters(painted(value)), letters(infoRow->valueText()))
                << "the value is not painted whole: " << painted(value).toStdString();
        }
        if (auto *dialog = screen->detailsDialog()) {
            dialog->closeWith(false);
            drainEvents();
        }
    }
}

// Scrolled to its end with the wheel, the list's last row stands clear of the floating
// "افزودن مشتری", with or without the details beside the list: a click on it shows that
// customer.
TEST_F(StaffScreensTest, TheLastCustomerRowScrollsClearOfTheAddButton)
{
    for (int i = 1; i <= 30; ++i)
        putCustomer(QStringLiteral("c%1").arg(i), QStringLiteral("Name%1").arg(i), QStringLiteral("Last%1").arg(i), 1);
    for (const QSize size : {QSize(400, 800), QSize(800, 600), QSize(1280, 800)}) {
        for (const bool details : {false, true}) {
            SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()) +
                         (details ? " with details" : ""));
            nav.reset();
            auto *screen = open<CustomerListScreen>(QStringLiteral("/CustomerListScreen"), {}, size);
            ASSERT_NE(screen, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(screen->window()));
            QListView *view = screen->view();
            if (details) {
                walk::clickRow({view, view->model()->index(0, 0)});
                QTest::qWait(50);
                if (auto *dialog = screen->detailsDialog()) {
                    dialog->closeWith(false);
                    drainEvents();
                }
            }
            walk::wheelToEnd(view->viewport());
            ASSERT_EQ(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
            const QModelIndex last = view->model()->index(view->model()->rowCount() - 1, 0);
            const QRect rect = view->visualRect(last);
            ASSERT_TRUE(view->viewport()->rect().contains(rect)) << "the last row is out of view";
            EXPECT_TRUE(walk::uncovered(view->viewport(), rect)) << "something stands over the last row";
            if (!details || screen->sidePanel()) {
                walk::clickRow({view, last});
                ASSERT_TRUE(screen->model()->shownCustomer());
                EXPECT_EQ(screen->model()->shownCustomer()->userId, screen->model()->customerAt(last.row()).userId);
            }
            if (auto *dialog = screen->detailsDialog()) {
                dialog->closeWith(false);
                drainEvents();
            }
        }
    }
}

// The page shows a scroll bar only where something scrolls: with four customers, and with
// one's details beside them, nothing of the page is out of sight, so the page itself shows
// no bar; the list and the details scroll in their own places, each only when it overflows.
TEST_F(StaffScreensTest, TheCustomerPageShowsNoNeedlessScrollBar)
{
    for (int i = 1; i <= 4; ++i)
        putCustomer(QStringLiteral("c%1").arg(i), QStringLiteral("Name%1").arg(i), QStringLiteral("Last%1").arg(i), i);
    for (const QSize size : {QSize(400, 800), QSize(800, 600), QSize(1280, 800)}) {
        for (const bool selected : {false, true}) {
            SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()) +
                         (selected ? " with details" : ""));
            nav.reset();
            auto *screen = open<CustomerListScreen>(QStringLiteral("/CustomerListScreen"), {}, size);
            ASSERT_NE(screen, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(screen->window()));
            ASSERT_EQ(host.size(), size);
            if (selected) {
                const walk::ShownRow row = walk::findRow(QStringLiteral("Name1 Last1"), screen);
                ASSERT_TRUE(row);
                walk::clickRow(row);
                QTest::qWait(50);
                if (auto *dialog = screen->detailsDialog()) {
                    dialog->closeWith(false);
                    drainEvents();
                }
            }
            EXPECT_FALSE(screen->view()->verticalScrollBar()->isVisible()) << "four customers fit in the list";
            for (QScrollBar *bar : screen->findChildren<QScrollBar *>()) {
                if (!bar->isVisible())
                    continue;
                const QRect at(bar->mapTo(bar->window(), QPoint()), bar->size());
                auto *area = qobject_cast<QAbstractScrollArea *>(bar->parentWidget() ? bar->parentWidget()->parentWidget() : nullptr);
                const bool own = area && (area == screen->view() || (screen->sidePanel() && screen->sidePanel()->isAncestorOf(area)));
                EXPECT_TRUE(own) << "a scroll bar of the page itself shows at x " << at.x() << ", " << at.width() << " wide, over "
                                 << at.height() << " px";
                EXPECT_GT(bar->maximum(), bar->minimum()) << "a scroll bar shows with nothing to scroll at x " << at.x();
            }
        }
    }
}

// The customer editor's floating "ذخیره کردن" never stands over a field: scrolled to its
// end on a low window, "توضیحات" shows whole and clear of the button.
TEST_F(StaffScreensTest, TheCustomerEditorsLastFieldScrollsClearOfTheSaveButton)
{
    for (const QSize size : {QSize(400, 800), QSize(800, 600), QSize(1280, 800)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        nav.reset();
        auto *screen = open<AddCustomerScreen>(QStringLiteral("/addCustomerScreen"), {}, size);
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen->window()));
        QWidget *description = screen->field(QStringLiteral("description"));
        ASSERT_NE(description, nullptr);
        // The page scrolled to its end as a person does: the wheel over it.
        QScrollArea *page = nullptr;
        for (QWidget *p = description->parentWidget(); p && !page; p = p->parentWidget())
            page = qobject_cast<QScrollArea *>(p);
        ASSERT_NE(page, nullptr);
        walk::wheelToEnd(page->viewport(), QPoint(page->viewport()->width() / 2, 8));
        drainEvents();
        const QRect whole = description->rect();
        const QRect seen(description->mapTo(screen, whole.topLeft()), whole.size());
        ASSERT_TRUE(screen->rect().contains(seen)) << "the field is out of view";
        EXPECT_TRUE(walk::uncovered(description, whole)) << "something stands over the description";
    }
}

// A customer's picture is kept by its file name (as wares' are): a stored whole path of
// an older version is read by its name in this machine's picture folder.
TEST_F(StaffScreensTest, CustomerPicturesAreKeptAndReadByTheirFileName)
{
    const QString photo = dir.filePath(QStringLiteral("face.png"));
    {
        QImage face(64, 64, QImage::Format_RGB32);
        face.fill(Qt::darkCyan);
        ASSERT_TRUE(face.save(photo));
    }
    auto *screen = open<AddCustomerScreen>(QStringLiteral("/addCustomerScreen"));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen->window()));
    ItemImageHolder::setFilePicker([&](QWidget *, std::function<void(const std::optional<QString> &)> done) { done(photo); });
    walk::click(walk::find(QStringLiteral("customerPicture")));
    ItemImageHolder::setFilePicker({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->picturePath().has_value(); }, 5000));
    walk::typeText(screen->field(QStringLiteral("name"))->lineEdit(), QStringLiteral("Sara"));
    walk::click(walk::find(QStringLiteral("ذخیره کردن")));
    ASSERT_EQ(YurnBoxes::getCustomers().length(), 1u);
    const auto stored = YurnBoxes::getCustomers().getAt(0);
    ASSERT_TRUE(stored->image);
    EXPECT_EQ(*stored->image, QFileInfo(*stored->image).fileName()) << stored->image->toStdString();
    EXPECT_TRUE(QFileInfo::exists(QDir(*Address::customersImage()).filePath(*stored->image)));

    // A record of an older version, naming a home folder that is gone.
    User old = *stored;
    old.userId = QStringLiteral("old");
    old.name = QStringLiteral("Old");
    old.image = QStringLiteral("/home/someone-else/Documents/vemko-cafe/customers/images/") + *stored->image;
    YurnBoxes::getCustomers().put(yurn::Key(std::string("old")), std::make_shared<User>(old));
    auto *list = open<CustomerListScreen>(QStringLiteral("/CustomerListScreen"), {}, QSize(1280, 800));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    testing_store::drainEvents();
    const walk::ShownRow row = walk::findRow(QStringLiteral("Old"));
    ASSERT_TRUE(row);
    walk::clickRow(row);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->sidePanel() != nullptr; }, 3000));
    testing_store::drainEvents();
    EXPECT_EQ(walk::find(QStringLiteral("بارگذاری تصویر با مشکل مواجه شده است")), nullptr) << "the picture reads";
    auto *picture = qobject_cast<QLabel *>(walk::find(QStringLiteral("customerPicture")));
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->pixmap().isNull());
}

// A customer's phone fields take digits (Latin or Persian) and refuse letters as they
// are typed.
TEST_F(StaffScreensTest, CustomerPhoneFieldsRefuseLetters)
{
    auto *screen = open<AddCustomerScreen>(QStringLiteral("/addCustomerScreen"));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen->window()));
    for (const char *name : {"phone", "phone2"}) {
        QLineEdit *edit = screen->field(QLatin1String(name))->lineEdit();
        ASSERT_NE(edit, nullptr) << name;
        walk::typeText(edit, QStringLiteral("09ab12cd"));
        EXPECT_EQ(edit->text(), QStringLiteral("0912")) << name;
        walk::key(edit, Qt::Key_A, Qt::ControlModifier);
        walk::key(edit, Qt::Key_Backspace);
        walk::typeText(edit, QStringLiteral("+۹۸ ۹۱۲x"));
        EXPECT_EQ(edit->text(), QStringLiteral("+۹۸ ۹۱۲")) << name;
    }
}

TEST_F(StaffScreensTest, AddCustomerStoresFirstThenClears)
{
    auto *screen = open<AddCustomerScreen>(QStringLiteral("/addCustomerScreen"));
    ASSERT_NE(screen, nullptr);
    screen->field(QStringLiteral("name"))->setText(QStringLiteral("   "));
    EXPECT_FALSE(screen->save());
    EXPECT_TRUE(YurnBoxes::getCustomers().isEmpty());
    screen->field(QStringLiteral("name"))->setText(QStringLiteral("Ali"));
    screen->field(QStringLiteral("phone2"))->setText(QStringLiteral("0935"));
    EXPECT_TRUE(screen->save());
    EXPECT_EQ(YurnBoxes::getCustomers().length(), 1u);
    EXPECT_TRUE(screen->field(QStringLiteral("name"))->text().isEmpty());
    EXPECT_TRUE(snackTexts().contains(QStringLiteral("مشتری به لیست افزوده شد!")));
    const User stored = *YurnBoxes::getCustomers().getAt(0);
    EXPECT_EQ(stored.phoneNumbers, QStringList{QStringLiteral("0935")});

    navigator().open(QStringLiteral("/home-screen"));
    auto *edit = open<AddCustomerScreen>(QStringLiteral("/addCustomerScreen"), QVariant::fromValue(stored));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->field(QStringLiteral("phone2"))->text(), QStringLiteral("0935"));
    edit->field(QStringLiteral("lastName"))->setText(QStringLiteral("Rezaei"));
    const int depth = nav->depth();
    EXPECT_TRUE(edit->save());
    drainEvents();
    EXPECT_EQ(nav->depth(), depth - 1);
    EXPECT_EQ(customer(stored.userId)->lastName, QStringLiteral("Rezaei"));
    EXPECT_EQ(customer(stored.userId)->createDate, stored.createDate);
}

// ---------------------------------------------------------------- roles and users

TEST_F(StaffScreensTest, RoleEditorStoresWhenLeft)
{
    navigator().open(QStringLiteral("/home-screen"));
    // The opener (the user editor) reads the roles as soon as it hears back.
    std::optional<qsizetype> rolesWhenBack;
    RoutePage *page = navigator().open(QStringLiteral("/user-types-screen"), {}, [&](const std::optional<QVariant> &) {
        rolesWhenBack = shop().userTypes.value_or(QList<QVariantMap>()).size();
    });
    drainEvents();
    auto *screen = qobject_cast<UserTypesScreen *>(page->screen());
    ASSERT_NE(screen, nullptr);
    ASSERT_FALSE(screen->isDenied());
    screen->nameField()->setText(QStringLiteral("  "));
    EXPECT_FALSE(screen->addRole());
    EXPECT_EQ(screen->refusal(), QStringLiteral(" ضروری !"));
    screen->nameField()->setText(QStringLiteral("فروشنده"));
    EXPECT_FALSE(screen->addRole());
    EXPECT_EQ(screen->refusal(), QStringLiteral("این نام قبلا ثبت شده است"));
    screen->nameField()->setText(QStringLiteral("صندوقدار"));
    EXPECT_TRUE(screen->addRole());
    screen->selectRole(1);
    screen->setAllowed(QStringLiteral("/CustomerListScreen"), true);
    nav->maybePop();
    EXPECT_EQ(rolesWhenBack, 2) << "the roles are stored before the opener reads them";
    drainEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto roles = shop().userTypes;
    ASSERT_TRUE(roles);
    ASSERT_EQ(roles->size(), 2);
    EXPECT_EQ(roles->at(1).value("name").toString(), QStringLiteral("صندوقدار"));
    EXPECT_FALSE(roles->at(1).value("routes").toStringList().contains(QStringLiteral("/CustomerListScreen")));
    EXPECT_TRUE(roles->at(1).value("routes").toStringList().contains(QStringLiteral("deleteUser")));
}

TEST_F(StaffScreensTest, FirstUserIsAnAdministratorWithAPassword)
{
    navigator().open(QStringLiteral("/home-screen"));
    auto *screen = open<AddUserScreen>(QStringLiteral("/add-user-screen"));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->roleMenu()->currentValue(), QStringLiteral("ادمین"));
    EXPECT_EQ(screen->deleteButton(), nullptr);
    screen->field(QStringLiteral("name"))->setText(QStringLiteral("Owner"));
    screen->field(QStringLiteral("phone"))->setText(QStringLiteral("0912345678"));
    EXPECT_FALSE(screen->saveUser());
    EXPECT_EQ(screen->field(QStringLiteral("phone"))->errorText(), QStringLiteral("شماره معتبر نیست"));
    screen->field(QStringLiteral("phone"))->setText(QStringLiteral("09123456789"));
    EXPECT_FALSE(screen->saveUser()) << "no password for the administrator";
    EXPECT_TRUE(YurnBoxes::getUsers().isEmpty());
    screen->openPasswordPanel();
    ASSERT_NE(screen->passwordPanel(), nullptr);
    screen->passwordPanel()->newPassword()->setText(QStringLiteral("pw"));
    screen->passwordPanel()->repeatPassword()->setText(QStringLiteral("px"));
    EXPECT_FALSE(screen->passwordPanel()->confirm());
    screen->passwordPanel()->repeatPassword()->setText(QStringLiteral("pw"));
    EXPECT_TRUE(screen->passwordPanel()->confirm());
    drainEvents();
    EXPECT_EQ(screen->newPassword(), QStringLiteral("pw"));
    EXPECT_TRUE(screen->saveUser());
    drainEvents();
    ASSERT_EQ(YurnBoxes::getUsers().length(), 1u);
    const User saved = *YurnBoxes::getUsers().getAt(0);
    EXPECT_EQ(saved.phone, QStringLiteral("9123456789"));
    EXPECT_EQ(saved.userType, QStringLiteral("ادمین"));
    EXPECT_TRUE(saved.checkPassword(QStringLiteral("pw")));
    EXPECT_TRUE(snackTexts().contains(QStringLiteral("کاربر جدید ایجاد شد!")));
}

TEST_F(StaffScreensTest, SellerCannotReachTheAdministratorOrTheRoles)
{
    const User admin = putStaff("admin1", QStringLiteral("ادمین"), QStringLiteral("pw"));
    const User seller = putStaff("seller1", QStringLiteral("فروشنده"));
    setRoles({RoleEditorModel::defaultRole()});
    AppProviders::user().activeUser = seller;
    navigator().open(QStringLiteral("/home-screen"));
    EXPECT_FALSE(StaffSession::openUserEditor(nav->currentPage(), admin));
    EXPECT_FALSE(utils::goTo(nav->currentPage(), QStringLiteral("/user-types-screen")));
    EXPECT_FALSE(UserTools::userPermission(nav->currentPage(), QStringLiteral("deleteUser")));
    EXPECT_EQ(denials, 3);

    // A manager whose type has no stored role is refused the staff screens too, and a
    // manager with a role that allows the editor still may not open someone else.
    User manager = putStaff("manager1", QStringLiteral("مدیر"));
    AppProviders::user().activeUser = manager;
    EXPECT_FALSE(StaffSession::openUserEditor(nav->currentPage(), admin));
    setRoles({RoleEditorModel::defaultRole(), QVariantMap{{"name", QStringLiteral("مدیر")}, {"routes", QStringList{}}}});
    EXPECT_FALSE(StaffSession::openUserEditor(nav->currentPage(), admin));
    EXPECT_TRUE(StaffSession::openUserEditor(nav->currentPage(), manager));
    drainEvents();
    auto *editor = qobject_cast<AddUserScreen *>(nav->currentPage()->screen());
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->roleMenu()->isEnabled());
    EXPECT_EQ(editor->deleteButton(), nullptr);
}

TEST_F(StaffScreensTest, AdministratorDeletesAUserAndForgetsTheLogin)
{
    const User admin = putStaff("admin1", QStringLiteral("ادمین"), QStringLiteral("pw"));
    const User seller = putStaff("seller1", QStringLiteral("فروشنده"));
    Shop s = shop();
    s.activeUser = seller;
    putShop(s);
    AppProviders::user().activeUser = admin;
    navigator().open(QStringLiteral("/home-screen"));
    ASSERT_TRUE(StaffSession::openUserEditor(nav->currentPage(), seller));
    drainEvents();
    auto *editor = qobject_cast<AddUserScreen *>(nav->currentPage()->screen());
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->deleteButton(), nullptr);
    EXPECT_TRUE(editor->roleMenu()->isEnabled());
    editor->askDelete();
    ASSERT_NE(editor->deleteAlert(), nullptr);
    editor->deleteAlert()->yesButton()->click();
    drainEvents();
    EXPECT_FALSE(StaffSession::storedUser(QStringLiteral("seller1")));
    EXPECT_FALSE(shop().activeUser);
    EXPECT_EQ(nav->depth(), 1);
}

TEST_F(StaffScreensTest, UserListFiltersAndShowsNobody)
{
    putStaff("Ali", QStringLiteral("ادمین"), QStringLiteral("pw"));
    putStaff("Sara", QStringLiteral("مدیر"));
    AppProviders::user().activeUser = StaffSession::storedUser(QStringLiteral("Ali"));
    auto *screen = open<UserListScreen>(QStringLiteral("/user-list-screen"));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->tiles().size(), 2);
    screen->setSearch(QStringLiteral("sa ra"));
    EXPECT_EQ(screen->tiles().size(), 1);
    screen->setSearch(QStringLiteral("nobody"));
    EXPECT_TRUE(screen->tiles().isEmpty());
    EXPECT_NE(screen->findChild<QLabel *>(QStringLiteral("noUsers")), nullptr);
}

// A staff picture saved as a two-colour palette PNG (one bit a pixel, as scanners and
// simple drawing programs write them) shows in its own colours on the staff list and on
// the log-in screen, as the editor's preview shows it, not as a black pattern: a small
// picture drawn larger, and a scanned one many times the picture's size drawn smaller.
TEST_F(StaffScreensTest, AOneBitPalettePictureShowsInItsColours)
{
    const QColor orange(0xED, 0x92, 0x1B);
    auto centreOfPicture = [](QWidget *screen) {
        testing_store::drainEvents();
        auto *tile = screen->findChild<UserTile *>();
        EXPECT_NE(tile, nullptr);
        if (!tile)
            return QColor();
        auto *avatar = tile->findChild<Avatar *>();
        EXPECT_NE(avatar, nullptr);
        if (!avatar)
            return QColor();
        const QImage shown = tile->grab().toImage();
        return QColor(shown.pixel(avatar->geometry().center()));
    };
    for (const int side : {48, 400}) {
        SCOPED_TRACE(std::to_string(side) + " px picture");
        const QString photo = dir.filePath(QStringLiteral("badge-%1.png").arg(side));
        {
            QImage badge(side, side, QImage::Format_Mono);
            badge.setColorTable({QColor(Qt::white).rgb(), orange.rgb()});
            badge.fill(1);
            for (int x = 0; x < side; ++x)
                badge.setPixel(x, 0, 0);
            ASSERT_TRUE(badge.save(photo));
            QImageReader reader(photo);
            ASSERT_EQ(reader.read().depth(), 1) << "the file is a one-bit picture";
        }
        User sara = putStaff("Sara", QStringLiteral("ادمین"), QStringLiteral("pw"));
        sara.image = photo;
        YurnBoxes::getUsers().put(yurn::Key(std::string("Sara")), std::make_shared<User>(sara));
        AppProviders::user().activeUser = sara;
        for (const QString route : {QStringLiteral("/user-list-screen"), QStringLiteral("/choose-user-screen")}) {
            QWidget *screen = route == QStringLiteral("/user-list-screen")
                ? static_cast<QWidget *>(open<UserListScreen>(route))
                : static_cast<QWidget *>(open<ChooseUserScreen>(route));
            ASSERT_NE(screen, nullptr) << route.toStdString();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(screen->window()));
            const QColor centre = centreOfPicture(screen);
            EXPECT_LE(std::abs(centre.red() - orange.red()) + std::abs(centre.green() - orange.green())
                          + std::abs(centre.blue() - orange.blue()),
                      24)
                << route.toStdString() << ": " << centre.name().toStdString();
        }
    }
}

// ---------------------------------------------------------------- login

TEST_F(StaffScreensTest, PasswordLoginRemembersOnlyWhenTicked)
{
    User u = putStaff("u1", QStringLiteral("مدیر"), QStringLiteral("pw"));
    Shop s = shop();
    s.activeUser = u;
    putShop(s);
    auto *screen = open<ChooseUserScreen>(QStringLiteral("/choose-user-screen"));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->tileCount(), 1);
    EXPECT_EQ(screen->tabs(), nullptr);
    // A renamed user still logs in with the same password.
    u.name = QStringLiteral("Renamed");
    u.userName = QStringLiteral("renamed");
    YurnBoxes::getUsers().put(yurn::Key(std::string("u1")), std::make_shared<User>(u));
    drainEvents();
    screen->selectUser(u);
    ASSERT_NE(screen->tabs(), nullptr);
    ASSERT_NE(screen->passwordField(), nullptr);
    screen->passwordField()->setText(QStringLiteral("wrong"));
    EXPECT_FALSE(screen->logInWithPassword());
    EXPECT_EQ(screen->passwordField()->field()->errorText(), QStringLiteral("رمز اشتباه است"));
    screen->passwordField()->setText(QStringLiteral("pw"));
    EXPECT_FALSE(screen->rememberBox()->isChecked());
    EXPECT_TRUE(screen->logInWithPassword());
    drainEvents();
    EXPECT_FALSE(shop().activeUser);
    EXPECT_EQ(AppProviders::user().activeUser->name, QStringLiteral("Renamed"));
    EXPECT_EQ(nav->routeNames(), QStringList{QStringLiteral("/home-screen")});
}

TEST_F(StaffScreensTest, AdministratorWithoutPasswordMustSetOne)
{
    putStaff("admin1", QStringLiteral("ادمین"));
    auto *screen = open<ChooseUserScreen>(QStringLiteral("/choose-user-screen"));
    screen->selectUser(*StaffSession::storedUser(QStringLiteral("admin1")));
    EXPECT_EQ(screen->passwordField(), nullptr);
    EXPECT_FALSE(screen->logInWithPassword());
    ASSERT_NE(screen->passwordPanel(), nullptr);
    EXPECT_FALSE(AppProviders::user().activeUser);
    screen->passwordPanel()->newPassword()->setText(QStringLiteral("new"));
    screen->passwordPanel()->repeatPassword()->setText(QStringLiteral("new"));
    EXPECT_TRUE(screen->passwordPanel()->confirm());
    drainEvents();
    EXPECT_TRUE(StaffSession::storedUser(QStringLiteral("admin1"))->checkPassword(QStringLiteral("new")));
    ASSERT_TRUE(AppProviders::user().activeUser);
    EXPECT_EQ(nav->routeNames(), QStringList{QStringLiteral("/home-screen")});
}

TEST_F(StaffScreensTest, CodeTabWithoutGatewaySaysSo)
{
    putStaff("u1", QStringLiteral("مدیر"));
    auto *screen = open<ChooseUserScreen>(QStringLiteral("/choose-user-screen"));
    screen->selectUser(*StaffSession::storedUser(QStringLiteral("u1")));
    EXPECT_EQ(screen->sendButton(), nullptr);
    EXPECT_NE(screen->findChild<QLabel *>(QStringLiteral("smsNotSet")), nullptr);
}

// A stored gateway file that the guarded parser refuses (nested too deep) is named on the
// panel that sets the gateway, reached from the settings screen; saving there writes a
// file that is taken again.
TEST_F(StaffScreensTest, TheSmsPanelSaysWhyItsStoredFileWasRefused)
{
    QDir().mkpath(QFileInfo(SmsGatewayConfig::filePath()).absolutePath());
    QFile file(SmsGatewayConfig::filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"baseUrl":"https://sms.example.com","userName":"9876543210","password":"p","x":)" + QByteArray(300, '[')
               + QByteArray(300, ']') + "}");
    file.close();
    ASSERT_FALSE(PayamitoApi::isConfigured());

    auto *screen = open<SettingScreen>(QStringLiteral("/SettingScreen"));
    ASSERT_NE(screen, nullptr);
    ButtonTile *tile = nullptr;
    for (ButtonTile *t : screen->findChildren<ButtonTile *>())
        for (QLabel *l : t->findChildren<QLabel *>())
            if (l->text() == QStringLiteral("ورود با پیامک"))
                tile = t;
    ASSERT_NE(tile, nullptr);
    walk::click(tile->control());
    QWidget *panel = nullptr;
    ASSERT_TRUE(walk::waitFor([&] { return (panel = walk::find(QStringLiteral("smsGatewayPanel"))) != nullptr; }));
    auto *message = panel->findChild<QLabel *>(QStringLiteral("smsMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->isVisible());
    EXPECT_TRUE(message->text().startsWith(QStringLiteral("تنظیمات پیامک خوانده نشد: "))) << message->text().toStdString();
    EXPECT_TRUE(message->text().contains(JsonGuard::LimitError(JsonGuard::LimitError::Kind::depth, {}).reason()));

    walk::typeInto(panel->findChild<CustomTextField *>(QStringLiteral("smsHost"))->lineEdit(), QStringLiteral("https://sms.example.com"));
    walk::typeInto(panel->findChild<CustomTextField *>(QStringLiteral("smsUser"))->lineEdit(), QStringLiteral("9876543210"));
    walk::typeInto(panel->findChild<CustomTextField *>(QStringLiteral("smsPassword"))->lineEdit(), QStringLiteral("secret"));
    walk::clickText(QStringLiteral("ذخیره"), panel);
    ASSERT_TRUE(walk::waitFor([] { return PayamitoApi::isConfigured(); }));
    QString why;
    ASSERT_TRUE(SmsGatewayConfig::load(&why));
    EXPECT_TRUE(why.isEmpty());
}

TEST_F(StaffScreensTest, CodeLoginThroughTheStandInGateway)
{
    QDateTime now = QDateTime::currentDateTime();
    Clock::setSource([&] { return now; });
    LocalHttpServer server;
    server.answer(SmsGateway::sendPath, {200, R"({"RetStatus":1})"});
    SmsGatewayConfig config;
    config.baseUrl = server.baseUrl();
    config.userName = QStringLiteral("9876543210");
    config.password = QStringLiteral("secret");
    ASSERT_TRUE(SmsGatewayConfig::save(config));
    User u = putStaff("u1", QStringLiteral("مدیر"));
    u.phone = QStringLiteral("0912345678");
    YurnBoxes::getUsers().put(yurn::Key(std::string("u1")), std::make_shared<User>(u));
    putStaff("u2", QStringLiteral("مدیر"));

    auto *screen = open<ChooseUserScreen>(QStringLiteral("/choose-user-screen"));
    screen->selectUser(*StaffSession::storedUser(QStringLiteral("u1")));
    ASSERT_NE(screen->sendButton(), nullptr);
    screen->tabs()->setCurrentIndex(1);
    drainEvents();
    screen->sendCode();
    EXPECT_EQ(int(screen->flow().state()), int(LoginFlow::SendState::refused));
    EXPECT_TRUE(screen->refusedLine()->isVisibleTo(screen));
    EXPECT_TRUE(server.requests.isEmpty());

    screen->selectUser(*StaffSession::storedUser(QStringLiteral("u2")));
    screen->tabs()->setCurrentIndex(1);
    drainEvents();
    EXPECT_FALSE(screen->refusedLine()->isVisibleTo(screen)) << "another user: nothing left of the last send";
    screen->sendCode();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->verifyButton()->isVisibleTo(screen); }, 20000));
    ASSERT_EQ(server.requests.size(), 1);
    QString code;
    for (const QByteArray &pair : server.requests.first().body.split('&'))
        if (pair.startsWith("text="))
            code = QUrl::fromPercentEncoding(pair.mid(5)).chopped(1);
    EXPECT_TRUE(screen->sendButton()->isDisabled());

    // After the minute the code is void: the screen's next tick takes the code field away.
    now = now.addSecs(61);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->verifyButton()->isVisibleTo(screen); }, 20000))
        << "the void code is still offered";
    now = now.addSecs(-61);

    screen->sendCode();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->verifyButton()->isVisibleTo(screen); }, 20000));
    for (const QByteArray &pair : server.requests.last().body.split('&'))
        if (pair.startsWith("text="))
            code = QUrl::fromPercentEncoding(pair.mid(5)).chopped(1);
    screen->codeField()->setText(QStringLiteral("0000"));
    EXPECT_FALSE(screen->logInWithCode());
    screen->codeField()->setText(utils::toPersianDigits(code));
    EXPECT_TRUE(screen->logInWithCode());
    drainEvents();
    ASSERT_TRUE(shop().activeUser);
    EXPECT_EQ(shop().activeUser->userId, QStringLiteral("u2"));
    EXPECT_EQ(nav->routeNames(), QStringList{QStringLiteral("/home-screen")});
}

} // namespace
