#include "common/widgets/price_formatter.h"

#include "constants/currency_services.h"

#include <QRegularExpression>

PriceFormatter::PriceFormatter(int decimals) : m_decimals(decimals < 0 ? 0 : decimals) {}

QString PriceFormatter::format(const QString &text) const
{
    QString plain = text;
    plain.remove(u',');
    plain.remove(QChar(0x066C)); // Arabic thousands separator

    static const QRegularExpression allowed(QStringLiteral("^[0-9]*([.][0-9]*)?$"));
    if (!allowed.match(plain).hasMatch())
        return QString();

    const qsizetype point = plain.indexOf(u'.');
    QString whole = point < 0 ? plain : plain.left(point);
    QString fraction;
    bool hasFraction = point >= 0;
    if (hasFraction)
        fraction = plain.mid(point + 1);
    if (m_decimals == 0) {
        hasFraction = false;
        fraction.clear();
    } else if (fraction.size() > m_decimals) {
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
    return result;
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
