#include "common/widgets/action_button.h"
#include "common/widgets/check_button.h"
#include "common/widgets/custom_alert.h"
#include "common/widgets/custom_dialog.h"
#include "common/widgets/custom_float_action_button.h"
#include "common/widgets/custom_radio_button.h"
#include "common/widgets/custom_toggle_button.h"
#include "common/widgets/dynamic_button.h"
#include "kit_test_util.h"
#include "../support/painted_text.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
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

// The yes/no box stands apart from the white page under it: a frame runs all round its edge.
// Its question reads whole inside it, on one line where the window has room for it, wrapped
// where it does not (a 400 px window), never cut or past its edge.
TEST(DialogWidgets, AnAlertIsFramedAndHoldsItsWholeQuestion)
{
    const QStringList questions{QStringLiteral("تغییرات داده شده ذخیره شود؟"), QStringLiteral("آیا از بستن برنامه مطمئن هستید؟"),
                                QStringLiteral("سفارش دیگری با شماره ۱۶ ثبت شده است. با همین شماره ذخیره شود؟")};
    const auto squeezed = [](QString t) {
        t.remove(QRegularExpression(QStringLiteral("[\\s\\x{200C}-\\x{200F}\\x{2066}-\\x{2069}]")));
        return t;
    };
    for (const QSize size : {QSize(800, 600), QSize(1280, 800), QSize(400, 800)}) {
        for (const QString &question : questions) {
            SCOPED_TRACE(std::to_string(size.width()) + " " + question.toStdString());
            QWidget host;
            host.setStyleSheet(QStringLiteral("background:white;"));
            host.resize(size);
            host.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
            auto *alert = new CustomAlert(question, [] {}, {}, nullptr, &host);
            alert->open();
            ASSERT_TRUE(waitUntil([&] { return alert->isVisible(); }));
            QTest::qWait(20);

            const QImage drawn = alert->grab().toImage();
            ASSERT_FALSE(drawn.isNull());
            const auto dark = [&](int x, int y) { return qGray(drawn.pixel(x, y)) < 200; };
            int plain = 0;
            for (int x = 0; x < drawn.width(); ++x)
                plain += !dark(x, 0) + !dark(x, drawn.height() - 1);
            for (int y = 0; y < drawn.height(); ++y)
                plain += !dark(0, y) + !dark(drawn.width() - 1, y);
            EXPECT_EQ(plain, 0) << "pixels of the edge without a frame, of " << 2 * (drawn.width() + drawn.height());

            QString read; // in the order the runs were painted, each as stored
            for (const painted_text::Run &run : painted_text::runs(alert)) {
                read += run.text;
                EXPECT_GE(run.at.x(), 0) << run.text.toStdString() << " starts past the box's left edge";
                EXPECT_LE(run.at.x() + run.width, alert->width()) << run.text.toStdString() << " ends past the box's right edge";
                EXPECT_LE(run.at.y(), alert->height()) << run.text.toStdString() << " stands under the box";
            }
            // Every letter of the question is painted (the runs of a line with figures stand in
            // their own order), none left out or cut.
            QString left = squeezed(read);
            QString missing;
            for (const QChar c : squeezed(question)) {
                const qsizetype at = left.indexOf(c);
                if (at < 0)
                    missing += c;
                else
                    left.remove(at, 1);
            }
            EXPECT_TRUE(missing.isEmpty()) << "not painted: " << missing.toStdString() << " of " << read.toStdString();
            auto *label = alert->findChild<QLabel *>(QStringLiteral("alertQuestion"));
            ASSERT_NE(label, nullptr);
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "the question's last line is cut";
            const int oneLine = label->fontMetrics().horizontalAdvance(question) + 16;
            if (oneLine + 40 <= size.width())
                EXPECT_GE(label->width(), std::min(oneLine, 520 - 2)) << "the box is narrower than its question";
            EXPECT_LE(alert->width(), size.width()) << "the box is wider than the window";
            alert->closeWith(false);
            delete alert;
        }
    }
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
