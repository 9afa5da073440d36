#pragma once

#include <QString>

// The currency table: the symbol printed after an amount.
class CurrencyServices {
public:
    struct CurrencyInfo {
        const char *code;
        const char *persianName;
        const char *symbol;
        const char *englishName;
    };

    // The symbol of a currency code (matched without regard to case). A text that is
    // not a code of the table comes back unchanged, so the Persian currency words
    // kept in the settings ("ریال", "تومان", ...) are their own symbol.
    static QString getCurrency(const QString &code);

    // The rows of the table, in order; `count` receives their number.
    static const CurrencyInfo *table(int *count);
};
