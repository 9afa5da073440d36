#include "common/widgets/price_formatter.h"

#include "constants/currency_services.h"
#include "constants/utils.h"

#include <QRegularExpression>

PriceFormatter::PriceFormatter(int decimals) : m_decimals(decimals < 0 ? 0 : decimals) {}

QString PriceFormatter::format(const QString &text) const
{
    // A Persian keyboard types Persian (or Arabic-Indic) digits and the Arabic decimal
    // separator: they mean the same as the Latin ones.
    QString plain = utils::toLatinDigits(text);
    plain.replace(QChar(0x066B), u'.'); // Arabic decimal separator
    plain.remove(u',');
    plain.remove(QChar(0x066C)); // Arabic thousands separator

    static const QRegularExpression allowed(QStringLiteral("^[0-9]*([.][0-9]*)?$"));
    if (!allowed.match(plain).hasMatch())
        return QString();

    const qsizetype point = plain.indexOf(u'.');
    // A whole amount has no fraction: a point is refused rather than dropped, so "12.5"
    // never turns into 125 or 12 without the user seeing it.
    if (m_decimals == 0 && point >= 0)
        return QString();
    QString whole = point < 0 ? plain : plain.left(point);
    QString fraction;
    bool hasFraction = point >= 0;
    if (hasFraction)
        fraction = plain.mid(point + 1);
    if (fraction.size() > m_decimals) {
        fraction.truncate(m_decimals);
    }

    static const QRegularExpression leadingZeros(QStringLiteral("^0+(?=\\d)"));
    whole.remove(leadingZeros);

    if (!whole.isEmpty()) {
        static const QRegularExpression groups(QStringLiteral("(\\d)(?=(\\d{3})+(?!\\d))"));
        whole.replace(groups, QStringLiteral("\\1,"));
    }

    QString result = hasFraction ? whole + u'.' + fraction : whole;
    if (result.isNull())
        result = QLatin1String("");
    // Shown as every figure of the program is: in Persian digits.
    return utils::toPersianDigits(result);
}

TextEditValue PriceFormatter::formatEditUpdate(const TextEditValue &oldValue, const TextEditValue &newValue) const
{
    const QString result = format(newValue.text);
    if (result.isNull())
        return oldValue;
    return {result, int(result.size())};
}

int PriceFormatter::fractionDigitsFor(const QString &currency)
{
    if (currency == QLatin1String("IRT") || currency == QLatin1String("IRR"))
        return 0;
    return 2;
}

QString PriceFormatter::priceLabel(const QString &label, const QString &currency)
{
    return label + QStringLiteral(" (") + CurrencyServices::getCurrency(currency) + u')';
}
