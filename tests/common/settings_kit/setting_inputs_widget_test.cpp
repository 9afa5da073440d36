/*
 * Checks the settings inputs: toggle chip, segmented toggle, slider, text field and column width
 * field. The first three share one contract: user input only reports the wanted value through the
 * callback, and the widget goes on showing the old one until the page calls its setter. The text
 * fields show what is typed at once, and the column width field must also bear being given its own
 * value back in the middle of typing. Tests run with motion off unless they turn it on, so a
 * setter takes effect at once.
 */
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "common/widgets/number_field.h"
#include "constants/utils.h"

#include "common/pdf_grok/modern_settings_widgets/kit_motion.h"
#include "common/pdf_grok/modern_settings_widgets/setting_inputs.h"

namespace {
const QColor accent(0xED, 0x92, 0x1B);

// Tests name this fixture through the alias below, which gives the suite its name. Motion is
// switched off afterwards too, for the test that turns it on.
struct NoMotion : ::testing::Test {
    void SetUp() override { KitMotion::setEnabled(false); }
    void TearDown() override { KitMotion::setEnabled(false); }
};
using SettingInputs = NoMotion;
} // namespace

TEST_F(SettingInputs, ToggleChipReportsNegationAndWaitsForThePage)
{
    QList<bool> reports;
    ModernToggleChip chip("شماره صفحه", "info", true, [&](bool v) { reports << v; }, accent);
    chip.show();
    QTest::mouseClick(&chip, Qt::LeftButton);
    EXPECT_EQ(reports, QList<bool>{false});
    // Still drawn on until the page gives the new value.
    EXPECT_TRUE(chip.value());
    EXPECT_EQ(chip.shownState(), 1.0);
    chip.setValue(false);
    EXPECT_EQ(chip.shownState(), 0.0);
    // Space and Enter toggle too.
    chip.setFocus();
    QTest::keyClick(&chip, Qt::Key_Space);
    QTest::keyClick(&chip, Qt::Key_Return);
    // Both keys report true because nobody gives the value back: the chip is still false when the
    // second one arrives.
    EXPECT_EQ(reports, (QList<bool>{false, true, true}));
}

TEST_F(SettingInputs, ToggleChipIsWideEnoughForItsCaption)
{
    for (const QString &caption : {QStringLiteral("نمایش تصویر محصول"), QStringLiteral("x"),
                                   QStringLiteral("شماره صفحه و تاریخ چاپ در پاورقی")}) {
        ModernToggleChip chip(caption, "info", true, {}, accent);
        QFont bold = chip.font();
        // Measured in bold, so the width must do for the caption in its heavier weight as well.
        bold.setWeight(QFont::Bold);
        // Both icons (18 each), their gaps and the caption fit.
        EXPECT_GE(chip.minimumSizeHint().width(), QFontMetrics(bold).horizontalAdvance(caption) + 2 * 18 + 30);
        QWidget row;
        auto *layout = new QHBoxLayout(&row);
        layout->addWidget(&chip);
        row.resize(60, 50);
        row.show();
        EXPECT_GE(chip.width(), chip.sizeHint().width()); // a narrow row does not squeeze it
        layout->removeWidget(&chip);
        // The layout has made the chip a child of row. Row is declared later and so destroyed
        // first, and it would delete its children, but the chip lives on the stack; it has to be
        // taken out before the scope ends.
        chip.setParent(nullptr);
    }
}

TEST_F(SettingInputs, ToggleChipAnimatesWhenMotionIsOn)
{
    KitMotion::setEnabled(true);
    ModernToggleChip chip("x", "info", false, {}, accent);
    chip.show();
    chip.setValue(true);
    // Read straight after the setter, while the animation is still on its way from 0 to 1.
    EXPECT_LT(chip.shownState(), 1.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return qFuzzyCompare(chip.shownState(), 1.0); }, 2000)) << chip.shownState();
}

TEST_F(SettingInputs, SegmentedToggleMarksAndReports)
{
    QList<int> reports;
    IconSegmentedToggle toggle({"image", "image", "image"}, {"۱ ستون", "۲ ستون", "۳ ستون"}, 1,
                               [&](int i) { reports << i; }, accent);
    toggle.show();
    ASSERT_EQ(toggle.segments().size(), 3);
    EXPECT_TRUE(toggle.segments().at(1)->isChecked());
    QTest::mouseClick(toggle.segments().at(2), Qt::LeftButton);
    QTest::mouseClick(toggle.segments().at(1), Qt::LeftButton); // the marked one reports too
    EXPECT_EQ(reports, (QList<int>{2, 1}));
    EXPECT_TRUE(toggle.segments().at(1)->isChecked()); // unchanged until the page says
    // An index of -1 means no choice and leaves no segment marked.
    toggle.setSelectedIndex(-1);
    for (QToolButton *b : toggle.segments())
        EXPECT_FALSE(b->isChecked());
    // Enter on a focused segment chooses it.
    toggle.segments().at(0)->setFocus();
    QTest::keyClick(toggle.segments().at(0), Qt::Key_Return);
    EXPECT_EQ(reports.last(), 0);
}

TEST_F(SettingInputs, SliderBadgeClampsAndStepsTable)
{
    struct Case {
        double value, min, max;
        int divisions, decimals;
        QString suffix, badge;
        int thumb;
    };
    // The thumb counts whole steps from the minimum. From 0.5 to 3.0 in 25 divisions a step is
    // 0.1, so 1.0 stands at (1.0 - 0.5) / 0.1 = 5; from 0 to 800 in 80 a step is 10, so 120 stands
    // at 12. Values outside are clamped first: 5000 becomes 800, step 80, and -4 becomes 0. The
    // badge drops a decimal that is zero, so 1.0 reads ۱.
    const QList<Case> cases{
        {1.0, 0.5, 3.0, 25, 1, "x", "۱x", 5},
        {120, 0, 800, 80, 0, " mm", "۱۲۰ mm", 12},
        {5000, 0, 800, 80, 0, " mm", "۸۰۰ mm", 80},
        {-4, 0, 800, 80, 0, " mm", "۰ mm", 0},
    };
    for (const Case &c : cases) {
        ModernSliderField field("image", "ارتفاع", c.value, c.min, c.max, c.divisions, c.suffix, {}, accent, c.decimals);
        EXPECT_EQ(field.badgeText(), c.badge);
        EXPECT_EQ(field.slider()->value(), c.thumb) << c.badge.toStdString();
    }
}

TEST_F(SettingInputs, SliderArrowsReportStepsAndFollowThePage)
{
    double stored = 1.0;
    QList<double> reports;
    // The callback needs the slider it is being passed to, so it goes through this pointer, which
    // must be set before any input arrives.
    ModernSliderField *field = nullptr;
    ModernSliderField slider("image", "مقیاس متن", stored, 0.5, 3.0, 25, "x",
                             [&](double v) {
                                 reports << v;
                                 stored = v;
                                 field->setValue(v);
                             },
                             accent, 1);
    field = &slider;
    slider.show();
    int released = 0;
    QObject::connect(&slider, &ModernSliderField::released, [&] { ++released; });
    slider.slider()->setFocus();
    QTest::keyClick(slider.slider(), Qt::Key_Up);
    ASSERT_EQ(reports.size(), 1);
    // One step up from thumb 5 is 6, and 0.5 + 6 * 0.1 is 1.1, compared loosely because of
    // floating-point rounding.
    EXPECT_NEAR(reports.last(), 1.1, 1e-9);
    EXPECT_EQ(slider.badgeText(), "۱.۱x");
    QTest::keyClick(slider.slider(), Qt::Key_End);
    EXPECT_EQ(reports.last(), 3.0);
    EXPECT_EQ(slider.badgeText(), "۳x");
    ASSERT_TRUE(QTest::qWaitFor([&] { return released >= 1; }, 1000)) << "released >= 1";

    // A press on the track jumps to that step (in a left-to-right page the far end is max).
    slider.setLayoutDirection(Qt::LeftToRight);
    // Moves the thumb off the maximum that End left, so the click has a change to report.
    slider.setValue(1.0);
    reports.clear();
    QTest::mouseClick(slider.slider(), Qt::LeftButton, {}, QPoint(slider.slider()->width() - 2, slider.slider()->height() / 2));
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(reports.first(), 3.0);
    EXPECT_EQ(slider.badgeText(), "۳x");

    // A page that ignores the report keeps the thumb where it was.
    ModernSliderField ignored("image", "x", 120, 0, 800, 80, " mm", [](double) {}, accent);
    ignored.show();
    ignored.slider()->setFocus();
    QTest::keyClick(ignored.slider(), Qt::Key_Up);
    // Up asks for step 13, or 130 mm; as no setValue() follows, the thumb goes back to 12.
    EXPECT_EQ(ignored.slider()->value(), 12);
    EXPECT_EQ(ignored.badgeText(), "۱۲۰ mm");
}

TEST_F(SettingInputs, TextInputReportsWholeTextAndFloatsItsLabel)
{
    QStringList reports;
    ModernTextInput input("نام فایل", "", [&](const QString &t) { reports << t; });
    input.show();
    EXPECT_FALSE(input.labelFloats());
    EXPECT_EQ(input.lineEdit()->placeholderText(), "نام فایل");
    input.lineEdit()->setFocus();
    QTest::keyClicks(input.lineEdit(), " ab");
    EXPECT_EQ(reports, (QStringList{" ", " a", " ab"})); // neither trimmed nor checked
    EXPECT_TRUE(input.labelFloats());
    input.lineEdit()->clear();
    QTest::keyClick(input.lineEdit(), Qt::Key_A);
    QTest::keyClick(input.lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(reports.last(), "");
    input.setText("منو");
    // Three typed keys, then "a" and the backspace make five, so neither clear() on the line edit
    // nor setText() has reported.
    EXPECT_EQ(reports.size(), 5); // setText reports nothing
}

TEST_F(SettingInputs, ColumnWidthKeepsTypedTextWhileFocused)
{
    // The page's rule: empty removes, else the parsed number; it gives the value back.
    std::optional<double> stored;
    ModernColumnWidthField *self = nullptr;
    QWidget window;
    ModernColumnWidthField field(0, std::nullopt,
                                 [&](const QString &t) {
                                     stored = t.trimmed().isEmpty() ? std::nullopt
                                                                    : utils::stringToDouble(t);
                                     // Runs inside the report, while the user is still typing.
                                     // After "4" the page gives back 4.0; if the focused field
                                     // rewrote its text with that, the next "5" would land behind
                                     // the wrong characters.
                                     self->setWidth(stored);
                                 },
                                 QColor(0x60, 0x7D, 0x8B), &window);
    self = &field;
    QLineEdit other(&window);
    window.show();
    // The first argument is a column index from 0, and the hint counts from 1.
    EXPECT_EQ(field.lineEdit()->placeholderText(), "#۱");
    field.lineEdit()->setFocus();
    QTest::keyClicks(field.lineEdit(), "45");
    EXPECT_EQ(field.text(), QStringLiteral("۴۵")); // not "4.05" or "4.0"; in Persian digits
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, 45.0);
    QTest::keyClick(field.lineEdit(), Qt::Key_Return); // the edit ends
    EXPECT_EQ(field.text(), QStringLiteral("۴۵"));
    // Cleared: removed, the hint shows again.
    field.lineEdit()->setFocus();
    field.lineEdit()->selectAll();
    QTest::keyClick(field.lineEdit(), Qt::Key_Backspace);
    EXPECT_FALSE(stored);
    EXPECT_EQ(field.lineEdit()->placeholderText(), "#۱");
    // A letter is refused with its reason, and nothing is stored for it.
    QTest::keyClicks(field.lineEdit(), "x");
    EXPECT_EQ(field.text(), "");
    EXPECT_FALSE(stored);
    QCoreApplication::processEvents();
    // lineEdit() gives a plain QLineEdit pointer; the cast relies on the field being built with a
    // NumberField.
    EXPECT_TRUE(static_cast<NumberField *>(field.lineEdit())->message().contains(QStringLiteral("«x» عدد نیست")));
    QTest::keyClick(field.lineEdit(), Qt::Key_Return);
    field.setWidth(std::nullopt);
    EXPECT_EQ(field.text(), "");
    // Not focused: shown at once.
    field.setWidth(4);
    EXPECT_EQ(field.text(), QStringLiteral("۴"));
}
