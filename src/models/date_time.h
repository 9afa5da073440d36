#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

#include "util/value.h"

// Records keep the engine's own date-time value.
using DateTime = yurn::DateTime;

// Date-times as the records hold them: microseconds since the epoch and whether the
// moment is meant in UTC (a local date-time is the usual case). The box stores whole
// milliseconds; JSON carries the ISO-8601 text.
namespace DateTimes {

// The current moment as a local date-time (the program's Clock, so a test can fix it).
DateTime now();

// A date-time of the given microseconds since the epoch.
DateTime fromMicros(std::int64_t micros, bool utc = false);

// A local date-time from calendar fields (local time zone).
DateTime local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
               int millisecond = 0, int microsecond = 0);

std::int64_t micros(const DateTime &value);
bool isUtc(const DateTime &value);

// The ISO-8601 text: yyyy-MM-ddTHH:mm:ss.mmm, three more digits only when the
// microseconds are not zero, and "Z" only for a UTC date-time.
QString toIso(const DateTime &value);

// Reads a date alone, or a date with a time of day, an optional fraction of a second and an
// optional zone suffix (Z, or +/- hours and minutes). Without suffix the text is local time;
// with one it names a UTC instant. No value for a text that is not such a date-time.
std::optional<DateTime> parseIso(const QString &text);

QDateTime toQDateTime(const DateTime &value);
DateTime fromQDateTime(const QDateTime &value);

// The same moment with its microseconds below the millisecond dropped, as a box keeps it.
DateTime toMillis(const DateTime &value);

} // namespace DateTimes
