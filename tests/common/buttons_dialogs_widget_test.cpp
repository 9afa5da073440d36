#include "common/widgets/action_button.h"
#include "common/widgets/check_button.h"
#include "common/widgets/custom_alert.h"
#include "common/widgets/custom_dialog.h"
#include "common/widgets/custom_float_action_button.h"
#include "common/widgets/custom_radio_button.h"
#include "common/widgets/custom_toggle_button.h"
#include "common/widgets/dynamic_button.h"
#include "kit_test_util.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(ActionButtonWidget, DisabledIgnoresPressesLoadingDoesNot)
{
    int presses = 0;
    ActionButton disabled([&] { ++presses; }, {.label = QStringLiteral("حذف"), .disable = true});
    disabled.show();
    QTest::mouseClick(&disabled, Qt::LeftButton);
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(disabled.currentBackground(), QColor(0xBD, 0xBD, 0xBD));

    ActionButton loading([&] { ++presses; }, {.label = QStringLiteral("چاپ"), .loading = true});
    loading.show();
    QTest::mouseClick(&loading, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(loading.isLoading());

    EXPECT_EQ(ActionButton({}, {}).effectivePadding(), QMargins());
    EXPECT_EQ(ActionButton({}, {.label = QStringLiteral("x")}).effectivePadding(), QMargins(8, 0, 8, 0));
    auto *child = new QLabel(QStringLiteral("child"));
    ActionButton withChild({}, {.label = QStringLiteral("hidden")}, child, nullptr);
    EXPECT_EQ(child->parentWidget(), &withChild);
}

TEST(ChoiceWidgets, RadioToggleAndCheck)
{
    ButtonLogic logic;
    CustomRadioButton radio(logic, [&](const ButtonLogic &next) { logic = next; });
    radio.show();
    QTest::mouseClick(radio.segment(ButtonLogic::Segment::settled), Qt::LeftButton);
    EXPECT_EQ(logic, ButtonLogic::setVal(true, false, false, false));
    radio.setLogic(logic);
    QTest::mouseClick(radio.segment(ButtonLogic::Segment::settled), Qt::LeftButton);
    EXPECT_TRUE(logic.all);

    int pressed = -1;
    CustomToggleButton toggle({QStringLiteral("A4"), QStringLiteral("A5")}, QStringLiteral("none"), [&](int i) { pressed = i; });
    toggle.show();
    EXPECT_FALSE(toggle.button(0)->isChecked());
    EXPECT_FALSE(toggle.button(1)->isChecked());
    QTest::mouseClick(toggle.button(1), Qt::LeftButton);
    EXPECT_EQ(pressed, 1);

    std::optional<bool> asked;
    CheckButton check(QStringLiteral("معکوس کردن"), false, [&](bool v) { asked = v; });
    check.resize(120, 20);
    check.show();
    QTest::mouseClick(&check, Qt::LeftButton, {}, QPoint(3, 10));
    EXPECT_EQ(asked, true);

    CustomFloatActionButton fab({});
    EXPECT_EQ(fab.sizeHint(), QSize(60, 60));
}

TEST(DialogWidgets, CustomDialogClosesOutsideNotInside)
{
    QWidget host;
    host.resize(900, 700);
    host.show();
    auto *dialog = new CustomDialog(QStringLiteral("پرداخت"), new QLabel(QStringLiteral("محتوا")), {}, &host);
    std::optional<QVariant> closed;
    QObject::connect(dialog, &CustomDialog::closedWith, [&](const QVariant &v) { closed = v; });
    dialog->showOver();
    ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
    QTest::mouseClick(dialog, Qt::LeftButton, {}, dialog->box()->geometry().center());
    EXPECT_FALSE(closed.has_value()) << "a click inside the box closes nothing";
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_TRUE(closed.has_value());
    EXPECT_FALSE(closed->isValid()) << "no result";

    auto *second = new CustomDialog(QStringLiteral("t"), nullptr, {}, &host);
    std::optional<QVariant> result;
    QObject::connect(second, &CustomDialog::closedWith, [&](const QVariant &v) { result = v; });
    second->showOver();
    second->closeWith(QStringLiteral("line"));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->toString(), QStringLiteral("line"));
    delete dialog;
    delete second;
}

TEST(DialogWidgets, CustomAlertAnswers)
{
    int yes = 0;
    CustomAlert alert(QStringLiteral("حذف شود؟"), [&] { ++yes; });
    std::optional<QVariant> answer;
    QObject::connect(&alert, &CustomAlert::answered, [&](const QVariant &v) { answer = v; });
    alert.open();
    QTest::mouseClick(alert.yesButton(), Qt::LeftButton);
    EXPECT_EQ(yes, 1);
    EXPECT_TRUE(alert.isVisible()) << "onYes decides whether to close";
    QTest::mouseClick(alert.noButton(), Qt::LeftButton);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, QVariant(false));

    CustomAlert other(QStringLiteral("؟"), [] {});
    std::optional<QVariant> closeAnswer;
    QObject::connect(&other, &CustomAlert::answered, [&](const QVariant &v) { closeAnswer = v; });
    other.open();
    QTest::mouseClick(other.closeMark(), Qt::LeftButton);
    ASSERT_TRUE(closeAnswer.has_value());
    EXPECT_FALSE(closeAnswer->isValid());

    bool noRan = false;
    CustomAlert withNo(QStringLiteral("؟"), [] {}, [&] { noRan = true; });
    withNo.open();
    QTest::mouseClick(withNo.noButton(), Qt::LeftButton);
    EXPECT_TRUE(noRan);
    EXPECT_TRUE(withNo.isVisible());
}

TEST(DialogWidgets, ADialogFitsANarrowWindowAndItsContentScrolls)
{
    for (const int width : {400, 1280}) {
        SCOPED_TRACE(width);
        QWidget host;
        host.resize(width, 800);
        host.show();
        auto *tall = new QLabel(QString(40, QChar(u'ب')) + QStringLiteral("\n").repeated(80));
        auto *dialog = new CustomDialog(QStringLiteral("یادداشت"), tall, {}, &host);
        dialog->showOver();
        ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
        QTest::qWait(20);
        EXPECT_LE(dialog->box()->width(), std::min(550, width - 20)) << "never wider than the window less a margin";
        EXPECT_LE(dialog->box()->geometry().right(), dialog->width());
        EXPECT_GE(dialog->box()->geometry().left(), 0);
        EXPECT_LE(dialog->box()->height(), 800);
        delete dialog;
    }
}

TEST(DialogWidgets, EnterAnswersYesAndEscapeCloses)
{
    int yes = 0;
    CustomAlert alert(QStringLiteral("حذف شود؟"), [&] { ++yes; });
    alert.open();
    ASSERT_TRUE(waitUntil([&] { return alert.isVisible(); }));
    QTest::keyClick(&alert, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return yes == 1; }, 2000));

    std::optional<QVariant> answer;
    CustomAlert other(QStringLiteral("؟"), [] {});
    QObject::connect(&other, &CustomAlert::answered, [&](const QVariant &v) { answer = v; });
    other.open();
    ASSERT_TRUE(waitUntil([&] { return other.isVisible(); }));
    QTest::keyClick(&other, Qt::Key_Escape);
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->isValid());
}

TEST(ButtonWidgets, KitButtonsTakeTheFocusAndEnter)
{
    int taps = 0;
    ActionButtonOptions o;
    o.label = QStringLiteral("ذخیره");
    ActionButton button([&] { ++taps; }, o);
    button.show();
    EXPECT_NE(button.focusPolicy() & Qt::TabFocus, 0);
    button.setFocus();
    QTest::keyClick(&button, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return taps == 1; }, 2000));
}

TEST(DynamicButtonWidget, ShowsProgressUntilTheActionEnds)
{
    std::function<void()> finish;
    int runs = 0;
    DynamicButton button([&](std::function<void()> done) { ++runs; finish = done; },
                         {.label = QStringLiteral("پشتیبان"), .icon = QStringLiteral("done"), .width = 160});
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(button.isLoading());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(runs, 1) << "a press while loading is ignored";
    finish();
    EXPECT_FALSE(button.isLoading());
    EXPECT_TRUE(button.labelShown());
    EXPECT_EQ(button.effectivePadding(), QMargins(5, 0, 5, 0));

    DynamicButton narrow([](std::function<void()> done) { done(); }, {.label = QStringLiteral("x"), .width = 80});
    narrow.show();
    EXPECT_FALSE(narrow.labelShown()) << "below 100 pixels only the icon";
    EXPECT_EQ(DynamicButton([](auto) {}, {.icon = QStringLiteral("done")}).effectivePadding(), QMargins());
}

} // namespace
