#include "common/time/clock.h"
#include "common/time/day_slider.h"
#include "common/time/jalali_date_dialog.h"
#include "common/time/time.h"
#include "common/widgets/date_range_picker.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class TimeWidgets : public ::testing::Test {
protected:
    const QDateTime now{QDate(2024, 3, 28), QTime(10, 0)};
    void SetUp() override
    {
        Clock::setSource([this] { return now; });
    }
    void TearDown() override { Clock::reset(); }
};

TEST_F(TimeWidgets, ChooseDateYieldsTheDayAtMidnight)
{
    std::optional<std::optional<QDateTime>> answer;
    JalaliDateDialog *dialog = TimeTools::chooseDate(nullptr, QDateTime(QDate(2024, 3, 10), QTime(14, 30)),
                                                     [&](const std::optional<QDateTime> &d) { answer = d; });
    EXPECT_EQ(dialog->calendar()->selectedDate(), QDate(2024, 3, 10));
    EXPECT_EQ(dialog->calendar()->calendar().name(), QStringLiteral("Jalali"));
    dialog->accept();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, QDateTime(QDate(2024, 3, 10), QTime(0, 0)));

    answer.reset();
    dialog = TimeTools::chooseDate(nullptr, std::nullopt, [&](const std::optional<QDateTime> &d) { answer = d; });
    EXPECT_EQ(dialog->calendar()->selectedDate(), now.date()) << "opens on today";
    EXPECT_EQ(dialog->calendar()->minimumDate(), QDate(1996, 10, 22));
    dialog->reject();
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(answer->has_value());
}

TEST_F(TimeWidgets, DaySliderLabelsAndSteps)
{
    std::optional<JalaliTools::DayRange> reported;
    DaySlider slider(QDateTime(QDate(2024, 3, 28), QTime(14, 30)), [&](const JalaliTools::DayRange &r) { reported = r; });
    EXPECT_EQ(slider.dayButton()->text(), QStringLiteral("امروز"));
    QTest::mouseClick(slider.nextButton(), Qt::LeftButton);
    ASSERT_TRUE(reported);
    EXPECT_EQ(reported->moment, QDateTime(QDate(2024, 3, 29), QTime(14, 30)));
    EXPECT_EQ(reported->start, QDateTime(QDate(2024, 3, 29), QTime(0, 0)));
    EXPECT_EQ(reported->end, QDateTime(QDate(2024, 3, 29), QTime(23, 59, 59, 999)));
    slider.setDate(now.addSecs(-24 * 3600));
    EXPECT_EQ(slider.dayButton()->text(), QStringLiteral("دیروز"));
    slider.setDate(now.addDays(-2));
    EXPECT_EQ(slider.dayButton()->text(), QStringLiteral("۰۷ فروردین  ۱۴۰۳"));
}

TEST_F(TimeWidgets, RangePickerShowsDatesAndReportsTheChoice)
{
    std::optional<CustomDateRangePicker::Range> reported;
    CustomDateRangePicker onlyStart(QStringLiteral("بازه"), now, std::nullopt, [&](const auto &r) { reported = r; });
    EXPECT_FALSE(onlyStart.showsDates());
    EXPECT_EQ(onlyStart.activeSwitch(), nullptr);

    CustomDateRangePicker both(QStringLiteral("بازه"), now.addDays(-3), now, [&](const auto &r) { reported = r; });
    EXPECT_TRUE(both.showsDates());
    EXPECT_TRUE(both.shownTexts().contains(QStringLiteral("۱۴۰۳/۰۱/۰۹")));
    JalaliRangeDialog *dialog = both.openPicker();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->start(), QDate(2024, 3, 23)) << "five days before today";
    EXPECT_EQ(dialog->end(), now.date());
    dialog->clickDay(QDate(2024, 3, 20));
    dialog->clickDay(QDate(2024, 3, 15));
    dialog->accept();
    ASSERT_TRUE(reported.has_value() && reported->has_value());
    EXPECT_EQ((*reported)->first, QDate(2024, 3, 15));
    EXPECT_EQ((*reported)->second, QDate(2024, 3, 20));

    reported.reset();
    both.openPicker()->reject();
    ASSERT_TRUE(reported.has_value());
    EXPECT_FALSE(reported->has_value()) << "dismissing still reports, with nothing";

    bool switched = true;
    CustomDateRangePicker inactive(QStringLiteral("بازه"), now, now, [&](const auto &r) { reported = r; },
                                   [&](bool on) { switched = on; }, false);
    EXPECT_EQ(inactive.openPicker(), nullptr);
    ASSERT_NE(inactive.activeSwitch(), nullptr);
    inactive.activeSwitch()->click();
    EXPECT_TRUE(switched);
}

TEST_F(TimeWidgets, RangeReadsFromStartToEndAndRestsOnFriday)
{
    CustomDateRangePicker both(QStringLiteral("بازه"), now.addDays(-3), now, [](const auto &) {});
    both.resize(300, 100);
    both.show();
    QApplication::processEvents();
    // Right to left: "از تاریخ" stands to the right of "تا تاریخ".
    QLabel *from = nullptr;
    QLabel *to = nullptr;
    for (QLabel *l : both.findChildren<QLabel *>()) {
        if (l->text() == QStringLiteral("از تاریخ"))
            from = l;
        if (l->text() == QStringLiteral("تا تاریخ"))
            to = l;
    }
    ASSERT_TRUE(from && to);
    EXPECT_GT(from->mapTo(&both, QPoint(0, 0)).x(), to->mapTo(&both, QPoint(0, 0)).x());

    JalaliRangeDialog *dialog = both.openPicker();
    ASSERT_NE(dialog, nullptr);
    const QColor friday = dialog->calendar()->weekdayTextFormat(Qt::Friday).foreground().color();
    for (Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday, Qt::Monday})
        EXPECT_NE(dialog->calendar()->weekdayTextFormat(day).foreground().color(), friday) << day;
    EXPECT_EQ(friday, QColor(0xE5, 0x39, 0x35));
    dialog->reject();
}

} // namespace
