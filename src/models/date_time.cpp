#include "models/date_time.h"
#include "models/local_day.h"

#include "common/time/clock.h"

#include <mutex>

#include <QHash>
#include <QTimeZone>
#include <QRegularExpression>
#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace DateTimes {

namespace {

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

constexpr std::int64_t kMsPerDay = 86400000;

// Milliseconds since the epoch of a wall time read as if it were UTC.
std::int64_t wallMs(const QDate &date, int hour, int minute, int second)
{
    return (date.toJulianDay() - 2440588) * kMsPerDay + ((hour * 60 + minute) * 60 + second) * 1000LL;
}

// The local offset (local wall time minus UTC, in ms) of every moment of one hour of a
// day, or none when it changes within the hour. Looked up once per hour and thread: the
// system's time-zone lookup takes a lock and checks its file on every call.
std::optional<std::int64_t> localOffsetOfHour(const QDate &date, int hour)
{
    thread_local QHash<std::int64_t, std::int64_t> known;
    constexpr std::int64_t kChanges = std::numeric_limits<std::int64_t>::min();
    const std::int64_t key = date.toJulianDay() * 24 + hour;
    const auto found = known.constFind(key);
    if (found != known.cend())
        return *found == kChanges ? std::nullopt : std::optional<std::int64_t>(*found);
    const auto offsetAt = [&](int minute, int second) {
        const QDateTime q(date, QTime(hour, minute, second), Qt::LocalTime);
        return wallMs(date, hour, minute, second) - q.toMSecsSinceEpoch();
    };
    const std::int64_t first = offsetAt(0, 0);
    const std::int64_t last = offsetAt(59, 59);
    if (known.size() > 200000)
        known.clear();
    known.insert(key, first == last ? first : kChanges);
    return first == last ? std::optional<std::int64_t>(first) : std::nullopt;
}

constexpr std::int64_t kMsPerHour = 3600000;

// The system's own answer for the UTC hour `hour`: the local offset (ms) of its first and
// of its last moment, or none when they differ. Each call asks the system twice, and the
// system looks at its zone file each time.
std::optional<std::int64_t> systemOffsetOfHour(std::int64_t hour)
{
    const auto offsetAt = [](std::int64_t ms) {
        return std::int64_t(QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).offsetFromUtc()) * 1000;
    };
    const std::int64_t first = offsetAt(hour * kMsPerHour);
    const std::int64_t last = offsetAt(hour * kMsPerHour + kMsPerHour - 1);
    return first == last ? std::optional<std::int64_t>(first) : std::nullopt;
}

// The local offsets of a run of UTC hours, in seconds (kOffsetChanges where the offset
// changes within the hour, kOffsetUnknown where the system is to be asked).
constexpr std::int64_t kSpanHours = 4096; // about 170 days
constexpr std::int32_t kOffsetChanges = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kOffsetUnknown = std::numeric_limits<std::int32_t>::max();

struct HourSpan {
    std::vector<std::int32_t> offsets; // one an hour, from the span's first hour
};

// The span of hours `span` filled from the zone's changes: between two changes the offset
// holds, so the whole span costs the zone's changes in it and a few checks against the
// system's own answer (at its ends, on both sides of each change and every ten days or
// so). Where the zone and the system disagree anywhere, every hour of the span is left to
// the system, hour by hour.
std::shared_ptr<const HourSpan> fillSpan(std::int64_t span)
{
    auto filled = std::make_shared<HourSpan>();
    filled->offsets.assign(std::size_t(kSpanHours), kOffsetUnknown);
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (!zone.isValid())
        return filled;
    const std::int64_t startMs = span * kSpanHours * kMsPerHour;
    const std::int64_t endMs = startMs + kSpanHours * kMsPerHour; // the next span's start
    const auto utc = [](std::int64_t ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC); };
    // The offset (s) from each change on, in order; the first holds from the span's start.
    std::vector<std::pair<std::int64_t, std::int32_t>> changes;
    changes.emplace_back(startMs, std::int32_t(zone.offsetFromUtc(utc(startMs))));
    for (const QTimeZone::OffsetData &change : zone.transitions(utc(startMs), utc(endMs - 1))) {
        const std::int64_t at = change.atUtc.toMSecsSinceEpoch();
        if (at > startMs && at < endMs)
            changes.emplace_back(at, std::int32_t(change.offsetFromUtc));
    }
    std::sort(changes.begin() + 1, changes.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    const auto zoneOffsetAt = [&](std::int64_t ms) {
        auto after = std::upper_bound(changes.begin(), changes.end(), ms,
                                      [](std::int64_t at, const auto &c) { return at < c.first; });
        return after == changes.begin() ? changes.front().second : std::prev(after)->second;
    };
    const auto systemOffsetAt = [](std::int64_t ms) {
        return std::int32_t(QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).offsetFromUtc());
    };
    std::vector<std::int64_t> checks = {startMs, endMs - 1};
    for (std::int64_t h = 256; h < kSpanHours; h += 256)
        checks.push_back(startMs + h * kMsPerHour);
    for (std::size_t i = 1; i < changes.size(); ++i) {
        checks.push_back(changes[i].first - 1);
        checks.push_back(changes[i].first);
    }
    for (const std::int64_t at : checks)
        if (zoneOffsetAt(at) != systemOffsetAt(at))
            return filled;
    // Hour by hour as the system's answer goes: the offsets of its first and last moments.
    std::size_t next = 1; // the first change not yet passed
    std::int32_t current = changes.front().second;
    for (std::int64_t h = 0; h < kSpanHours; ++h) {
        const std::int64_t first = startMs + h * kMsPerHour;
        const std::int64_t last = first + kMsPerHour - 1;
        while (next < changes.size() && changes[next].first <= first)
            current = changes[next++].second;
        const std::int32_t atFirst = current;
        std::int32_t atLast = current;
        for (std::size_t c = next; c < changes.size() && changes[c].first <= last; ++c)
            atLast = changes[c].second;
        filled->offsets[std::size_t(h)] = atFirst == atLast ? atFirst : kOffsetChanges;
    }
    return filled;
}

// The span `span`, filled once per process; each thread keeps the spans it used, so a
// lookup takes no lock once its span was seen.
const HourSpan &spanOf(std::int64_t span)
{
    thread_local QHash<std::int64_t, std::shared_ptr<const HourSpan>> seen;
    if (const auto found = seen.constFind(span); found != seen.cend())
        return **found;
    static std::mutex sharedLock;
    static QHash<std::int64_t, std::shared_ptr<const HourSpan>> shared;
    std::shared_ptr<const HourSpan> filled;
    {
        const std::lock_guard<std::mutex> lock(sharedLock);
        filled = shared.value(span);
    }
    if (!filled) {
        filled = fillSpan(span);
        const std::lock_guard<std::mutex> lock(sharedLock);
        if (shared.size() > 512) // 240 years of hours, 8 MB
            shared.clear();
        shared.insert(span, filled);
    }
    if (seen.size() > 512)
        seen.clear();
    return **seen.insert(span, filled);
}

// The local offset (ms) of every moment of the UTC hour holding `msSinceEpoch`, or none
// when it changes within that hour: the system's own answer (systemOffsetOfHour), taken
// from a table of spans of hours filled from the zone's changes.
std::optional<std::int64_t> localOffsetAtHour(std::int64_t msSinceEpoch)
{
    const std::int64_t hour = floorDiv(msSinceEpoch, kMsPerHour);
    const std::int64_t span = floorDiv(hour, kSpanHours);
    const std::int32_t offset = spanOf(span).offsets[std::size_t(hour - span * kSpanHours)];
    if (offset == kOffsetUnknown) {
        // A span the zone's changes could not fill: the system's answer, kept per hour.
        thread_local QHash<std::int64_t, std::optional<std::int64_t>> asked;
        if (const auto found = asked.constFind(hour); found != asked.cend())
            return *found;
        if (asked.size() > 200000)
            asked.clear();
        return *asked.insert(hour, systemOffsetOfHour(hour));
    }
    return offset == kOffsetChanges ? std::nullopt : std::optional<std::int64_t>(std::int64_t(offset) * 1000);
}

int digitsAt(const QChar *p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + int(c - u'0');
    }
    return v;
}

// The form the records are written in, "2024-03-05T10:20:30.123[456]" with a "Z" for
// UTC, read without the pattern; none for any other form (the pattern reads those).
std::optional<std::optional<DateTime>> parseRecordForm(const QString &text)
{
    const qsizetype n = text.size();
    if (n < 19)
        return std::nullopt;
    const QChar *p = text.constData();
    if (p[4] != u'-' || p[7] != u'-' || p[10] != u'T' || p[13] != u':' || p[16] != u':')
        return std::nullopt;
    const int year = digitsAt(p, 4), month = digitsAt(p + 5, 2), day = digitsAt(p + 8, 2);
    const int hour = digitsAt(p + 11, 2), minute = digitsAt(p + 14, 2), second = digitsAt(p + 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    qsizetype at = 19;
    std::int64_t fraction = 0;
    if (at < n && p[at] == u'.') {
        ++at;
        int digits = 0;
        while (at < n && p[at] >= u'0' && p[at] <= u'9') {
            if (++digits > 6)
                return std::nullopt;
            fraction = fraction * 10 + (p[at].unicode() - u'0');
            ++at;
        }
        if (digits == 0)
            return std::nullopt;
        for (int i = digits; i < 6; ++i)
            fraction *= 10;
    }
    const bool utc = at < n && p[at] == u'Z';
    if (utc)
        ++at;
    if (at != n)
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::optional<DateTime>();
    const std::int64_t wall = wallMs(date, hour, minute, second);
    if (utc)
        return std::optional<DateTime>(fromMicros(wall * 1000 + fraction, true));
    const std::optional<std::int64_t> offset = localOffsetOfHour(date, hour);
    if (!offset)
        return std::nullopt; // an hour whose offset changes: the full way
    return std::optional<DateTime>(fromMicros((wall - *offset) * 1000 + fraction, false));
}

} // namespace

DateTime now()
{
    // A local date-time is the instant itself; no time-zone work is needed to make one.
    if (Clock::isReplaced())
        return fromMicros(Clock::now().toMSecsSinceEpoch() * 1000, false);
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return fromMicros(std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch).count(), false);
}

DateTime fromMicros(std::int64_t micros, bool utc)
{
    DateTime d;
    d.microsecondsSinceEpoch = micros;
    d.isUtc = utc;
    return d;
}

DateTime local(int year, int month, int day, int hour, int minute, int second, int millisecond,
               int microsecond)
{
    const QDateTime q(QDate(year, month, day), QTime(hour, minute, second, millisecond), Qt::LocalTime);
    return fromMicros(q.toMSecsSinceEpoch() * 1000 + microsecond, false);
}

std::int64_t micros(const DateTime &value) { return value.microsecondsSinceEpoch; }

bool isUtc(const DateTime &value) { return value.isUtc; }

QDateTime toQDateTime(const DateTime &value)
{
    const std::int64_t ms = floorDiv(micros(value), 1000);
    return QDateTime::fromMSecsSinceEpoch(ms, isUtc(value) ? Qt::UTC : Qt::LocalTime);
}

QDate dayOf(const DateTime &value)
{
    const std::int64_t ms = floorDiv(micros(value), 1000);
    const std::optional<std::int64_t> offset = isUtc(value) ? std::optional<std::int64_t>(0) : localOffsetAtHour(ms);
    if (!offset)
        return toQDateTime(value).date(); // the offset changes within that hour
    return QDate::fromJulianDay(floorDiv(ms + *offset, kMsPerDay) + 2440588);
}

DateTime fromQDateTime(const QDateTime &value)
{
    return fromMicros(value.toMSecsSinceEpoch() * 1000, value.timeSpec() == Qt::UTC);
}

DateTime toMillis(const DateTime &value)
{
    return fromMicros(floorDiv(micros(value), 1000) * 1000, isUtc(value));
}

namespace {

struct IsoParts {
    QDate date;
    QTime time;
    int micros = 0; // beyond the milliseconds
    bool utc = false;
};

IsoParts isoParts(const DateTime &value)
{
    IsoParts parts;
    const std::int64_t ms = floorDiv(micros(value), 1000);
    parts.micros = int(micros(value) - ms * 1000);
    parts.utc = isUtc(value);
    // The wall time by the offset of the hour (see localOffsetAtHour), or the full way.
    const std::optional<std::int64_t> offset = parts.utc ? std::optional<std::int64_t>(0) : localOffsetAtHour(ms);
    if (offset) {
        const std::int64_t wall = ms + *offset;
        const std::int64_t days = floorDiv(wall, kMsPerDay);
        parts.date = QDate::fromJulianDay(days + 2440588);
        parts.time = QTime::fromMSecsSinceStartOfDay(int(wall - days * kMsPerDay));
    } else {
        const QDateTime q = toQDateTime(value);
        parts.date = q.date();
        parts.time = q.time();
    }
    return parts;
}

// Years of four digits, the dates every record holds, written digit by digit.
bool appendPlainIso(const IsoParts &p, std::string &out)
{
    if (!p.date.isValid() || !p.time.isValid())
        return false;
    // The calendar's parts at once (each of year(), month() and day() works them out anew).
    int year = 0, month = 0, day = 0;
    p.date.getDate(&year, &month, &day);
    if (year < 0 || year > 9999)
        return false;
    char text[28];
    auto digits = [](char *at, int value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            at[i] = char('0' + value % 10);
            value /= 10;
        }
    };
    digits(text, year, 4);
    text[4] = '-';
    digits(text + 5, month, 2);
    text[7] = '-';
    digits(text + 8, day, 2);
    text[10] = 'T';
    digits(text + 11, p.time.hour(), 2);
    text[13] = ':';
    digits(text + 14, p.time.minute(), 2);
    text[16] = ':';
    digits(text + 17, p.time.second(), 2);
    text[19] = '.';
    digits(text + 20, p.time.msec(), 3);
    std::size_t size = 23;
    if (p.micros != 0) {
        digits(text + 23, p.micros, 3);
        size = 26;
    }
    if (p.utc)
        text[size++] = 'Z';
    out.append(text, size);
    return true;
}

QString numberedIso(const IsoParts &p)
{
    QString text = QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
                       .arg(p.date.year(), 4, 10, QLatin1Char('0'))
                       .arg(p.date.month(), 2, 10, QLatin1Char('0'))
                       .arg(p.date.day(), 2, 10, QLatin1Char('0'))
                       .arg(p.time.hour(), 2, 10, QLatin1Char('0'))
                       .arg(p.time.minute(), 2, 10, QLatin1Char('0'))
                       .arg(p.time.second(), 2, 10, QLatin1Char('0'))
                       .arg(p.time.msec(), 3, 10, QLatin1Char('0'));
    if (p.micros != 0)
        text += QStringLiteral("%1").arg(p.micros, 3, 10, QLatin1Char('0'));
    if (p.utc)
        text += QLatin1Char('Z');
    return text;
}

} // namespace

QString toIso(const DateTime &value)
{
    const IsoParts parts = isoParts(value);
    std::string text;
    if (appendPlainIso(parts, text))
        return QString::fromLatin1(text.data(), qsizetype(text.size()));
    return numberedIso(parts);
}

void appendIso(const DateTime &value, std::string &out)
{
    const IsoParts parts = isoParts(value);
    if (!appendPlainIso(parts, out))
        out += numberedIso(parts).toStdString();
}

std::optional<DateTime> parseIso(const QString &text)
{
    if (const auto quick = parseRecordForm(text))
        return *quick;
    static const QRegularExpression pattern(QStringLiteral(
        "^([+-]?\\d{4,6})-?(\\d\\d)-?(\\d\\d)"                        // date
        "(?:[T ](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?" // time of day
        "\\s*(?:(Z|z)|([+-])(\\d\\d)(?::?(\\d\\d))?)?)?$"));          // zone
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const int year = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int day = m.captured(3).toInt();
    const int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    std::int64_t fraction = 0; // microseconds
    if (!m.captured(7).isEmpty()) {
        const QString digits = (m.captured(7) + QStringLiteral("000000")).left(6);
        fraction = digits.toLongLong();
    }
    const QDate date(year, month, day);
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const QTime time(hour, minute, second);
    const bool zoned = !m.captured(8).isEmpty() || !m.captured(9).isEmpty();
    if (!zoned) {
        const QDateTime q(date, time, Qt::LocalTime);
        return fromMicros(q.toMSecsSinceEpoch() * 1000 + fraction, false);
    }
    std::int64_t offsetSeconds = 0;
    if (!m.captured(9).isEmpty()) {
        const int oh = m.captured(10).toInt();
        const int om = m.captured(11).isEmpty() ? 0 : m.captured(11).toInt();
        if (oh > 23 || om > 59)
            return std::nullopt;
        offsetSeconds = (oh * 3600 + om * 60) * (m.captured(9) == QLatin1String("-") ? -1 : 1);
    }
    const QDateTime q(date, time, Qt::UTC);
    return fromMicros((q.toMSecsSinceEpoch() - offsetSeconds * 1000) * 1000 + fraction, true);
}

} // namespace DateTimes
