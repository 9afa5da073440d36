#include "common/widgets/value_axis.h"

#include <QCategoryAxis>

#include <algorithm>
#include <cmath>

#include "constants/utils.h"

namespace ValueAxis {

QList<double> ticks(double low, double high, int count)
{
    if (!(high > low))
        high = low + 1;
    const double rough = (high - low) / std::max(1, count);
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    double step = magnitude;
    for (const double f : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        step = f * magnitude;
        if (step >= rough)
            break;
    }
    // From the round value at or under `low` up to the first one at or over `high`: the
    // axis's range is its first and last value, so a point above the last would be cut.
    QList<double> out;
    const double first = std::floor(low / step) * step;
    for (int i = 0;; ++i) {
        const double v = first + i * step;
        out << (std::abs(v) < step * 1e-9 ? 0.0 : v);
        if (v >= high - step * 1e-9)
            break;
    }
    if (out.size() < 2)
        out << out.value(0) + step;
    return out;
}

void fill(QCategoryAxis *axis, double low, double high, int count)
{
    const QList<double> values = ticks(low, high, count);
    for (const QString &label : axis->categoriesLabels())
        axis->remove(label);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // A figure is read whole or not at all. The chart gives each label of a vertical axis an
    // equal share of the axis's height (less a padding) and cuts every label taller than that
    // share to "...", whatever its width: six or seven figures on a chart a few hundred pixels
    // high cut them all. Uncut, a label that would run into the one below is left out.
    axis->setTruncateLabels(false);
    for (const double value : values)
        axis->append(utils::addSeparator(value), value);
    axis->setStartValue(values.first());
    axis->setRange(values.first(), values.last());
}

} // namespace ValueAxis
