// What a cashier sees when a save fails: the message at the bottom of the window keeps
// its title and says, in Persian, what happened and what to do; the internal text goes to
// the error list only.

#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>

#include <cerrno>

#include "../yurn/engine_test_support.h"
#include "../services/lan/lan_fixture.h"
#include "bills/bill_fixture.h"
#include "common/widgets/custom_text_field.h"
#include "constants/user_messages.h"
#include "models/user.h"
#include "screens/side_bar/services/shop_record.h"
#include "screens/backup_screen/backup_screen.h"
#include "screens/bill_screen/add_bill_screen.h"
#include "screens/customer_screen/add_customer_screen.h"
#include "screens/orders_screen/add_order_screen.h"
#include "screens/orders_screen/parts/order_parts.h"
#include "screens/orders_screen/services/order_editor_state.h"
#include "screens/other_expenses_screen/other_expenses_screen.h"
#include "window_input.h"
#include "common/widgets/custom_float_action_button.h"
#include "constants/error_reasons.h"
#include "constants/snack_bar.h"
#include "constants/utils_ui.h"
#include "models/bug.h"
#include "screens/items_screen/add_item_screen.h"
#include "services/access_denied_dialog.h"
#include "services/yurn_boxes.h"
#include "shell_fixture.h"
#include "util/errors.h"

namespace {

class ErrorMessagesTest : public shell_test::ShellTest {
protected:
    void SetUp() override
    {
        env = std::make_shared<yurn::test::FaultyEnv>();
        env->skipSync = true;
        yurn::Yurn::instance().setEnv(env);
        ShellTest::SetUp();
        utils::installUiSeams(); // the messages go to the window's snack bar, as in the program
    }
    void TearDown() override
    {
        env->beforeWrite = nullptr;
        ShellTest::TearDown();
        yurn::Yurn::instance().setEnv(yurn::Env::posix());
    }

    // A press and release on the widget, sent through its window as a person's click.
    static void click(QWidget *widget)
    {
        QWidget *top = widget->window();
        QWindow *window = top->windowHandle();
        ASSERT_NE(window, nullptr);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, widget->mapTo(top, widget->rect().center()));
    }

    std::shared_ptr<yurn::test::FaultyEnv> env;
};

} // namespace

// An item saved on a full disk: the snack bar names the failed save and the full disk,
// with the way out; the engine's text is in the error list, not in the message.
TEST_F(ErrorMessagesTest, AFailedItemSaveSaysWhyAndWhatToDo)
{
    auto *screen = open<AddItemScreen>(QStringLiteral("/add-item-screen"));
    ASSERT_NE(screen, nullptr);
    screen->nameEdit()->setFocus();
    QTest::keyClicks(screen->nameEdit(), QStringLiteral("Espresso"));
    env->beforeWrite = [](const std::string &path) {
        throw yurn::FileError("write failed: " + path + ": No space left on device", ENOSPC);
    };
    click(screen->saveButton());
    testing_store::drainEvents();
    env->beforeWrite = nullptr;

    SnackBarHost *bar = SnackBarHost::of(&host);
    ASSERT_TRUE(bar->isShowing());
    const QString shown = bar->currentMessage();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("ذخیره آیتم انجام نشد\n"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(ErrorReasons::text(ErrorReasons::Cause::diskFull))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QLatin1String("No space left"))) << shown.toStdString();
    EXPECT_EQ(bar->currentType(), SnackType::error);
    EXPECT_EQ(YurnBoxes::getItem().length(), 0u);
}

// The access-denied dialog keeps its English title and Persian message, and says whom to
// ask; its one button closes it.
TEST_F(ErrorMessagesTest, AccessDeniedSaysWhomToAsk)
{
    navigator();
    AccessDeniedDialog *dialog = AccessDeniedDialog::showOver(&host);
    ASSERT_NE(dialog, nullptr);
    QTest::qWaitForWindowExposed(dialog);
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("accessDeniedTitle"))->text(), QStringLiteral("Access Denied"));
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("accessDeniedMessage"))->text(),
              QStringLiteral("شما اجازه دسترسی به این بخش را ندارید."));
    const auto *hint = dialog->findChild<QLabel *>(QStringLiteral("accessDeniedHint"));
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_TRUE(hint->text().contains(QStringLiteral("مدیر برنامه")));
    QPointer<AccessDeniedDialog> guard(dialog);
    click(dialog->findChild<QPushButton *>(QStringLiteral("accessDeniedBack")));
    testing_store::drainEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull() || !guard->isVisible());
}

namespace {

// What a failure showed: every message (its title and the detail under it) and every text
// of the windows open after it.
struct Told {
    QStringList messages;
    QStringList details;
    QStringList labels;
};

struct FullDiskCase {
    const char *name;
    QString title;                            // the message's title, as it stands
    std::function<void()> open;               // brings the screen to the press that saves
    std::function<void()> save;               // the press itself, through the window
    std::function<bool()> stored;             // whether anything was stored after all
};

} // namespace

// Every save a full disk refuses, taken through the window as a person takes it: the
// message keeps its title and says, in Persian, that the disk is full and what to do; no
// English reason, file name or path of the store reaches the person (the error list keeps
// them), in the message or in any text of the windows left open.
TEST_F(ErrorMessagesTest, EveryFailedSaveOnAFullDiskSaysWhyInPersian)
{
    const QString milkId = bill_fixture::storeWare(QStringLiteral("شیر"), 10, 4000, 6000.0)->wareId;
    bill_fixture::storeItem(QStringLiteral("لاته"), 85000);
    User ali;
    ali.userId = QStringLiteral("customer-ali");
    ali.name = QStringLiteral("Ali");
    YurnBoxes::getCustomers().put(ali.userId.toStdString(), std::make_shared<User>(ali));
    const auto visibleNamed = [](const QString &name) {
        return walk::find(name);
    };

    const QList<FullDiskCase> cases{
        {"bill", QStringLiteral("ذخیره فاکتور انجام نشد"),
         [&, this] {
             QVariantMap args;
             args.insert(QStringLiteral("type"), QStringLiteral("sale"));
             args.insert(QStringLiteral("oldCustomer"), QVariant::fromValue(ali));
             ASSERT_NE(open<AddBill>(QStringLiteral("/AddBill"), args), nullptr);
             QWidget *tile = visibleNamed(QStringLiteral("pickerTile"));
             ASSERT_NE(tile, nullptr);
             walk::click(tile);
         },
         [&] { walk::click(visibleNamed(QStringLiteral("saveBill"))); },
         [] { return YurnBoxes::getBills().length() != 0; }},
        {"order", QStringLiteral("ذخیره سفارش ناموفق بود"),
         [&, this] {
             auto *screen = open<AddOrderScreen>(QStringLiteral("/AddOrderScreen"));
             ASSERT_NE(screen, nullptr);
             auto *grid = screen->findChild<ItemSelectionPart *>();
             ASSERT_NE(grid, nullptr);
             ASSERT_GT(grid->model()->rowCount(), 0);
             walk::click(grid->view()->viewport(), Qt::LeftButton,
                         grid->view()->visualRect(grid->model()->index(0, 0)).center());
             ASSERT_TRUE(walk::waitFor([&] { return screen->state()->lines().size() == 1; }));
         },
         [&] { walk::click(visibleNamed(QStringLiteral("saveOrder"))); },
         [] { return YurnBoxes::getOrders().length() != 0; }},
        {"expense", QStringLiteral("ذخیره انجام نشد"),
         [&, this] {
             ASSERT_NE(open<OtherExpensesScreen>(QStringLiteral("/OtherExpensesScreen")), nullptr);
             walk::click(visibleNamed(QStringLiteral("addExpense")));
             ASSERT_TRUE(walk::waitFor([&] { return visibleNamed(QStringLiteral("expenseAmount")) != nullptr; }));
             walk::typeText(visibleNamed(QStringLiteral("expenseAmount")), QStringLiteral("45000"));
         },
         [&] { walk::click(visibleNamed(QStringLiteral("saveExpense"))); },
         [] { return YurnBoxes::getExpenses().length() != 0; }},
        {"customer", QStringLiteral("خطا در ذخیره‌سازی کاربر مشتری"),
         [&, this] {
             ASSERT_NE(open<AddCustomerScreen>(QStringLiteral("/addCustomerScreen")), nullptr);
             auto *name = qobject_cast<CustomTextField *>(visibleNamed(QStringLiteral("name")));
             ASSERT_NE(name, nullptr);
             walk::typeText(name->lineEdit(), QStringLiteral("Sara"));
         },
         [&] { walk::click(visibleNamed(QStringLiteral("saveCustomer"))); },
         [] { return YurnBoxes::getCustomers().length() != 1; }},
        {"backup settings", QStringLiteral("ذخیره تنظیمات پشتیبان‌گیری انجام نشد"),
         [&, this] { ASSERT_NE(open<BackupScreen>(QStringLiteral("backup-screen")), nullptr); },
         [&] {
             // On its box, at the start of the line (the right in a right-to-left page).
             QWidget *exitSwitch = visibleNamed(QStringLiteral("backupOnExit"));
             ASSERT_NE(exitSwitch, nullptr);
             walk::click(exitSwitch, Qt::LeftButton, QPoint(exitSwitch->width() - 10, exitSwitch->height() / 2));
         },
         [] { return ShopRecord::loadOrDefault().backupOnExit.value_or(false); }},
    };

    for (const FullDiskCase &c : cases) {
        SCOPED_TRACE(c.name);
        Told told;
        UserMessages::setDetailedSnackSink([&told](QObject *, const QString &message, const QString &detail, SnackType type) {
            if (type == SnackType::error) {
                told.messages << message;
                told.details << detail;
            }
        });
        c.open();
        if (HasFatalFailure())
            return;
        testing_store::drainEvents();
        env->beforeWrite = [](const std::string &path) {
            throw yurn::FileError("write failed: " + path + ": No space left on device", ENOSPC);
        };
        c.save();
        testing_store::drainEvents();
        env->beforeWrite = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            for (const QLabel *label : w->findChildren<QLabel *>())
                if (label->isVisible())
                    told.labels << label->text();
        }
        EXPECT_FALSE(c.stored()) << "a refused save stored something";
        ASSERT_FALSE(told.messages.isEmpty()) << "nothing was told";
        EXPECT_TRUE(told.messages.contains(c.title)) << told.messages.join(" | ").toStdString();
        EXPECT_TRUE(told.details.contains(ErrorReasons::text(ErrorReasons::Cause::diskFull)))
            << told.details.join(" | ").toStdString();
        for (const QStringList *texts : {&told.messages, &told.details, &told.labels})
            for (const QString &text : *texts)
                for (const char *english : {"No space left", "write failed", ".yurn", ".journal", "error"})
                    EXPECT_FALSE(text.contains(QLatin1String(english), Qt::CaseInsensitive))
                        << "shown: " << text.toStdString();
        // A dialog left open with what was typed is closed before the next case.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != &host && w->isVisible() && w->isWindow() && qobject_cast<QDialog *>(w))
                w->close();
        testing_store::drainEvents();
    }
}

// A device's order reaches the till while its disk is full: the cashier sees on the till's
// screen that it was not stored, and why, with the way out.
TEST_F(ErrorMessagesTest, AnOrderTheTillCannotStoreIsToldOnItsScreen)
{
    auto *screen = open<AddItemScreen>(QStringLiteral("/add-item-screen"));
    ASSERT_NE(screen, nullptr);
    const auto staff = lan_fixture::storeStaff(QStringLiteral("ali"), QStringLiteral("1234"));
    ServerProvider &server = ServerProvider::instance();
    server.setIpAndPort(QStringLiteral("127.0.0.1"), 0);
    server.initServer();
    server.startOrCloseServer();
    ASSERT_TRUE(server.isRunning());
    lan_fixture::Peer device;
    ASSERT_TRUE(device.connectTo(server.listeningPort()));
    Order o = *order_fixture::order({order_fixture::line(QStringLiteral("چای"), 1, 30000)});
    o.user = lan_fixture::deviceCopy(*staff);
    env->beforeWrite = [](const std::string &path) {
        throw yurn::FileError("write failed: " + path + ": No space left on device", ENOSPC);
    };
    device.send(lan_fixture::orderWire(o, QStringLiteral("1234")));
    ASSERT_TRUE(lan_fixture::waitUntil([&] { return !device.received.isEmpty(); }, 15000));
    testing_store::drainEvents();
    env->beforeWrite = nullptr;

    SnackBarHost *bar = SnackBarHost::of(&host);
    ASSERT_TRUE(bar->isShowing());
    const QString shown = bar->currentMessage();
    EXPECT_TRUE(shown.contains(QStringLiteral("در صندوق ذخیره نشد"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(ErrorReasons::text(ErrorReasons::Cause::diskFull))) << shown.toStdString();
    EXPECT_EQ(bar->currentType(), SnackType::error);
    EXPECT_FALSE(YurnBoxes::getOrders().containsKey(o.orderId.toStdString()));
    ServerProvider::reset();
}
