// Every write a shell screen makes can fail (a full disk, a read-only folder): the
// failure reaches the user through the error path, nothing crashes, nothing is reported
// as done, and what was stored stays as it was. The disk is filled by the engine's
// fault-injecting file layer.

#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cerrno>

#include "../yurn/engine_test_support.h"
#include "common/widgets/action_button.h"
#include "common/widgets/custom_alert.h"
#include "common/widgets/custom_text_field.h"
#include "constants/error_handler.h"
#include "models/order.h"
#include "models/record_id.h"
#include "screens/note_list_screen/add_task_panel.h"
#include "screens/note_list_screen/note_list_screen.h"
#include "screens/note_list_screen/to_do_tile.h"
#include "screens/note_list_screen/to_do_tools.h"
#include "screens/side_bar/services/shop_record.h"
#include "providers/user_provider.h"
#include "screens/side_bar/setting/setting_rows.h"
#include "screens/side_bar/setting/setting_screen.h"
#include "screens/side_bar/notification_screen/notice_detail_panel.h"
#include "screens/side_bar/notification_screen/notice_screen.h"
#include "screens/side_bar/notification_screen/start_notices_view.h"
#include "screens/side_bar/setting/storage_manage_screen/storage_manage_screen.h"
#include "services/start_notices.h"
#include "constants/utils.h"
#include "screens/side_bar/shop_info/shop_info_screen.h"
#include "common/time/jalali_tools.h"
#include "services/yurn_boxes.h"
#include "shell_fixture.h"
#include "util/errors.h"
#include "waiter_app/app_type_screen.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>

namespace {

// Puts a file layer that can fail under the store and collects what the error handler prints.
// Tests prepare their records while writes still work, call fillDisk(), act as the user would, and
// then check the message with expectReported() and the stored data.
class FullDiskTest : public shell_test::ShellTest {
protected:
    void SetUp() override
    {
        env = std::make_shared<yurn::test::FaultyEnv>();
        env->skipSync = true;
        // The file layer is set before the base SetUp, so that what is opened there already goes
        // through it. With no `beforeWrite` hook set yet, those writes succeed.
        yurn::Yurn::instance().setEnv(env);
        // The sink holds a pointer to this fixture, so TearDown has to remove it before the
        // fixture is destroyed.
        ErrorHandler::setLineSink([this](const QString &line) { printed << line; });
        ShellTest::SetUp();
    }
    void TearDown() override
    {
        // The hook is cleared first, so that writes made while the base class closes down do not
        // fail. The normal file layer returns last, after the base class is done with this one.
        env->beforeWrite = nullptr;
        ShellTest::TearDown();
        ErrorHandler::setLineSink({});
        yurn::Yurn::instance().setEnv(yurn::Env::posix());
    }

    // From now on every write fails as on a full disk.
    void fillDisk()
    {
        // The hook throws before the write takes place, so the file is left as it was. The text
        // "No space left on device" is what expectReported() later looks for in the printed lines.
        env->beforeWrite = [](const std::string &path) {
            throw yurn::FileError("write failed: " + path + ": No space left on device", ENOSPC);
        };
    }

    // The user was told, and the failure was printed with its cause.
    void expectReported(const QString &message)
    {
        bool errorSnack = false;
        // Both text and type must match in one and the same message, so the right words shown as a
        // success do not count. The second expectation checks the other channel: the cause goes to
        // the printed lines.
        for (const auto &s : snacks)
            errorSnack = errorSnack || (s.message == message && s.type == SnackType::error);
        EXPECT_TRUE(errorSnack) << message.toStdString() << " not shown; shown: " << snackTexts().join(" | ").toStdString();
        EXPECT_TRUE(printed.join('\n').contains(QStringLiteral("No space left on device")));
    }

    // Shared with the engine, so a test can change `beforeWrite` while the store is in use.
    std::shared_ptr<yurn::test::FaultyEnv> env;
    QStringList printed;
};

} // namespace

TEST_F(FullDiskTest, TickingAndAddingANote)
{
    // A fixed time keeps the note's dates independent of when the test runs.
    const QDateTime now(QDate(2025, 3, 10), QTime(9, 0), Qt::LocalTime);
    Clock::setSource([&] { return now; });
    auto stored = std::make_shared<Note>(ToDoTools::makeNote(QStringLiteral("شیر"), QString(), now, now));
    YurnBoxes::getNotes().put(stored->noteId->toStdString(), stored);
    auto *screen = open<NoteListScreen>(QStringLiteral("/NoteListScreen"));
    ASSERT_NE(screen, nullptr);
    testing_store::drainEvents();
    auto *tile = screen->findChild<ToDoTile *>(QStringLiteral("toDoTile"));
    ASSERT_NE(tile, nullptr);

    fillDisk();
    tile->checkBox()->click();
    testing_store::drainEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    expectReported(QStringLiteral("ذخیره یادداشت انجام نشد"));
    // The note is read back from the box, not from the tile: a tick that could not be saved must
    // not remain in the stored note either.
    EXPECT_FALSE(YurnBoxes::getNotes().getAt(0)->isDone);

    // Both halves expect the same message, so the first one has to go, or it would satisfy the
    // second check.
    snacks.clear();
    screen->openAddTask();
    AddTaskPanel *panel = screen->addTaskPanel();
    ASSERT_NE(panel, nullptr);
    panel->titleField()->setText(QStringLiteral("خرید شکر"));
    QTest::mouseClick(panel->findChild<ActionButton *>(QStringLiteral("addNote")), Qt::LeftButton);
    testing_store::drainEvents();
    expectReported(QStringLiteral("ذخیره یادداشت انجام نشد"));
    // The one note left is the one stored before the disk filled up; the new title was not added
    // to the box.
    EXPECT_EQ(YurnBoxes::getNotes().length(), 1u);
    EXPECT_TRUE(panel->isVisible()) << "the panel stays with what was typed";
}

TEST_F(FullDiskTest, ChoosingTheAppType)
{
    navigator().open(QStringLiteral("/app-type-screen"));
    testing_store::drainEvents();
    fillDisk();
    EXPECT_FALSE(AppTypeScreen::choose(QStringLiteral("waiter"), nav->currentPage()));
    testing_store::drainEvents();
    expectReported(QStringLiteral("ذخیره نوع برنامه انجام نشد"));
    EXPECT_EQ(nav->currentSettings().name, QStringLiteral("/app-type-screen")) << "the choice stays on screen";
    const auto shop = ShopRecord::load();
    // Two outcomes are accepted, no shop record at all or a record without a type, since both mean
    // that the choice was not stored.
    EXPECT_TRUE(!shop || !shop->appType.has_value());
    EXPECT_FALSE(AppProviders::user().appType.has_value());
}

TEST_F(FullDiskTest, SavingTheShopInformation)
{
    // A page is opened beneath the shop screen, so that if saving closed the screen, the route
    // checked at the end would be a different one.
    navigator().open(QStringLiteral("/SettingScreen"));
    auto *screen = open<ShopInfoScreen>(QStringLiteral("/ShopInfoScreen"));
    ASSERT_NE(screen, nullptr);
    // Taken while the disk still has room, as the value the record must still hold after the
    // failed save.
    const QString before = ShopRecord::loadOrDefault().shopName;
    screen->field(QStringLiteral("shopName"))->setText(QStringLiteral("کافه تازه"));
    fillDisk();
    screen->save();
    testing_store::drainEvents();
    expectReported(QStringLiteral("ذخیره اطلاعات فروشگاه انجام نشد"));
    EXPECT_EQ(ShopRecord::loadOrDefault().shopName, before);
    EXPECT_NE(AppProviders::user().shopName, QStringLiteral("کافه تازه")) << "the app-wide state follows the store";
    EXPECT_EQ(nav->currentSettings().name, QStringLiteral("/ShopInfoScreen")) << "the screen stays open";
}

TEST_F(FullDiskTest, SavingTheSettings)
{
    auto *screen = open<SettingScreen>(QStringLiteral("/SettingScreen"));
    ASSERT_NE(screen, nullptr);
    // The new discount is entered while writes still work, so only the store call below meets the
    // full disk.
    screen->discountRow()->findChild<QLineEdit *>()->setText(QStringLiteral("12"));
    fillDisk();
    screen->storeInfoShop();
    testing_store::drainEvents();
    expectReported(QStringLiteral("ذخیره تنظیمات انجام نشد"));
}

TEST_F(FullDiskTest, DeletingOldRecords)
{
    auto order = std::make_shared<Order>();
    order->orderId = newRecordId();
    // The fifth day of the month lies inside the range from the first to the tenth set below, so
    // this order is one of those to be deleted.
    order->orderDate = DateTimes::fromQDateTime(
        QDateTime(JalaliTools::fromJalali(1402, 1, 5), QTime(12, 0), Qt::LocalTime));
    YurnBoxes::getOrders().put(order->orderId.toStdString(), order);
    navigator().open(QStringLiteral("/SettingScreen"));
    auto *screen = open<StorageManageScreen>(QStringLiteral("/storage-manage-screen"));
    ASSERT_NE(screen, nullptr);
    screen->setRange(JalaliTools::fromJalali(1402, 1, 1), JalaliTools::fromJalali(1402, 1, 10));
    // This only asks; the deletion starts with the yes button. The disk is therefore filled
    // between the two, once the question is open.
    screen->operationButtonFunc();
    ASSERT_NE(screen->confirmation(), nullptr);
    fillDisk();
    QTest::mouseClick(screen->confirmation()->yesButton(), Qt::LeftButton);
    testing_store::drainEvents();
    expectReported(QStringLiteral("حذف داده‌ها انجام نشد"));
    EXPECT_EQ(YurnBoxes::getOrders().length(), 1u);
    // This is the success message for one deleted record, and it must not appear next to the
    // error.
    EXPECT_FALSE(snackTexts().contains(QStringLiteral("۱ رکورد حذف شد")));
    EXPECT_EQ(nav->currentSettings().name, QStringLiteral("/storage-manage-screen"));
}

// A date-range deletion a full disk cuts part way is told where it stays until closed:
// a panel over the window with the whole message, kept as a notice the notices list holds
// (and the next start shows until it is closed).
TEST_F(FullDiskTest, ARangeDeletionCutPartWayIsToldInAPanelThatStaysAndAmongTheNotices)
{
    StartNoticesView::tellWhileRunning(&host);
    std::vector<std::pair<yurn::Key, std::shared_ptr<Order>>> orders;
    // All 1500 orders fall on one day inside the range. The number is larger than one deletion
    // batch: the message is expected to name 1000 records and 500, the two parts of 1500.
    for (int i = 0; i < 1500; ++i) {
        auto order = std::make_shared<Order>();
        order->orderId = QStringLiteral("in-%1").arg(i);
        order->orderDate = DateTimes::fromQDateTime(QDateTime(JalaliTools::fromJalali(1402, 1, 5), QTime(12, 0), Qt::LocalTime));
        orders.emplace_back(order->orderId.toStdString(), order);
    }
    YurnBoxes::getOrders().putAll(orders);
    navigator().open(QStringLiteral("/SettingScreen"));
    auto *screen = open<StorageManageScreen>(QStringLiteral("/storage-manage-screen"));
    ASSERT_NE(screen, nullptr);
    screen->setRange(JalaliTools::fromJalali(1402, 1, 1), JalaliTools::fromJalali(1402, 1, 10));
    screen->operationButtonFunc();
    ASSERT_NE(screen->confirmation(), nullptr);
    // The first batch goes in; the disk is full at the second.
    env->beforeWrite = [writes = std::make_shared<int>(0)](const std::string &path) {
        // Only writes to the order file are counted, and the count is raised only when the path
        // matches: the first passes, the second and later ones throw. Other files stay writable,
        // so the notice can be kept. The counter sits behind a shared pointer so that copies of
        // the hook share one count.
        if (path.find("/order_db.yurn") != std::string::npos && ++*writes > 1)
            throw yurn::FileError("write failed: " + path + ": No space left on device", ENOSPC);
    };
    QTest::mouseClick(screen->confirmation()->yesButton(), Qt::LeftButton);
    // The test relies on the second batch being tried before the click returns, since the hook is
    // removed here. Later writes, such as marking the notice as read, then succeed.
    env->beforeWrite = nullptr;
    QPointer<NoticeDetailPanel> panel;
    // The panel may come up some time after the click, so it is searched for again on each try.
    // The QPointer turns null when the panel is deleted, which the wait near the end uses to see
    // that closing removed it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (panel = host.findChild<NoticeDetailPanel *>()) && panel->isVisible(); }, 15000))
        << "not told in a panel";
    auto *content = panel->findChild<QLabel *>(QStringLiteral("noticeContent"));
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(content->text().contains(utils::showCount(1000))) << content->text().toStdString();
    EXPECT_TRUE(content->text().contains(utils::showCount(500))) << content->text().toStdString();
    EXPECT_TRUE(content->text().contains(QStringLiteral("دیسک"))) << content->text().toStdString();
    // The label's visible part is compared with the height its text needs at its width, so a
    // message that is cut off fails. The wait's own result is ignored because the expectation
    // after it reports both heights.
    QTest::qWaitFor([&] { return content->visibleRegion().boundingRect().height() >= content->heightForWidth(content->width()); },
                    10000);
    EXPECT_GE(content->visibleRegion().boundingRect().height(), content->heightForWidth(content->width()));
    const QList<Notice> kept = StartNotices::unseen();
    ASSERT_EQ(kept.size(), 1) << "kept for the next start";
    EXPECT_EQ(kept[0].content.value_or(QString()), content->text());

    // It stays until closed; closed, it is read, and stays among the notices.
    testing_store::drainEvents();
    EXPECT_TRUE(panel && panel->isVisible());
    QTest::mouseClick(panel->closeButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.isNull(); }, 15000));
    EXPECT_TRUE(StartNotices::unseen().isEmpty());
    auto *notices = open<NoticeScreen>(QStringLiteral("/notification-screen"));
    ASSERT_NE(notices, nullptr);
    // Closing marked the notice as read but did not remove it, so the list still has its one tile.
    EXPECT_EQ(notices->tileCount(), 1);
    StartNotices::setSink({});
}
