/*
 * Spells amounts of money in Persian words. An amount is first reduced to whole numbers, which are
 * then cut into groups of three digits, each worded separately and joined with "و". Values too
 * large for the scale words or for 64-bit arithmetic come out as Persian digits instead. Nothing
 * is kept between calls.
 */
#include "common/pdf/persian_words.h"

#include <QStringList>
#include <cmath>

#include "constants/currency_services.h"
#include "constants/money_rule.h"
#include "constants/utils.h"

namespace PersianWords {

namespace {

// Expects 0 to 999, since n / 100 indexes a ten-entry table; 0 gives an empty string, so the
// caller skips empty groups.
QString belowThousand(int n)
{
    static const char *ones[] = {"", "یک", "دو", "سه", "چهار", "پنج", "شش", "هفت", "هشت", "نه"};
    static const char *teens[] = {"ده", "یازده", "دوازده", "سیزده", "چهارده", "پانزده", "شانزده", "هفده", "هجده", "نوزده"};
    static const char *tens[] = {"", "", "بیست", "سی", "چهل", "پنجاه", "شصت", "هفتاد", "هشتاد", "نود"};
    static const char *hundreds[] = {"", "صد", "دویست", "سیصد", "چهارصد", "پانصد", "ششصد", "هفتصد", "هشتصد", "نهصد"};
    QStringList parts;
    if (n >= 100) parts << QString::fromUtf8(hundreds[n / 100]);
    const int rest = n % 100;
    // 10 to 19 are single words, so 215 becomes "دویست و پانزده".
    if (rest >= 10 && rest < 20) {
        parts << QString::fromUtf8(teens[rest - 10]);
    } else {
        if (rest >= 20) parts << QString::fromUtf8(tens[rest / 10]);
        if (rest % 10) parts << QString::fromUtf8(ones[rest % 10]);
    }
    return parts.join(QStringLiteral(" و "));
}

} // namespace

QString fromInteger(std::int64_t value)
{
    if (value == 0)
        return QStringLiteral("صفر");
    if (value < 0) {
        // INT64_MIN has no positive counterpart, so negating it would overflow; its digits are
        // used, with mid(1) dropping the minus sign.
        if (value == INT64_MIN)
            return QStringLiteral("منفی ") + utils::toPersianDigits(QString::number(value).mid(1));
        return QStringLiteral("منفی ") + fromInteger(-value);
    }
    static const char *scales[] = {"", "هزار", "میلیون", "میلیارد", "تریلیون"};
    // The scale table ends at 10^12, so 10^15 would need a sixth group and index past it.
    if (value >= 1000000000000000LL)
        return utils::toPersianDigits(QString::number(value));
    QStringList groups;
    int scale = 0;
    while (value > 0) {
        const int group = int(value % 1000);
        if (group) {
            QString words = belowThousand(group);
            if (scale) words += QLatin1Char(' ') + QString::fromUtf8(scales[scale]);
            // Groups arrive lowest first, hence the prepend: 2000005 gives 5, a skipped 0, then 2,
            // read as "دو میلیون و پنج".
            groups.prepend(words);
        }
        value /= 1000;
        ++scale;
    }
    return groups.join(QStringLiteral(" و "));
}

QString fromAmount(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("صفر");
    // Rounding to hundredths before truncating makes 2.999 count as 3, while 2.99 stays 2.
    const double rounded = std::round(value * 100.0) / 100.0;
    const double whole = std::trunc(rounded);
    if (std::abs(whole) >= 9.2e18)
        return utils::toPersianDigits(QString::number(whole, 'f', 0));
    return fromInteger(static_cast<std::int64_t>(whole));
}

QString withCurrency(double value, const QString &currency, const QString &shown)
{
    const double figure = MoneyRule::figure(value, currency);
    const auto said = [&](const QString &words) { return shown.isEmpty() ? words : words + QLatin1Char(' ') + shown; };
    // The limit keeps figure * 100 within 64 bits for llround below.
    if (MoneyRule::isWhole(currency) || !std::isfinite(figure) || std::abs(figure) >= 9.2e16)
        return said(fromAmount(figure));
    const std::int64_t hundredths = std::llround(std::abs(figure) * 100.0);
    const std::int64_t whole = hundredths / 100, cents = hundredths % 100;
    if (cents == 0)
        return said(fromAmount(figure));
    QString minor = CurrencyServices::minorUnit(currency);
    if (minor.isEmpty())
        minor = QStringLiteral("صدم");
    QString words = figure < 0 ? QStringLiteral("منفی ") : QString();
    // With no whole part, only the minor unit is said: 0.05 gives "پنج" and the unit, without the
    // shown currency.
    if (whole != 0)
        words += said(fromInteger(whole)) + QStringLiteral(" و ");
    return words + fromInteger(cents) + QLatin1Char(' ') + minor;
}

} // namespace PersianWords
