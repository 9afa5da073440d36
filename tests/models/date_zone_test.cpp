// Dates in the form the records are written in are read and written by hand, with the
// local offset looked up once per hour: they give what the full way gives, across years of
// zones that move their clocks. A program of its own: it changes the process's zone.
#include <QDateTime>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>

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

// Set in the processes the zone test below starts, each with its own zone in TZ.
constexpr const char *kZoneChild = "VR_DATE_ZONE_CHILD";

} // namespace

// Every hour of seventy years, in a process whose zone is the one in TZ (the offsets are
// kept for the life of the program, so each zone gets a fresh process): the written wall
// time of the hour's first moment, and the calendar day of its first and last moments, are
// what the system says.
TEST(DateZones, EveryHourOfTheZoneInTheEnvironmentIsAsTheSystemSays)
{
    if (!std::getenv(kZoneChild))
        GTEST_SKIP() << "run by EachZoneInAProcessOfItsOwn";
    std::int64_t changing = 0;
    const std::int64_t first = QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    const std::int64_t end = QDateTime(QDate(2040, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    for (std::int64_t hour = first; hour < end; hour += 3600000) {
        for (const std::int64_t ms : {hour, hour + 3599999}) {
            const QDateTime wall = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
            const DateTime at = DateTimes::fromMicros(ms * 1000 + 7, false);
            ASSERT_EQ(DateTimes::dayOf(at), wall.date()) << wall.toString(Qt::ISODateWithMs).toStdString();
            if (ms == hour)
                ASSERT_EQ(DateTimes::toIso(at).toStdString(), (written(wall.date(), wall.time()) + QStringLiteral("007")).toStdString());
        }
        changing += QDateTime::fromMSecsSinceEpoch(hour, Qt::LocalTime).offsetFromUtc()
                    != QDateTime::fromMSecsSinceEpoch(hour + 3599999, Qt::LocalTime).offsetFromUtc();
    }
    std::printf("%s: %lld hours in which the offset changes\n", std::getenv("TZ"), static_cast<long long>(changing));
}

TEST(DateZones, EachZoneInAProcessOfItsOwn)
{
    if (std::getenv(kZoneChild))
        GTEST_SKIP();
    // Zones that move their clocks by an hour, by half an hour, backwards in winter, or moved
    // them once and stopped; a rule written out in TZ; and one that never moves them.
    const std::vector<const char *> zones = {"Europe/Berlin",     "America/New_York",
                                             "Australia/Lord_Howe", "Asia/Tehran",
                                             "America/Sao_Paulo", "Europe/Dublin",
                                             "Pacific/Chatham",   "CET-1CEST,M3.5.0,M10.5.0/3",
                                             "Asia/Kolkata"};
    std::vector<std::pair<const char *, pid_t>> children;
    for (const char *zone : zones) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            setenv("TZ", zone, 1);
            setenv(kZoneChild, "1", 1);
            execl("/proc/self/exe", "date_zone_test",
                  "--gtest_filter=DateZones.EveryHourOfTheZoneInTheEnvironmentIsAsTheSystemSays", static_cast<char *>(nullptr));
            _exit(127);
        }
        children.emplace_back(zone, pid);
    }
    for (const auto &[zone, pid] : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << zone << ": see its output above";
    }
}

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
