#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTabBar>
#include <QtTest/QTest>

#include <algorithm>

#include <gtest/gtest.h>

#include "../shell_fixture.h"
#include "backup_test_support.h"
#include "window_input.h"
#include <QProgressBar>
#include <QScrollArea>
#include "constants/utils.h"
#include "screens/backup_screen/services/backup_tools.h"
#include "screens/backup_screen/services/store_marks.h"
#include "screens/orders_screen/order_screen.h"
#include "screens/splash_screen/splash_screen.h"
#include "screens/splash_screen/splash_tools.h"
#include <QToolButton>
#include "common/widgets/custom_text_field.h"
#include "models/shop.h"
#include "screens/backup_screen/backup_screen.h"
#include "screens/backup_screen/load_backup_screen.h"
#include "screens/backup_screen/widgets/backup_tiles.h"
#include "screens/backup_screen/widgets/newer_stored_question.h"
#include "screens/bill_screen/services/bill_tools.h"
#include "services/stocked_save/stocked_save.h"
#include "screens/home_screen/services/program_exit.h"
#include "main_window.h"
#include "common/widgets/custom_alert.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "common/time/clock.h"
#include "common/widgets/action_button.h"
#include "constants/user_messages.h"
#include <QApplication>
#include <QRegularExpression>
#include "constants/error_reasons.h"
#include "screens/side_bar/services/shop_record.h"
#include "services/address.h"
#include "services/yurn_boxes.h"

using namespace backup_test;

namespace {

class BackupScreensTest : public shell_test::ShellTest {
protected:
    void TearDown() override
    {
        BackupScreen::setFolderPicker({});
        LoadBackupScreen::setFilePicker({});
        shell_test::ShellTest::TearDown();
    }

    void putOrder(const QString &id, std::int64_t number)
    {
        auto o = std::make_shared<Order>();
        o->orderId = id;
        o->billNumber = number;
        YurnBoxes::getOrders().put(id.toStdString(), o);
    }
    void putWare(const QString &id, const QString &name, const QDateTime &modified)
    {
        auto w = std::make_shared<RawWare>();
        w->wareId = id;
        w->wareName = name;
        w->modifiedDate = DateTimes::fromQDateTime(modified);
        YurnBoxes::getRawWare().put(id.toStdString(), w);
    }
    QString currentRoute() const
    {
        return nav && nav->currentPage() ? nav->currentPage()->settings().name : QString();
    }
    bool waitFor(const std::function<bool()> &done)
    {
        for (int i = 0; i < 400 && !done(); ++i)
            QTest::qWait(25);
        return done();
    }

    // A data-only archive of `orders` orders (several merge batches) and a few wares.
    QString ordersArchive(int orders)
    {
        DB db;
        for (int i = 0; i < orders; ++i) {
            Order o;
            o.orderId = QStringLiteral("restored-%1").arg(i);
            o.billNumber = i + 1;
            db.orders.append(o);
        }
        for (int i = 0; i < 3; ++i) {
            RawWare w;
            w.wareId = QStringLiteral("ware-%1").arg(i);
            w.wareName = QStringLiteral("کالا %1").arg(i);
            db.wares.append(w);
        }
        const QString folder = dir.filePath(QStringLiteral("archives"));
        QDir().mkpath(folder);
        const auto written = BackupTools(true, QStringLiteral("orders")).writeArchive(db.toJson().toUtf8(), folder);
        EXPECT_TRUE(written.path.has_value()) << written.error.toStdString();
        return written.path.value_or(QString());
    }

    // The snacks' details (the reason under an error, what a restore kept), by snack.
    QStringList details;
    void keepDetails()
    {
        UserMessages::setDetailedSnackSink([this](QObject *, const QString &m, const QString &detail, SnackType t) {
            snacks.append({m, t});
            details << detail;
        });
    }

    // A control of a scrolling page, scrolled to and clicked as a person does.
    static void clickShown(QWidget *control)
    {
        ASSERT_NE(control, nullptr);
        for (QWidget *w = control; w; w = w->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(w)) {
                area->ensureWidgetVisible(control);
                break;
            }
        testing_store::drainEvents();
        walk::click(control);
    }
    // Whether `spy` caught its signal, already or within `ms`. A click settles the events it
    // posted, so a job that ends quickly (or a busy machine that holds back the test's
    // thread) can be over before the wait begins; QSignalSpy::wait counts only a signal
    // that comes while it waits.
    static bool caught(QSignalSpy &spy, int ms) { return !spy.isEmpty() || spy.wait(ms); }
    // The confirm button under the preview.
    static void clickConfirm(LoadBackupScreen *screen)
    {
        clickShown(screen->findChild<QWidget *>(QStringLiteral("confirmRestore")));
    }

    // The restore screen opened from the backup screen's tile, as a person does.
    LoadBackupScreen *openRestoreByItsTile()
    {
        auto *backup = open<BackupScreen>(QStringLiteral("backup-screen"));
        if (!backup)
            return nullptr;
        auto *tile = backup->findChild<FancyButtonTile *>(QStringLiteral("openRestore"));
        if (!tile)
            return nullptr;
        walk::click(tile->button());
        testing_store::drainEvents();
        return qobject_cast<LoadBackupScreen *>(nav->currentPage()->screen());
    }
};

} // namespace

TEST(BackupSummary, SummaryTextNamesSectionsDateAndCategories)
{
    BackupFilterOptions o;
    EXPECT_EQ(BackupScreen::summaryText(o), QStringLiteral("تمام بخش‌ها"));
    o.includeNotes = false;
    EXPECT_EQ(BackupScreen::summaryText(o), QStringLiteral("۶ بخش از ۷ بخش انتخاب شده"));
    o.toggleSelectAll(false);
    o.useCategoryFilter = true;
    EXPECT_EQ(BackupScreen::summaryText(o), QStringLiteral("۰ بخش از ۷ بخش انتخاب شده | فیلتر دسته‌بندی فعال"));
    o.useDateFilter = true;
    o.fromDate = QDateTime(QDate(2024, 3, 20), QTime(10, 0), Qt::LocalTime); // 1403/01/01
    EXPECT_EQ(BackupScreen::summaryText(o),
              QStringLiteral("۰ بخش از ۷ بخش انتخاب شده | از ۱۴۰۳/۰۱/۰۱ | فیلتر دسته‌بندی فعال"));
}

TEST_F(BackupScreensTest, NameFieldTakesThirtyFiveCharactersAndRefusesPathCharacters)
{
    auto *screen = open<BackupScreen>(QStringLiteral("backup-screen"));
    ASSERT_NE(screen, nullptr);
    QLineEdit *edit = screen->nameField()->lineEdit();
    edit->clear();
    QTest::keyClicks(edit, QString(36, QLatin1Char('a')));
    EXPECT_EQ(edit->text().size(), 35);
    EXPECT_EQ(screen->backupName(), QString(35, QLatin1Char('a')));

    edit->clear();
    EXPECT_EQ(screen->backupName(), QStringLiteral("vemko-cafe")); // an empty field names the default
    edit->insert(QStringLiteral("شب/۱"));
    EXPECT_FALSE(screen->nameError()->isHidden());
    EXPECT_FALSE(screen->startBackup(true));
    EXPECT_FALSE(screen->isBackingUp());
    edit->clear();
    edit->insert(QStringLiteral("شب ۱"));
    EXPECT_TRUE(screen->nameError()->isHidden());
    EXPECT_EQ(screen->backupName(), QStringLiteral("شب ۱"));
}

TEST_F(BackupScreensTest, FilterDrawerTicksSectionsAndCategories)
{
    auto item = std::make_shared<Item>();
    item->itemId = QStringLiteral("i");
    item->category = QStringLiteral("گرم");
    YurnBoxes::getItem().put("i", item);
    auto *screen = open<BackupScreen>(QStringLiteral("backup-screen"));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->availableItemCategories(), QStringList{QStringLiteral("گرم")});
    EXPECT_EQ(screen->filterOptions().itemCategories, QStringList{QStringLiteral("گرم")});
    EXPECT_EQ(screen->summaryLabel()->text(), QStringLiteral("تمام بخش‌ها"));

    auto *header = screen->findChild<QWidget *>(QStringLiteral("filterHeader"));
    QTest::mouseClick(header, Qt::LeftButton);
    ASSERT_TRUE(screen->filtersOpen());
    auto *notes = screen->findChild<QToolButton *>(QStringLiteral("section_notes"));
    ASSERT_NE(notes, nullptr);
    QTest::mouseClick(notes, Qt::LeftButton);
    testing_store::drainEvents();
    EXPECT_FALSE(screen->filterOptions().includeNotes);
    EXPECT_EQ(screen->summaryLabel()->text(), QStringLiteral("۶ بخش از ۷ بخش انتخاب شده"));

    auto *all = screen->findChild<QCheckBox *>(QStringLiteral("allSections"));
    ASSERT_NE(all, nullptr);
    all->click();
    testing_store::drainEvents();
    EXPECT_TRUE(screen->filterOptions().includeNotes);

    screen->findChild<QCheckBox *>(QStringLiteral("categoryFilter"))->click();
    testing_store::drainEvents();
    ASSERT_TRUE(screen->filterOptions().useCategoryFilter);
    auto *chip = screen->findChild<QToolButton *>(QStringLiteral("itemCategoriesChip0"));
    ASSERT_NE(chip, nullptr);
    QTest::mouseClick(chip, Qt::LeftButton);
    testing_store::drainEvents();
    EXPECT_TRUE(screen->filterOptions().itemCategories.isEmpty());
    EXPECT_FALSE(screen->findChild<QCheckBox *>(QStringLiteral("itemCategoriesAll"))->isChecked());

    // Date filter: on sets a month back.
    Clock::setSource([] { return QDateTime(QDate(2025, 6, 30), QTime(9, 0), Qt::LocalTime); });
    screen->findChild<QCheckBox *>(QStringLiteral("dateFilter"))->click();
    testing_store::drainEvents();
    ASSERT_TRUE(screen->filterOptions().fromDate.has_value());
    EXPECT_EQ(screen->filterOptions().fromDate->date(), QDate(2025, 5, 31));
}

TEST_F(BackupScreensTest, FolderAndExitFlagAreKeptInTheShopRecord)
{
    {
        auto *screen = open<BackupScreen>(QStringLiteral("backup-screen"));
        ASSERT_NE(screen, nullptr);
        // None stored: the downloads folder's default.
        EXPECT_EQ(screen->backupFolder(), Address::backupDirectory());
        const QString chosen = dir.filePath(QStringLiteral("chosen"));
        QDir().mkpath(chosen);
        BackupScreen::setFolderPicker([chosen](QWidget *, auto answer) { answer(chosen); });
        screen->chooseFolder();
        EXPECT_EQ(screen->backupFolder(), chosen);
        screen->findChild<QCheckBox *>(QStringLiteral("backupOnExit"))->click();
        EXPECT_TRUE(screen->backupOnExit());
        // A cancelled picker keeps the folder.
        BackupScreen::setFolderPicker([](QWidget *, auto answer) { answer(std::nullopt); });
        screen->chooseFolder();
        EXPECT_EQ(screen->backupFolder(), chosen);
    }
    const auto shop = ShopRecord::load();
    ASSERT_TRUE(shop.has_value());
    EXPECT_EQ(shop->backupDirectory, dir.filePath(QStringLiteral("chosen")));
    EXPECT_EQ(shop->backupOnExit, true);
}

TEST_F(BackupScreensTest, RestoreScreenWithoutAFileRefusesToConfirm)
{
    auto *screen = open<LoadBackupScreen>(QStringLiteral("load-backup-screen"));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->fileLabel()->text(), QStringLiteral("هیچ فایلی انتخاب نشده است"));
    EXPECT_TRUE(screen->previewCard()->isHidden());
    EXPECT_FALSE(screen->loadBackup());
    EXPECT_EQ(snackTexts(), QStringList{QStringLiteral("هیچ فایلی انتخاب نشده است!")});
    EXPECT_EQ(screen->tabs()->count(), 7);
    EXPECT_EQ(screen->tabs()->tabText(6), QStringLiteral("یادداشت‌ها"));
}

TEST_F(BackupScreensTest, UnreadableFileShowsItsReasonAndConfirmStaysRefused)
{
    writeFile(dir.filePath(QStringLiteral("bad.vcqsv")), "not a zip");
    auto *screen = open<LoadBackupScreen>(QStringLiteral("load-backup-screen"), dir.filePath(QStringLiteral("bad.vcqsv")));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitFor([&] { return !screen->isBusy(); }));
    EXPECT_EQ(screen->readError(), LoadBackupTools::notAnArchive);
    EXPECT_FALSE(screen->loadBackup());
    EXPECT_FALSE(snackTexts().contains(LoadBackupTools::restoreSuccess));
    EXPECT_TRUE(snackTexts().contains(LoadBackupTools::readErrorTitle));
}

TEST_F(BackupScreensTest, FilterChoosesNewAndNewerRecords)
{
    const QDateTime old = at(1);
    const QDateTime later = at(9);
    putWare(QStringLiteral("same"), QStringLiteral("stored same"), old);
    putWare(QStringLiteral("older"), QStringLiteral("stored older"), old);
    DB db;
    for (const auto &[id, when] : QList<QPair<QString, QDateTime>>{
             {QStringLiteral("same"), old}, {QStringLiteral("older"), later}, {QStringLiteral("fresh"), old}}) {
        RawWare w;
        w.wareId = id;
        w.wareName = id;
        w.modifiedDate = DateTimes::fromQDateTime(when);
        db.wares.append(w);
    }
    writeFile(dir.filePath(QStringLiteral("b.json")), db.toJson().toUtf8());
    auto *screen = open<LoadBackupScreen>(QStringLiteral("load-backup-screen"), dir.filePath(QStringLiteral("b.json")));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitFor([&] { return !screen->isBusy(); }));
    EXPECT_EQ(screen->currentKind(), RestoreSelection::wares);
    EXPECT_EQ(screen->model()->rowCount(), 3);
    EXPECT_TRUE(screen->model()->index(0).data(RestorePreviewModel::existsRole).toBool());
    EXPECT_FALSE(screen->model()->index(2).data(RestorePreviewModel::existsRole).toBool());
    // No filter: no check boxes, no "select all".
    EXPECT_FALSE(screen->model()->index(0).data(Qt::CheckStateRole).isValid());
    EXPECT_TRUE(screen->selectAllBox()->isHidden());

    auto chosen = [&] {
        QStringList ids;
        for (const QString &id : {QStringLiteral("same"), QStringLiteral("older"), QStringLiteral("fresh")})
            if (screen->selection().isChosen(RestoreSelection::wares, id))
                ids << id;
        return ids;
    };
    screen->findChild<QCheckBox *>(QStringLiteral("loadFilter"))->click();
    EXPECT_FALSE(screen->selectAllBox()->isHidden());
    screen->findChild<QCheckBox *>(QStringLiteral("onlyNew"))->click();
    EXPECT_EQ(chosen(), QStringList{QStringLiteral("fresh")});
    EXPECT_FALSE(screen->selectAllBox()->isChecked());
    screen->findChild<QCheckBox *>(QStringLiteral("onlyNewer"))->click();
    EXPECT_FALSE(screen->selection().onlyNew);
    EXPECT_EQ(chosen(), (QStringList{QStringLiteral("older"), QStringLiteral("fresh")}));

    // A row's box unticks it; confirming restores the chosen rows only.
    screen->model()->setData(screen->model()->index(2), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(chosen(), QStringList{QStringLiteral("older")});
    const DB picked = screen->selection().chosenContainer();
    ASSERT_EQ(picked.wares.size(), 1);
    EXPECT_EQ(picked.wares[0].wareId, QStringLiteral("older"));

    // The filter off again chooses every row of the tab shown.
    screen->findChild<QCheckBox *>(QStringLiteral("loadFilter"))->click();
    EXPECT_EQ(chosen().size(), 3);
}

TEST_F(BackupScreensTest, BackUpDeleteAnOrderRestoreAndStartOver)
{
    putOrder(QStringLiteral("o1"), 1);
    putOrder(QStringLiteral("o2"), 2);
    const QString folder = dir.filePath(QStringLiteral("backups"));
    QDir().mkpath(folder);

    auto *backup = open<BackupScreen>(QStringLiteral("backup-screen"));
    ASSERT_NE(backup, nullptr);
    BackupScreen::setFolderPicker([folder](QWidget *, auto answer) { answer(folder); });
    backup->chooseFolder();
    QSignalSpy done(backup, &BackupScreen::backupFinished);
    ASSERT_TRUE(backup->startBackup(false));
    EXPECT_FALSE(backup->startBackup(false)); // one at a time
    ASSERT_TRUE(caught(done, 20000));
    const auto archive = done.at(0).at(0).value<std::optional<QString>>();
    ASSERT_TRUE(archive.has_value());
    EXPECT_TRUE(archive->endsWith(QLatin1String("-full.vcqsv")));

    YurnBoxes::getOrders().deleteKey("o2");
    ASSERT_EQ(YurnBoxes::getOrders().length(), 1u);

    LoadBackupScreen::setFilePicker([archive](QWidget *, auto answer) { answer(*archive); });
    backup->openRestore();
    testing_store::drainEvents();
    auto *restore = qobject_cast<LoadBackupScreen *>(nav->currentPage()->screen());
    ASSERT_NE(restore, nullptr);
    restore->pickFile();
    ASSERT_TRUE(waitFor([&] { return !restore->isBusy(); }));
    restore->showKind(RestoreSelection::orders);
    EXPECT_EQ(restore->model()->rowCount(), 2);
    ASSERT_TRUE(restore->loadBackup());
    ASSERT_TRUE(waitFor([&] { return currentRoute() == QStringLiteral("/splash-screen"); }));
    EXPECT_EQ(YurnBoxes::getOrders().length(), 2u);
    ASSERT_TRUE(YurnBoxes::getOrders().get("o2"));
    EXPECT_EQ(YurnBoxes::getOrders().get("o2")->billNumber, 2);
    EXPECT_TRUE(snackTexts().contains(LoadBackupTools::restoreSuccess));
}

// Reading a chosen file for the preview shows at once what is read and how far, before
// the preview appears: a store of years reads for many seconds.
TEST_F(BackupScreensTest, ReadingAChosenArchiveShowsWhatIsReadAndHowFar)
{
    const QString archive = ordersArchive(2500);
    auto *screen = openRestoreByItsTile();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->readProgressBar()->isVisible());

    struct Seen {
        QString text;
        bool barShown;
        bool previewShown;
    };
    QList<Seen> seen;
    QObject::connect(screen, &LoadBackupScreen::readProgress, screen, [&](const QString &text) {
        seen.append({text, screen->readProgressBar()->isVisible() && screen->readProgressText()->isVisible(),
                     screen->previewCard()->isVisible()});
    });
    QSignalSpy read(screen, &LoadBackupScreen::fileRead);
    LoadBackupScreen::setFilePicker([archive](QWidget *, auto answer) { answer(archive); });
    walk::click(walk::find(QStringLiteral("انتخاب فایل"), screen));
    ASSERT_TRUE(caught(read, 30000));
    ASSERT_EQ(read.at(0).at(0).toBool(), true);

    // As the archive was chosen, before any of it was read: what was told then, however
    // far the reading went before the click's events were all handled.
    ASSERT_FALSE(seen.isEmpty()) << "no sign of work";
    EXPECT_EQ(seen.first().text, LoadBackupScreen::readingText(std::nullopt, 0, 0));
    // The orders were named while they were read, with how far the reading was.
    const QString orders = QStringLiteral("خواندن ") + RestoreSelection::kindLabel(RestoreSelection::orders)
                           + QStringLiteral(" … ");
    bool named = false;
    for (const Seen &s : seen) {
        EXPECT_TRUE(s.barShown) << s.text.toStdString();
        EXPECT_FALSE(s.previewShown) << s.text.toStdString();
        named = named || (s.text.startsWith(orders) && s.text.endsWith(QStringLiteral("٪")));
    }
    EXPECT_TRUE(named) << "the orders were never named while they were read";
    EXPECT_FALSE(screen->readProgressBar()->isVisible());
    EXPECT_TRUE(screen->previewCard()->isVisible());
}

// The progress texts: Persian figures, the kind named once its records are read.
TEST(RestoreReadingText, NamesTheKindAndThePercent)
{
    EXPECT_EQ(LoadBackupScreen::readingText(std::nullopt, 0, 0), QStringLiteral("خواندن فایل پشتیبان … ۰٪"));
    EXPECT_EQ(LoadBackupScreen::readingText(RestoreSelection::orders, 45, 100), QStringLiteral("خواندن سفارشات … ۴۵٪"));
    EXPECT_EQ(LoadBackupScreen::readingText(RestoreSelection::bills, 300, 200), QStringLiteral("خواندن فاکتورها … ۱۰۰٪"));
}

// The history behind the restore screen is not sorted again after every merged batch:
// it is made once, when it is seen, and then holds the merged orders.
TEST_F(BackupScreensTest, TheHistoryBehindARestoreIsNotRebuiltPerBatch)
{
    putOrder(QStringLiteral("stored"), 1);
    const int restored = 2500; // three batches of at most a thousand
    const QString archive = ordersArchive(restored);
    auto *history = open<OrderScreen>(QStringLiteral("/order-screen"));
    ASSERT_NE(history, nullptr);
    QSignalSpy rebuilt(history, &OrderScreen::rebuilt);

    auto *screen = openRestoreByItsTile();
    ASSERT_NE(screen, nullptr);
    QSignalSpy read(screen, &LoadBackupScreen::fileRead);
    LoadBackupScreen::setFilePicker([archive](QWidget *, auto answer) { answer(archive); });
    walk::click(walk::find(QStringLiteral("انتخاب فایل"), screen));
    ASSERT_TRUE(caught(read, 30000));
    QSignalSpy done(screen, &LoadBackupScreen::restoreFinished);
    SplashScreen::setDelayMs(0);
    // The button sits under the preview: scrolled to, as a person does.
    auto *confirm = screen->findChild<QWidget *>(QStringLiteral("confirmRestore"));
    for (QWidget *w = confirm; w; w = w->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(w)) {
            area->ensureWidgetVisible(confirm);
            break;
        }
    testing_store::drainEvents();
    walk::click(confirm);
    ASSERT_TRUE(caught(done, 60000));
    EXPECT_EQ(YurnBoxes::getOrders().length(), std::size_t(restored + 1));
    testing_store::drainEvents();
    EXPECT_EQ(rebuilt.count(), 0) << "the hidden history was sorted again after merged batches";

    // After the restore the program starts over; the history then shows every order.
    ASSERT_TRUE(waitFor([&] {
        const QString r = currentRoute();
        return !r.isEmpty() && r != QStringLiteral("/splash-screen") && r != QStringLiteral("load-backup-screen");
    }));
    SplashScreen::setDelayMs(SplashTools::splashDelayMs);
    auto *again = open<OrderScreen>(QStringLiteral("/order-screen"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->countLabel()->text(), QStringLiteral("تعداد سفارشات: ") + utils::showCount(restored + 1));
}

// Orders stored while the history is behind another page wait: one rebuild when it is
// shown again, holding them all.
TEST_F(BackupScreensTest, TheHistoryCatchesUpOnceWhenShownAgain)
{
    putOrder(QStringLiteral("first"), 1);
    auto *history = open<OrderScreen>(QStringLiteral("/order-screen"));
    ASSERT_NE(history, nullptr);
    QSignalSpy rebuilt(history, &OrderScreen::rebuilt);
    // While it is shown, a change is there at once.
    putOrder(QStringLiteral("second"), 2);
    testing_store::drainEvents();
    EXPECT_EQ(rebuilt.count(), 1);
    EXPECT_EQ(history->countLabel()->text(), QStringLiteral("تعداد سفارشات: ") + utils::showCount(2));

    ASSERT_NE(open<BackupScreen>(QStringLiteral("backup-screen")), nullptr);
    for (int batch = 0; batch < 4; ++batch) {
        std::vector<std::pair<yurn::Key, std::shared_ptr<Order>>> orders;
        for (int i = 0; i < 10; ++i) {
            auto o = std::make_shared<Order>();
            o->orderId = QStringLiteral("b%1-%2").arg(batch).arg(i);
            o->billNumber = 100 + batch * 10 + i;
            orders.emplace_back(o->orderId.toStdString(), o);
        }
        YurnBoxes::getOrders().putAll(orders);
        testing_store::drainEvents();
    }
    EXPECT_EQ(rebuilt.count(), 1) << "rebuilt while out of sight";

    // Back to the history.
    EXPECT_TRUE(nav->maybePop());
    testing_store::drainEvents();
    ASSERT_EQ(nav->currentPage()->screen(), history);
    EXPECT_EQ(rebuilt.count(), 2) << "not made once on being shown again";
    EXPECT_EQ(history->countLabel()->text(), QStringLiteral("تعداد سفارشات: ") + utils::showCount(42));
}

namespace {

// The answers to the question a restore asks before it puts older copies over newer ones.
enum class NewerAnswer { escape, keep, replace };
// The answers to the question whether an archive holds every order and bill of the store.
enum class WholeAnswer { notAsked, yes, no, escape };

class NewerStoredRestoreTest : public BackupScreensTest, public testing::WithParamInterface<NewerAnswer> {
protected:
    static NewerStoredQuestion *shownQuestion()
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *q = qobject_cast<NewerStoredQuestion *>(top); q && q->isVisible())
                return q;
        return nullptr;
    }
    std::shared_ptr<Order> order(const QString &id, std::int64_t number, const QStringList &lines, const QDateTime &when)
    {
        auto o = std::make_shared<Order>();
        o->orderId = id;
        o->billNumber = number;
        o->modifiedDate = DateTimes::fromQDateTime(when);
        for (const QString &name : lines) {
            Item line;
            line.itemName = name;
            line.sale = 20000;
            line.quantity = 1;
            o->items.append(line);
        }
        return o;
    }
    // A raw ware stored with `stock`, last edited at `when`.
    void putWare(const QString &id, const QString &name, double stock, const QDateTime &when)
    {
        auto w = std::make_shared<RawWare>();
        w->wareId = id;
        w->wareName = name;
        w->unit = QStringLiteral("کیلو");
        w->quantity = stock;
        w->modifiedDate = DateTimes::fromQDateTime(when);
        w->createDate = w->modifiedDate;
        YurnBoxes::getRawWare().put(id.toStdString(), w);
    }
    // An order stored as the till stores one: its latte takes `demand` of the ware.
    void saveMover(const QString &id, std::int64_t number, const QString &wareId, double demand, const QDateTime &when)
    {
        auto o = order(id, number, {QStringLiteral("لاته")}, when);
        RawWare ingredient;
        ingredient.wareId = wareId;
        ingredient.demand = demand;
        o->items.first().ingredients.append(ingredient);
        StockedSave::saveOrder(o);
    }
    static double stockOf(const std::string &id) { return YurnBoxes::getRawWare().get(id)->quantity; }
    // The store's marks of the archives written from it, which a copy of the store carries.
    static QString marksPath()
    {
        return QString::fromStdString(StoreMarks::folder()) + QLatin1Char('/') + QLatin1String(StoreMarks::fileName);
    }
    QStringList linesOf(const std::string &id)
    {
        QStringList out;
        if (const auto o = YurnBoxes::getOrders().get(id))
            for (const Item &line : o->items)
                out << line.itemName;
        return out;
    }

    // A data-only archive of what is stored now, as the backup screen writes it.
    QString backUpNow(const QString &name = QStringLiteral("before"))
    {
        const QString folder = dir.filePath(QStringLiteral("archives"));
        QDir().mkpath(folder);
        const auto written = BackupTools(true, name, false)
                                 .writeArchive(std::make_shared<const BackupSnapshot>(BackupTools::snapshot({})), folder);
        EXPECT_TRUE(written.path.has_value()) << written.error.toStdString();
        return written.path.value_or(QString());
    }

    // The restore screen opened by its tile, with `archive` chosen and read.
    LoadBackupScreen *previewOf(const QString &archive)
    {
        auto *screen = openRestoreByItsTile();
        if (!screen)
            return nullptr;
        QSignalSpy read(screen, &LoadBackupScreen::fileRead);
        LoadBackupScreen::setFilePicker([archive](QWidget *, auto answer) { answer(archive); });
        walk::click(walk::find(QStringLiteral("انتخاب فایل"), screen));
        if (!caught(read, 30000))
            return nullptr;
        return screen;
    }

    // What the preview marks in the tab of `kind`: each row's title and whether it is marked
    // as changed since the archive.
    static QMap<QString, bool> marksOf(LoadBackupScreen *screen, RestoreSelection::Kind kind)
    {
        QTabBar *tabs = screen->tabs();
        walk::click(tabs, Qt::LeftButton, tabs->tabRect(kind).center());
        QMap<QString, bool> marks;
        if (screen->currentKind() != kind)
            return marks;
        for (int i = 0; i < screen->model()->rowCount(); ++i) {
            const QModelIndex row = screen->model()->index(i);
            marks[row.data().toString()] = row.data(RestorePreviewModel::newerRole).toBool();
        }
        return marks;
    }

    // How the question and the preview name `count` raw wares changed since.
    static QString waresKinds(int count)
    {
        return RestoreSelection::kindLabel(RestoreSelection::wares) + QStringLiteral(": ") + utils::showCount(count);
    }
    // The preview of `archive`, checked to mark the raw wares as `marks` says (by name) and
    // to count the marked ones as changed since; null when it was not read.
    LoadBackupScreen *previewMarkingWares(const QString &archive, const QMap<QString, bool> &marks)
    {
        auto *screen = previewOf(archive);
        if (!screen)
            return nullptr;
        const int newer = int(std::count(marks.cbegin(), marks.cend(), true));
        EXPECT_EQ(screen->newerLabel()->text(), LoadBackupScreen::newerText(newer, waresKinds(newer)));
        EXPECT_EQ(marksOf(screen, RestoreSelection::wares), marks);
        return screen;
    }

    // Confirms the restore and answers the question it asks first (which names `count`
    // records, by `kinds`) with the test's answer: true once the restore finished, or, for
    // Escape, once the question went with nothing restored. `beforeAnswer` runs while the
    // question is shown.
    bool confirmAndAnswer(LoadBackupScreen *screen, qint64 count, const QString &kinds,
                          const std::function<void()> &beforeAnswer = {}, WholeAnswer whole = WholeAnswer::notAsked)
    {
        QSignalSpy done(screen, &LoadBackupScreen::restoreFinished);
        SplashScreen::setDelayMs(0);
        clickConfirm(screen);
        NewerStoredQuestion *question = nullptr;
        if (!walk::waitFor([&] { return (question = shownQuestion()) != nullptr; }, 5000)) {
            ADD_FAILURE() << "not asked";
            return false;
        }
        auto *lead = question->findChild<QLabel *>(QStringLiteral("newerStoredLead"));
        EXPECT_TRUE(lead && lead->text() == NewerStoredQuestion::lead(count, kinds))
            << (lead ? lead->text().toStdString() : std::string("no lead"));
        EXPECT_FALSE(screen->isBusy()) << "the restore began before the answer";
        if (beforeAnswer)
            beforeAnswer();
        // The answers are clicked once the pointer reaches them (the question may still be
        // coming in on a busy machine).
        QWidget *answer = GetParam() == NewerAnswer::replace ? static_cast<QWidget *>(question->replaceButton())
                                                             : static_cast<QWidget *>(question->keepButton());
        if (!walk::waitFor([&] { return walk::uncovered(answer, answer->rect()); }, 30000)) {
            ADD_FAILURE() << "the answer never came within the pointer's reach";
            return false;
        }
        if (GetParam() == NewerAnswer::escape)
            return escapeRestoresNothing(screen, question, done, [] { return shownQuestion() != nullptr; });
        walk::click(answer);
        return answerWhole(screen, done, whole);
    }
    // 10 milks; an order of three days ago takes two, one of `real` (this morning) one; then
    // an earlier version's archive (its moment, no mark) of the orders since this morning (a
    // date filter). `now` is the clock's. The archive's path, empty when it was not written.
    QString ordersSinceArchive(const QDateTime &real, QDateTime &now)
    {
        putWare(QStringLiteral("milk"), QStringLiteral("شیر"), 10, real);
        now = real.addDays(-3);
        saveMover(QStringLiteral("old"), 1, QStringLiteral("milk"), 2, now);
        now = real;
        saveMover(QStringLiteral("new"), 2, QStringLiteral("milk"), 1, now);
        EXPECT_EQ(stockOf("milk"), 7.0);
        BackupFilterOptions since;
        since.useDateFilter = true;
        since.fromDate = real;
        auto records = std::make_shared<BackupSnapshot>(BackupTools::snapshot(since));
        records->state.reset();
        const QString folder = dir.filePath(QStringLiteral("archives"));
        QDir().mkpath(folder);
        return BackupTools(true, QStringLiteral("since"), false).writeArchive(records, folder).path.value_or(QString());
    }
    // Escape on a question the restore asks: it goes (`shown` no longer holds) and nothing is
    // restored.
    bool escapeRestoresNothing(LoadBackupScreen *screen, QWidget *question, QSignalSpy &done,
                               const std::function<bool()> &shown)
    {
        walk::key(question, Qt::Key_Escape);
        if (!walk::waitFor([&] { return !shown(); }))
            return false;
        testing_store::drainEvents();
        EXPECT_FALSE(screen->isBusy());
        EXPECT_EQ(done.count(), 0);
        EXPECT_FALSE(snackTexts().contains(LoadBackupTools::restoreSuccess));
        return true;
    }
    // The question whether the archive holds every order and bill, while it is shown.
    static QWidget *shownWholeQuestion()
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == QStringLiteral("wholeBackupQuestion") && top->isVisible())
                return top;
        return nullptr;
    }
    // After the answer to the first question: the restore finishes without asking whether the
    // archive is whole, or asks it and takes `whole` for its answer (Escape: nothing restored).
    bool answerWhole(LoadBackupScreen *screen, QSignalSpy &done, WholeAnswer whole)
    {
        QWidget *question = nullptr;
        if (!walk::waitFor([&] { return !done.isEmpty() || (question = shownWholeQuestion()) != nullptr; }, 60000)) {
            ADD_FAILURE() << "neither finished nor asked";
            return false;
        }
        if (whole == WholeAnswer::notAsked) {
            EXPECT_EQ(question, nullptr) << "asked whether the archive is whole, though nothing depends on it";
            return question == nullptr || (walk::key(question, Qt::Key_Escape), false);
        }
        if (!question) {
            ADD_FAILURE() << "not asked whether the archive holds every order and bill";
            return false;
        }
        EXPECT_NE(walk::findKind<QLabel>(QStringLiteral("آیا این فایل پشتیبان همه سفارش‌ها و فاکتورهای برنامه را دارد؟"),
                                         question),
                  nullptr);
        EXPECT_FALSE(screen->isBusy()) << "the restore began before the answer";
        // It fits the width of the window it covers (its content scrolls where the window is short).
        const auto *box = question->findChild<QWidget *>(QStringLiteral("customDialogBox"));
        EXPECT_TRUE(box && box->width() <= screen->window()->width());
        if (whole == WholeAnswer::escape)
            return escapeRestoresNothing(screen, question, done, [] { return shownWholeQuestion() != nullptr; });
        // Reached by the keyboard: Tab to the answer, Enter.
        QWidget *answer = walk::find(whole == WholeAnswer::yes ? QStringLiteral("بله، همه را دارد")
                                                              : QStringLiteral("نه، بخشی از آن‌ها را دارد"),
                                     question);
        if (!answer) {
            ADD_FAILURE() << "no such answer";
            return false;
        }
        for (int i = 0; i < 6 && !answer->hasFocus(); ++i)
            walk::key(question, Qt::Key_Tab);
        EXPECT_TRUE(answer->hasFocus()) << "the answer is not reached by Tab";
        EXPECT_TRUE(walk::waitFor([answer] { return walk::uncovered(answer, answer->rect()); }, 30000))
            << "the answer reached by Tab is not in view";
        walk::key(answer, Qt::Key_Return);
        return caught(done, 60000);
    }
    // What the restore said it kept, under its success message.
    QString toldKept()
    {
        const int told = int(snackTexts().indexOf(LoadBackupTools::restoreSuccess));
        EXPECT_GE(told, 0) << "no success told";
        return details.value(told);
    }
    void TearDown() override
    {
        SplashScreen::setDelayMs(SplashTools::splashDelayMs);
        BackupScreensTest::TearDown();
    }
};

} // namespace

// Back up; add a water to order 12; restore that archive. The preview marks order 12 and
// counts it; confirming asks first: Escape restores nothing, "keep" restores the rest and
// leaves order 12 with its water (and says so), "replace" puts the backup's copy over it.
TEST_P(NewerStoredRestoreTest, ARestoreAsksBeforePuttingAnOlderCopyOverANewerOrder)
{
    YurnBoxes::getOrders().put("o12", order(QStringLiteral("o12"), 12, {QStringLiteral("کیک")}, at(1)));
    YurnBoxes::getOrders().put("o13", order(QStringLiteral("o13"), 13, {QStringLiteral("چای")}, at(1)));
    const QString archive = backUpNow();
    ASSERT_FALSE(archive.isEmpty());
    // After the backup: a water on order 12, and order 13 deleted.
    YurnBoxes::getOrders().put("o12", order(QStringLiteral("o12"), 12, {QStringLiteral("کیک"), QStringLiteral("آب")}, at(2)));
    YurnBoxes::getOrders().deleteKey("o13");
    keepDetails();

    auto *screen = previewOf(archive);
    ASSERT_NE(screen, nullptr);
    const QString kinds = RestoreSelection::kindLabel(RestoreSelection::orders) + QStringLiteral(": ") + utils::showCount(1);
    EXPECT_TRUE(screen->newerLabel()->isVisible());
    EXPECT_EQ(screen->newerLabel()->text(), LoadBackupScreen::newerText(1, kinds));

    // The orders' tab: order 12 is marked, order 13 (deleted since) is not.
    QTabBar *tabs = screen->tabs();
    walk::click(tabs, Qt::LeftButton, tabs->tabRect(RestoreSelection::orders).center());
    ASSERT_EQ(screen->currentKind(), RestoreSelection::orders);
    ASSERT_EQ(screen->model()->rowCount(), 2);
    QMap<QString, int> row;
    for (int i = 0; i < 2; ++i)
        row[screen->model()->index(i).data().toString()] = i;
    const QModelIndex twelve = screen->model()->index(row.value(QStringLiteral("شماره سفارش ۱۲"), -1));
    const QModelIndex thirteen = screen->model()->index(row.value(QStringLiteral("شماره سفارش ۱۳"), -1));
    ASSERT_TRUE(twelve.isValid() && thirteen.isValid());
    EXPECT_TRUE(twelve.data(RestorePreviewModel::newerRole).toBool());
    EXPECT_TRUE(twelve.data(Qt::AccessibleTextRole).toString().endsWith(RestorePreviewModel::newerMark()));
    EXPECT_FALSE(thirteen.data(RestorePreviewModel::newerRole).toBool());
    EXPECT_FALSE(thirteen.data(RestorePreviewModel::existsRole).toBool());

    // Confirming asks before anything is written.
    ASSERT_TRUE(confirmAndAnswer(screen, 1, kinds, [&] { EXPECT_EQ(linesOf("o12").size(), 2); }));
    switch (GetParam()) {
    case NewerAnswer::escape:
        EXPECT_EQ(linesOf("o12"), (QStringList{QStringLiteral("کیک"), QStringLiteral("آب")}));
        EXPECT_FALSE(YurnBoxes::getOrders().containsKey("o13")) << "written though the question was cancelled";
        break;
    case NewerAnswer::keep:
    case NewerAnswer::replace: {
        const bool keep = GetParam() == NewerAnswer::keep;
        EXPECT_EQ(linesOf("o12"), keep ? (QStringList{QStringLiteral("کیک"), QStringLiteral("آب")})
                                       : QStringList{QStringLiteral("کیک")});
        EXPECT_EQ(linesOf("o13"), QStringList{QStringLiteral("چای")});
        EXPECT_EQ(toldKept(), keep ? LoadBackupTools::keptNewerText(1) : QString());
        // The program starts over.
        ASSERT_TRUE(waitFor([&] { return currentRoute() != QStringLiteral("load-backup-screen"); }));
        break;
    }
    }
}

// Stock moved after the backup leaves the records' change dates as they were: a purchase
// bill of 10 sugar and a sale bill of 2 milk move the raw wares, and a cake's stock is
// written with its date kept. The restore marks and counts the three with the records
// changed since, asks, and each answer leaves the stock as it says: Escape and "keep" the
// stock moved since (the rest restored under "keep"), "replace" the archive's copies, whose
// stock then takes the moves of the bills stored since (a ware's stock agrees with the
// bills stored, whatever the answer), and the cake's stock the archive's. A ware whose
// stock did not move is not marked, and the bills stay stored whatever the answer.
TEST_P(NewerStoredRestoreTest, StockMovedSinceTheArchiveIsAskedAboutAndKeptByKeep)
{
    const DateTime before = DateTimes::fromQDateTime(at(1));
    putWare(QStringLiteral("sugar"), QStringLiteral("شکر"), 0, at(1));
    putWare(QStringLiteral("milk"), QStringLiteral("شیر"), 3, at(1));
    putWare(QStringLiteral("salt"), QStringLiteral("نمک"), 4, at(1));
    putWare(QStringLiteral("tea"), QStringLiteral("چای"), 7, at(1));
    auto cake = std::make_shared<Item>();
    cake->itemId = QStringLiteral("cake");
    cake->itemName = QStringLiteral("کیک");
    cake->quantity = 5;
    cake->modifiedDate = before;
    YurnBoxes::getItem().put("cake", cake);
    const QString archive = backUpNow();
    ASSERT_FALSE(archive.isEmpty());

    // After the backup: the bills move the wares' stock, the cake's stock is written with
    // its change date as it was, and tea is deleted.
    auto bill = [](const QString &id, std::int64_t number, const QString &type, const QString &wareId,
                   const QString &name, double quantity) {
        Bill b;
        b.billId = id;
        b.billNumber = number;
        b.type = type;
        Purchase line;
        line.purchaseId = id + QStringLiteral("-line");
        line.wareId = wareId;
        line.wareName = name;
        line.quantity = quantity;
        line.price = 1000;
        b.purchases.append(line);
        BillTools::saveBill(b);
    };
    bill(QStringLiteral("purchase-3"), 3, BillType::name(BillType::cost), QStringLiteral("sugar"), QStringLiteral("شکر"), 10);
    bill(QStringLiteral("sale-1"), 1, BillType::name(BillType::sale), QStringLiteral("milk"), QStringLiteral("شیر"), 2);
    auto movedCake = std::make_shared<Item>(*cake);
    movedCake->quantity = 2;
    YurnBoxes::getItem().put("cake", movedCake);
    YurnBoxes::getRawWare().deleteKey("tea");
    auto stock = [](const std::string &id) -> std::optional<double> {
        if (const auto w = YurnBoxes::getRawWare().get(id))
            return w->quantity;
        return std::nullopt;
    };
    auto cakeStock = [] { return YurnBoxes::getItem().get("cake")->quantity; };
    ASSERT_EQ(stock("sugar"), 10.0);
    ASSERT_EQ(stock("milk"), 1.0);
    ASSERT_EQ(YurnBoxes::getRawWare().get("sugar")->modifiedDate, before) << "the stock move changed the date";
    keepDetails();

    auto *screen = previewOf(archive);
    ASSERT_NE(screen, nullptr);
    const QString kinds = RestoreSelection::kindLabel(RestoreSelection::wares) + QStringLiteral(": ") + utils::showCount(2)
                          + QStringLiteral("، ") + RestoreSelection::kindLabel(RestoreSelection::items)
                          + QStringLiteral(": ") + utils::showCount(1);
    EXPECT_TRUE(screen->newerLabel()->isVisible());
    EXPECT_EQ(screen->newerLabel()->text(), LoadBackupScreen::newerText(3, kinds));
    EXPECT_EQ(marksOf(screen, RestoreSelection::wares),
              (QMap<QString, bool>{{QStringLiteral("شکر"), true}, {QStringLiteral("شیر"), true},
                                   {QStringLiteral("نمک"), false}, {QStringLiteral("چای"), false}}));
    EXPECT_EQ(marksOf(screen, RestoreSelection::items), (QMap<QString, bool>{{QStringLiteral("کیک"), true}}));

    ASSERT_TRUE(confirmAndAnswer(screen, 3, kinds));
    struct Expected {
        std::optional<double> sugar, milk, salt, tea;
        double cake;
    };
    const Expected expected = [&]() -> Expected {
        switch (GetParam()) {
        case NewerAnswer::escape: return {10, 1, 4, std::nullopt, 2};
        case NewerAnswer::keep: return {10, 1, 4, 7, 2};
        case NewerAnswer::replace: return {10, 1, 4, 7, 5};
        }
        return {};
    }();
    EXPECT_EQ(stock("sugar"), expected.sugar);
    EXPECT_EQ(stock("milk"), expected.milk);
    EXPECT_EQ(stock("salt"), expected.salt);
    EXPECT_EQ(stock("tea"), expected.tea);
    EXPECT_EQ(cakeStock(), expected.cake);
    EXPECT_TRUE(YurnBoxes::getBills().containsKey("purchase-3"));
    EXPECT_TRUE(YurnBoxes::getBills().containsKey("sale-1"));
    if (GetParam() != NewerAnswer::escape)
        EXPECT_EQ(toldKept(), GetParam() == NewerAnswer::keep ? LoadBackupTools::keptNewerText(3) : QString());
}

// An archive written after two more orders, restored over an earlier copy of the store
// (its files copied back): the milk those orders took differs in stock, and the archive's
// is the newer: not marked, not asked about, and every answer that restores puts it back
// with the orders. Tea, bought on a bill after the archive was written, is newer in the
// store: marked, asked about, and kept by "keep"; "replace" puts the archive's copy back
// with the bill's ten on it, as the bill stays. Salt, moved by nothing, is left alone.
TEST_P(NewerStoredRestoreTest, AnArchiveWrittenAfterTheStoresCopyHasTheNewerStock)
{
    auto earlierCopy = [&] {
        putWare(QStringLiteral("milk"), QStringLiteral("شیر"), 10, at(1));
        putWare(QStringLiteral("tea"), QStringLiteral("چای"), 5, at(1));
        putWare(QStringLiteral("salt"), QStringLiteral("نمک"), 4, at(1));
        YurnBoxes::getOrders().put("o1", order(QStringLiteral("o1"), 1, {QStringLiteral("کیک")}, at(1)));
        YurnBoxes::getOrders().deleteKey("o2");
        YurnBoxes::getOrders().deleteKey("o3");
    };
    earlierCopy();
    // Two more orders, each taking a milk.
    for (const int n : {2, 3})
        saveMover(QStringLiteral("o%1").arg(n), n, QStringLiteral("milk"), 1, at(2, 10 + n));
    const auto stock = stockOf;
    ASSERT_EQ(stock("milk"), 8.0);
    const QString archive = backUpNow();
    ASSERT_FALSE(archive.isEmpty());

    // The earlier copy of the store comes back (written before any archive, it holds no
    // marks); then tea is bought.
    earlierCopy();
    ASSERT_TRUE(QFile::remove(marksPath()));
    Bill b;
    b.billId = QStringLiteral("purchase-1");
    b.billNumber = 1;
    b.type = BillType::name(BillType::cost);
    Purchase line;
    line.purchaseId = QStringLiteral("purchase-1-line");
    line.wareId = QStringLiteral("tea");
    line.wareName = QStringLiteral("چای");
    line.quantity = 10;
    line.price = 1000;
    b.purchases.append(line);
    BillTools::saveBill(b);
    ASSERT_EQ(stock("tea"), 15.0);
    keepDetails();

    auto *screen = previewMarkingWares(archive, {{QStringLiteral("شیر"), false}, {QStringLiteral("چای"), true},
                                                 {QStringLiteral("نمک"), false}});
    ASSERT_NE(screen, nullptr);
    const QString kinds = waresKinds(1);

    ASSERT_TRUE(confirmAndAnswer(screen, 1, kinds));
    const bool restored = GetParam() != NewerAnswer::escape;
    EXPECT_EQ(stock("milk"), restored ? 8.0 : 10.0);
    EXPECT_EQ(stock("tea"), 15.0);
    EXPECT_EQ(stock("salt"), 4.0);
    EXPECT_EQ(YurnBoxes::getOrders().containsKey("o2"), restored);
    EXPECT_EQ(YurnBoxes::getOrders().containsKey("o3"), restored);
    if (restored)
        EXPECT_EQ(toldKept(), GetParam() == NewerAnswer::keep ? LoadBackupTools::keptNewerText(1) : QString());
}

// An archive holding an order dated a year ahead (a waiter's device whose clock ran a year
// ahead stored it) is still the store as it was when the archive was written, and the
// store's moves since are judged against that moment, not against the order's date: after
// the archive an order is cancelled (its milk given back) and another takes three milks.
// Both sides moved the milk: it is marked and asked about; whatever the answer that
// restores, the milk agrees with the orders then stored (order 2 back, order 3 kept).
TEST_P(NewerStoredRestoreTest, AnOrderDatedAheadInTheArchiveLeavesTheStoresLaterMovesNewer)
{
    QDateTime now(QDate(2025, 6, 1), QTime(12, 0), Qt::LocalTime);
    Clock::setSource([&now] { return now; });
    putWare(QStringLiteral("milk"), QStringLiteral("شیر"), 10, at(1));
    putWare(QStringLiteral("salt"), QStringLiteral("نمک"), 4, at(1));
    saveMover(QStringLiteral("ahead"), 1, QStringLiteral("salt"), 1, now.addYears(1));
    saveMover(QStringLiteral("o2"), 2, QStringLiteral("milk"), 1, at(20));
    ASSERT_EQ(stockOf("milk"), 9.0);
    const QString archive = backUpNow();
    ASSERT_FALSE(archive.isEmpty());

    now = now.addSecs(600);
    StockedSave::deleteOrder(QStringLiteral("o2"), true);
    saveMover(QStringLiteral("o3"), 3, QStringLiteral("milk"), 3, now);
    ASSERT_EQ(stockOf("milk"), 7.0);
    keepDetails();

    auto *screen = previewMarkingWares(archive, {{QStringLiteral("شیر"), true}, {QStringLiteral("نمک"), false}});
    ASSERT_NE(screen, nullptr);
    const QString kinds = waresKinds(1);

    ASSERT_TRUE(confirmAndAnswer(screen, 1, kinds));
    const bool restored = GetParam() != NewerAnswer::escape;
    EXPECT_EQ(stockOf("milk"), GetParam() == NewerAnswer::escape ? 7.0 : 6.0);
    EXPECT_EQ(stockOf("salt"), 3.0);
    EXPECT_EQ(YurnBoxes::getOrders().containsKey("o2"), restored);
    EXPECT_TRUE(YurnBoxes::getOrders().containsKey("o3"));
    EXPECT_TRUE(YurnBoxes::getOrders().containsKey("ahead"));
    if (restored)
        EXPECT_EQ(toldKept(), GetParam() == NewerAnswer::keep ? LoadBackupTools::keptNewerText(1) : QString());
}

// An earlier version's archive of the orders since this morning (a date filter), restored
// onto the store as it is: the milk's copy is the stored one, and the store holds the order
// of three days ago, which moved the milk and which the archive does not hold. Whether the
// archive holds every order tells whether that order's milk is in the copy already: asked,
// though nothing was changed since; "no" leaves the milk as the orders stored say.
TEST_F(NewerStoredRestoreTest, AFilteredArchiveWithoutAMarkAsksWhetherItHoldsEveryOrder)
{
    const QDateTime real(QDate(2025, 6, 1), QTime(12, 0), Qt::LocalTime);
    QDateTime now = real;
    Clock::setSource([&now] { return now; });
    const QString archive = ordersSinceArchive(real, now);
    ASSERT_FALSE(archive.isEmpty());
    now = real.addSecs(300);
    keepDetails();

    auto *screen = previewOf(archive);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->selection().rows(RestoreSelection::orders).size(), 1);
    EXPECT_FALSE(screen->newerLabel()->isVisible());
    QSignalSpy done(screen, &LoadBackupScreen::restoreFinished);
    SplashScreen::setDelayMs(0);
    host.resize(400, 800); // the question fits a narrow window
    testing_store::drainEvents();
    clickConfirm(screen);
    ASSERT_TRUE(answerWhole(screen, done, WholeAnswer::no));
    EXPECT_EQ(stockOf("milk"), 7.0);
    EXPECT_TRUE(YurnBoxes::getOrders().containsKey("old"));
    EXPECT_TRUE(snackTexts().contains(LoadBackupTools::restoreSuccess));
}

// The same archive of the orders since this morning, and a sale of one milk after it was
// written: the milk is marked (the stored copy differs from the archive's) and asked about.
// "keep" keeps the stored milk; "replace" puts the archive's back and asks whether the
// archive holds every order: "no" (the order of three days ago, settled since, is in its milk
// already) still takes the sale made after the archive from it. Every answer leaves the milk as the orders
// stored say.
TEST_P(NewerStoredRestoreTest, AFilteredArchiveWithoutAMarkCountsTheSalesMadeAfterIt)
{
    const QDateTime real(QDate(2025, 6, 1), QTime(12, 0), Qt::LocalTime);
    QDateTime now = real;
    Clock::setSource([&now] { return now; });
    const QString archive = ordersSinceArchive(real, now);
    ASSERT_FALSE(archive.isEmpty());
    now = real.addSecs(60);
    saveMover(QStringLiteral("later"), 3, QStringLiteral("milk"), 1, now);
    ASSERT_EQ(stockOf("milk"), 6.0);
    // The order of three days ago, settled since: changed after the archive, made before it.
    auto settled = std::make_shared<Order>(*YurnBoxes::getOrders().get("old"));
    settled->modifiedDate = DateTimes::fromQDateTime(real.addSecs(90));
    YurnBoxes::getOrders().put("old", settled);
    now = real.addSecs(300);
    keepDetails();

    auto *screen = previewOf(archive);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(marksOf(screen, RestoreSelection::wares), (QMap<QString, bool>{{QStringLiteral("شیر"), true}}));
    const QString kinds = RestoreSelection::kindLabel(RestoreSelection::wares) + QStringLiteral(": ") + utils::showCount(1);
    ASSERT_TRUE(confirmAndAnswer(screen, 1, kinds, {},
                                 GetParam() == NewerAnswer::replace ? WholeAnswer::no : WholeAnswer::notAsked));
    EXPECT_EQ(stockOf("milk"), 6.0);
    EXPECT_TRUE(YurnBoxes::getOrders().containsKey("old"));
    EXPECT_TRUE(YurnBoxes::getOrders().containsKey("later"));
}

namespace {

// How the archive came to hold records dated later than the clock at the restore.
struct ClockAhead {
    const char *name;
    qint64 aheadSecs;
    // With the moment the archive was written at: the till's clock ran `aheadSecs` ahead
    // while its records were changed and the archive was written. Without: an archive of
    // the records alone, one order in it from a device whose clock ran `aheadSecs` ahead.
    bool moment;
    // How long after the real moment of the archive it is restored (the store's edits are
    // five minutes after it).
    qint64 restoredAfterSecs = 300;
    // Whether the archive carries the store's mark (one of an earlier version does not).
    bool marked = true;
    // The answer to whether an archive without a mark holds every order and bill, asked
    // before "replace" puts its milk back (the store holds order 3, which the archive does not).
    WholeAnswer whole = WholeAnswer::yes;
    // An archive without a mark named as the earlier version named its exit backups, which
    // hold every order and bill: nothing is asked.
    bool exitBackup = false;
};

std::string answerName(const testing::TestParamInfo<NewerAnswer> &info)
{
    switch (info.param) {
    case NewerAnswer::escape: return "Escape";
    case NewerAnswer::keep: return "Keep";
    case NewerAnswer::replace: return "Replace";
    }
    return {};
}

} // namespace

// The till's clock ran ahead (or one device's did) when the archive's records were changed
// and it was written; the clock is right again, and since then an order of the archive is
// cancelled (its milk given back), another takes three milks, the latte's price and order
// 1's description are edited. A moment or change date later than the clock orders nothing:
// the milk, the latte and order 1 are marked and asked about, "keep" keeps all three as
// the store holds them, "replace" puts the archive's copies back, Escape restores nothing.
// An archive without a mark (an earlier version's, a plain container) tells nothing of what
// changed since, so every stored record that differs from its copy is marked, whatever the
// dates say. The milk agrees with the orders then stored (order 2 back, order 3 kept) under
// either: before "replace" puts back the milk of an archive that does not say whether it
// holds every order and bill, the person is asked, and a whole archive counts order 3.
class ClockAheadRestoreTest : public NewerStoredRestoreTest {
protected:
    void restoreAfterTheClockRanAhead(const ClockAhead &c)
    {
        SCOPED_TRACE(c.name);
        const QDateTime real(QDate(2025, 6, 1), QTime(12, 0), Qt::LocalTime);
        const QDateTime ahead = real.addSecs(c.aheadSecs);
        QDateTime now = c.moment ? ahead : real;
        Clock::setSource([&now] { return now; });
        putWare(QStringLiteral("milk"), QStringLiteral("شیر"), 10, at(1));
        putWare(QStringLiteral("salt"), QStringLiteral("نمک"), 4, at(1));
        auto latte = std::make_shared<Item>();
        latte->itemId = QStringLiteral("latte");
        latte->itemName = QStringLiteral("لاته");
        latte->sale = 55000;
        latte->modifiedDate = DateTimes::fromQDateTime(now);
        YurnBoxes::getItem().put("latte", latte);
        auto first = order(QStringLiteral("o1"), 1, {QStringLiteral("کیک")}, ahead);
        first->description = QStringLiteral("کم شکر");
        YurnBoxes::getOrders().put("o1", first);
        saveMover(QStringLiteral("o2"), 2, QStringLiteral("milk"), 1, now);
        ASSERT_EQ(stockOf("milk"), 9.0);
        QString archive;
        if (c.moment && c.marked) {
            archive = backUpNow();
        } else if (c.moment) {
            // As an earlier version wrote it: the moment, no mark.
            auto records = std::make_shared<BackupSnapshot>(BackupTools::snapshot({}));
            records->state.reset();
            const QString folder = dir.filePath(QStringLiteral("archives"));
            QDir().mkpath(folder);
            const BackupTools tools = c.exitBackup ? BackupTools::exitBackup(now)
                                                   : BackupTools(true, QStringLiteral("earlier"), false);
            archive = tools.writeArchive(records, folder).path.value_or(QString());
            ASSERT_FALSE(LoadBackupTools::markOf(archive).has_value());
        } else {
            const QString folder = dir.filePath(QStringLiteral("archives"));
            QDir().mkpath(folder);
            const QByteArray text = BackupTools::snapshot({}).toContainer().toJson().toUtf8();
            archive = BackupTools(true, QStringLiteral("records"), false).writeArchive(text, folder).path.value_or(QString());
        }
        ASSERT_FALSE(archive.isEmpty());
        ASSERT_EQ(LoadBackupTools::takenAtOf(archive).has_value(), c.moment);

        // The clock is right again: five minutes after the real moment.
        now = real.addSecs(300);
        StockedSave::deleteOrder(QStringLiteral("o2"), true);
        saveMover(QStringLiteral("o3"), 3, QStringLiteral("milk"), 3, now);
        ASSERT_EQ(stockOf("milk"), 7.0);
        auto priced = std::make_shared<Item>(*latte);
        priced->sale = 60000;
        priced->modifiedDate = DateTimes::fromQDateTime(now);
        YurnBoxes::getItem().put("latte", priced);
        auto described = std::make_shared<Order>(*first);
        described->description = QStringLiteral("با عسل");
        described->modifiedDate = DateTimes::fromQDateTime(now);
        YurnBoxes::getOrders().put("o1", described);
        keepDetails();

        now = real.addSecs(c.restoredAfterSecs);
        auto *screen = previewOf(archive);
        ASSERT_NE(screen, nullptr);
        auto count = [](RestoreSelection::Kind kind) {
            return RestoreSelection::kindLabel(kind) + QStringLiteral(": ") + utils::showCount(1);
        };
        const QString kinds = count(RestoreSelection::wares) + QStringLiteral("، ") + count(RestoreSelection::items)
                              + QStringLiteral("، ") + count(RestoreSelection::orders);
        EXPECT_EQ(screen->newerLabel()->text(), LoadBackupScreen::newerText(3, kinds));
        EXPECT_EQ(marksOf(screen, RestoreSelection::wares),
                  (QMap<QString, bool>{{QStringLiteral("شیر"), true}, {QStringLiteral("نمک"), false}}));
        EXPECT_EQ(marksOf(screen, RestoreSelection::items), (QMap<QString, bool>{{QStringLiteral("لاته"), true}}));
        EXPECT_EQ(marksOf(screen, RestoreSelection::orders),
                  (QMap<QString, bool>{{QStringLiteral("شماره سفارش ۱"), true}, {QStringLiteral("شماره سفارش ۲"), false}}));

        const bool marked = c.moment && c.marked;
        const bool asked = GetParam() == NewerAnswer::replace && !marked && !c.exitBackup;
        ASSERT_TRUE(confirmAndAnswer(screen, 3, kinds, {}, asked ? c.whole : WholeAnswer::notAsked));
        const bool restored = GetParam() == NewerAnswer::keep
                              || (GetParam() == NewerAnswer::replace && !(asked && c.whole == WholeAnswer::escape));
        const bool replaced = restored && GetParam() == NewerAnswer::replace;
        EXPECT_EQ(stockOf("milk"), restored ? 6.0 : 7.0);
        EXPECT_EQ(stockOf("salt"), 4.0);
        EXPECT_EQ(YurnBoxes::getItem().get("latte")->sale, replaced ? 55000.0 : 60000.0);
        EXPECT_EQ(YurnBoxes::getOrders().get("o1")->description,
                  replaced ? QStringLiteral("کم شکر") : QStringLiteral("با عسل"));
        EXPECT_TRUE(YurnBoxes::getOrders().containsKey("o3"));
        EXPECT_EQ(YurnBoxes::getOrders().containsKey("o2"), restored);
        if (restored)
            EXPECT_EQ(toldKept(), GetParam() == NewerAnswer::keep ? LoadBackupTools::keptNewerText(3) : QString());
    }
};

TEST_P(ClockAheadRestoreTest, AnArchiveWrittenTenMinutesAhead)
{
    restoreAfterTheClockRanAhead({"ten minutes ahead", 600, true});
}

TEST_P(ClockAheadRestoreTest, AnArchiveWrittenAYearAhead)
{
    restoreAfterTheClockRanAhead({"a year ahead", 365LL * 24 * 3600, true});
}

TEST_P(ClockAheadRestoreTest, AnArchiveWithoutAMomentHoldingAnOrderDatedAYearAhead)
{
    restoreAfterTheClockRanAhead({"no moment, one order a year ahead", 365LL * 24 * 3600, false});
}

// Restored once the clock has passed the archive's moment: the store's own marks tell what
// it changed since, not the dates.
TEST_P(ClockAheadRestoreTest, AnArchiveWrittenTenMinutesAheadRestoredTwentyMinutesLater)
{
    restoreAfterTheClockRanAhead({"ten minutes ahead, restored twenty minutes later", 600, true, 1200});
}

TEST_P(ClockAheadRestoreTest, AnArchiveWrittenAnHourAheadRestoredNinetyMinutesLater)
{
    restoreAfterTheClockRanAhead({"an hour ahead, restored ninety minutes later", 3600, true, 5400});
}

// An archive of an earlier version (its moment, no mark), the clock right: the records that
// differ are those edited since.
TEST_P(ClockAheadRestoreTest, AnArchiveWithoutAMarkIsJudgedByItsDates)
{
    restoreAfterTheClockRanAhead({"an earlier version's archive", 0, true, 300, false});
}

// An archive without a mark, written with the clock ahead and restored once the clock has
// passed its dates: nothing tells which copy is newer, so every record that differs is asked.
TEST_P(ClockAheadRestoreTest, AnArchiveWithoutAMarkWrittenTenMinutesAheadRestoredTwentyMinutesLater)
{
    restoreAfterTheClockRanAhead({"an earlier version's archive ten minutes ahead, restored twenty minutes later", 600,
                                  true, 1200, false});
}

TEST_P(ClockAheadRestoreTest, AnArchiveWithoutAMarkWrittenAnHourAheadRestoredNinetyMinutesLater)
{
    restoreAfterTheClockRanAhead({"an earlier version's archive an hour ahead, restored ninety minutes later", 3600,
                                  true, 5400, false});
}

TEST_P(ClockAheadRestoreTest, APlainContainerWithAnOrderTenMinutesAheadRestoredTwentyMinutesLater)
{
    restoreAfterTheClockRanAhead({"a plain container, one order ten minutes ahead, restored twenty minutes later", 600,
                                  false, 1200});
}

TEST_P(ClockAheadRestoreTest, AnExitBackupWithoutAMarkHoldsEveryOrderAndBill)
{
    restoreAfterTheClockRanAhead({"an earlier version's exit backup ten minutes ahead, restored twenty minutes later",
                                  600, true, 1200, false, WholeAnswer::notAsked, true});
}

// The question whether the archive holds every order and bill cancelled by Escape: nothing
// is restored.
TEST_P(ClockAheadRestoreTest, AnArchiveWithoutAMarkLeftAtTheQuestionWhetherItIsWhole)
{
    restoreAfterTheClockRanAhead({"the whole question cancelled", 0, true, 300, false, WholeAnswer::escape});
}

// How the clocks stood at a restore onto an older copy of the store.
struct ClockBehind {
    const char *name;
    qint64 archiveAheadSecs; // the first computer's clock ran this far ahead as it wrote the archive
    qint64 behindSecs;       // the restoring computer's clock this far behind the archive's moment
};

// A second (or recovered) computer holds a copy of the store as it was at an archive; the
// first went on (a sale of a milk, the latte's price, order 1's description) and wrote
// another archive, which is restored onto the copy, whose clock is behind that archive's
// dates. The second computer edited the cake's price since its copy. Only the cake is
// marked and asked about: Escape restores nothing, "keep" keeps the cake's price and
// brings the rest of the archive (the sale with the milk it took), "replace" the cake too.
class OlderStoreRestoreTest : public ClockAheadRestoreTest {
protected:
    static std::shared_ptr<Item> item(const QString &id, const QString &name, double sale, const QDateTime &when)
    {
        auto i = std::make_shared<Item>();
        i->itemId = id;
        i->itemName = name;
        i->sale = sale;
        i->modifiedDate = DateTimes::fromQDateTime(when);
        return i;
    }
    // A latte at 55,000 and a cake at 30,000 stored at `when`, and an archive of them named
    // "first" written then; its path.
    QString latteAndCakeArchive(const QDateTime &when)
    {
        YurnBoxes::getItem().put("latte", item(QStringLiteral("latte"), QStringLiteral("لاته"), 55000, when));
        YurnBoxes::getItem().put("cake", item(QStringLiteral("cake"), QStringLiteral("کیک"), 30000, when));
        return backUpNow(QStringLiteral("first"));
    }
    void restoreOntoAnOlderCopy(const ClockBehind &c)
    {
        SCOPED_TRACE(c.name);
        const QDateTime real(QDate(2025, 6, 1), QTime(12, 0), Qt::LocalTime);
        QDateTime now = real;
        Clock::setSource([&now] { return now; });
        putWare(QStringLiteral("milk"), QStringLiteral("شیر"), 10, now);
        putWare(QStringLiteral("salt"), QStringLiteral("نمک"), 4, now);
        YurnBoxes::getItem().put("latte", item(QStringLiteral("latte"), QStringLiteral("لاته"), 55000, now));
        YurnBoxes::getItem().put("cake", item(QStringLiteral("cake"), QStringLiteral("کیک"), 30000, now));
        auto first = order(QStringLiteral("o1"), 1, {QStringLiteral("کیک")}, now);
        first->description = QStringLiteral("کم شکر");
        YurnBoxes::getOrders().put("o1", first);
        ASSERT_FALSE(backUpNow().isEmpty());
        // The copy the second computer holds: the records and the store's marks as they are.
        const QByteArray marks = readFile(marksPath());
        ASSERT_FALSE(marks.isEmpty());
        const auto milk = YurnBoxes::getRawWare().get("milk");
        const auto latte = YurnBoxes::getItem().get("latte");

        // The first computer sells on, its clock `archiveAheadSecs` ahead, and writes an archive.
        now = real.addSecs(600 + c.archiveAheadSecs);
        saveMover(QStringLiteral("o2"), 2, QStringLiteral("milk"), 1, now);
        YurnBoxes::getItem().put("latte", item(QStringLiteral("latte"), QStringLiteral("لاته"), 60000, now));
        auto described = std::make_shared<Order>(*first);
        described->description = QStringLiteral("با عسل");
        described->modifiedDate = DateTimes::fromQDateTime(now);
        YurnBoxes::getOrders().put("o1", described);
        const QString archive = backUpNow();
        ASSERT_FALSE(archive.isEmpty());

        // The second computer: the copy, its clock behind the archive's moment; then the
        // cake's price.
        YurnBoxes::getRawWare().put("milk", milk);
        YurnBoxes::getItem().put("latte", latte);
        YurnBoxes::getOrders().put("o1", first);
        YurnBoxes::getOrders().deleteKey("o2");
        writeFile(marksPath(), marks);
        now = now.addSecs(-c.behindSecs);
        YurnBoxes::getItem().put("cake", item(QStringLiteral("cake"), QStringLiteral("کیک"), 35000, now));
        keepDetails();

        auto *screen = previewOf(archive);
        ASSERT_NE(screen, nullptr);
        const QString kinds = RestoreSelection::kindLabel(RestoreSelection::items) + QStringLiteral(": ") + utils::showCount(1);
        EXPECT_EQ(screen->newerLabel()->text(), LoadBackupScreen::newerText(1, kinds));
        EXPECT_EQ(marksOf(screen, RestoreSelection::wares),
                  (QMap<QString, bool>{{QStringLiteral("شیر"), false}, {QStringLiteral("نمک"), false}}));
        EXPECT_EQ(marksOf(screen, RestoreSelection::items),
                  (QMap<QString, bool>{{QStringLiteral("لاته"), false}, {QStringLiteral("کیک"), true}}));
        EXPECT_EQ(marksOf(screen, RestoreSelection::orders),
                  (QMap<QString, bool>{{QStringLiteral("شماره سفارش ۱"), false}, {QStringLiteral("شماره سفارش ۲"), false}}));

        ASSERT_TRUE(confirmAndAnswer(screen, 1, kinds));
        const bool restored = GetParam() != NewerAnswer::escape;
        // The milk agrees with the sales stored: ten less the one of order 2 once it is back.
        EXPECT_EQ(stockOf("milk"), restored ? 9.0 : 10.0);
        EXPECT_EQ(YurnBoxes::getOrders().containsKey("o2"), restored);
        EXPECT_EQ(stockOf("salt"), 4.0);
        EXPECT_EQ(YurnBoxes::getItem().get("latte")->sale, restored ? 60000.0 : 55000.0);
        EXPECT_EQ(YurnBoxes::getOrders().get("o1")->description,
                  restored ? QStringLiteral("با عسل") : QStringLiteral("کم شکر"));
        EXPECT_EQ(YurnBoxes::getItem().get("cake")->sale, GetParam() == NewerAnswer::replace ? 30000.0 : 35000.0);
        if (restored)
            EXPECT_EQ(toldKept(), GetParam() == NewerAnswer::keep ? LoadBackupTools::keptNewerText(1) : QString());
    }
};

TEST_P(OlderStoreRestoreTest, TheRestoringClockADayBehind)
{
    restoreOntoAnOlderCopy({"a day behind", 0, 24 * 3600});
}

TEST_P(OlderStoreRestoreTest, TheRestoringClockThirtyDaysBehind)
{
    restoreOntoAnOlderCopy({"thirty days behind", 0, 30LL * 24 * 3600});
}

TEST_P(OlderStoreRestoreTest, TheRestoringClockAYearBehind)
{
    restoreOntoAnOlderCopy({"a year behind", 0, 365LL * 24 * 3600});
}

TEST_P(OlderStoreRestoreTest, WithinTheTenMinutesOfAnArchiveWrittenTenMinutesFast)
{
    restoreOntoAnOlderCopy({"within the ten minutes of an archive written ten minutes fast", 600, 300});
}

// A second computer, its store new (no marks of its own), restores an archive of the first
// and goes on from it; its clock runs a day behind the first's. It edits the cake's price;
// the first, its clock a day behind as well, edits the latte's price and writes a later
// archive, which is restored onto the second. The marks, not the dates, tell: the cake was
// changed since (marked and asked about), the latte untouched since (the archive's is newer,
// not marked). A store with marks of its own (the run answering Escape has them) keeps its
// identity whatever it restores.
TEST_P(OlderStoreRestoreTest, AStoreGoesOnFromTheArchiveItRestored)
{
    const QDateTime real(QDate(2025, 6, 1), QTime(12, 0), Qt::LocalTime);
    QDateTime now = real;
    Clock::setSource([&now] { return now; });
    const QString first = latteAndCakeArchive(now);
    ASSERT_FALSE(first.isEmpty());
    const auto mark = LoadBackupTools::markOf(first);
    ASSERT_TRUE(mark.has_value());
    now = real.addDays(-1);
    YurnBoxes::getItem().put("latte", item(QStringLiteral("latte"), QStringLiteral("لاته"), 60000, now));
    const QString later = backUpNow(QStringLiteral("later"));
    ASSERT_FALSE(later.isEmpty());

    // The second computer: a new store, with marks of its own or none.
    YurnBoxes::getItem().deleteKey("latte");
    YurnBoxes::getItem().deleteKey("cake");
    ASSERT_TRUE(QFile::remove(marksPath()));
    const bool ownMarks = GetParam() == NewerAnswer::escape;
    if (ownMarks)
        ASSERT_FALSE(backUpNow(QStringLiteral("own")).isEmpty());
    const auto own = StoreMarks::read();
    ASSERT_EQ(own.has_value(), ownMarks);

    now = real.addSecs(60);
    auto *screen = previewOf(first);
    ASSERT_NE(screen, nullptr);
    QSignalSpy done(screen, &LoadBackupScreen::restoreFinished);
    SplashScreen::setDelayMs(0);
    clickConfirm(screen);
    ASSERT_TRUE(caught(done, 60000));
    ASSERT_TRUE(waitFor([&] { return currentRoute() != QStringLiteral("load-backup-screen"); }));
    testing_store::drainEvents();
    ASSERT_EQ(YurnBoxes::getItem().get("latte")->sale, 55000.0);
    if (ownMarks) {
        // Another store's identity is not taken over marks of its own.
        ASSERT_TRUE(StoreMarks::read().has_value());
        EXPECT_EQ(StoreMarks::read()->store, own->store);
        return;
    }
    EXPECT_EQ(StoreMarks::read().value_or(StoreMarks::Ledger{}).store, mark->store) << "the store did not go on from the archive";

    now = real.addDays(-1).addSecs(60);
    YurnBoxes::getItem().put("cake", item(QStringLiteral("cake"), QStringLiteral("کیک"), 35000, now));
    keepDetails();
    snacks.clear();
    screen = previewOf(later);
    ASSERT_NE(screen, nullptr);
    const QString kinds = RestoreSelection::kindLabel(RestoreSelection::items) + QStringLiteral(": ") + utils::showCount(1);
    EXPECT_EQ(marksOf(screen, RestoreSelection::items),
              (QMap<QString, bool>{{QStringLiteral("لاته"), false}, {QStringLiteral("کیک"), true}}));
    ASSERT_TRUE(confirmAndAnswer(screen, 1, kinds));
    EXPECT_EQ(YurnBoxes::getItem().get("latte")->sale, 60000.0);
    EXPECT_EQ(YurnBoxes::getItem().get("cake")->sale, GetParam() == NewerAnswer::replace ? 30000.0 : 35000.0);
}

// A store that goes back to an archive it wrote still knows the later archives it wrote:
// the cake's price is edited after the first archive, written in a later one, and edited
// again. Restoring the first asks about the cake; restoring the later one after it asks
// again (the cake stored differs from the later archive's copy, whichever answer came
// first), and "keep" keeps the last edit through both.
TEST_P(OlderStoreRestoreTest, AStoreBackAtItsOwnArchiveStillKnowsTheLaterOnesItWrote)
{
    const QDateTime real(QDate(2025, 6, 1), QTime(12, 0), Qt::LocalTime);
    QDateTime now = real;
    Clock::setSource([&now] { return now; });
    const QString first = latteAndCakeArchive(now);
    ASSERT_FALSE(first.isEmpty());
    now = real.addSecs(60);
    YurnBoxes::getItem().put("cake", item(QStringLiteral("cake"), QStringLiteral("کیک"), 35000, now));
    const QString later = backUpNow(QStringLiteral("later"));
    ASSERT_FALSE(later.isEmpty());
    now = real.addSecs(120);
    YurnBoxes::getItem().put("cake", item(QStringLiteral("cake"), QStringLiteral("کیک"), 40000, now));

    const QString kinds = RestoreSelection::kindLabel(RestoreSelection::items) + QStringLiteral(": ") + utils::showCount(1);
    const QMap<QString, bool> cakeMarked{{QStringLiteral("لاته"), false}, {QStringLiteral("کیک"), true}};
    now = real.addSecs(180);
    auto *screen = previewOf(first);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(marksOf(screen, RestoreSelection::items), cakeMarked);
    ASSERT_TRUE(confirmAndAnswer(screen, 1, kinds));
    if (GetParam() != NewerAnswer::escape)
        ASSERT_TRUE(waitFor([&] { return currentRoute() != QStringLiteral("load-backup-screen"); }));
    testing_store::drainEvents();
    const bool replaced = GetParam() == NewerAnswer::replace;
    ASSERT_EQ(YurnBoxes::getItem().get("cake")->sale, replaced ? 30000.0 : 40000.0);

    keepDetails();
    snacks.clear();
    now = real.addSecs(240);
    screen = previewOf(later);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(marksOf(screen, RestoreSelection::items), cakeMarked);
    ASSERT_TRUE(confirmAndAnswer(screen, 1, kinds));
    EXPECT_EQ(YurnBoxes::getItem().get("cake")->sale, replaced ? 35000.0 : 40000.0);
}

INSTANTIATE_TEST_SUITE_P(Answers, OlderStoreRestoreTest,
                         testing::Values(NewerAnswer::escape, NewerAnswer::keep, NewerAnswer::replace), answerName);

INSTANTIATE_TEST_SUITE_P(Answers, ClockAheadRestoreTest,
                         testing::Values(NewerAnswer::escape, NewerAnswer::keep, NewerAnswer::replace), answerName);

INSTANTIATE_TEST_SUITE_P(Answers, NewerStoredRestoreTest,
                         testing::Values(NewerAnswer::escape, NewerAnswer::keep, NewerAnswer::replace), answerName);

// With no stored record newer than the backup's copies, confirming restores at once and
// nothing is said of kept records.
TEST_F(BackupScreensTest, ARestoreWithNothingNewerStoredAsksNothing)
{
    const QString archive = ordersArchive(3);
    auto *screen = openRestoreByItsTile();
    ASSERT_NE(screen, nullptr);
    QSignalSpy read(screen, &LoadBackupScreen::fileRead);
    LoadBackupScreen::setFilePicker([archive](QWidget *, auto answer) { answer(archive); });
    walk::click(walk::find(QStringLiteral("انتخاب فایل"), screen));
    ASSERT_TRUE(caught(read, 30000));
    EXPECT_FALSE(screen->newerLabel()->isVisible());
    QSignalSpy done(screen, &LoadBackupScreen::restoreFinished);
    clickConfirm(screen);
    EXPECT_EQ(screen->newerQuestion(), nullptr);
    ASSERT_TRUE(caught(done, 30000));
    EXPECT_EQ(YurnBoxes::getOrders().length(), 3u);
    EXPECT_TRUE(snackTexts().contains(LoadBackupTools::restoreSuccess));
}

// A data-only backup made on the screen with the name it offers is named as exit backups
// are (a "-" before the stamp), and is marked so that the pruning of exit backups leaves
// it. A file where the backup folder (or a folder above it) should be is told as what it
// is, under a Persian title.
TEST_F(BackupScreensTest, ScreenArchivesAreNamedAsExitBackupsAndAFileInTheFoldersPlaceIsTold)
{
    keepDetails();
    auto *screen = open<BackupScreen>(QStringLiteral("backup-screen"));
    ASSERT_NE(screen, nullptr);
    auto backUpInto = [&](const QString &folder) -> std::optional<QString> {
        BackupScreen::setFolderPicker([folder](QWidget *, auto answer) { answer(folder); });
        clickShown(screen->findChild<QWidget *>(QStringLiteral("chooseFolder")));
        testing_store::drainEvents();
        EXPECT_EQ(screen->backupFolder(), folder);
        QSignalSpy done(screen, &BackupScreen::backupFinished);
        auto *quick = screen->findChild<FancyButtonTileVertical *>(QStringLiteral("quickBackup"));
        if (!quick) {
            ADD_FAILURE() << "no data-only tile";
            return std::nullopt;
        }
        clickShown(quick->button());
        if (!caught(done, 20000)) {
            ADD_FAILURE() << "the backup did not end";
            return std::nullopt;
        }
        testing_store::drainEvents();
        return done.at(0).at(0).value<std::optional<QString>>();
    };

    const QString folder = dir.filePath(QStringLiteral("archives"));
    QDir().mkpath(folder);
    const auto written = backUpInto(folder);
    ASSERT_TRUE(written.has_value());
    const QString name = QFileInfo(*written).fileName();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^vemko-cafe-\\d{8}-\\d{6}-database\\.vcqsv$")).match(name).hasMatch())
        << name.toStdString();
    EXPECT_TRUE(BackupTools::isExitBackupName(name));
    EXPECT_TRUE(BackupTools::madeOnScreen(*written));

    writeFile(dir.filePath(QStringLiteral("blocker")), "a file, not a folder");
    for (const QString &blocked : {dir.filePath(QStringLiteral("blocker")), dir.filePath(QStringLiteral("blocker/backups"))}) {
        SCOPED_TRACE(blocked.toStdString());
        snacks.clear();
        details.clear();
        EXPECT_FALSE(backUpInto(blocked).has_value());
        ASSERT_EQ(snackTexts(), QStringList{BackupTools::writeErrorTitle});
        EXPECT_EQ(details.value(0), ErrorReasons::text(ErrorReasons::Cause::fileInTheWay));
    }
}

// The computer's clock behind the stamps of the ten exit backups of the folder (a dead
// clock battery, a wrong date typed): the exit writes its archive under an older stamp.
// The ten stamped later than now were written before it: the oldest of them makes room,
// the archive just written stays, and the exit's success names a file that is there. An
// exit whose archive could not be written says no success, keeps the window and removes
// none of the ten.
TEST_F(BackupScreensTest, AnExitBackupWrittenWithTheClockBehindIsKeptAndToldTruly)
{
    struct Case {
        const char *what;
        bool writable;
    };
    for (const Case c : {Case{"the archive written", true}, Case{"the archive not written", false}}) {
        SCOPED_TRACE(c.what);
        const QString folder = dir.filePath(QStringLiteral("exit-%1").arg(c.writable));
        ASSERT_TRUE(QDir().mkpath(folder));
        QStringList ten;
        for (int day = 1; day <= BackupTools::keptExitBackups; ++day) {
            const auto written = BackupTools::exitBackup(QDateTime(QDate(2026, 12, day), QTime(20, 0)))
                                     .writeArchive(QByteArray("{}"), folder);
            ASSERT_TRUE(written.path.has_value()) << written.error.toStdString();
            ten << QFileInfo(*written.path).fileName();
        }
        const QDateTime behind(QDate(2026, 1, 1), QTime(9, 0));
        Clock::setSource([behind] { return behind; });
        const QString fresh = BackupTools::exitBackup(behind).zipFileName();
        if (!c.writable) {
            // A folder holding a file stands where the archive must go.
            ASSERT_TRUE(QDir().mkpath(QDir(folder).filePath(fresh)));
            writeFile(QDir(folder).filePath(fresh + QStringLiteral("/inside")), "x");
        }
        auto shop = std::make_shared<Shop>();
        shop->backupOnExit = true;
        shop->backupDirectory = folder;
        shop->appType = QStringLiteral("main");
        YurnBoxes::getShopInfo().put(std::int64_t(0), shop);
        AppProviders::user().getData(*shop);
        snacks.clear();

        MainWindow window;
        window.resize(1280, 800);
        window.show();
        window.navigator()->open(QStringLiteral("/home-screen"));
        testing_store::drainEvents();
        window.close();
        testing_store::drainEvents();
        ProgramExit *exit = window.programExit();
        ASSERT_NE(exit->closeAlert(), nullptr);
        walk::click(exit->closeAlert()->yesButton());
        ASSERT_TRUE(walk::waitFor([&] { return !window.isVisible() || exit->exitFailureAlert() != nullptr; }, 20000));
        testing_store::drainEvents();

        const QString freshPath = QDir(folder).filePath(fresh);
        for (const QString &name : ten)
            EXPECT_EQ(QFileInfo::exists(QDir(folder).filePath(name)), !c.writable || name != ten.first())
                << name.toStdString();
        const bool toldSaved = snackTexts().contains(QStringLiteral("فایل پشتیبان با موفقیت ذخیره شد !"));
        if (c.writable) {
            EXPECT_FALSE(window.isVisible());
            EXPECT_TRUE(QFileInfo(freshPath).isFile()) << "the archive just written was removed";
            EXPECT_TRUE(toldSaved);
            ASSERT_TRUE(exit->lastBackupPath().has_value());
            EXPECT_EQ(QFileInfo(*exit->lastBackupPath()).canonicalFilePath(), QFileInfo(freshPath).canonicalFilePath());
            EXPECT_TRUE(QFileInfo(*exit->lastBackupPath()).isFile());
        } else {
            EXPECT_TRUE(window.isVisible()) << "the window went with the backup unwritten";
            EXPECT_NE(exit->exitFailureAlert(), nullptr);
            EXPECT_FALSE(toldSaved) << "success told for an archive not written";
            EXPECT_FALSE(exit->lastBackupPath().has_value());
            EXPECT_TRUE(QFileInfo(freshPath).isDir());
            if (CustomAlert *asked = exit->exitFailureAlert()) {
                walk::click(asked->yesButton());
                testing_store::drainEvents();
            }
        }
        QStringList exits;
        for (const QString &name : QDir(folder).entryList(QDir::Files))
            if (BackupTools::isExitBackupName(name))
                exits << name;
        EXPECT_EQ(exits.size(), BackupTools::keptExitBackups) << exits.join(u' ').toStdString();
        Clock::reset();
    }
}

// Twelve exit backups stamped later than today, then five closes a few minutes apart with
// the clock behind: each close keeps the archives of the closes before it, and the stale
// ones make room, the oldest first: ten are kept, the five written since among them.
TEST_F(BackupScreensTest, ArchivesStampedLaterThanNowNeverPushOutThoseWrittenSince)
{
    const QString folder = dir.filePath(QStringLiteral("exits-behind"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QStringList stale;
    for (int day = 1; day <= 12; ++day) {
        const auto written = BackupTools::exitBackup(QDateTime(QDate(2026, 12, day), QTime(20, 0)))
                                 .writeArchive(QByteArray("{}"), folder);
        ASSERT_TRUE(written.path.has_value()) << written.error.toStdString();
        stale << QFileInfo(*written.path).fileName();
    }
    auto shop = std::make_shared<Shop>();
    shop->backupOnExit = true;
    shop->backupDirectory = folder;
    shop->appType = QStringLiteral("main");
    YurnBoxes::getShopInfo().put(std::int64_t(0), shop);
    AppProviders::user().getData(*shop);

    auto exitsIn = [&] {
        QStringList exits;
        for (const QString &name : QDir(folder).entryList(QDir::Files, QDir::Name))
            if (BackupTools::isExitBackupName(name))
                exits << name;
        return exits;
    };
    QStringList fresh;
    for (int close = 0; close < 5; ++close) {
        SCOPED_TRACE(close);
        const QDateTime behind(QDate(2026, 1, 1), QTime(9, 5 * close));
        Clock::setSource([behind] { return behind; });
        fresh << BackupTools::exitBackup(behind).zipFileName();
        MainWindow window;
        window.resize(1280, 800);
        window.show();
        window.navigator()->open(QStringLiteral("/home-screen"));
        testing_store::drainEvents();
        window.close();
        testing_store::drainEvents();
        ProgramExit *exit = window.programExit();
        ASSERT_NE(exit->closeAlert(), nullptr);
        walk::click(exit->closeAlert()->yesButton());
        ASSERT_TRUE(walk::waitFor([&] { return !window.isVisible() || exit->exitFailureAlert() != nullptr; }, 20000));
        testing_store::drainEvents();
        ASSERT_FALSE(window.isVisible()) << "the exit backup was not written";
        Clock::reset();

        // Every archive written since stays; the stale ones go, the oldest first.
        const QStringList exits = exitsIn();
        for (const QString &name : fresh)
            EXPECT_TRUE(exits.contains(name)) << name.toStdString() << " was removed";
        const qsizetype staleKept = BackupTools::keptExitBackups - fresh.size();
        QStringList expected = stale.mid(stale.size() - staleKept) + fresh;
        expected.sort();
        EXPECT_EQ(exits, expected);
    }
}
