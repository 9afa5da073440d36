#pragma once

#include <QString>

// The currency table: the symbol printed after an amount, and the name of a currency's
// hundredth, said after an amount's cents in words.
class CurrencyServices {
public:
    struct CurrencyInfo {
        const char *code;
        const char *persianName;
        const char *symbol;
        const char *englishName;
        const char *word;      // the currency as the settings keep it ("دلار"), or the code
        const char *minorName; // its hundredth ("سنت"); empty for one counted whole
    };

    // The symbol of a currency code (matched without regard to case). A text that is
    // not a code of the table comes back unchanged, so the Persian currency words
    // kept in the settings ("ریال", "تومان", ...) are their own symbol.
    static QString getCurrency(const QString &code);

    // The name of the hundredth of a currency given by its code (any case) or by the word
    // the settings keep: "سنت" for "دلار" and "USD", "فلس" for "درهم". Empty for rial and
    // toman, counted whole, and for a text that names no currency of the table.
    static QString minorUnit(const QString &currency);

    // The rows of the table, in order; `count` receives their number.
    static const CurrencyInfo *table(int *count);
};
