#include "models/date_time.h"

#include <QRegularExpression>
#include <chrono>

namespace DateTimes {

namespace {

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

DateTime now()
{
    // A local date-time is the instant itself; no time-zone work is needed to make one.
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

DateTime fromQDateTime(const QDateTime &value)
{
    return fromMicros(value.toMSecsSinceEpoch() * 1000, value.timeSpec() == Qt::UTC);
}

DateTime toMillis(const DateTime &value)
{
    return fromMicros(floorDiv(micros(value), 1000) * 1000, isUtc(value));
}

QString toIso(const DateTime &value)
{
    const QDateTime q = toQDateTime(value);
    const std::int64_t us = micros(value) - floorDiv(micros(value), 1000) * 1000;
    const QDate d = q.date();
    const QTime t = q.time();
    QString text = QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
                       .arg(d.year(), 4, 10, QLatin1Char('0'))
                       .arg(d.month(), 2, 10, QLatin1Char('0'))
                       .arg(d.day(), 2, 10, QLatin1Char('0'))
                       .arg(t.hour(), 2, 10, QLatin1Char('0'))
                       .arg(t.minute(), 2, 10, QLatin1Char('0'))
                       .arg(t.second(), 2, 10, QLatin1Char('0'))
                       .arg(t.msec(), 3, 10, QLatin1Char('0'));
    if (us != 0)
        text += QStringLiteral("%1").arg(int(us), 3, 10, QLatin1Char('0'));
    if (isUtc(value))
        text += QLatin1Char('Z');
    return text;
}

std::optional<DateTime> parseIso(const QString &text)
{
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
