/*
 * Answers currency questions from one fixed table. Both lookups upper-case the given text and take
 * the first row that matches, but a miss differs: getCurrency hands the text back, while minorUnit
 * returns an empty string.
 */
#include "constants/currency_services.h"

namespace {

const CurrencyServices::CurrencyInfo kCurrencies[] = {
    {"USD", "دلار آمریکا", "$", "United States $", "دلار", "سنت"},
    {"EUR", "یورو", "€", "European Union €", "یورو", "سنت"},
    {"GBP", "پوند انگلیس", "£", "United Kingdom £", "پوند", "پنی"},
    {"TRY", "لیره ترکیه", "₺", "Turkey ₺", "لیر", "کوروش"},
    {"AED", "درهم امارات", "د.إ", "United Arab Emirates د.إ", "درهم", "فلس"},
    {"CNY", "یوآن چین", "¥", "China ¥", "یوان", "فن"},
    {"IRR", "ریال ایران", "\xEF\xB7\xBC", "Iran ریال", "ریال", ""}, // U+FDFC, the rial sign
    {"IRT", "تومان ایران", "تومان", "Iran تومان", "تومان", ""},
};

} // namespace

QString CurrencyServices::getCurrency(const QString &code)
{
    const QString upper = code.toUpper();
    for (const auto &row : kCurrencies) {
        if (upper == QLatin1String(row.code))
            return QString::fromUtf8(row.symbol);
    }
    // The text goes back as it was given, not upper-cased: "usd" finds "$", but "abc" returns
    // "abc".
    return code;
}

QString CurrencyServices::minorUnit(const QString &currency)
{
    // Spaces around the text are dropped here, so " usd " still finds "سنت"; getCurrency does not
    // trim.
    const QString upper = currency.trimmed().toUpper();
    for (const auto &row : kCurrencies) {
        if (upper == QLatin1String(row.code) || upper == QString::fromUtf8(row.word))
            return QString::fromUtf8(row.minorName);
    }
    return {};
}

const CurrencyServices::CurrencyInfo *CurrencyServices::table(int *count)
{
    if (count)
        *count = int(std::size(kCurrencies));
    return kCurrencies;
}
