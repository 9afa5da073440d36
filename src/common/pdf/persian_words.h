#pragma once

#include <QString>
#include <cstdint>

// Numbers in Persian words, up to the trillions ("تریلیون"): 3590 gives
// "سه هزار و پانصد و نود".
namespace PersianWords {
// A whole number; a negative one starts with "منفی ". Beyond the trillions the digits are
// given in Persian digits.
QString fromInteger(std::int64_t value);
// The whole part of an amount (cut, not rounded, after rounding to two decimals), with
// "منفی " when it is negative.
QString fromAmount(double value);
// An amount of `currency` (as the shop keeps it: a word or a code) in words with its
// currency, `shown` said after the whole part: the figure a person pays (MoneyRule), so a
// currency counted in hundredths says its cents too, by their own name: 2.75 dollars give
// "دو دلار و هفتاد و پنج سنت", 0.5 give "پنجاه سنت", 2 give "دو دلار". Rials and tomans
// are said whole ("سه هزار و پانصد و نود ریال").
QString withCurrency(double value, const QString &currency, const QString &shown);
} // namespace PersianWords
