#pragma once

#include <QString>

// The arithmetic of the kit's counter field: the arrows step within bounds and a text
// that is left is read back and clamped. Texts that cannot be read count as the lower
// bound.
class CounterLogic {
public:
    CounterLogic(bool isDouble, double step = 1, double minValue = 0, double maxValue = 1e15);

    // The text after the up or the down arrow.
    QString up(const QString &text) const;
    QString down(const QString &text) const;

    // The text after the field loses focus: the value read back, clamped to the bounds.
    QString normalised(const QString &text) const;

    // The value of a text, or the lower bound when it cannot be read.
    double valueOf(const QString &text) const;

    bool isDouble() const { return m_isDouble; }
    double step() const { return m_step; }
    double minValue() const { return m_min; }
    double maxValue() const { return m_max; }

    // Text forms, in Persian digits with group separators and no needless ".0": a
    // stepped value and a value written back (at most six decimals, so a stored fraction
    // stays; or whole with the fraction cut).
    QString steppedText(double value) const;
    QString plainText(double value) const;

private:
    bool m_isDouble;
    double m_step;
    double m_min;
    double m_max;
};
