#include "constants/currency_services.h"

namespace {

const CurrencyServices::CurrencyInfo kCurrencies[] = {
    {"USD", "دلار آمریکا", "$", "United States $"},
    {"EUR", "یورو", "€", "European Union €"},
    {"GBP", "پوند انگلیس", "£", "United Kingdom £"},
    {"TRY", "لیره ترکیه", "₺", "Turkey ₺"},
    {"AED", "درهم امارات", "د.إ", "United Arab Emirates د.إ"},
    {"CNY", "یوآن چین", "¥", "China ¥"},
    {"IRR", "ریال ایران", "\xEF\xB7\xBC", "Iran ریال"}, // U+FDFC, the rial sign
    {"IRT", "تومان ایران", "تومان", "Iran تومان"},
};

} // namespace

QString CurrencyServices::getCurrency(const QString &code)
{
    const QString upper = code.toUpper();
    for (const auto &row : kCurrencies) {
        if (upper == QLatin1String(row.code))
            return QString::fromUtf8(row.symbol);
    }
    return code;
}

const CurrencyServices::CurrencyInfo *CurrencyServices::table(int *count)
{
    if (count)
        *count = int(std::size(kCurrencies));
    return kCurrencies;
}
