#include "common/widgets/counter_text_field.h"
#include "common/widgets/custom_text_field.h"
#include "common/widgets/mini_button.h"
#include "common/widgets/price_text_field.h"
#include "constants/utils.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString gCurrency = QStringLiteral("ریال");
QString currentTestCurrency() { return gCurrency; }

class FieldsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gCurrency = QStringLiteral("ریال");
        utils::setCurrentCurrencySource(&currentTestCurrency);
    }
    void TearDown() override { utils::setCurrentCurrencySource(nullptr); }
};

TEST_F(FieldsTest, PriceFieldGroupsWhatIsTypedAndRefusesOtherKeys)
{
    QStringList reported;
    CustomTextField field({.label = QStringLiteral("مبلغ"), .textFormat = TextFormatter::price,
                           .onChanged = [&](const QString &t) { reported << t; }});
    field.show();
    QTest::keyClicks(field.lineEdit(), QStringLiteral("1234567"));
    // Shown in Persian digits, grouped, whatever digits are typed.
    EXPECT_EQ(field.text(), QStringLiteral("۱,۲۳۴,۵۶۷"));
    EXPECT_EQ(field.lineEdit()->cursorPosition(), field.text().size());
    EXPECT_EQ(reported.last(), QStringLiteral("۱,۲۳۴,۵۶۷"));
    QTest::keyClicks(field.lineEdit(), QStringLiteral("a-."));
    EXPECT_EQ(field.text(), QStringLiteral("۱,۲۳۴,۵۶۷")) << "no decimals: the point is dropped";
    QTest::keyClicks(field.lineEdit(), QStringLiteral("8"));
    EXPECT_EQ(field.text(), QStringLiteral("۱۲,۳۴۵,۶۷۸")) << "typing on after Persian digits";
    EXPECT_EQ(field.labelText(), QStringLiteral("مبلغ (ریال)"));
}

TEST_F(FieldsTest, RequiredFieldShowsItsMessage)
{
    CustomTextField field({.label = QStringLiteral("نام"), .validate = true});
    EXPECT_FALSE(field.validate());
    EXPECT_EQ(field.errorText(), QStringLiteral(" ضروری !"));
    field.setText(QStringLiteral("چای"));
    EXPECT_TRUE(field.validate());
    EXPECT_TRUE(field.errorText().isEmpty());

    QWidget form;
    auto *a = new CustomTextField({.validate = true}, &form);
    auto *b = new CustomTextField({.validate = true,
                                   .extraValidate = [](const QString &) { return std::optional<QString>(QStringLiteral("bad")); }},
                                  &form);
    b->setText(QStringLiteral("x"));
    EXPECT_FALSE(CustomTextField::validateAll(&form));
    EXPECT_EQ(a->errorText(), QStringLiteral(" ضروری !"));
    EXPECT_EQ(b->errorText(), QStringLiteral("bad"));
}

TEST_F(FieldsTest, FirstClickSelectsAllThenPlacesTheCaret)
{
    CustomTextField field({.label = QStringLiteral("نام")});
    field.setText(QStringLiteral("espresso"));
    field.show();
    QTest::mouseClick(field.lineEdit(), Qt::LeftButton);
    QTest::qWait(20);
    EXPECT_EQ(field.lineEdit()->selectedText(), QStringLiteral("espresso"));
    QTest::mouseClick(field.lineEdit(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::qWait(20);
    EXPECT_TRUE(field.lineEdit()->selectedText().isEmpty());
    field.rebuild();
    QTest::mouseClick(field.lineEdit(), Qt::LeftButton);
    QTest::qWait(20);
    EXPECT_EQ(field.lineEdit()->selectedText(), QStringLiteral("espresso")) << "a rebuild arms it again";
}

TEST_F(FieldsTest, PriceRowFollowsTheShopCurrency)
{
    AppProviders::reset();
    utils::setCurrentCurrencySource(&currentTestCurrency);
    gCurrency = QStringLiteral("USD");
    PriceTextField price(QStringLiteral("قیمت"));
    price.show();
    EXPECT_EQ(price.decimals(), 2);
    EXPECT_EQ(price.field()->labelText(), QStringLiteral("قیمت ($)"));
    QTest::keyClicks(price.lineEdit(), QStringLiteral("12.345"));
    EXPECT_EQ(price.text(), QStringLiteral("۱۲.۳۴"));

    gCurrency = QStringLiteral("IRT");
    emit AppProviders::user().changed();
    EXPECT_EQ(price.decimals(), 0);
    price.setText(QString());
    QTest::keyClicks(price.lineEdit(), QStringLiteral("12.5"));
    EXPECT_EQ(price.text(), QStringLiteral("۱۲۵"));
    QTest::keyClicks(price.lineEdit(), QStringLiteral("1234567890123456"));
    EXPECT_EQ(price.text().size(), 17) << "seventeen characters at most, separators counted";
    AppProviders::reset();
}

TEST_F(FieldsTest, CounterArrowsStepAndLeavingClamps)
{
    QStringList reported;
    CounterTextfield counter({.isDouble = false, .onChanged = [&](const QString &t) { reported << t; },
                              .step = 1, .minValue = 0, .maxValue = 100});
    QLineEdit other;
    counter.show();
    other.show();
    counter.setText(QStringLiteral("1"));
    QTest::mouseClick(counter.downButton(), Qt::LeftButton);
    EXPECT_EQ(counter.text(), QStringLiteral("۰"));
    QTest::mouseClick(counter.downButton(), Qt::LeftButton);
    EXPECT_EQ(counter.text(), QStringLiteral("۰"));
    QTest::mouseClick(counter.upButton(), Qt::LeftButton);
    EXPECT_EQ(counter.text(), QStringLiteral("۱"));
    EXPECT_EQ(reported, (QStringList{QStringLiteral("۰"), QStringLiteral("۰"), QStringLiteral("۱")}));

    // A digit that would pass the upper bound is refused, and the field says why.
    counter.lineEdit()->setFocus();
    counter.lineEdit()->selectAll();
    QTest::keyClicks(counter.lineEdit(), QStringLiteral("150"));
    EXPECT_EQ(reported.last(), QStringLiteral("۱۵")) << "typing is reported as typed";
    EXPECT_EQ(counter.text(), QStringLiteral("۱۵"));
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.lineEdit()->message(), QStringLiteral("بیشترین مقدار ۱۰۰ است"));
    reported.clear();
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(counter.lineEdit(), &out);
    EXPECT_EQ(counter.text(), QStringLiteral("۱۵"));
    EXPECT_TRUE(reported.isEmpty()) << "leaving a value in bounds reports nothing";
}

TEST_F(FieldsTest, CounterLeftBelowItsLowerBoundSaysWhatItKept)
{
    QStringList reported;
    CounterTextfield counter({.isDouble = true, .onChanged = [&](const QString &t) { reported << t; },
                              .step = 0.5, .minValue = 8, .maxValue = 24});
    counter.show();
    counter.lineEdit()->setFocus();
    QTest::keyClicks(counter.lineEdit(), QStringLiteral("5"));
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(counter.lineEdit(), &out);
    EXPECT_EQ(counter.text(), QStringLiteral("۸"));
    EXPECT_EQ(counter.lineEdit()->message(), QStringLiteral("کمترین مقدار ۸ است؛ ۸ گذاشته شد"));
    EXPECT_EQ(reported.last(), QStringLiteral("۸")) << "the owner hears of the kept value";
}

TEST_F(FieldsTest, RefusalReasonWrapsWithinTheFieldsBox)
{
    // A counter near the left edge of a narrow window: the reason under its field stays
    // within the counter's box, wrapped onto more lines, instead of running past it.
    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    window.resize(400, 300);
    auto *counter = new CounterTextfield({.isDouble = true, .minValue = 0, .maxValue = 100}, &window);
    counter->setFixedWidth(150);
    counter->move(10, 20);
    window.show();
    counter->lineEdit()->setFocus();
    QTest::keyClicks(counter->lineEdit(), QStringLiteral("a"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(counter->lineEdit()->message().isEmpty());
    QLabel *note = window.findChild<QLabel *>(QStringLiteral("numberNote"));
    ASSERT_NE(note, nullptr);
    ASSERT_TRUE(note->isVisible());
    const QRect box(counter->mapTo(&window, QPoint(0, 0)), counter->size());
    EXPECT_GE(note->x(), box.left()) << note->x() << " " << note->width();
    EXPECT_LE(note->x() + note->width(), box.right() + 1) << note->x() << " " << note->width();
    EXPECT_GE(note->height(), 2 * note->fontMetrics().height()) << "the reason wraps";
}

TEST_F(FieldsTest, DecimalCounterTextForms)
{
    CounterTextfield counter({.isDouble = true, .step = 0.5, .minValue = 8, .maxValue = 24});
    counter.setText(QStringLiteral("2"));
    counter.stepUp();
    EXPECT_EQ(counter.text(), QStringLiteral("۲.۵"));
    counter.setText(QStringLiteral("23.5"));
    counter.stepUp();
    EXPECT_EQ(counter.text(), QStringLiteral("۲۴"));
}

} // namespace
