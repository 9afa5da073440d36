#pragma once

#include <QDateTime>
#include <QString>

// Number and date extensions shared by screens and documents.
namespace NumFormatting {

// The number in en_US decimal notation: Latin digits, ',' between groups of three,
// '.' before at most three fraction digits, no trailing zeros (1234.5 -> "1,234.5",
// 12.0 -> "12", 0.12345 -> "0.123"). Callers turn the digits into Persian themselves.
QString withoutTrailingZeros(double value);
QString withoutTrailingZeros(qint64 value);

// withoutTrailingZeros followed by " %".
QString percentage(double value);

// A line's quantity as stored, to its decimals (up to six), grouped, in Persian digits
// (utils::showNumber): 0.3335 reads ۰.۳۳۳۵, never ۰.۳۳۴, so that a row's quantity times
// its price is the amount beside it.
QString quantity(double value);

} // namespace NumFormatting

namespace DoubleFormatting {
inline QString withoutTrailingZeros(double value) { return NumFormatting::withoutTrailingZeros(value); }
} // namespace DoubleFormatting

namespace DateOnlyCompare {

// Same Gregorian year, month and day, each date-time read in its own time zone.
bool isSameDate(const QDateTime &a, const QDateTime &b);

} // namespace DateOnlyCompare
