// Escape, pressed as a new user presses it, anywhere on the home screen: with each of the
// eight sections in the panel beside the cards (a wide window) or opened as its own page (a
// narrow one), and with the side bar open. The program is always still there afterwards,
// or asks "آیا از بستن برنامه مطمئن هستید؟"; it ends only through that question, and then
// writes its exit backup. Driven through the program's real window with real keys only.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "common/widgets/custom_alert.h"
#include "constants/user_messages.h"
#include "constants/utils.h"
#include "constants/utils_ui.h"
#include "common/widgets/action_button.h"
#include "screens/side_bar/side_bar_panel.h"
#include "main_window.h"
#include "models/shop.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "screens/home_screen/home_screen.h"
#include "screens/home_screen/home_sections.h"
#include "services/yurn_boxes.h"
#include "program_walk.h"
#include "window_input.h"

namespace {

const QString kExitQuestion = QStringLiteral("آیا از بستن برنامه مطمئن هستید؟");

class EscapeWalk : public ProgramWalk {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramWalk::SetUp());
        UserMessages::setSnackSink([](QObject *context, const QString &message, SnackType type) {
            utils::showSnackBar(context, message, type);
        });
        ASSERT_TRUE(startProgram());
        // The first start: the main program is chosen, as a new user does.
        ASSERT_TRUE(chooseEdition(QStringLiteral("برنامه اصلی"), QStringLiteral("/home-screen")));
        ASSERT_NE(home(), nullptr);
        // The owner keeps a backup of the data on every exit, in a folder of their choice.
        ASSERT_TRUE(QDir().mkpath(backups()));
        auto shop = std::make_shared<Shop>(*YurnBoxes::getShopInfo().getAt(0));
        shop->backupOnExit = true;
        shop->backupDirectory = backups();
        YurnBoxes::getShopInfo().put(std::int64_t(0), shop);
        AppProviders::user().getData(*shop);
    }

    HomeScreen *home() const { return qobject_cast<HomeScreen *>(screen()); }

    QString backups() const { return dir.filePath(QStringLiteral("backups")); }
    QStringList archives() const { return QDir(backups()).entryList({QStringLiteral("*.vcqsv")}, QDir::Files); }

    // The close question, while it shows.
    static CustomAlert *question() { return shownQuestion(kExitQuestion); }

    // Whether a person's pointer at the widget's middle lands on it, once scrolled to.
    bool reachable(QWidget *w) const
    {
        if (!w || !w->isVisible())
            return false;
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(p); area && area->widget() && area->widget()->isAncestorOf(w))
                area->ensureWidgetVisible(w, 8, 8);
        QWidget *hit = w->window()->childAt(w->mapTo(w->window(), w->rect().center()));
        return hit && (hit == w || w->isAncestorOf(hit));
    }

    // Escape, into whatever has the keyboard in the program's window.
    void pressEscape()
    {
        QWidget *target = QApplication::focusWidget();
        if (!target || target->window() != window.get())
            target = window.get();
        walk::key(target, Qt::Key_Escape);
        QTest::qWait(30);
    }

    // Presses Escape `times` times: after each the program is still there; a close question
    // that shows is answered "خیر". True when the question showed at least once.
    bool escapeAndStay(const QString &where, int times = 3)
    {
        bool asked = false;
        for (int i = 0; i < times; ++i) {
            pressEscape();
            EXPECT_TRUE(window && window->isVisible()) << where.toStdString() << ": the program ended on Escape " << i + 1;
            if (!window || !window->isVisible())
                return asked;
            if (CustomAlert *alert = question()) {
                asked = true;
                walk::click(alert->noButton());
                EXPECT_TRUE(walk::waitFor([this] { return question() == nullptr; })) << where.toStdString();
                EXPECT_TRUE(window->isVisible()) << where.toStdString() << ": \"خیر\" keeps the program";
            }
        }
        EXPECT_TRUE(archives().isEmpty()) << where.toStdString() << ": no exit backup without leaving";
        return asked;
    }
};

TEST_F(EscapeWalk, EscapeOnTheWideHomeNeverEndsTheProgramOutsideTheCloseQuestion)
{
    HomeScreen *screen = home();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->isPanelShown());

    // Each section in the panel beside the cards.
    for (int index = 0; index < HomeSections::all().size(); ++index) {
        const QString title = HomeSections::at(index).title;
        SCOPED_TRACE(title.toStdString());
        // Once the home is laid out for the window, as a person sees it.
        ASSERT_TRUE(walk::waitFor([&] { return reachable(screen->card(index)); })) << walk::describe(screen->card(index)).toStdString();
        walk::click(screen->card(index));
        ASSERT_TRUE(walk::waitFor([&] { return screen->selectedIndex() == index && screen->sectionView(); }));
        QTest::qWait(50);
        // Escape with the card that was clicked in focus, then with the panel's own view.
        EXPECT_TRUE(escapeAndStay(title)) << "Escape on the home asks whether to leave";
        ASSERT_EQ(route(), QStringLiteral("/home-screen"));
        if (QWidget *section = screen->sectionView(); section && section->isVisible()) {
            walk::click(section, Qt::LeftButton, QPoint(section->width() / 2, section->height() - 20));
            EXPECT_TRUE(escapeAndStay(title + QStringLiteral(" (panel)")));
        }
        ASSERT_EQ(route(), QStringLiteral("/home-screen"));
    }

    // The side bar open: Escape closes it, and the program stays.
    walk::clickText(QStringLiteral("sideBarButton"));
    ASSERT_TRUE(walk::waitFor([&] { return screen->sideBar()->isVisible(); }));
    pressEscape();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(screen->sideBar()->isVisible()) << "Escape closes the side bar first";
    EXPECT_EQ(question(), nullptr);
    EXPECT_TRUE(escapeAndStay(QStringLiteral("side bar closed")));

    // Leaving through the question: the exit backup is written, then the program ends.
    pressEscape();
    CustomAlert *alert = question();
    ASSERT_NE(alert, nullptr);
    walk::click(alert->yesButton());
    EXPECT_TRUE(walk::waitFor([this] { return !window->isVisible(); }, 20000));
    EXPECT_EQ(archives().size(), 1) << archives().join(QLatin1Char(' ')).toStdString();
}

TEST_F(EscapeWalk, EscapeOnANarrowWindowGoesBackToTheHomeAndAsksThere)
{
    window->resize(400, 800);
    HomeScreen *screen = home();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(walk::waitFor([&] { return !screen->isPanelShown(); }));

    // Each section opens as its own page; Escape goes back to the home, never further.
    for (int index = 0; index < HomeSections::all().size(); ++index) {
        const QString title = HomeSections::at(index).title;
        SCOPED_TRACE(title.toStdString());
        ASSERT_TRUE(walk::waitFor([&] { return reachable(screen->card(index)); }));
        walk::click(screen->card(index));
        ASSERT_TRUE(walk::waitFor([&] { return route() == HomeSections::at(index).route; }))
            << route().toStdString();
        QTest::qWait(50);
        for (int i = 0; i < 3 && route() != QStringLiteral("/home-screen"); ++i) {
            pressEscape();
            ASSERT_TRUE(window->isVisible()) << "the program ended on Escape from the section's page";
            ASSERT_EQ(question(), nullptr) << "a page above the home goes back first";
        }
        ASSERT_EQ(route(), QStringLiteral("/home-screen"));
        EXPECT_TRUE(escapeAndStay(title));
    }
}

// At 800x600 each section opens from its card as a page of its own: the page shows a way
// back ("برگشت") a person can click, and the click brings the home back.
TEST_F(EscapeWalk, EverySectionOpenedFromItsCardAt800x600HasAWayBackToTheHome)
{
    window->resize(800, 600);
    HomeScreen *screen = home();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(walk::waitFor([&] { return !screen->isPanelShown(); }));
    const auto wayBack = [this]() -> QAbstractButton * {
        for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
            if ((b->toolTip() == QStringLiteral("برگشت") || b->accessibleName() == QStringLiteral("برگشت")) && reachable(b))
                return b;
        return nullptr;
    };
    for (int index = 0; index < HomeSections::all().size(); ++index) {
        const QString title = HomeSections::at(index).title;
        SCOPED_TRACE(title.toStdString());
        ASSERT_TRUE(walk::waitFor([&] { return reachable(screen->card(index)); }));
        walk::click(screen->card(index));
        ASSERT_TRUE(walk::waitFor([&] { return route() == HomeSections::at(index).route; })) << route().toStdString();
        QAbstractButton *back = nullptr;
        EXPECT_TRUE(walk::waitFor([&] { return (back = wayBack()) != nullptr; }, 2000)) << "no way back shows";
        if (back)
            walk::click(back);
        else
            pressEscape(); // on to the next section
        ASSERT_TRUE(walk::waitFor([&] { return route() == QStringLiteral("/home-screen"); })) << route().toStdString();
        EXPECT_TRUE(walk::waitFor([&] { return screen->isVisible() && reachable(screen->card(index)); }))
            << "the home is shown again";
        EXPECT_EQ(question(), nullptr);
    }
}

} // namespace
