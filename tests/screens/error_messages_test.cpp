// What a cashier sees when a save fails: the message at the bottom of the window keeps
// its title and says, in Persian, what happened and what to do; the internal text goes to
// the error list only.

#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>

#include <cerrno>

#include "../yurn/engine_test_support.h"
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
