#include <gtest/gtest.h>

#include <QFrame>
#include <QMainWindow>
#include <QTest>

#include "common/widgets/custom_float_action_button.h"

#include "constants/global_task.h"
#include "constants/snack_bar.h"
#include "constants/user_messages.h"
#include "constants/user_notices.h"
#include "constants/utils.h"
#include "constants/utils_ui.h"

namespace {

class SnackBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(800, 600);
        window.show();
        utils::installUiSeams();
    }
    void TearDown() override
    {
        UserMessages::setSnackSink({});
        GlobalTask::setContext(nullptr);
    }
    QMainWindow window;
};

TEST_F(SnackBarTest, MessagesQueueOneAtATime)
{
    utils::showSnackBar(&window, QStringLiteral("ذخیره شد 12"), SnackType::success);
    utils::showSnackBar(&window, QStringLiteral("second"), SnackType::error);
    SnackBarHost *host = SnackBarHost::of(&window);
    ASSERT_TRUE(host);
    EXPECT_TRUE(host->isShowing());
    EXPECT_EQ(host->currentMessage(), QStringLiteral("ذخیره شد ۱۲"));
    EXPECT_EQ(host->currentType(), SnackType::success);
    EXPECT_EQ(host->queued(), 1);
    EXPECT_LE(host->width(), SnackBarHost::barWidth);

    host->dismissCurrent();
    EXPECT_EQ(host->currentMessage(), QStringLiteral("second"));
    EXPECT_EQ(host->currentType(), SnackType::error);
    host->dismissCurrent();
    EXPECT_FALSE(host->isShowing());
    EXPECT_FALSE(host->isVisible());
}

// News of a kind replaces the one of its kind shown (at once) or waiting (in its place),
// and news of a refusal goes ahead of other news waiting; plain messages keep their turn.
TEST_F(SnackBarTest, NewsOfAKindReplacesTheOlderAndARefusalGoesFirst)
{
    UserMessages::showNotice(&window, QStringLiteral("confirmed"), QStringLiteral("سفارش 1 تایید شد"), SnackType::success);
    utils::showSnackBar(&window, QStringLiteral("plain"), SnackType::normal);
    UserMessages::showNotice(&window, QStringLiteral("changed"), QStringLiteral("سفارش 2 ویرایش شد"), SnackType::normal);
    SnackBarHost *host = SnackBarHost::of(&window);
    ASSERT_TRUE(host);
    UserMessages::showNotice(&window, QStringLiteral("confirmed"), QStringLiteral("12 سفارش تایید شد"), SnackType::success);
    EXPECT_EQ(host->currentMessage(), QStringLiteral("۱۲ سفارش تایید شد"));
    UserMessages::showNotice(&window, QStringLiteral("changed"), QStringLiteral("3 سفارش در صندوق ویرایش شد"), SnackType::normal);
    EXPECT_EQ(host->queuedMessages(), (QStringList{QStringLiteral("plain"), QStringLiteral("۳ سفارش در صندوق ویرایش شد")}));
    UserMessages::showNotice(&window, QStringLiteral("credential"), QStringLiteral("رمز را نپذیرفت"), SnackType::error);
    EXPECT_EQ(host->queuedMessages(),
              (QStringList{QStringLiteral("plain"), QStringLiteral("رمز را نپذیرفت"), QStringLiteral("۳ سفارش در صندوق ویرایش شد")}));
    host->dismissCurrent();
    host->dismissCurrent();
    EXPECT_EQ(host->currentMessage(), QStringLiteral("رمز را نپذیرفت"));
    EXPECT_EQ(host->currentType(), SnackType::error);
    // A snack sink set afterwards (a test's) takes the news as a snack.
    QStringList seen;
    UserMessages::setSnackSink([&](QObject *, const QString &m, SnackType) { seen << m; });
    UserMessages::showNotice(&window, QStringLiteral("confirmed"), QStringLiteral("x"), SnackType::success);
    EXPECT_EQ(seen, QStringList{QStringLiteral("x")});
}

TEST_F(SnackBarTest, AMessageLeavesTheSaveButtonFree)
{
    // An editor's floating save button in the bottom middle, where messages show.
    int saves = 0;
    CustomFloatActionButtonOptions o;
    o.label = QStringLiteral("افزودن به لیست");
    auto *save = new CustomFloatActionButton([&] { ++saves; }, o, &window);
    save->adjustSize();
    save->move((window.width() - save->width()) / 2, window.height() - save->height() - 16);
    save->show();
    utils::showSnackBar(&window, QStringLiteral("کالا به لیست افزوده شد!"), SnackType::success);
    SnackBarHost *host = SnackBarHost::of(&window);
    ASSERT_TRUE(host && host->isVisible());
    EXPECT_FALSE(host->geometry().intersects(save->geometry()));
    EXPECT_GE(host->geometry().top(), 0);

    // A person clicks the save button while the message shows: the click reaches it.
    const QPoint at = save->mapTo(&window, save->rect().center());
    EXPECT_EQ(window.childAt(at), save);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_EQ(saves, 1);
    host->dismissCurrent();
}

TEST_F(SnackBarTest, NoContextUsesTheCurrentScreenAndTheSeam)
{
    GlobalTask::setContext(&window);
    UserMessages::showSnack(nullptr, QStringLiteral("hello"), SnackType::warning);
    SnackBarHost *host = SnackBarHost::of(&window);
    EXPECT_EQ(host->currentMessage(), QStringLiteral("hello"));
    EXPECT_EQ(host->currentType(), SnackType::warning);
}

TEST_F(SnackBarTest, WindowWidthHelpers)
{
    window.resize(999, 600);
    EXPECT_EQ(utils::screenType(&window), ScreenType::tablet);
    window.resize(1000, 600);
    EXPECT_EQ(utils::screenType(&window), ScreenType::desktop);
    window.resize(700, 600);
    QFrame *line = utils::customDivider(&window);
    EXPECT_EQ(line->contentsMargins().left(), 100);
    EXPECT_EQ(line->frameShape(), QFrame::HLine);
}

} // namespace
