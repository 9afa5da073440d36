/*
 * Checks the deletion of orders and wares by date range, first through the storage functions and
 * then through the screen that asks before it deletes. The fixture seeds four orders on and around
 * the edges of one range, so the ids left afterwards tell which bound was applied. Called
 * directly, the functions compare exact times; the screen stretches the end to cover the whole
 * last day, which is why the same dates give 1 in one test and 2 in another. The last fixture
 * swaps the file layer before the store is set up, so that a deletion can be made to fail partway.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "common/time/clock.h"
#include "common/time/jalali_date_dialog.h"
#include "common/time/jalali_tools.h"
#include "common/widgets/action_button.h"
#include "common/widgets/custom_alert.h"
#include "common/widgets/drop_list_model.h"
#include "models/order.h"
#include "models/raw_ware.h"
#include "models/record_id.h"
#include "screens/side_bar/setting/storage_manage_screen/storage_manage_screen.h"
#include "screens/side_bar/setting/storage_manage_screen/storage_tools.h"
#include "services/yurn_boxes.h"
#include "constants/utils.h"
#include "shell_fixture.h"
#include "window_input.h"
#include "../yurn/engine_test_support.h"

#include <cerrno>

namespace {

// Local time at a full hour. With the default hour it is the midnight that begins the day, which
// matters for an end bound: jalali(1402, 1, 10) lies before everything later on the 10th.
QDateTime jalali(int y, int m, int d, int hour = 0)
{
    return QDateTime(JalaliTools::fromJalali(y, m, d), QTime(hour, 0), Qt::LocalTime);
}

// The id is also the key, so putting an id again replaces the record instead of adding a second
// one.
void putOrder(const QString &id, const QDateTime &date)
{
    auto o = std::make_shared<Order>();
    o->orderId = id;
    o->orderDate = DateTimes::fromQDateTime(date);
    YurnBoxes::getOrders().put(id.toStdString(), o);
}

// Keeps the order in which the box gives its values, and the comparisons below check that order
// too.
QStringList orderIds()
{
    QStringList ids;
    for (const auto &o : YurnBoxes::getOrders().values())
        ids << o->orderId;
    return ids;
}

class StorageTest : public shell_test::ShellTest {
protected:
    // The base set-up comes first, before the boxes are used. For the range 1402/01/01 to
    // 1402/01/10 the orders lie exactly on the start, well inside, at 09:00 on the last day, and
    // twelve hours before the start.
    void SetUp() override
    {
        ShellTest::SetUp();
        putOrder(QStringLiteral("a-start-midnight"), jalali(1402, 1, 1));
        putOrder(QStringLiteral("b-inside"), jalali(1402, 1, 5, 12));
        putOrder(QStringLiteral("c-end-day-morning"), jalali(1402, 1, 10, 9));
        putOrder(QStringLiteral("d-before"), jalali(1401, 12, 29, 12));
    }
    // Optional because the storage functions accept a missing bound. Both values are midnights.
    const std::optional<QDateTime> start = jalali(1402, 1, 1);
    const std::optional<QDateTime> end = jalali(1402, 1, 10);
};

} // namespace

TEST_F(StorageTest, RangeIsStrictAndTheEndDayCountsFromItsMidnight)
{
    // Just b-inside counts: the first order equals the start, and the one at 09:00 on the 10th is
    // later than the end at 00:00.
    EXPECT_EQ(StorageTools::countInRange(StorageTools::Kind::orders, start, end), 1);
    // A missing bound does not mean an open range. Without both ends nothing is deleted and the
    // result is 0.
    EXPECT_EQ(StorageTools::deleteOrders(std::nullopt, end), 0);
    EXPECT_EQ(StorageTools::deleteOrders(start, std::nullopt), 0);
    EXPECT_EQ(orderIds().size(), 4);
    EXPECT_EQ(StorageTools::deleteOrders(start, end), 1);
    EXPECT_EQ(orderIds(), (QStringList{"a-start-midnight", "c-end-day-morning", "d-before"}));
}

TEST_F(StorageTest, WaresGoByCreationDateNotByLastChange)
{
    auto w = std::make_shared<RawWare>();
    w->wareId = newRecordId();
    // The two wares have their dates crossed: this one is created inside the range and changed
    // outside it, the next one the reverse. Going by the wrong date would still delete one ware,
    // so the id of the survivor is checked as well as the count.
    w->createDate = DateTimes::fromQDateTime(jalali(1402, 1, 3, 8));
    w->modifiedDate = DateTimes::fromQDateTime(jalali(1403, 1, 3, 8));
    YurnBoxes::getRawWare().put(w->wareId.toStdString(), w);
    auto later = std::make_shared<RawWare>();
    later->wareId = newRecordId();
    later->createDate = DateTimes::fromQDateTime(jalali(1403, 1, 3, 8));
    later->modifiedDate = DateTimes::fromQDateTime(jalali(1402, 1, 3, 8));
    YurnBoxes::getRawWare().put(later->wareId.toStdString(), later);
    EXPECT_EQ(StorageTools::deleteWares(start, end), 1);
    ASSERT_EQ(YurnBoxes::getRawWare().length(), 1u);
    EXPECT_EQ(YurnBoxes::getRawWare().getAt(0)->wareId, later->wareId);
    // Two of the orders lie on days in the same range, and deleting wares must not reach them.
    EXPECT_EQ(YurnBoxes::getOrders().length(), 4u);
}

TEST_F(StorageTest, ScreenAsksWithTheCountAndReportsTheResult)
{
    navigator().open(QStringLiteral("/SettingScreen")); // reached from the settings
    auto *screen = open<StorageManageScreen>(QStringLiteral("/storage-manage-screen"));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->kind(), QStringLiteral("سفارش‌ها"));

    // No range: nothing is deleted and the screen says why.
    screen->operationButtonFunc();
    EXPECT_EQ(screen->confirmation(), nullptr);
    EXPECT_EQ(orderIds().size(), 4);
    EXPECT_TRUE(snackTexts().contains(QStringLiteral("محدوده زمانی انتخاب نشده است")));

    // The chosen days count whole: the morning of the last day is inside the range.
    screen->setRange(JalaliTools::fromJalali(1402, 1, 1), JalaliTools::fromJalali(1402, 1, 10));
    EXPECT_EQ(screen->rangeLabel()->text(), QStringLiteral("از ۱۴۰۲/۰۱/۰۱ تا پایان ۱۴۰۲/۰۱/۱۰"));
    screen->operationButtonFunc();
    CustomAlert *alert = screen->confirmation();
    ASSERT_NE(alert, nullptr);
    // The count is 2: b-inside and the order on the morning of the 10th. The order exactly at the
    // starting midnight is still left out.
    const QString asked = QStringLiteral("۲ رکورد از «سفارش‌ها» از ۱۴۰۲/۰۱/۰۱ تا پایان ۱۴۰۲/۰۱/۱۰"
                                         " حذف خواهد شد و قابل بازگشت نیست. آیا مطمئن هستید؟");
    EXPECT_EQ(StorageManageScreen::confirmationText(2, QStringLiteral("سفارش‌ها"), JalaliTools::fromJalali(1402, 1, 1),
                                                    JalaliTools::fromJalali(1402, 1, 10)),
              asked);
    EXPECT_FALSE(alert->findChildren<QLabel *>().isEmpty());
    // Searches the dialog's labels for the whole sentence, so the test does not depend on which
    // label carries it.
    bool shown = false;
    for (QLabel *l : alert->findChildren<QLabel *>())
        shown = shown || l->text() == asked;
    EXPECT_TRUE(shown) << "the question names the count, the kind and the range";
    // "خیر" deletes nothing.
    QTest::mouseClick(alert->noButton(), Qt::LeftButton);
    // Lets the events that follow the click run before the box is read; without this, an unwanted
    // deletion still waiting in the queue could go unnoticed.
    testing_store::drainEvents();
    EXPECT_EQ(orderIds().size(), 4);

    // Refusing ended the first question, so the operation has to ask again before it may delete.
    screen->operationButtonFunc();
    ASSERT_NE(screen->confirmation(), nullptr);
    QTest::mouseClick(screen->confirmation()->yesButton(), Qt::LeftButton);
    testing_store::drainEvents();
    EXPECT_EQ(orderIds(), (QStringList{"a-start-midnight", "d-before"}));
    EXPECT_TRUE(snackTexts().contains(QStringLiteral("۲ رکورد حذف شد")));
    // After a complete deletion the screen closes itself and returns to the route opened at the
    // top of this test.
    EXPECT_EQ(nav->currentSettings().name, QStringLiteral("/SettingScreen"));
}

// As a person does it: the range chosen in the picker, then one click on "اجرا عملیات"
// asks at once, on a wide window and on a small one.
TEST_F(StorageTest, OneClickRunsTheOperationOnceTheRangeIsChosen)
{
    // Fixes today in the month 1402/01, so that the days 5 and 10 clicked in the picker give the
    // dates expected in the label.
    Clock::setSource([] { return jalali(1402, 1, 20, 12); });
    for (const QSize size : {QSize(1280, 800), QSize(800, 600)}) {
        SCOPED_TRACE(size.width());
        // The previous pass deleted these two orders, so each pass puts them back. In the first
        // pass they just overwrite the seeded ones.
        putOrder(QStringLiteral("b-inside"), jalali(1402, 1, 5, 12));
        putOrder(QStringLiteral("c-end-day-morning"), jalali(1402, 1, 10, 9));
        navigator(size).open(QStringLiteral("/SettingScreen"));
        auto *screen = open<StorageManageScreen>(QStringLiteral("/storage-manage-screen"), {}, size);
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen->window()));
        walk::click(walk::find(QStringLiteral("rangePicker"), screen));
        JalaliRangeDialog *picker = nullptr;
        // The picker is a separate top-level window, so it is looked for by type among the visible
        // ones, for up to five seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<JalaliRangeDialog *>(w); d && d->isVisible())
                    picker = d;
            return picker != nullptr;
        }, 5000)) << "a click on the range opens no picker";
        // The name Qt gives to the day grid inside QCalendarWidget; clicking real cells needs this
        // inner view.
        auto *days = picker->calendar()->findChild<QAbstractItemView *>(QStringLiteral("qt_calendar_calendarview"));
        ASSERT_NE(days, nullptr);
        for (const int day : {5, 10}) {
            // The first cell of that number: the days before it belong to the month before,
            // and are all later in their month.
            QModelIndex cell;
            // Goes row by row, and both loop conditions end the search at the first match, so a
            // same-numbered day of the following month further down cannot replace it.
            for (int r = 0; r < days->model()->rowCount() && !cell.isValid(); ++r)
                for (int c = 0; c < days->model()->columnCount() && !cell.isValid(); ++c) {
                    const QString text = days->model()->index(r, c).data().toString();
                    // Accepts both forms of the number, such as 5 and ۵, so the test does not
                    // depend on the digits the calendar shows.
                    if (text == QString::number(day) || text == utils::toPersianDigits(QString::number(day)))
                        cell = days->model()->index(r, c);
                }
            ASSERT_TRUE(cell.isValid()) << day;
            // visualRect gives viewport coordinates, so the click is sent to the viewport and not
            // to the view itself. The first click sets the start of the range, the second its end.
            walk::click(days->viewport(), Qt::LeftButton, days->visualRect(cell).center());
        }
        walk::clickText(QStringLiteral("تأیید"), picker);
        EXPECT_EQ(screen->rangeLabel()->text(), QStringLiteral("از ۱۴۰۲/۰۱/۰۵ تا پایان ۱۴۰۲/۰۱/۱۰"));

        walk::click(walk::find(QStringLiteral("runOperation"), screen));
        // Checked without waiting, because a single click must already have created the question.
        // Just its appearance on screen is given time below.
        ASSERT_NE(screen->confirmation(), nullptr) << "the first click asked nothing";
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen->confirmation() && screen->confirmation()->isVisible(); }, 5000));
        walk::click(screen->confirmation()->yesButton());
        testing_store::drainEvents();
        // The range now starts on the 5th, so the first order stays because it is four days too
        // early, not because it lies on the bound.
        EXPECT_EQ(orderIds(), (QStringList{"a-start-midnight", "d-before"}));
    }
}

TEST_F(StorageTest, TheChosenKindIsWhatTheFaceShowsAndWhatIsDeleted)
{
    auto *screen = open<StorageManageScreen>(QStringLiteral("/storage-manage-screen"));
    ASSERT_NE(screen, nullptr);
    auto w = std::make_shared<RawWare>();
    w->wareId = newRecordId();
    // Inside the range used below, as are two of the seeded orders, so deleting by the wrong kind
    // would show in both counts.
    w->createDate = DateTimes::fromQDateTime(jalali(1402, 1, 3, 8));
    YurnBoxes::getRawWare().put(w->wareId.toStdString(), w);

    // Entry 0 is the wares; the screen starts on orders, as an earlier test checks. The choice has
    // to reach kind(), the visible face, the question and the deletion alike.
    screen->kindChoice()->choose(0);
    EXPECT_EQ(screen->kind(), QStringLiteral("کالاها"));
    EXPECT_TRUE(screen->kindChoice()->faceText().startsWith(QStringLiteral("کالاها")))
        << screen->kindChoice()->faceText().toStdString();
    screen->setRange(JalaliTools::fromJalali(1402, 1, 1), JalaliTools::fromJalali(1402, 1, 10));
    screen->operationButtonFunc();
    ASSERT_NE(screen->confirmation(), nullptr);
    bool namesKind = false;
    for (QLabel *l : screen->confirmation()->findChildren<QLabel *>())
        namesKind = namesKind || l->text().contains(QStringLiteral("«کالاها»"));
    EXPECT_TRUE(namesKind);
    QTest::mouseClick(screen->confirmation()->yesButton(), Qt::LeftButton);
    testing_store::drainEvents();
    EXPECT_EQ(YurnBoxes::getRawWare().length(), 0u);
    EXPECT_EQ(orderIds().size(), 4) << "orders stay when wares are chosen";
}

namespace {

// The same screen over a file layer whose writes fail on demand.
class StorageFaultTest : public StorageTest {
protected:
    // The file layer is replaced before the base set-up, so that the store works through it from
    // the start. With no hook set yet, seeding the orders succeeds.
    void SetUp() override
    {
        yurn::Yurn::instance().setEnv(env);
        StorageTest::SetUp();
    }
    void TearDown() override
    {
        // The hook goes first so that writes during the base tear-down cannot throw. The sink is
        // cleared because it refers to a local list of the test body, which no longer exists here.
        // The normal file layer returns last, once the base has finished with this one, since the
        // engine instance is shared with later tests.
        env->beforeWrite = nullptr;
        UserMessages::setDetailedSnackSink({});
        StorageTest::TearDown();
        yurn::Yurn::instance().setEnv(yurn::Env::posix());
    }
    // Held here as well as given to the engine, so a test can set or clear beforeWrite while the
    // store is in use.
    std::shared_ptr<yurn::test::FaultyEnv> env = std::make_shared<yurn::test::FaultyEnv>();
};

} // namespace

// A deletion of 2,502 orders whose disk fills after the first batch: the person reads how
// many went and how many are left (never "not done"), the screen stays, and running it
// again deletes the rest.
TEST_F(StorageFaultTest, ADeletionCutByAFullDiskSaysWhatWentAndRunningItAgainFinishesIt)
{
    std::vector<std::pair<yurn::Key, std::shared_ptr<Order>>> orders;
    // All of these fall on 1402/01/06, inside the range. With b-inside and the order on the 10th,
    // the deletion has 2500 + 2 = 2502 records to remove.
    for (int i = 0; i < 2500; ++i) {
        auto o = std::make_shared<Order>();
        o->orderId = QStringLiteral("bulk-%1").arg(i);
        o->orderDate = DateTimes::fromQDateTime(jalali(1402, 1, 6, 10));
        orders.emplace_back(o->orderId.toStdString(), o);
    }
    YurnBoxes::getOrders().putAll(orders);
    QStringList details;
    // Fills both lists together so that an index found in one also fits the other: details[at]
    // below must belong to snacks[at]. It still records into snacks, which snackTexts() reads.
    UserMessages::setDetailedSnackSink([&](QObject *, const QString &m, const QString &detail, SnackType t) {
        snacks.append({m, t});
        details << detail;
    });
    auto *screen = open<StorageManageScreen>(QStringLiteral("/storage-manage-screen"));
    ASSERT_NE(screen, nullptr);
    screen->setRange(JalaliTools::fromJalali(1402, 1, 1), JalaliTools::fromJalali(1402, 1, 10));
    // Set after the seeding and the opening of the screen, so those writes are not counted. The
    // first write to the order file passes and later ones throw a disk-full error; writes to other
    // files go through.
    int writes = 0;
    env->beforeWrite = [&writes](const std::string &path) {
        if (path.find("/order_db.yurn") != std::string::npos && ++writes > 1)
            throw yurn::FileError("write failed: " + path + ": No space left on device", ENOSPC);
    };
    walk::click(walk::find(QStringLiteral("runOperation"), screen));
    ASSERT_NE(screen->confirmation(), nullptr);
    walk::click(screen->confirmation()->yesButton());
    testing_store::drainEvents();
    // Cleared before the checks, so the second run can write again.
    env->beforeWrite = nullptr;

    EXPECT_FALSE(snackTexts().contains(QStringLiteral("حذف داده‌ها انجام نشد"))) << snackTexts().join(u'|').toStdString();
    // Stays at -1 if no message says the work was left half done, and the fatal check below then
    // stops the test before it is used as an index.
    qsizetype at = -1;
    for (qsizetype i = 0; i < snacks.size(); ++i)
        if (snackTexts()[i].contains(QStringLiteral("نیمه‌کاره ماند")))
            at = i;
    ASSERT_GE(at, 0) << snackTexts().join(u'|').toStdString();
    EXPECT_EQ(snackTexts()[at], QStringLiteral("حذف ") + utils::showCount(2502) + QStringLiteral(" رکورد از «سفارش‌ها» از ۱۴۰۲/۰۱/۰۱ تا پایان ۱۴۰۲/۰۱/۱۰ نیمه‌کاره ماند"));
    // The first batch removed 1000 records, which leaves 2502 - 1000 = 1502. Just the beginning is
    // compared because the reason follows it, and that must mention the disk.
    EXPECT_TRUE(details[at].startsWith(QStringLiteral("%1 رکورد از %2 رکورد این بازه حذف شد و %3 رکورد هنوز مانده است.").arg(utils::showCount(1000), utils::showCount(2502), utils::showCount(1502))))
        << details[at].toStdString();
    EXPECT_TRUE(details[at].contains(QStringLiteral("دیسک"))) << details[at].toStdString();
    // The two orders outside the range plus the 1502 not yet deleted, 1504 in all, so the failed
    // batch removed nothing.
    EXPECT_EQ(YurnBoxes::getOrders().length(), 2u + 1502u);
    EXPECT_TRUE(screen->isVisible()) << "the screen stays for another run";

    // Run again: the rest goes.
    walk::click(walk::find(QStringLiteral("runOperation"), screen));
    ASSERT_NE(screen->confirmation(), nullptr);
    walk::click(screen->confirmation()->yesButton());
    testing_store::drainEvents();
    EXPECT_EQ(orderIds(), (QStringList{"a-start-midnight", "d-before"}));
    EXPECT_TRUE(snackTexts().contains(utils::showCount(1502) + QStringLiteral(" رکورد حذف شد"))) << snackTexts().join(u'|').toStdString();
}
