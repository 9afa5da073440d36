#pragma once

#include <QString>

#include <optional>

// What a number field takes: how many fraction digits, whether a minus is allowed and
// the bounds. A field of whole numbers has decimals 0. A number that names something (a
// network port) rather than counts it is shown without thousands separators.
struct NumberRules {
    int decimals = 6;
    double minValue = 0;
    double maxValue = 1e15;
    bool grouped = true;
    // A number that names something (a port) rather than counts: a refused key takes back
    // the whole run of keys typed since the field was settled, so no shorter number than
    // the one typed (7000 for 70000) ever stands in for it.
    bool exact = false;

    bool allowsNegative() const { return minValue < 0; }
    static NumberRules whole(double minValue, double maxValue) { return {0, minValue, maxValue}; }
    static NumberRules decimal(double minValue, double maxValue, int decimals = 6)
    {
        return {decimals, minValue, maxValue};
    }
    // A network port: a whole number from 1 to 65535, written without separators.
    static NumberRules port() { return {0, 1, 65535, false, true}; }
};

// A typed text read as a number. `value` is set when the text is a number within the
// rules; `error` says in Persian why it is not. An empty text has neither.
struct TypedNumber {
    std::optional<double> value;
    QString error;
    bool isEmpty() const { return !value && error.isEmpty(); }
    bool isValid() const { return error.isEmpty(); }
};

// The text of a field after an edit, or the reason the edit was refused (the field then
// keeps its old text).
struct NumberEditResult {
    QString text;
    int cursor = 0;
    QString error;
    // The refusal is of the one key alone: a fraction digit past the field's precision, so
    // what was typed before it is the number cut to that precision (12.345 stays 12.34).
    bool keyOnly = false;
    bool refused() const { return !error.isEmpty(); }
};

// Reading and showing numbers a person types. One set of rules for every number field:
// Latin, Persian and Arabic-Indic digits are digits; ".", "/" and "٫" are the decimal
// sign; "-" and "−" (U+2212) are the minus; "," and "٬" separate thousands only where a
// thousands separator belongs ("1,250" but never "1,5"); direction marks copied along
// with a number are ignored. Anything else (a letter, "e", "،") is refused with its
// reason, never dropped. Shown texts are in Persian digits, grouped by thousands, with
// "." as the decimal sign.
namespace TypedNumbers {

// Reads a whole text, as a field holds it when its value is taken.
TypedNumber read(const QString &text, const NumberRules &rules = {});

// The text a field shows after an edit from `oldText` to `newText` (typing, deleting or
// pasting), with the caret at `cursor` in `newText`: the result keeps the caret after the
// same characters. A separator the field put there itself may be left out of place by a
// deletion or an insertion and is moved; one that was typed or pasted must be in place.
// While typing, a value may still be below a positive lower bound (typing "12" passes
// through "1"); above the upper bound it is refused.
NumberEditResult edit(const QString &oldText, const QString &newText, int cursor, const NumberRules &rules = {});

// The shown form of a value: Persian digits, grouped, at most `decimals` fraction digits
// without trailing zeros.
QString show(double value, int decimals = 6);
// The same under a field's rules (its fraction digits, and grouped or not).
QString show(double value, const NumberRules &rules);

// The shown form of a text set by the program (a stored value, a Latin "0.0"): the text
// formatted when it reads as a number, else its digits in Persian.
QString shownText(const QString &text, const NumberRules &rules = {});

// The reason texts, so screens and tests can name them.
QString aboveMaximum(double maxValue);
QString belowMinimum(double minValue);
// The same, with the bound written as the field writes its figures.
QString aboveMaximum(const NumberRules &rules);
QString belowMinimum(const NumberRules &rules);

} // namespace TypedNumbers
