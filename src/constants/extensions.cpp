#include "constants/extensions.h"

#include <cmath>

#include "constants/utils.h"

namespace NumFormatting {


QString withoutTrailingZeros(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-∞") : QStringLiteral("∞");
    QString fixed = QString::number(value, 'f', 3);
    bool negative = fixed.startsWith(QLatin1Char('-'));
    if (negative)
        fixed.remove(0, 1);
    const qsizetype point = fixed.indexOf(QLatin1Char('.'));
    QString whole = fixed.left(point);
    QString fraction = fixed.mid(point + 1);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (whole == QLatin1String("0") && fraction.isEmpty())
        negative = false;
    QString out = (negative ? QStringLiteral("-") : QString()) + utils::groupThousands(whole);
    if (!fraction.isEmpty())
        out += QLatin1Char('.') + fraction;
    return out;
}

QString withoutTrailingZeros(qint64 value)
{
    const QString digits = QString::number(value < 0 ? -static_cast<quint64>(value) : static_cast<quint64>(value));
    return (value < 0 ? QStringLiteral("-") : QString()) + utils::groupThousands(digits);
}

QString percentage(double value) { return withoutTrailingZeros(value) + QStringLiteral(" %"); }

QString quantity(double value) { return utils::showNumber(value, 6); }

} // namespace NumFormatting

namespace DateOnlyCompare {

bool isSameDate(const QDateTime &a, const QDateTime &b) { return a.date() == b.date(); }

} // namespace DateOnlyCompare
