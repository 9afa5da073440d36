#include <QAbstractButton>
#include <QCheckBox>
#include <QFileInfo>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QFontMetricsF>
#include <QWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <unistd.h>

#include "common/time/clock.h"
#include "common/time/jalali_tools.h"
#include "common/widgets/action_button.h"
#include "common/widgets/bar_button.h"
#include "window_input.h"
#include "bidi_layout.h"
#include "common/widgets/custom_alert.h"
#include "main_window.h"
#include "models/note.h"
#include "models/order.h"
#include "models/record_id.h"
#include "models/shop.h"
#include "models/user.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "common/widgets/small_card_button.h"
#include "constants/bidi_text.h"
#include "constants/error_reasons.h"
#include "screens/backup_screen/backup_screen.h"
#include "screens/side_bar/services/shop_record.h"
#include "services/address.h"
#include "screens/home_screen/home_screen.h"
#include "screens/home_screen/services/program_exit.h"
#include "screens/side_bar/side_bar_panel.h"
#include "services/yurn_boxes.h"
#include "shell_fixture.h"
#include "zip_reader.h"

using shell_test::ShellTest;

namespace {

User staffUser(const QString &type)
{
    User u;
    u.name = QStringLiteral("سارا");
    u.userType = type;
    u.userId = newRecordId();
    return u;
}

// A cashier whose role denies the analytics section, logged in.
void loginDeniedCashier() { shell_test::logInACashierDenied(QStringLiteral("/analytics-screen")); }

} // namespace

TEST_F(ShellTest, DesktopPanelCoversADeniedSectionWithoutTheDialog)
{
    loginDeniedCashier();
    auto *home = open<HomeScreen>(QStringLiteral("/home-screen"));
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(home->isDesktop());
    EXPECT_TRUE(home->isPanelShown());
    EXPECT_EQ(home->selectedIndex(), 0);
    EXPECT_FALSE(home->isSectionDenied());
    // The section's view inside the panel finds the home screen's route.
    ASSERT_NE(home->sectionView(), nullptr);
    EXPECT_EQ(RoutePage::settingsOf(home->sectionView())->name, QStringLiteral("/home-screen"));

    home->onTapFunction(5); // "آنالیز"
    EXPECT_EQ(home->selectedIndex(), 5);
    EXPECT_TRUE(home->isSectionDenied());
    EXPECT_EQ(denials, 0);
    EXPECT_EQ(nav->depth(), 1);

    home->onTapFunction(4); // "فاکتورها" is allowed
    EXPECT_FALSE(home->isSectionDenied());
    EXPECT_EQ(nav->depth(), 1);
}

TEST_F(ShellTest, NarrowWindowOpensSectionsBehindThePermissionCheck)
{
    loginDeniedCashier();
    auto *home = open<HomeScreen>(QStringLiteral("/home-screen"), {}, QSize(999, 800));
    ASSERT_NE(home, nullptr);
    EXPECT_FALSE(home->isDesktop());
    EXPECT_FALSE(home->isPanelShown());

    home->onTapFunction(5);
    EXPECT_EQ(denials, 1);
    EXPECT_EQ(nav->currentSettings().name, QStringLiteral("/home-screen"));

    home->onTapFunction(4);
    EXPECT_EQ(denials, 1);
    EXPECT_EQ(nav->currentSettings().name, QStringLiteral("/billListScreen"));
}

// Every entry of the side bar is written whole in its bar, at 1280 and 400 px, with and
// without the notices' dot: only the entry that shows the dot gives up room for it.
TEST_F(ShellTest, SideBarEntriesAreWrittenWhole)
{
    for (const QSize size : {QSize(1280, 800), QSize(400, 800)}) {
        SCOPED_TRACE(size.width());
        nav.reset();
        auto *home = open<HomeScreen>(QStringLiteral("/home-screen"), {}, size);
        ASSERT_NE(home, nullptr);
        walk::clickText(QStringLiteral("sideBarButton"), home);
        testing_store::drainEvents();
        ASSERT_TRUE(home->sideBar()->isVisible());
        const QList<BarButton *> entries = home->sideBar()->findChildren<BarButton *>();
        ASSERT_FALSE(entries.isEmpty());
        for (BarButton *entry : entries) {
            if (!entry->isVisible())
                continue;
            SCOPED_TRACE(entry->text().toStdString());
            for (const bool dot : {false, true}) {
                const bool had = entry->badge();
                entry->setBadge(dot);
                const QFont font = entry->textFont();
                EXPECT_LE(QFontMetricsF(font).horizontalAdvance(entry->text()), entry->textRect().width())
                    << "the title is cut" << (dot ? " beside the dot" : "");
                EXPECT_GE(font.pixelSize(), 12) << "the title is too small to read";
                entry->setBadge(had);
            }
        }
        walk::key(home, Qt::Key_Escape);
    }
}

TEST_F(ShellTest, WithoutStaffEverySectionOpens)
{
    auto *home = open<HomeScreen>(QStringLiteral("/home-screen"));
    ASSERT_NE(home, nullptr);
    for (int i = 0; i < 8; ++i) {
        home->onTapFunction(i);
        EXPECT_FALSE(home->isSectionDenied()) << i;
    }
    EXPECT_EQ(denials, 0);
}

// The date banner follows the program's clock past midnight, with the home left open.
TEST_F(ShellTest, TheDateBannerTurnsToTheNewDayAtMidnight)
{
    QDateTime now(QDate(2026, 12, 16), QTime(23, 59, 59)); // 25 Azar 1405, a second before midnight
    Clock::setSource([&now] { return now; });
    auto *home = open<HomeScreen>(QStringLiteral("/home-screen"));
    ASSERT_NE(home, nullptr);
    auto *banner = qobject_cast<QLabel *>(walk::find(QStringLiteral("todayLabel"), home));
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->text(), QStringLiteral("امروز: ") + JalaliTools::formatWords(QDate(2026, 12, 16)));

    now = QDateTime(QDate(2026, 12, 17), QTime(0, 0, 1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return banner->text().contains(JalaliTools::formatWords(QDate(2026, 12, 17))); },
                                20000))
        << banner->text().toStdString();
    EXPECT_EQ(banner->text(), QStringLiteral("امروز: ") + JalaliTools::formatWords(QDate(2026, 12, 17)));
}

namespace {

class CloseTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(backups()));
    }
    QString backups() const { return dir.filePath(QStringLiteral("backups")); }
    QStringList archives() const { return QDir(backups()).entryList({QStringLiteral("*.vcqsv")}, QDir::Files); }

    void setBackupOnExit(bool on, const std::optional<QString> &folder)
    {
        auto shop = std::make_shared<Shop>();
        shop->backupOnExit = on;
        shop->backupDirectory = folder;
        shop->appType = QStringLiteral("main");
        YurnBoxes::getShopInfo().put(std::int64_t(0), shop);
        AppProviders::user().getData(*shop);
    }

    // Opens the home screen in a real window and asks it to close.
    HomeScreen *closeWindow(MainWindow &window)
    {
        window.resize(1280, 800);
        window.show();
        window.navigator()->open(QStringLiteral("/home-screen"));
        testing_store::drainEvents();
        auto *home = qobject_cast<HomeScreen *>(window.navigator()->currentPage()->screen());
        window.close();
        testing_store::drainEvents();
        return home;
    }
};

} // namespace

TEST_F(CloseTest, YesWritesADataOnlyBackupThenClosesTheWindow)
{
    Order order;
    order.orderId = newRecordId();
    User cashier = staffUser(QStringLiteral("admin"));
    cashier.setPassword(QStringLiteral("pin"), 1000);
    order.user = cashier;
    YurnBoxes::getOrders().put(order.orderId.toStdString(), std::make_shared<Order>(order));
    User customer = staffUser(QStringLiteral("customer"));
    customer.setPassword(QStringLiteral("secret"), 1000);
    YurnBoxes::getCustomers().put(customer.userId.toStdString(), std::make_shared<User>(customer));
    Note note;
    note.title = QStringLiteral("یادداشت");
    note.noteId = newRecordId();
    YurnBoxes::getNotes().put(note.noteId->toStdString(), std::make_shared<Note>(note));
    setBackupOnExit(true, backups());

    MainWindow window;
    HomeScreen *home = closeWindow(window);
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(window.isVisible()); // the question comes first
    CustomAlert *alert = home->closeAlert();
    ASSERT_NE(alert, nullptr);
    QTest::mouseClick(alert->yesButton(), Qt::LeftButton);
    // The archive is written off the window's thread, under a progress dialog.
    EXPECT_NE(home->exitProgress(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 20000));

    const QStringList files = archives();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("vemko-cafe-")));
    EXPECT_TRUE(files[0].endsWith(QStringLiteral("-database.vcqsv")));
    ZipReader zip(QDir(backups()).filePath(files[0]));
    ASSERT_TRUE(zip.ok);
    EXPECT_EQ(zip.names, QStringList{QStringLiteral("data-file.qsv")});
    const JsonMap data = JsonMap::parse(zip.entry(QStringLiteral("data-file.qsv")).toStdString());
    std::vector<std::string> keys;
    for (auto it = data.begin(); it != data.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"orders", "bills", "items", "wares", "customers", "notes", "expenses",
                                              "databaseId"}));
    ASSERT_EQ(data["orders"].size(), 1u);
    ASSERT_EQ(data["customers"].size(), 1u);
    EXPECT_EQ(data["customers"][0]["password"], ""); // never a credential in a backup
    EXPECT_EQ(data["orders"][0]["user"]["password"], "");
    EXPECT_EQ(data["notes"][0]["title"], "یادداشت");
    EXPECT_TRUE(snackTexts().contains(QStringLiteral("فایل پشتیبان با موفقیت ذخیره شد !")));
}

TEST_F(CloseTest, NoKeepsTheWindowAndFlagOffWritesNothing)
{
    setBackupOnExit(false, backups());
    MainWindow window;
    HomeScreen *home = closeWindow(window);
    ASSERT_NE(home, nullptr);
    ASSERT_NE(home->closeAlert(), nullptr);
    QTest::mouseClick(home->closeAlert()->noButton(), Qt::LeftButton);
    testing_store::drainEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(home->closeAlert(), nullptr);

    window.close();
    testing_store::drainEvents();
    ASSERT_NE(home->closeAlert(), nullptr);
    QTest::mouseClick(home->closeAlert()->yesButton(), Qt::LeftButton);
    testing_store::drainEvents();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(archives().isEmpty());
}

// A record with the exit backup on and no folder stored (one restored from elsewhere has
// none): the backup screen shows the default folder, and the exit writes into it.
TEST_F(CloseTest, WithNoFolderStoredTheExitWritesWhereTheBackupScreenShows)
{
    setBackupOnExit(true, std::nullopt);
    MainWindow window;
    window.resize(1280, 800);
    window.show();
    window.navigator()->open(QStringLiteral("backup-screen"));
    testing_store::drainEvents();
    auto *screen = qobject_cast<BackupScreen *>(window.navigator()->currentPage()->screen());
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->findChild<QCheckBox *>(QStringLiteral("backupOnExit"))->isChecked());
    const std::optional<QString> shown = screen->backupFolder();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(*shown, Address::backupDirectoryPath());
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("backupFolder"))->text(), BidiText::path(*shown));
    // Looking at the screen stores nothing: the record still names no folder.
    ASSERT_FALSE(ShopRecord::loadOrDefault().backupDirectory.has_value());

    closeWindow(window);
    ProgramExit *exit = window.programExit();
    ASSERT_NE(exit->closeAlert(), nullptr);
    QTest::mouseClick(exit->closeAlert()->yesButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 20000));
    const QStringList written = QDir(*shown).entryList({QStringLiteral("*-database.vcqsv")}, QDir::Files);
    EXPECT_EQ(written.size(), 1) << "no exit backup in the folder the backup screen shows";
    ASSERT_TRUE(exit->lastBackupPath().has_value());
    EXPECT_EQ(QFileInfo(*exit->lastBackupPath()).absolutePath(), QFileInfo(*shown).absoluteFilePath());
    EXPECT_FALSE(snackTexts().contains(QStringLiteral("مسیر ذخیره‌سازی انتخاب نشده است!")));
}

// The default folder cannot be made (its parent read-only; for the superuser, whom
// permissions do not bind, a file stands where the parent should be): the window stays,
// says which folder and why, and the person may still leave without the backup.
TEST_F(CloseTest, ADefaultFolderThatCannotBeWrittenKeepsTheWindowAndSaysWhy)
{
    const QString downloads = dir.filePath(QStringLiteral("locked-downloads"));
    if (::geteuid() == 0) {
        QFile blocker(downloads);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    } else {
        ASSERT_TRUE(QDir().mkpath(downloads));
        ASSERT_TRUE(QFile::setPermissions(downloads, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    Address::setBaseFolders(Address::BaseFolders{dir.filePath(QStringLiteral("documents")), downloads});
    setBackupOnExit(true, std::nullopt);
    const std::optional<QString> folder = Address::backupDirectoryPath();
    ASSERT_TRUE(folder.has_value());

    MainWindow window;
    closeWindow(window);
    ProgramExit *exit = window.programExit();
    ASSERT_NE(exit->closeAlert(), nullptr);
    QTest::mouseClick(exit->closeAlert()->yesButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return exit->exitFailureAlert() != nullptr; }, 20000)) << "not told";
    testing_store::drainEvents();
    QFile::setPermissions(downloads, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(window.isVisible()) << "the window went with the backup unwritten";
    CustomAlert *told = exit->exitFailureAlert();
    EXPECT_TRUE(told->isVisible());
    QString text;
    for (const QLabel *label : told->findChildren<QLabel *>())
        text += label->text();
    EXPECT_TRUE(text.contains(BidiText::path(*folder))) << text.toStdString();
    bool reason = false;
    for (const auto cause : {ErrorReasons::Cause::noPermission, ErrorReasons::Cause::folderMissing,
                             ErrorReasons::Cause::readOnly, ErrorReasons::Cause::fileInTheWay})
        reason = reason || text.contains(ErrorReasons::text(cause));
    EXPECT_TRUE(reason) << text.toStdString();
    EXPECT_FALSE(snackTexts().contains(QStringLiteral("فایل پشتیبان با موفقیت ذخیره شد !")));

    // "خیر" stays; leaving again and "بله" to the question ends the program without it.
    QTest::mouseClick(told->noButton(), Qt::LeftButton);
    testing_store::drainEvents();
    EXPECT_TRUE(window.isVisible());
    window.close();
    testing_store::drainEvents();
    ASSERT_NE(exit->closeAlert(), nullptr);
    QTest::mouseClick(exit->closeAlert()->yesButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return exit->exitFailureAlert() != nullptr; }, 20000));
    QTest::mouseClick(exit->exitFailureAlert()->yesButton(), Qt::LeftButton);
    testing_store::drainEvents();
    EXPECT_FALSE(window.isVisible());
}

// The exit backup's failure names the chosen folder as it is on disk, inside the Persian
// sentence, in the 800 x 600 window and in a 400 px one: its names from the root on the
// left, its slashes between them, never a slash at the wrong end.
TEST_F(CloseTest, TheExitBackupsFailureNamesTheFolderAsOnDisk)
{
    // A file stands where the folder's parent should be: the archive cannot be written,
    // whoever runs the test.
    QFile blocker(dir.filePath(QStringLiteral("usb")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    for (const QString &folder : {dir.filePath(QStringLiteral("usb/vemko-backup")),
                                  dir.filePath(QStringLiteral("usb/پشتیبان کافه/۱۴۰۵"))}) {
        for (const QSize size : {QSize(800, 600), QSize(400, 800)}) {
            SCOPED_TRACE(folder.toStdString() + " at " + std::to_string(size.width()));
            setBackupOnExit(true, folder);
            MainWindow window;
            window.resize(size);
            window.show();
            window.navigator()->open(QStringLiteral("/home-screen"));
            testing_store::drainEvents();
            window.close();
            testing_store::drainEvents();
            ProgramExit *exit = window.programExit();
            ASSERT_NE(exit->closeAlert(), nullptr);
            QTest::mouseClick(exit->closeAlert()->yesButton(), Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return exit->exitFailureAlert() != nullptr; }, 20000)) << "not told";
            testing_store::drainEvents();
            CustomAlert *told = exit->exitFailureAlert();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(told));
            const QLabel *sentence = nullptr;
            for (const QLabel *label : told->findChildren<QLabel *>())
                if (walk::seenText(label->text()).contains(folder))
                    sentence = label;
            ASSERT_NE(sentence, nullptr) << "the folder is not named";
            EXPECT_EQ(bidi_layout::pathMisread(sentence->text(), folder, sentence->font(),
                                               sentence->contentsRect().width())
                          .toStdString(),
                      "")
                << walk::seenText(sentence->text()).toStdString();
            QTest::mouseClick(told->yesButton(), Qt::LeftButton);
            testing_store::drainEvents();
            EXPECT_FALSE(window.isVisible());
        }
    }
}

TEST_F(CloseTest, BackAtHomeAsksAsClosingDoesAndOneExitWritesOneBackup)
{
    setBackupOnExit(true, backups());
    MainWindow window;
    window.resize(1280, 800);
    window.show();
    window.navigator()->open(QStringLiteral("/home-screen"));
    testing_store::drainEvents();
    auto *home = qobject_cast<HomeScreen *>(window.navigator()->currentPage()->screen());
    ASSERT_NE(home, nullptr);
    QSignalSpy ended(window.navigator(), &RouteNavigator::rootPopped);

    // Quick back actions: one question, no backup yet, nothing left.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(window.navigator()->maybePop());
    testing_store::drainEvents();
    EXPECT_EQ(ended.count(), 0);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(archives().isEmpty());
    ASSERT_NE(home->closeAlert(), nullptr);
    EXPECT_EQ(window.findChildren<CustomAlert *>().size(), 1);

    // "خیر" stays, and writes nothing.
    QTest::mouseClick(home->closeAlert()->noButton(), Qt::LeftButton);
    testing_store::drainEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(archives().isEmpty());

    // "بله" writes one archive and ends the program.
    EXPECT_FALSE(home->onBackAction());
    ASSERT_NE(home->closeAlert(), nullptr);
    QTest::mouseClick(home->closeAlert()->yesButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 20000));
    EXPECT_EQ(archives().size(), 1);
}

TEST_F(CloseTest, AFailedExitBackupKeepsTheWindowAndOffersToCloseAnyway)
{
    // A folder that cannot take the archive: a file stands where the folder should be.
    const QString blocked = dir.filePath(QStringLiteral("not-a-folder"));
    {
        QFile f(blocked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    setBackupOnExit(true, blocked + QStringLiteral("/backups"));
    MainWindow window;
    HomeScreen *home = closeWindow(window);
    ASSERT_NE(home, nullptr);
    ASSERT_NE(home->closeAlert(), nullptr);
    QTest::mouseClick(home->closeAlert()->yesButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return home->exitFailureAlert() != nullptr; }, 20000));
    testing_store::drainEvents();
    EXPECT_TRUE(window.isVisible()) << "the window stays after a failed backup";
    bool errorShown = false;
    for (const auto &s : snacks)
        errorShown = errorShown || s.type == SnackType::error;
    EXPECT_TRUE(errorShown);
    EXPECT_FALSE(snackTexts().contains(QStringLiteral("فایل پشتیبان با موفقیت ذخیره شد !")));

    // "خیر": the window stays; asked again and "بله" twice: it closes without a backup.
    QTest::mouseClick(home->exitFailureAlert()->noButton(), Qt::LeftButton);
    testing_store::drainEvents();
    EXPECT_TRUE(window.isVisible());
    window.close();
    testing_store::drainEvents();
    ASSERT_NE(home->closeAlert(), nullptr);
    QTest::mouseClick(home->closeAlert()->yesButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return home->exitFailureAlert() != nullptr; }, 20000));
    QTest::mouseClick(home->exitFailureAlert()->yesButton(), Qt::LeftButton);
    testing_store::drainEvents();
    EXPECT_FALSE(window.isVisible());
}

// A box file deleted from outside whose write-back keeps failing (here a folder stands
// where its fresh file must go, as a full disk refuses it): leaving the program would
// lose the records only memory holds. Closing names the box and why, keeps the window,
// and asks to try again; once the box can be written it is, and the program ends.
TEST_F(CloseTest, ABoxThatCannotBeWrittenBackKeepsTheWindowUntilItIs)
{
    setBackupOnExit(false, backups());
    for (int i = 0; i < 3; ++i) {
        Note note;
        note.title = QStringLiteral("یادداشت %1").arg(i);
        note.noteId = newRecordId();
        YurnBoxes::getNotes().put(note.noteId->toStdString(), std::make_shared<Note>(note));
    }
    const QString boxFile = QDir(storeFolder()).filePath(QStringLiteral("note_db.yurn"));
    const QString inTheWay = QDir(storeFolder()).filePath(QStringLiteral("note_db.yurnc"));
    ASSERT_TRUE(QFile::remove(boxFile));
    ASSERT_TRUE(QDir().mkdir(inTheWay));

    MainWindow window;
    HomeScreen *home = closeWindow(window);
    ASSERT_NE(home, nullptr);
    ASSERT_NE(home->closeAlert(), nullptr);
    QTest::mouseClick(home->closeAlert()->yesButton(), Qt::LeftButton);
    testing_store::drainEvents();
    EXPECT_TRUE(window.isVisible()) << "closed with records only memory holds";
    CustomAlert *unwritten = window.programExit()->unwrittenAlert();
    ASSERT_NE(unwritten, nullptr) << "the person is not told";
    EXPECT_TRUE(unwritten->isVisible());
    QString text;
    for (const QLabel *label : unwritten->findChildren<QLabel *>())
        text += label->text();
    EXPECT_TRUE(text.contains(QStringLiteral("note_db"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("«یادداشت‌ها»"))) << "the data's own name: " << text.toStdString();

    // "خیر": the window stays, nothing is lost.
    QTest::mouseClick(unwritten->noButton(), Qt::LeftButton);
    testing_store::drainEvents();
    EXPECT_TRUE(window.isVisible());

    // Room again: "بله" writes the box back and the program ends.
    ASSERT_TRUE(QDir().rmdir(inTheWay));
    window.close();
    testing_store::drainEvents();
    ASSERT_NE(home->closeAlert(), nullptr);
    QTest::mouseClick(home->closeAlert()->yesButton(), Qt::LeftButton);
    testing_store::drainEvents();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.programExit()->unwrittenAlert(), nullptr);
    EXPECT_TRUE(QFile::exists(boxFile));
}

TEST_F(CloseTest, SmallCardsShowTheirIconAndAreReachedByKeyboard)
{
    auto *home = open<HomeScreen>(QStringLiteral("/home-screen"), {}, QSize(800, 800));
    ASSERT_NE(home, nullptr);
    for (int index : {7, 4, 5}) {
        auto *card = qobject_cast<SmallCardButton *>(home->card(index));
        ASSERT_NE(card, nullptr) << index;
        EXPECT_TRUE(card->showsPicture()) << index;
        EXPECT_EQ(card->focusPolicy(), Qt::StrongFocus);
    }
    // Enter on a focused small card opens its section (a narrow window: its route).
    auto *analytics = home->card(5);
    analytics->setFocus();
    QTest::keyClick(analytics, Qt::Key_Return);
    testing_store::drainEvents();
    EXPECT_EQ(nav->currentSettings().name, QStringLiteral("/analytics-screen"));
}

namespace {
CustomAlert *shownQuestion(MainWindow &window)
{
    for (CustomAlert *alert : window.findChildren<CustomAlert *>())
        if (alert->isVisible())
            return alert;
    return nullptr;
}
} // namespace

TEST_F(CloseTest, AfterLoggingOutClosingStillAsksAndBacksUp)
{
    setBackupOnExit(true, backups());
    MainWindow window;
    HomeScreen *home = closeWindow(window);
    ASSERT_NE(home, nullptr);
    QTest::mouseClick(home->closeAlert()->noButton(), Qt::LeftButton);
    // Logging out replaces the home screen: the log-in screen's window asks as well, and
    // "بله" writes the exit backup and closes (never held up).
    window.navigator()->openAndRemoveAll(QStringLiteral("/choose-user-screen"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window.windowHandle()->close();
    testing_store::drainEvents();
    EXPECT_TRUE(window.isVisible());
    CustomAlert *question = shownQuestion(window);
    ASSERT_NE(question, nullptr) << "closing from the log-in screen asks first";
    QTest::mouseClick(question->yesButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 20000));
    EXPECT_EQ(archives().size(), 1);
}

TEST_F(CloseTest, AStartAtTheLogInScreenAsksBeforeClosing)
{
    setBackupOnExit(false, backups());
    MainWindow window;
    window.resize(1280, 800);
    window.show();
    window.navigator()->open(QStringLiteral("/choose-user-screen"));
    testing_store::drainEvents();
    window.windowHandle()->close();
    testing_store::drainEvents();
    EXPECT_TRUE(window.isVisible()) << "the question comes first";
    CustomAlert *question = shownQuestion(window);
    ASSERT_NE(question, nullptr);
    QTest::mouseClick(question->yesButton(), Qt::LeftButton);
    testing_store::drainEvents();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(archives().isEmpty()) << "the shop record asks for no exit backup";
}

// The user button names who is logged in ("کاربر" while nobody is).
TEST_F(CloseTest, TheUserButtonNamesTheLoggedInUser)
{
    auto *home = open<HomeScreen>(QStringLiteral("/home-screen"), {}, QSize(1280, 800));
    ASSERT_NE(home, nullptr);
    auto *button = qobject_cast<QAbstractButton *>(home->findChild<QWidget *>(QStringLiteral("activeUserButton")));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("کاربر"));
    User maryam;
    maryam.userId = QStringLiteral("u1");
    maryam.name = QStringLiteral("مریم");
    maryam.userType = QStringLiteral("ادمین");
    AppProviders::user().activeUser = maryam;
    // Back on the home screen (from another screen) it shows her.
    nav->open(QStringLiteral("/CustomerListScreen"));
    testing_store::drainEvents();
    nav->maybePop();
    testing_store::drainEvents();
    EXPECT_EQ(button->text(), QStringLiteral("مریم"));
    EXPECT_TRUE(button->isVisible());
    AppProviders::user().activeUser.reset();
}
