/*
 * Sends real key, mouse, focus and clipboard events to the form fields and checks the text shown,
 * the caret, the reported changes and the message under the field. Number fields take keys until
 * one is refused, then stay held, refusing further keys, until a key such as End or a text set by
 * the program settles them. Counters also settle their value against the lower bound when focus
 * leaves. The tests share one currency variable, which the fixture puts back before each of them.
 * Length-limited text fields have no such hold and are checked for keys, pastes and texts set by
 * the program.
 */
#include "common/widgets/counter_text_field.h"
#include "common/widgets/custom_text_field.h"
#include "common/widgets/mini_button.h"
#include "common/widgets/number_field.h"
#include "common/widgets/price_text_field.h"
#include "common/widgets/text_limit.h"
#include <QPlainTextEdit>
#include "constants/utils.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Price fields read this through currentTestCurrency, so a test changes the shop currency by
// assigning it. Fields that already exist must then be told, as PriceRowFollowsTheShopCurrency
// does with the user's changed signal.
QString gCurrency = QStringLiteral("ریال");
QString currentTestCurrency() { return gCurrency; }

// Installs the test currency around each test and removes it afterwards, so that code run outside
// this fixture does not go on reading a test's variable.
class FieldsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The variable outlives a single test and one of them leaves it at another currency, so
        // without this line the label checks would depend on the order of the tests.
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
    // Seven keys have become nine characters, so the caret must be carried past the two separators
    // rather than left at 7.
    EXPECT_EQ(field.lineEdit()->cursorPosition(), field.text().size());
    // The owner is given the text as shown, separators and Persian digits included, so it has to
    // be parsed before it is used as a number.
    EXPECT_EQ(reported.last(), QStringLiteral("۱,۲۳۴,۵۶۷"));
    // Settled (the caret moved to the end), then keys the field refuses: nothing changes,
    // the caret stays where it was.
    QTest::keyClick(field.lineEdit(), Qt::Key_End);
    QTest::keyClicks(field.lineEdit(), QStringLiteral("a-."));
    EXPECT_EQ(field.text(), QStringLiteral("۱,۲۳۴,۵۶۷")) << "no decimals: the point is refused too";
    EXPECT_EQ(field.lineEdit()->cursorPosition(), field.text().size());
    // End settles the field after the refused keys. Without it the 8 would be refused as well, and
    // the text would stay at seven digits.
    QTest::keyClick(field.lineEdit(), Qt::Key_End);
    QTest::keyClicks(field.lineEdit(), QStringLiteral("8"));
    EXPECT_EQ(field.text(), QStringLiteral("۱۲,۳۴۵,۶۷۸")) << "typing on after Persian digits";
    EXPECT_EQ(field.labelText(), QStringLiteral("مبلغ (ریال)"));
}

TEST_F(FieldsTest, RequiredFieldShowsItsMessage)
{
    // With validate set, an empty text is an error. The field says nothing until validate() is
    // called, which both returns the outcome and fills errorText().
    CustomTextField field({.label = QStringLiteral("نام"), .validate = true});
    EXPECT_FALSE(field.validate());
    EXPECT_EQ(field.errorText(), QStringLiteral(" ضروری !"));
    field.setText(QStringLiteral("چای"));
    EXPECT_TRUE(field.validate());
    EXPECT_TRUE(field.errorText().isEmpty());

    // The message goes as soon as its cause does, without another check asked for.
    CustomTextField typed({.label = QStringLiteral("نام"), .validate = true});
    EXPECT_FALSE(typed.validate());
    QTest::keyClicks(typed.lineEdit(), QStringLiteral("t"));
    EXPECT_TRUE(typed.errorText().isEmpty());

    QWidget form;
    // The form owns both fields, and validateAll is handed the form alone, so a field has to sit
    // under it to be checked.
    auto *a = new CustomTextField({.validate = true}, &form);
    auto *b = new CustomTextField({.validate = true,
                                   .extraValidate = [](const QString &) { return std::optional<QString>(QStringLiteral("bad")); }},
                                  &form);
    // Filled in so that the required check passes and the field's own extraValidate decides. The
    // string it returns becomes the error text.
    b->setText(QStringLiteral("x"));
    EXPECT_FALSE(CustomTextField::validateAll(&form));
    // Both fields carry their message after one call: validateAll goes on past the first failure,
    // so the person sees everything that is wrong at once.
    EXPECT_EQ(a->errorText(), QStringLiteral(" ضروری !"));
    EXPECT_EQ(b->errorText(), QStringLiteral("bad"));
}

TEST_F(FieldsTest, FirstClickSelectsAllThenPlacesTheCaret)
{
    CustomTextField field({.label = QStringLiteral("نام")});
    field.setText(QStringLiteral("espresso"));
    field.show();
    QTest::mouseClick(field.lineEdit(), Qt::LeftButton);
    // Runs the event loop for a moment, so that work left queued by the click is done before the
    // selection is read.
    QTest::qWait(20);
    EXPECT_EQ(field.lineEdit()->selectedText(), QStringLiteral("espresso"));
    // The second click must behave as in a plain line edit, dropping the selection; otherwise
    // nobody could place the caret with the mouse.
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
    // Set again after the reset, so the row below reads the test currency whatever the reset did
    // to the source.
    utils::setCurrentCurrencySource(&currentTestCurrency);
    // Assigned before the row is built, because the first number of decimals and the sign in the
    // label are taken from the currency at that point.
    gCurrency = QStringLiteral("USD");
    PriceTextField price(QStringLiteral("قیمت"));
    price.show();
    EXPECT_EQ(price.decimals(), 2);
    EXPECT_EQ(price.field()->labelText(), QStringLiteral("قیمت ($)"));
    QTest::keyClicks(price.lineEdit(), QStringLiteral("12.345"));
    // The third decimal is refused, not rounded: 12.345 stays at 12.34.
    EXPECT_EQ(price.text(), QStringLiteral("۱۲.۳۴"));

    gCurrency = QStringLiteral("IRT");
    // Assigning the variable tells nobody. This signal is what makes a row already on screen read
    // the currency again and go from two decimals to none.
    emit AppProviders::user().changed();
    EXPECT_EQ(price.decimals(), 0);
    // Starts from an empty field that takes keys again, since a text set by the program also lifts
    // the hold left by a refused key.
    price.setText(QString());
    // A point in whole amounts is refused alone: the digits before it stay, and the digit
    // after it does not land: 12.5 never becomes 125.
    QTest::keyClicks(price.lineEdit(), QStringLiteral("12.5"));
    EXPECT_EQ(price.text(), QStringLiteral("۱۲"));
    EXPECT_TRUE(price.field()->errorText().contains(QStringLiteral("اعشار ندارد"))) << price.field()->errorText().toStdString();
    price.setText(QString());
    QTest::keyClicks(price.lineEdit(), QStringLiteral("1234567890123456"));
    // Thirteen digits and four separators make seventeen. A fourteenth digit would make eighteen
    // characters, so the last three of the sixteen keys do not land.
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
    // One report for each arrow click, even when nothing moved: the second click down found 0 at
    // its bound and still reported it. The setText before the clicks is not in the list, so a text
    // set by the program is not reported here.
    EXPECT_EQ(reported, (QStringList{QStringLiteral("۰"), QStringLiteral("۰"), QStringLiteral("۱")}));

    // A digit that would pass the upper bound is refused alone: the digits typed before it
    // stay, caret and all, and the field says why and what it kept.
    counter.lineEdit()->setFocus();
    // Selects the ۱ left by the arrows, so that the keys replace it and 15 is typed, not 115.
    counter.lineEdit()->selectAll();
    QTest::keyClicks(counter.lineEdit(), QStringLiteral("15"));
    EXPECT_EQ(reported.last(), QStringLiteral("۱۵")) << "typing is reported as typed";
    // Would make 150, above the maximum of 100. The refused key must not reach the owner either,
    // so the last report stays at 15.
    QTest::keyClicks(counter.lineEdit(), QStringLiteral("0"));
    EXPECT_EQ(counter.text(), QStringLiteral("۱۵"));
    EXPECT_EQ(counter.lineEdit()->cursorPosition(), 2) << "as it was just before the refused key";
    EXPECT_EQ(reported.last(), QStringLiteral("۱۵"));
    EXPECT_EQ(counter.lineEdit()->message(), QStringLiteral("بیشترین مقدار ۱۰۰ است؛ ۱۵ نگه داشته شد"));
    reported.clear();
    // Sent straight to the line edit, so the code for leaving runs at once and does not depend on
    // which window the platform has made active.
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
    // A value under the minimum has to be let in while typing: to enter 12 with a minimum of 8,
    // the first key is 1. The lower bound is therefore applied when the field is left.
    QTest::keyClicks(counter.lineEdit(), QStringLiteral("5"));
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(counter.lineEdit(), &out);
    EXPECT_EQ(counter.text(), QStringLiteral("۸"));
    // The wording differs from that of a refused key. There the earlier value was kept; here 8 was
    // put in place of the typed 5, and the message says so.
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
    // Narrow enough that the reason cannot fit on one line, which is what the height check at the
    // end relies on.
    counter->setFixedWidth(150);
    counter->move(10, 20);
    window.show();
    counter->lineEdit()->setFocus();
    QTest::keyClicks(counter->lineEdit(), QStringLiteral("a"));
    // Gives the reason's label a chance to be laid out before its place and size are read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(counter->lineEdit()->message().isEmpty());
    // Looked up from the window by object name, so the name is part of what this test depends on.
    QLabel *note = window.findChild<QLabel *>(QStringLiteral("numberNote"));
    ASSERT_NE(note, nullptr);
    ASSERT_TRUE(note->isVisible());
    // The counter's box in window coordinates, from x 10 to 160. QRect::right() is left + width -
    // 1, here 159, so the check below adds one to get the edge that the label may touch but not
    // pass.
    const QRect box(counter->mapTo(&window, QPoint(0, 0)), counter->size());
    EXPECT_GE(note->x(), box.left()) << note->x() << " " << note->width();
    EXPECT_LE(note->x() + note->width(), box.right() + 1) << note->x() << " " << note->width();
    EXPECT_GE(note->height(), 2 * note->fontMetrics().height()) << "the reason wraps";
}

TEST_F(FieldsTest, ARefusedRunOfKeysKeepsTheFieldAsItWasUntilThePersonSettlesIt)
{
    QWidget form;
    form.setLayoutDirection(Qt::RightToLeft);
    auto *column = new QVBoxLayout(&form);
    auto *field = new NumberField(NumberRules::decimal(0, 100, 2), &form);
    auto *next = new QLineEdit(&form);
    column->addWidget(field);
    column->addWidget(next);
    form.resize(300, 200);
    form.show();
    // The checks on geometry and visibility need a window that is really on screen, so the test
    // stops here if it never gets there.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QStringList edited;
    QObject::connect(field, &QLineEdit::textEdited, [&](const QString &t) { edited << t; });

    field->setText(QStringLiteral("12"));
    field->setFocus();
    // The whole text is selected, so the first key replaces 12. The refusal that follows must go
    // back to the state just before the refused key, which is "1", and not to the 12 from before
    // the run.
    field->selectAll();
    // "1e3": the "1" typed over the selection stays, the "e" is refused, and the "3"
    // after it does not land.
    QTest::keyClicks(field, QStringLiteral("1e3"));
    EXPECT_EQ(field->text(), QStringLiteral("۱"));
    EXPECT_EQ(field->cursorPosition(), 1) << "the caret as it was just before the refused key";
    EXPECT_TRUE(field->isHeld());
    EXPECT_EQ(edited.last(), QStringLiteral("۱"));
    const QString reason = field->message();
    // Only the two ends of the reason are fixed here: the refused character first, the kept value
    // last.
    EXPECT_TRUE(reason.startsWith(QStringLiteral("«e» عدد نیست"))) << reason.toStdString();
    EXPECT_TRUE(reason.endsWith(QStringLiteral("۱ نگه داشته شد"))) << reason.toStdString();

    // The reason lies in its own line under the field: what follows moves down for it.
    QCoreApplication::processEvents();
    QLabel *line = field->messageLabel();
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisible());
    EXPECT_GE(line->geometry().top(), field->geometry().bottom());
    EXPECT_FALSE(line->geometry().intersects(next->geometry()));
    EXPECT_FALSE(line->geometry().intersects(field->geometry()));

    // A key that is no character settles the field: typing lands again, and the reason
    // goes with the first accepted edit.
    QTest::keyClick(field, Qt::Key_End);
    EXPECT_FALSE(field->isHeld());
    // The slash is taken as a decimal point: 2/5 typed after the 1 gives 12.5. In a whole number
    // field the same key is refused, as the "table 2/5" case further down shows.
    QTest::keyClicks(field, QStringLiteral("2/5"));
    EXPECT_EQ(field->text(), QStringLiteral("۱۲.۵"));
    EXPECT_TRUE(field->message().isEmpty());
    // Lets the form lay itself out again, now that the reason has gone, before the label is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(line->isVisible());

    // A paste that is no number is refused whole; the text before it stays.
    QApplication::clipboard()->setText(QStringLiteral("7x"));
    // A paste is judged as one piece. Keys typed one by one would have left the 7 in place; here
    // not even that is taken.
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("۱۲.۵"));
    EXPECT_TRUE(field->message().startsWith(QStringLiteral("«x» عدد نیست"))) << field->message().toStdString();
    // The program setting the text takes the reason away.
    field->setText(QStringLiteral("3"));
    EXPECT_TRUE(field->message().isEmpty());
    EXPECT_FALSE(field->isHeld());
}

TEST_F(FieldsTest, APortIsAWholeNumberOfThePortRangeWithoutSeparators)
{
    // Text set by the program and text typed by hand are both checked, as both must come out
    // without the grouping that other number fields use: 4000, not 4,000.
    NumberField port(NumberRules::port());
    port.show();
    port.setText(QStringLiteral("4000"));
    EXPECT_EQ(port.text(), QStringLiteral("۴۰۰۰"));
    port.setText(QString());
    QTest::keyClicks(&port, QStringLiteral("65535"));
    EXPECT_EQ(port.text(), QStringLiteral("۶۵۵۳۵"));
    // reading() gives the number behind the Persian digits, so the owner of the field need not
    // parse the text.
    EXPECT_EQ(port.reading().value, 65535.0);
    port.setText(QString());
    QTest::keyClicks(&port, QStringLiteral("65536"));
    // Other number fields keep the digits before a refused key. Here that would leave 6553, itself
    // a valid port and not the one meant, so the field is emptied.
    EXPECT_TRUE(port.text().isEmpty()) << "above the range: refused with the digits before it, never another port";
    EXPECT_TRUE(port.message().startsWith(QStringLiteral("بیشترین مقدار ۶۵۵۳۵ است"))) << port.message().toStdString();
    port.setText(QString());
    QTest::keyClicks(&port, QStringLiteral("0"));
    // A 0 can be typed, since the minimum is not applied key by key, but it gives no value.
    // Callers must check that there is one before using it, and can show the error in its place.
    EXPECT_FALSE(port.reading().value.has_value()) << "0 is no port";
    EXPECT_EQ(port.reading().error, QStringLiteral("کمترین مقدار ۱ است"));
}

TEST_F(FieldsTest, TypedStraightOnARefusedKeyKeepsTheDigitsBeforeIt)
{
    struct Case {
        const char *name;
        // Returns a plain QWidget so that price fields and counters fit in one table. The form
        // passed in becomes the owner of the new field.
        std::function<QWidget *(QWidget *)> make; // the field, in a form
        QString typed;
        QString kept;   // shown after the keys
        QString reason; // what the reason says
    };
    const auto price = [](QWidget *form) {
        return new CustomTextField({.label = QStringLiteral("قیمت"), .textFormat = TextFormatter::price}, form);
    };
    const auto counter = [](double max, bool isDouble) {
        // Returns the function that builds the counter. The inner lambda copies both values
        // because it is called long after the outer one has returned.
        return [max, isDouble](QWidget *form) {
            return new CounterTextfield({.isDouble = isDouble, .minValue = 0, .maxValue = max}, form);
        };
    };
    // The reasons are only parts of the full message, enough to tell the causes apart. In the last
    // case the 8 after the letter must not land, or the price would silently become 12,345,678.
    const QList<Case> cases = {
        {"price 13-3", price, QStringLiteral("13-3"), QStringLiteral("۱۳"), QStringLiteral("علامت منفی")},
        {"service charge 50000x", price, QStringLiteral("50000x"), QStringLiteral("۵۰,۰۰۰"), QStringLiteral("«x» عدد نیست")},
        {"table 25-3", counter(1e6, false), QStringLiteral("25-3"), QStringLiteral("۲۵"), QStringLiteral("علامت منفی")},
        {"table 2/5", counter(1e6, false), QStringLiteral("2/5"), QStringLiteral("۲"), QStringLiteral("اعشار ندارد")},
        {"percent 150", counter(100, true), QStringLiteral("150"), QStringLiteral("۱۵"), QStringLiteral("بیشترین مقدار ۱۰۰ است")},
        {"price 1,234,567 then a letter", price, QStringLiteral("1234567a8"), QStringLiteral("۱,۲۳۴,۵۶۷"),
         QStringLiteral("«a» عدد نیست")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new form for each case, so that no hold, message or text is carried over from the one
        // before.
        QWidget form;
        form.setLayoutDirection(Qt::RightToLeft);
        auto *column = new QVBoxLayout(&form);
        QWidget *made = c.make(&form);
        column->addWidget(made);
        form.resize(300, 200);
        form.show();
        // Both kinds of widget wrap a NumberField. The keys go to that inner field, which is also
        // the one that knows about the hold and the message.
        auto *field = made->findChild<NumberField *>();
        ASSERT_NE(field, nullptr);
        field->setFocus();
        QTest::keyClicks(field, c.typed);
        EXPECT_EQ(field->text(), c.kept);
        EXPECT_EQ(field->cursorPosition(), c.kept.size()) << "the caret where it was before the refused key";
        EXPECT_TRUE(field->isHeld());
        EXPECT_TRUE(field->message().contains(c.reason)) << field->message().toStdString();
        // The kept value is quoted as the field shows it, separators and Persian digits included,
        // so the message and the text cannot disagree.
        EXPECT_TRUE(field->message().endsWith(QStringLiteral("؛ ") + c.kept + QStringLiteral(" نگه داشته شد")))
            << field->message().toStdString();
        // The keys after it are refused until the person settles the field.
        QTest::keyClicks(field, QStringLiteral("9"));
        EXPECT_EQ(field->text(), c.kept);
        QTest::keyClick(field, Qt::Key_End);
        EXPECT_FALSE(field->isHeld());
    }
}

TEST_F(FieldsTest, ATextFieldAtItsLimitRefusesMoreWithItsReasonAndKeepsWhatWasTyped)
{
    struct Case {
        const char *name;
        int lines;
    };
    // The same steps run on both forms of the field, since one line and several lines use
    // different Qt widgets that handle caret and input in their own ways.
    for (const Case &c : {Case{"one line", 1}, Case{"several lines", 4}}) {
        SCOPED_TRACE(c.name);
        QWidget form;
        form.setLayoutDirection(Qt::RightToLeft);
        auto *column = new QVBoxLayout(&form);
        auto *field = new CustomTextField({.label = QStringLiteral("توضیحات"), .maxLine = c.lines, .maxLength = 10}, &form);
        column->addWidget(field);
        form.resize(300, 250);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        // textEdit() is null for a field of one line, and this is how the test tells the two forms
        // apart. The cast gives both branches of the conditional a common pointer type.
        QWidget *edit = field->textEdit() ? static_cast<QWidget *>(field->textEdit()) : field->lineEdit();
        edit->setFocus();
        QStringList reported;
        QObject::connect(field, &CustomTextField::textChanged, [&](const QString &t) { reported << t; });
        // Ten letters fit and XYZ does not. The mixed pattern would show it if a letter were
        // dropped or moved anywhere in the text.
        QTest::keyClicks(edit, QStringLiteral("abababababXYZ"));
        EXPECT_EQ(field->text(), QStringLiteral("ababababab"));
        const auto caret = [field] {
            return field->textEdit() ? field->textEdit()->textCursor().position() : field->lineEdit()->cursorPosition();
        };
        EXPECT_EQ(caret(), 10) << "the caret stays after what was typed";
        EXPECT_EQ(reported.last(), QStringLiteral("ababababab"));
        QCoreApplication::processEvents();
        auto *reason = form.findChild<QLabel *>(QStringLiteral("limitNote"));
        // This pointer is used until the end of the loop body, so the label has to be hidden, not
        // deleted, when its reason goes.
        ASSERT_NE(reason, nullptr);
        EXPECT_TRUE(reason->isVisible());
        EXPECT_EQ(reason->text(), TextLimit::fullMessage(10));
        EXPECT_GE(reason->mapTo(&form, QPoint(0, 0)).y(), edit->mapTo(&form, QPoint(0, edit->height())).y())
            << "under the field";

        // Room for one: the reason goes; the last letter fills the field again.
        QTest::keyClick(edit, Qt::Key_Backspace);
        EXPECT_FALSE(reason->isVisible());
        QTest::keyClicks(edit, QStringLiteral("b"));
        EXPECT_EQ(field->text(), QStringLiteral("ababababab"));
        EXPECT_FALSE(reason->isVisible()) << "a letter that fits is no refusal";
        // Keys typed in the middle of the full field are refused there: what was typed
        // stays whole, its last letter too, and the caret stays.
        const auto caretTo = [&](int position) {
            QTest::keyClick(edit, Qt::Key_Home);
            // Latin letters in a right-to-left field: the arrow that moves on is found by trying.
            Qt::Key onward = Qt::Key_Right;
            QTest::keyClick(edit, onward);
            // Still at the start means that Right moves backwards in this layout, so Left is the
            // key that goes on.
            if (caret() == 0) {
                onward = Qt::Key_Left;
                QTest::keyClick(edit, onward);
            }
            // The second condition ends the loop if the caret falls back to the start, where it
            // would otherwise go on forever.
            while (caret() < position && caret() > 0)
                QTest::keyClick(edit, onward);
            // ASSERT_EQ returns from this lambda only, not from the test, and it compiles only in
            // a function returning void, so the lambda must not return a value.
            ASSERT_EQ(caret(), position);
        };
        caretTo(3);
        QTest::keyClicks(edit, QStringLiteral("XYZ"));
        EXPECT_EQ(field->text(), QStringLiteral("ababababab"));
        EXPECT_EQ(caret(), 3) << "the caret stays where the keys were refused";
        EXPECT_EQ(reported.last(), QStringLiteral("ababababab"));
        EXPECT_TRUE(reason->isVisible());
        EXPECT_EQ(reason->text(), TextLimit::fullMessage(10));

        // A paste over the whole text keeps what fits, in its order.
        QApplication::clipboard()->setText(QStringLiteral("0123456789ABCDEF"));
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(field->text(), QStringLiteral("0123456789"));
        // The arguments are the limit and the number of letters that came in: ten of sixteen here,
        // three of six in the paste below.
        EXPECT_EQ(reason->text(), TextLimit::cutMessage(10, 10));
        EXPECT_TRUE(reason->isVisible());

        // A paste in the middle, with room for three: its first three letters come in at
        // the caret, what was there before and after it stays, and it says so.
        caretTo(5);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(edit, Qt::Key_Backspace);
        // With the caret at 5, the three Backspaces took out 2, 3 and 4. Seven letters are left,
        // with the caret at 2 and room for three.
        EXPECT_EQ(field->text(), QStringLiteral("0156789"));
        EXPECT_FALSE(reason->isVisible());
        QApplication::clipboard()->setText(QStringLiteral("ABCDEF"));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        // 01, then ABC at the caret, then 56789. D, E and F are dropped from the paste, and
        // nothing is pushed off the end of the text.
        EXPECT_EQ(field->text(), QStringLiteral("01ABC56789"));
        EXPECT_EQ(caret(), 5) << "the caret after what came in";
        EXPECT_EQ(reported.last(), QStringLiteral("01ABC56789"));
        EXPECT_TRUE(reason->isVisible());
        EXPECT_EQ(reason->text(), TextLimit::cutMessage(10, 3));
        // A text set by the program is kept to the limit too.
        field->setText(QStringLiteral("abcdefghijklmnop"));
        EXPECT_EQ(field->text(), QStringLiteral("abcdefghij"));
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClick(edit, Qt::Key_Backspace);
        EXPECT_FALSE(reason->isVisible()) << "the reason goes with the next edit that fits";
    }
}

// Calls stepUp() on a counter that is never shown, so stepping must not depend on a visible window
// or on focus.
TEST_F(FieldsTest, DecimalCounterTextForms)
{
    CounterTextfield counter({.isDouble = true, .step = 0.5, .minValue = 8, .maxValue = 24});
    counter.setText(QStringLiteral("2"));
    counter.stepUp();
    // The 2 lies below the minimum of 8, yet neither setText nor the step lifts it: 2 + 0.5 gives
    // 2.5. The lower bound is applied on leaving the field.
    EXPECT_EQ(counter.text(), QStringLiteral("۲.۵"));
    counter.setText(QStringLiteral("23.5"));
    counter.stepUp();
    // Lands exactly on the maximum and is shown as 24, with no empty decimal part.
    EXPECT_EQ(counter.text(), QStringLiteral("۲۴"));
}

} // namespace
