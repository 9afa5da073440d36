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
} // namespace PersianWords
