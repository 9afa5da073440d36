/*
 * Checks the Jalali calendar helpers against fixed dates: conversion both ways, the written forms
 * in Persian digits, day labels, stepping by days and the bounds of the date picker. The current
 * moment and the time zone are passed in where they matter, so the results don't hang on the day
 * the tests run. Stepping and labels are held to calendar days, not to spans of 24 hours, which
 * shows at clock changes and around midnight. The tests share no state and can run in any order.
 */
#include "common/time/jalali_tools.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {
using JalaliTools::JalaliDay;

TEST(JalaliTools, ConvertsAroundNowruzAndMonthEnds)
{
    struct Case { QDate gregorian; JalaliDay jalali; };
    const Case cases[] = {
        {QDate(2024, 3, 19), {1402, 12, 29}}, // last day of a common year
        {QDate(2024, 3, 20), {1403, 1, 1}},   // Nowruz
        {QDate(2025, 3, 20), {1403, 12, 30}}, // Esfand 30 of a leap year
        {QDate(2025, 3, 21), {1404, 1, 1}},
        {QDate(2024, 9, 21), {1403, 6, 31}},  // the 31-day months end
        {QDate(2024, 9, 22), {1403, 7, 1}},
        {QDate(2024, 10, 21), {1403, 7, 30}}, // the 30-day months end
        {QDate(2024, 10, 22), {1403, 8, 1}},
        {QDate(1996, 10, 22), {1375, 8, 1}},
    };
    // Each row runs in both directions, so an error in one conversion can't be hidden by the
    // other.
    for (const Case &c : cases) {
        EXPECT_EQ(JalaliTools::toJalali(c.gregorian), c.jalali) << c.gregorian.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(JalaliTools::fromJalali(c.jalali.year, c.jalali.month, c.jalali.day), c.gregorian);
    }
    // A day that the month doesn't have gives an invalid date; it doesn't roll over into the next
    // year.
    EXPECT_FALSE(JalaliTools::fromJalali(1404, 12, 30).isValid()) << "1404 is a common year";
    EXPECT_EQ(JalaliTools::fromJalali(1403, 7), QDate(2024, 9, 22)) << "a month alone is its first day";
}

TEST(JalaliTools, WrittenForms)
{
    // Nowruz of 1403 fell on 20 March, so 28 March is eight days later, the 9th. Month and day are
    // padded to two digits.
    EXPECT_EQ(JalaliTools::formatDigits(QDate(2024, 3, 28)), QStringLiteral("۱۴۰۳/۰۱/۰۹"));
    // The match is exact, down to the two spaces between month and year.
    EXPECT_EQ(JalaliTools::formatWords(QDate(2024, 3, 28)), QStringLiteral("۰۹ فروردین  ۱۴۰۳"));
    EXPECT_EQ(JalaliTools::formatWords(QDate(2024, 10, 22)), QStringLiteral("۰۱ ابان  ۱۴۰۳"));
    EXPECT_EQ(JalaliTools::monthNames().size(), 12);
    // Months are counted from 1, and a number past 12 gives an empty string. The names are spelled
    // with a plain alef, here and in the words above.
    EXPECT_EQ(JalaliTools::monthName(9), QStringLiteral("اذر"));
    EXPECT_EQ(JalaliTools::monthName(13), QString());
}

TEST(JalaliTools, ClockTimesKeepTwoDigitMinutes)
{
    // Minutes always take two digits: "۲۲:۷" would read as seventy past ten.
    EXPECT_EQ(JalaliTools::showHour(QTime(0, 0)), QStringLiteral("۰:۰۰"));
    // showHour leaves the hour unpadded, while clockTime below pads it as well: 9:05 against
    // 09:05.
    EXPECT_EQ(JalaliTools::showHour(QTime(9, 5)), QStringLiteral("۹:۰۵"));
    EXPECT_EQ(JalaliTools::showHour(QTime(22, 7)), QStringLiteral("۲۲:۰۷"));
    EXPECT_EQ(JalaliTools::showHour(QTime(23, 59)), QStringLiteral("۲۳:۵۹"));
    EXPECT_EQ(JalaliTools::clockTime(QTime(9, 5)), QStringLiteral("۰۹:۰۵"));
    EXPECT_EQ(JalaliTools::formatDateTime(QDateTime(JalaliTools::fromJalali(1403, 1, 9), QTime(9, 5))),
              QStringLiteral("۱۴۰۳/۰۱/۰۹ ۰۹:۰۵"));
}

TEST(JalaliTools, DayLabels)
{
    const QDateTime now(QDate(2024, 3, 28), QTime(8, 0));
    // Later than `now`, yet on the same date, so still today.
    EXPECT_EQ(JalaliTools::dayLabel(QDateTime(QDate(2024, 3, 28), QTime(23, 50)), now), QStringLiteral("امروز"));
    EXPECT_EQ(JalaliTools::dayLabel(now.addSecs(-24 * 3600), now), QStringLiteral("دیروز"));
    // 32 hours before `now`, but the date is the day before, so the label goes by dates and not by
    // elapsed hours.
    EXPECT_EQ(JalaliTools::dayLabel(QDateTime(QDate(2024, 3, 27), QTime(0, 0)), now), QStringLiteral("دیروز"));
    // Only 47 hours back, yet two dates away, so the written date takes the place of a label.
    EXPECT_EQ(JalaliTools::dayLabel(QDateTime(QDate(2024, 3, 26), QTime(9, 0)), now),
              QStringLiteral("۰۷ فروردین  ۱۴۰۳"));
}

TEST(JalaliTools, SteppingKeepsTheWallClockTime)
{
    const QDateTime moment(QDate(2024, 3, 28), QTime(14, 30));
    const JalaliTools::DayRange next = JalaliTools::stepDays(moment, 1);
    EXPECT_EQ(next.moment, QDateTime(QDate(2024, 3, 29), QTime(14, 30)));
    EXPECT_EQ(next.start, QDateTime(QDate(2024, 3, 29), QTime(0, 0)));
    // The end is the day's last millisecond, not the next midnight, so a range check against it
    // has to include it.
    EXPECT_EQ(next.end, QDateTime(QDate(2024, 3, 29), QTime(23, 59, 59, 999)));
    const JalaliTools::DayRange back = JalaliTools::stepDays(moment, -1);
    EXPECT_EQ(back.moment, QDateTime(QDate(2024, 3, 27), QTime(14, 30)));
}

TEST(JalaliTools, SteppingAcrossAClockChangeStaysOnCalendarDays)
{
    // Iran moved its clocks forward at midnight going into 2 Farvardin until 2022.
    const QTimeZone tehran("Asia/Tehran");
    // The zone is looked up by name and is invalid where the system has no zone data.
    if (!tehran.isValid())
        GTEST_SKIP() << "no time zone data";
    const QDateTime before(QDate(2021, 3, 21), QTime(12, 0), tehran);
    const JalaliTools::DayRange next = JalaliTools::stepDays(before, 1);
    EXPECT_EQ(next.moment.date(), QDate(2021, 3, 22));
    EXPECT_EQ(next.moment.time(), QTime(12, 0)) << "a fixed 86,400 s step would give 13:00";
    // Only the date of the start is checked: midnight itself is skipped that night, so the day has
    // no 0:00 to compare with.
    EXPECT_EQ(next.start.date(), QDate(2021, 3, 22));
    EXPECT_EQ(next.end.date(), QDate(2021, 3, 22));
    EXPECT_EQ(next.end.time(), QTime(23, 59, 59, 999));
    EXPECT_LT(next.start, next.moment);

    // The clocks go back at the end of 21 September, so 23:30 comes twice that night. The step
    // must land on the moment that QDateTime itself builds for that date and time.
    const QDateTime evening(QDate(2021, 9, 22), QTime(23, 30), tehran);
    EXPECT_EQ(JalaliTools::stepDays(evening, -1).moment, QDateTime(QDate(2021, 9, 21), QTime(23, 30), tehran));
}

TEST(JalaliTools, PickerBoundsAndDefaultRange)
{
    // 1 Aban 1375 is 22 October 1996, the last row of the conversion table above.
    EXPECT_EQ(JalaliTools::toJalali(JalaliTools::pickerFirstDay()), (JalaliDay{1375, 8, 1}));
    EXPECT_EQ(JalaliTools::toJalali(JalaliTools::pickerLastDay()), (JalaliDay{1450, 9, 1}));
    EXPECT_EQ(JalaliTools::toJalali(JalaliTools::rangeFirstDay()), (JalaliDay{1385, 8, 1}));
    const auto range = JalaliTools::defaultRange(QDate(2024, 3, 22));
    // The range reaches five days back from the given day, across the turn of the Jalali year, and
    // includes both ends.
    EXPECT_EQ(range.first, QDate(2024, 3, 17));
    EXPECT_EQ(range.second, QDate(2024, 3, 22));
    const JalaliTools::DayRange picked = JalaliTools::pickedDay(QDate(2024, 3, 22));
    // A picked day has no time of its own, so its moment is midnight, the same as its start.
    EXPECT_EQ(picked.moment, QDateTime(QDate(2024, 3, 22), QTime(0, 0)));
    EXPECT_EQ(picked.start, picked.moment);
}

} // namespace
