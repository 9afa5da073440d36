/*
 * Drives a navigator through opening, popping, replacing and going back, and checks the page stack
 * after each step. The navigator asks the route table for a screen by name, wraps it in a page
 * that remembers the name and argument, and shows it in a stack widget. A result given to pop
 * travels back to the callback passed when the page was opened. Removed pages are deleted later,
 * so tests that count widgets must first deliver the deferred deletions.
 */
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "navigator.h"
#include "router.h"
#include "screens/bill_screen/bill_list_screen.h"
#include "screens/other_expenses_screen/other_expenses_screen.h"

namespace {

// A navigator over the real route table, in a stack widget of its own.
struct NavFixture : ::testing::Test {
    // Must stay above the navigator, which gets its address. Members are destroyed in reverse
    // order, so the navigator goes first.
    QStackedWidget host;
    RouteNavigator nav{&host, &router::generateRoute};

    // Gives null both for a missing page and for a screen of another type, so one check covers the
    // two.
    template <class T> T *screenAs(RoutePage *page) { return qobject_cast<T *>(page ? page->screen() : nullptr); }
};

} // namespace

TEST_F(NavFixture, PushKeepsNameAndArgumentOnThePage)
{
    RoutePage *page = nav.open(QStringLiteral("/add-user-screen"), QVariant(42));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->settings().name, QStringLiteral("/add-user-screen"));
    EXPECT_EQ(page->settings().arguments.toInt(), 42);
    EXPECT_EQ(nav.currentPage(), page);
    EXPECT_EQ(host.currentWidget(), page);

    // A widget deep inside the screen finds the route it is shown in.
    auto *inner = new QLabel(page->screen());
    // The label's only link to the page is its chain of parents, which the lookup has to climb. A
    // label without such a page gives null.
    const RouteSettings *found = RoutePage::settingsOf(inner);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, QStringLiteral("/add-user-screen"));
    QLabel outside;
    EXPECT_EQ(RoutePage::settingsOf(&outside), nullptr);
}

TEST_F(NavFixture, NamesOutsideTheTableOpenTheUnlistedPage)
{
    // Near misses show that names match exactly: a capital letter, a missing slash, a slash too
    // many and a trailing blank each take the name out of the table.
    const QStringList names = {QString(), QStringLiteral("/Home-screen"), QStringLiteral("home-screen"),
                               QStringLiteral("/backup-screen"), QStringLiteral("/notification-screen "),
                               QStringLiteral("/nowhere")};
    // Gives the Back button a page to return to; each round has to end on it with a depth of 1.
    nav.open(QStringLiteral("/NoteListScreen"));
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(router::isListed(name));
        RoutePage *page = nav.open(name);
        auto *unlisted = screenAs<UnlistedRoutePage>(page);
        ASSERT_NE(unlisted, nullptr);
        EXPECT_EQ(page->settings().name, name);
        auto *text = unlisted->findChild<QLabel *>(QStringLiteral("unlistedText"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), QStringLiteral("the Screen is not exist."));
        auto *back = unlisted->findChild<QPushButton *>(QStringLiteral("unlistedBack"));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->text(), QStringLiteral("Back"));
        QTest::mouseClick(back, Qt::LeftButton);
        EXPECT_EQ(nav.depth(), 1);
        EXPECT_EQ(nav.currentSettings().name, QStringLiteral("/NoteListScreen"));
    }
}

TEST_F(NavFixture, EveryTableNameIsListedAndOpensAScreen)
{
    const QStringList names = router::routeNames();
    // Adding or removing a route means changing this number. The three names checked next are
    // listed without a leading slash, so the slash can't be taken for granted.
    EXPECT_EQ(names.size(), 39);
    EXPECT_TRUE(names.contains(QStringLiteral("quick-add-screen")));
    EXPECT_TRUE(names.contains(QStringLiteral("backup-screen")));
    EXPECT_TRUE(names.contains(QStringLiteral("load-backup-screen")));
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(router::isListed(name));
        // Every screen can be made even before the store is open.
        std::unique_ptr<QWidget> screen(router::generateRoute({name, {}}));
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(qobject_cast<UnlistedRoutePage *>(screen.get()), nullptr);
        if (auto *pending = qobject_cast<PendingScreen *>(screen.get()))
            EXPECT_EQ(pending->routeName(), name);
    }
}

TEST_F(NavFixture, PopHandsTheResultToThePusher)
{
    nav.open(QStringLiteral("/order-screen"));
    std::optional<QVariant> got;
    int calls = 0;
    nav.open(QStringLiteral("/CustomerListScreen"), QStringLiteral("addBook"), [&](const std::optional<QVariant> &r) {
        got = r;
        ++calls;
    });
    EXPECT_EQ(nav.currentSettings().arguments.toString(), QStringLiteral("addBook"));
    nav.pop(QStringLiteral("chosen"));
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->toString(), QStringLiteral("chosen"));
    EXPECT_EQ(nav.currentSettings().name, QStringLiteral("/order-screen"));
    // The last page is never popped.
    nav.pop();
    EXPECT_EQ(nav.depth(), 1);

    // Through the program-wide navigator interface, popped without a value.
    ASSERT_EQ(GlobalTask::navigator(), &nav);
    // Filled beforehand, so an empty value at the end proves the callback ran and was given no
    // result.
    got = QVariant(1);
    GlobalTask::navigator()->pushNamed(QStringLiteral("/bug-screen"), {}, [&](const std::optional<QVariant> &r) {
        got = r;
    });
    EXPECT_EQ(GlobalTask::context(), nav.currentPage());
    GlobalTask::navigator()->pop();
    EXPECT_FALSE(got.has_value());
}

TEST_F(NavFixture, ReplaceAndRemoveAll)
{
    nav.open(QStringLiteral("/splash-screen"));
    int removedResults = 0;
    nav.open(QStringLiteral("/SettingScreen"), {}, [&](const std::optional<QVariant> &r) {
        EXPECT_FALSE(r.has_value());
        ++removedResults;
    });
    // The replaced page still answers its opener, once and without a value. The splash page
    // underneath is left alone.
    nav.replace(QStringLiteral("/bug-screen"));
    EXPECT_EQ(removedResults, 1);
    EXPECT_EQ(nav.routeNames(), (QStringList{QStringLiteral("/splash-screen"), QStringLiteral("/bug-screen")}));

    nav.openAndRemoveAll(QStringLiteral("/home-screen"));
    EXPECT_EQ(nav.routeNames(), QStringList{QStringLiteral("/home-screen")});
    EXPECT_FALSE(nav.canPop());
    // Removed pages leave the host once the event loop has run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(host.count(), 1);
}

TEST_F(NavFixture, BackActionAsksThePageAndEndsAtTheRoot)
{
    QSignalSpy rootPopped(&nav, &RouteNavigator::rootPopped);
    RoutePage *home = nav.open(QStringLiteral("/home-screen"));
    bool allow = false;
    // The page asks this function at each back action and the lambda reads the flag by reference,
    // so changing the flag later changes the answer.
    home->setWillPop([&] { return allow; });
    nav.open(QStringLiteral("/SettingScreen"));

    // The settings page sets no condition and isn't the last one, so it's popped and the result is
    // true.
    EXPECT_TRUE(nav.maybePop());
    EXPECT_EQ(nav.currentPage(), home);
    // The home page refuses, so nothing happens and no signal is sent.
    EXPECT_FALSE(nav.maybePop());
    EXPECT_EQ(rootPopped.count(), 0);
    allow = true;
    // Now the page agrees, but the last page can't be popped: the signal is sent and the result is
    // still false. False alone doesn't tell a refusal from reaching the root.
    EXPECT_FALSE(nav.maybePop());
    EXPECT_EQ(rootPopped.count(), 1);
    EXPECT_EQ(nav.depth(), 1);
}

TEST_F(NavFixture, LaterScreensOpenAPlainPageNamingTheSectionInPersian)
{
    // A stand-in page names its section in Persian, as a page and inside the home panel.
    PendingScreen page1(QStringLiteral("/AddBill"), true);
    auto *title = page1.findChild<QLabel *>(QStringLiteral("pendingRouteName"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("ثبت فاکتور"));
    // The flag tells a full page (true) from a section inside the home panel (false); the title
    // has to be there in both forms.
    PendingScreen section1(QStringLiteral("/print-screen"), false);
    auto *sectionTitle = section1.findChild<QLabel *>(QStringLiteral("pendingRouteName"));
    ASSERT_NE(sectionTitle, nullptr);
    EXPECT_EQ(sectionTitle->text(), QStringLiteral("چاپ"));
    // The bills and the other expenses open their own screens.
    RoutePage *page = nav.open(QStringLiteral("/billListScreen"));
    EXPECT_EQ(screenAs<PendingScreen>(page), nullptr);
    EXPECT_NE(screenAs<BillListScreen>(page), nullptr);
    std::unique_ptr<QWidget> section(router::buildSection(QStringLiteral("/OtherExpensesScreen")));
    EXPECT_NE(qobject_cast<OtherExpensesScreen *>(section.get()), nullptr);
}

// Every stand-in page has a way out: "برگشت" over another page, and the app-type
// choice or leaving the program where it is the first page (nothing to go back to).
TEST_F(NavFixture, EveryStandInPageHasAWayOut)
{
    host.resize(800, 600);
    host.show();
    int standIns = 0;
    for (const QString &name : router::routeNames()) {
        {
            // The probe is made without a navigator, and the inner scope deletes it before the
            // same route is opened for real.
            std::unique_ptr<QWidget> probe(router::generateRoute({name, {}}));
            if (!qobject_cast<PendingScreen *>(probe.get()))
                continue; // a real screen
        }
        nav.openAndRemoveAll(QStringLiteral("/order-screen"));
        RoutePage *page = nav.open(name);
        auto *pending = screenAs<PendingScreen>(page);
        ASSERT_NE(pending, nullptr);
        ++standIns;
        SCOPED_TRACE(name.toStdString());
        const QString title = pending->findChild<QLabel *>(QStringLiteral("pendingRouteName"))->text();
        EXPECT_FALSE(title.startsWith(QLatin1Char('/'))) << "named in Persian, not by its route";
        EXPECT_NE(title, name);

        auto *back = pending->findChild<QPushButton *>(QStringLiteral("pendingBack"));
        ASSERT_NE(back, nullptr);
        // Asks whether the button was hidden explicitly, which doesn't depend on the window being
        // on screen.
        EXPECT_FALSE(back->isHidden());
        back->click();
        EXPECT_EQ(nav.depth(), 1);
        EXPECT_EQ(nav.currentSettings().name, QStringLiteral("/order-screen"));

        // As the first page: the way back is to the app-type choice, or out.
        page = nav.openAndRemoveAll(name);
        pending = screenAs<PendingScreen>(page);
        ASSERT_NE(pending, nullptr);
        auto *change = pending->findChild<QPushButton *>(QStringLiteral("pendingChangeAppType"));
        auto *leave = pending->findChild<QPushButton *>(QStringLiteral("pendingLeave"));
        ASSERT_NE(change, nullptr);
        ASSERT_NE(leave, nullptr);
        EXPECT_TRUE(pending->isFirstPage());
        EXPECT_FALSE(change->isHidden());
        EXPECT_FALSE(leave->isHidden());
        EXPECT_TRUE(pending->findChild<QPushButton *>(QStringLiteral("pendingBack"))->isHidden());
        change->click();
        EXPECT_EQ(nav.currentSettings().name, QStringLiteral("/app-type-screen"));
        // Deletes the pages removed in this round, so they don't pile up in the host over the
        // loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Every listed route opens its own screen now; a stand-in would still need the checks above.
    EXPECT_EQ(standIns, 0);
}

TEST_F(NavFixture, TheFirstStandInPageCanLeaveTheProgram)
{
    QWidget window;
    // The stack belongs to the window, and the navigator is declared after both, so it's destroyed
    // before the widgets it works on.
    auto *stack = new QStackedWidget(&window);
    // A listed route whose screen is not built shows the stand-in page.
    RouteNavigator own(stack, [](const RouteSettings &settings) -> QWidget * {
        return new PendingScreen(settings.name, true);
    });
    window.show();
    const QString standIn = QStringLiteral("/print-screen");
    RoutePage *page = own.open(standIn);
    auto *pending = screenAs<PendingScreen>(page);
    ASSERT_NE(pending, nullptr);
    auto *leave = pending->findChild<QPushButton *>(QStringLiteral("pendingLeave"));
    ASSERT_NE(leave, nullptr);
    EXPECT_FALSE(leave->isHidden());
    // On a first page there's nothing to go back to, so leaving has to close the window around the
    // stack and not just the page.
    leave->click();
    EXPECT_FALSE(window.isVisible());
}
