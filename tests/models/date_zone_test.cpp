// Dates in the form the records are written in are read and written by hand, with the
// local offset looked up once per hour: they give what the full way gives, across years of
// zones that move their clocks. A program of its own: it changes the process's zone.
#include <QDateTime>

#include <gtest/gtest.h>

#include <ctime>

#include "models/date_time.h"
#include "models/local_day.h"

namespace {

QString written(const QDate &date, const QTime &time)
{
    return QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'))
        .arg(time.msec(), 3, 10, QLatin1Char('0'));
}

// Whether the zone's offset is the same for three hours either side of the instant.
bool farFromAChange(std::int64_t utcMs)
{
    const int offset = QDateTime::fromMSecsSinceEpoch(utcMs, Qt::LocalTime).offsetFromUtc();
    for (std::int64_t h = -3; h <= 3; ++h)
        if (QDateTime::fromMSecsSinceEpoch(utcMs + h * 3600000, Qt::LocalTime).offsetFromUtc() != offset)
            return false;
    return true;
}

} // namespace

TEST(DateZones, TheWrittenFormReadsAndWritesAsTheFullWay)
{
    // Each zone its own years, a year apart (a local day may spill over): the offsets are
    // kept for the life of the program, whose zone does not change.
    struct Zone {
        const char *name;
        int first;
        bool movesClocks;
    };
    const std::vector<Zone> zones = {{"Europe/Berlin", 2031, true},
                                     {"Australia/Lord_Howe", 2034, true}, // by half an hour
                                     {"Asia/Tehran", 2037, false},
                                     {"America/New_York", 2040, true}};
    for (const auto &[tz, first, movesClocks] : zones) {
        SCOPED_TRACE(tz);
        qputenv("TZ", tz);
        tzset();
        int near = 0;
        for (QDateTime at(QDate(first, 1, 1), QTime(0, 0, 0, 123), Qt::UTC); at.date().year() <= first + 1;
             at = at.addSecs(37 * 60 + 11)) {
            const std::int64_t utcMs = at.toMSecsSinceEpoch();
            // As UTC both ways.
            const QString utcText = written(at.date(), at.time()) + QLatin1Char('Z');
            ASSERT_EQ(DateTimes::parseIso(utcText), DateTimes::fromMicros(utcMs * 1000, true));
            ASSERT_EQ(DateTimes::toIso(DateTimes::fromMicros(utcMs * 1000, true)), utcText);
            // The instant in local wall time, written and read back.
            const QDateTime wall = QDateTime::fromMSecsSinceEpoch(utcMs, Qt::LocalTime);
            // The calendar day, as the order lists take it, in local time and in UTC.
            ASSERT_EQ(DateTimes::dayOf(DateTimes::fromMicros(utcMs * 1000 + 45, false)), wall.date())
                << wall.toString(Qt::ISODate).toStdString();
            ASSERT_EQ(DateTimes::dayOf(DateTimes::fromMicros(utcMs * 1000, true)), at.date());
            const QString text = written(wall.date(), wall.time());
            ASSERT_EQ(DateTimes::toIso(DateTimes::fromMicros(utcMs * 1000 + 45, false)), text + QStringLiteral("045"));
            const auto read = DateTimes::parseIso(text);
            ASSERT_TRUE(read.has_value()) << text.toStdString();
            if (farFromAChange(utcMs)) {
                ASSERT_EQ(*read, DateTimes::fromMicros(utcMs * 1000, false)) << text.toStdString();
            } else {
                // A wall time that comes twice is one of its two instants.
                ++near;
                ASSERT_EQ(DateTimes::toIso(*read), text);
            }
        }
        EXPECT_EQ(near > 0, movesClocks);
        // Each midnight of a year, and the moment before it.
        for (QDate day(first, 1, 1); day.year() == first; day = day.addDays(1)) {
            const std::int64_t midnight = day.startOfDay(Qt::LocalTime).toMSecsSinceEpoch();
            ASSERT_EQ(DateTimes::dayOf(DateTimes::fromMicros(midnight * 1000, false)), day);
            ASSERT_EQ(DateTimes::dayOf(DateTimes::fromMicros(midnight * 1000 - 1, false)), day.addDays(-1));
        }
    }
    // Near misses of the written form go the full way.
    qunsetenv("TZ");
    tzset();
    EXPECT_EQ(DateTimes::parseIso(QStringLiteral(" 2024-03-05T10:20:30.000")), DateTimes::local(2024, 3, 5, 10, 20, 30));
    EXPECT_EQ(DateTimes::parseIso(QStringLiteral("2024-03-05T10:20:30.1234567")),
              DateTimes::local(2024, 3, 5, 10, 20, 30, 123, 456));
    EXPECT_EQ(DateTimes::parseIso(QStringLiteral("2024-03-05T24:00:00.000")), std::nullopt);
    EXPECT_EQ(DateTimes::parseIso(QStringLiteral("2024-02-30T10:00:00.000")), std::nullopt);
    EXPECT_EQ(DateTimes::parseIso(QStringLiteral("2024-03-05T10:20:30.")), std::nullopt);
}
