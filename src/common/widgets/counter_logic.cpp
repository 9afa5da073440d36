#include "common/widgets/counter_logic.h"

#include "constants/utils.h"


#include <cmath>

namespace {
QString wholeText(double value)
{
    const double cut = std::trunc(value);
    if (std::fabs(cut) < 9.0e15)
        return utils::showCount(static_cast<qint64>(cut));
    return utils::showNumber(cut, 0);
}
} // namespace

CounterLogic::CounterLogic(bool isDouble, double step, double minValue, double maxValue)
    : m_isDouble(isDouble), m_step(step), m_min(minValue), m_max(maxValue)
{
}

double CounterLogic::valueOf(const QString &text) const
{
    bool ok = false;
    // Persian and Arabic-Indic digits, and the Arabic decimal separator, read as Latin.
    QString latin = utils::toLatinDigits(text.trimmed());
    latin.replace(QChar(0x066B), u'.');
    // Group separators, as the field writes them, are no part of the value.
    latin.remove(u',');
    latin.remove(QChar(0x066C));
    const double v = latin.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return m_min;
    return v;
}

QString CounterLogic::steppedText(double value) const
{
    // A step keeps the fraction the value had (1.2345 goes up to 2.2345, not 2.23).
    return m_isDouble ? utils::fieldNumber(value) : wholeText(value);
}

QString CounterLogic::plainText(double value) const
{
    return m_isDouble ? utils::fieldNumber(value) : wholeText(value);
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
