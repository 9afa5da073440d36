#pragma once

#include <QCalendar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

// Jalali (Solar Hijri) dates: conversion, the written forms shown to the user and the
// day arithmetic of the date tools. Days are stepped and bounded by the calendar, so a
// clock change never moves a moment into another day.
namespace JalaliTools {

struct JalaliDay {
    int year = 0;
    int month = 0;
    int day = 0;
    bool operator==(const JalaliDay &) const = default;
};

// A moment together with the first and the last instant of its day.
struct DayRange {
    QDateTime moment;
    QDateTime start;
    QDateTime end;
};

QCalendar calendar();

JalaliDay toJalali(const QDate &date);
// The Gregorian date of a Jalali day; an invalid QDate when the day does not exist.
QDate fromJalali(int year, int month, int day = 1);

// "فروردین" .. "اسفند" for months 1 to 12; empty for any other number.
QString monthName(int month);
QStringList monthNames();

// "۱۴۰۳/۰۱/۰۹": four-digit year, two-digit month and day, Persian digits.
QString formatDigits(const QDate &date);
// "۰۹ فروردین  ۱۴۰۳": two-digit day, a blank, the month's name, two blanks, the year.
QString formatWords(const QDate &date);

// "امروز" for the day of `now`, "دیروز" for the day before, otherwise formatWords.
QString dayLabel(const QDateTime &date, const QDateTime &now);

// The first instant (00:00:00.000, or the first existing time after a clock change)
// and the last instant (23:59:59.999) of the day of `moment`, in its time zone.
QDateTime startOfDay(const QDateTime &moment);
QDateTime endOfDay(const QDateTime &moment);

// The same wall-clock time `days` calendar days away, with its day's bounds.
DayRange stepDays(const QDateTime &moment, int days);
// A picked day at its first instant, with its bounds.
DayRange pickedDay(const QDate &day);

// The hour without a leading zero and the minute in two digits, in Persian digits
// (09:05 gives ۹:۰۵, 22:07 gives ۲۲:۰۷).
QString showHour(const QTime &time);
// "HH:mm" in Persian digits ("۰۹:۰۵").
QString clockTime(const QTime &time);
// The Jalali date and the clock time of a moment, as its own date-time reads them:
// "۱۴۰۳/۰۱/۰۹ ۰۹:۰۵".
QString formatDateTime(const QDateTime &moment);

// Bounds of the date picker and of the range picker.
QDate pickerFirstDay();
QDate pickerLastDay();
QDate rangeFirstDay();
QDate rangeLastDay();

// The range the range picker proposes: five days before `today` up to `today`.
QPair<QDate, QDate> defaultRange(const QDate &today);

} // namespace JalaliTools
