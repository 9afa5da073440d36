#include "common/time/jalali_tools.h"

#include "constants/utils.h"

#include <QTimeZone>

namespace JalaliTools {

namespace {
const char *const kMonths[12] = {
    "فروردین", "اردیبهشت", "خرداد", "تیر", "مرداد", "شهریور",
    "مهر", "ابان", "اذر", "دی", "بهمن", "اسفند",
};

QString pad(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}
} // namespace

QCalendar calendar()
{
    static const QCalendar jalali(QCalendar::System::Jalali);
    return jalali;
}

JalaliDay toJalali(const QDate &date)
{
    const QCalendar::YearMonthDay parts = calendar().partsFromDate(date);
    if (!parts.isValid())
        return {};
    return {parts.year, parts.month, parts.day};
}

QDate fromJalali(int year, int month, int day) { return calendar().dateFromParts(year, month, day); }

QString monthName(int month)
{
    if (month < 1 || month > 12)
        return {};
    return QString::fromUtf8(kMonths[month - 1]);
}

QStringList monthNames()
{
    QStringList names;
    for (int m = 1; m <= 12; ++m)
        names << monthName(m);
    return names;
}

QString formatDigits(const QDate &date)
{
    const JalaliDay j = toJalali(date);
    return utils::toPersianDigits(pad(j.year, 4) + u'/' + pad(j.month, 2) + u'/' + pad(j.day, 2));
}

QString formatWords(const QDate &date)
{
    const JalaliDay j = toJalali(date);
    return utils::toPersianDigits(pad(j.day, 2) + u' ' + monthName(j.month) + QStringLiteral("  ")
                                  + QString::number(j.year));
}

QString dayLabel(const QDateTime &date, const QDateTime &now)
{
    const QDate day = date.date();
    const QDate today = now.date();
    if (day == today)
        return QStringLiteral("امروز");
    if (day == today.addDays(-1))
        return QStringLiteral("دیروز");
    return formatWords(day);
}

QDateTime startOfDay(const QDateTime &moment) { return moment.date().startOfDay(moment.timeZone()); }

QDateTime endOfDay(const QDateTime &moment) { return moment.date().endOfDay(moment.timeZone()); }

DayRange stepDays(const QDateTime &moment, int days)
{
    const QDateTime stepped = moment.addDays(days);
    return {stepped, startOfDay(stepped), endOfDay(stepped)};
}

DayRange pickedDay(const QDate &day)
{
    const QDateTime start = day.startOfDay();
    return {start, start, day.endOfDay()};
}

QString showHour(const QTime &time)
{
    return utils::toPersianDigits(QString::number(time.hour()) + u':'
                                  + QStringLiteral("%1").arg(time.minute(), 2, 10, QLatin1Char('0')));
}

QString clockTime(const QTime &time) { return utils::toPersianDigits(time.toString(QStringLiteral("HH:mm"))); }

QString formatDateTime(const QDateTime &moment)
{
    return formatDigits(moment.date()) + QLatin1Char(' ') + clockTime(moment.time());
}

QDate pickerFirstDay() { return fromJalali(1375, 8, 1); }
QDate pickerLastDay() { return fromJalali(1450, 9, 1); }
QDate rangeFirstDay() { return fromJalali(1385, 8, 1); }
QDate rangeLastDay() { return fromJalali(1450, 9, 1); }

QPair<QDate, QDate> defaultRange(const QDate &today) { return {today.addDays(-5), today}; }

} // namespace JalaliTools
