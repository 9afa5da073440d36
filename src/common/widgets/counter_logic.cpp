#include "common/widgets/counter_logic.h"

#include <QLocale>

#include "constants/utils.h"

#include <cmath>

namespace {
QString wholeText(double value)
{
    const double cut = std::trunc(value);
    if (std::fabs(cut) < 9.0e15)
        return QString::number(static_cast<long long>(cut));
    return QString::number(cut, 'f', 0);
}

QString shortestDecimal(double value)
{
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}
} // namespace

CounterLogic::CounterLogic(bool isDouble, double step, double minValue, double maxValue)
    : m_isDouble(isDouble), m_step(step), m_min(minValue), m_max(maxValue)
{
}

double CounterLogic::valueOf(const QString &text) const
{
    bool ok = false;
    // Persian and Arabic-Indic digits read like Latin ones.
    const double v = utils::toLatinDigits(text.trimmed()).toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return m_min;
    return v;
}

QString CounterLogic::steppedText(double value) const
{
    return m_isDouble ? QString::number(value, 'f', 2) : wholeText(value);
}

QString CounterLogic::plainText(double value) const
{
    return m_isDouble ? shortestDecimal(value) : wholeText(value);
}

QString CounterLogic::up(const QString &text) const
{
    const double v = valueOf(text);
    if (v >= m_max - m_step)
        return plainText(m_max);
    return steppedText(v + m_step);
}

QString CounterLogic::down(const QString &text) const
{
    const double v = valueOf(text);
    if (v > m_min + m_step)
        return steppedText(v - m_step);
    return plainText(m_min);
}

QString CounterLogic::normalised(const QString &text) const
{
    const double v = valueOf(text);
    if (v < m_min)
        return plainText(m_min);
    if (v > m_max)
        return plainText(m_max);
    return plainText(v);
}
