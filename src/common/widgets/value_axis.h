#pragma once

// The value axis of the program's line charts: a few round values that cover the data,
// each labelled as the user reads figures (Persian digits, grouped).

#include <QList>

class QCategoryAxis;

namespace ValueAxis {

// Evenly spaced round values that cover [low, high] (the last at or over `high`), about
// `count` of them.
QList<double> ticks(double low, double high, int count);

// Puts those values on `axis` (its old labels go), each label whole, and sets its range to
// them.
void fill(QCategoryAxis *axis, double low, double high, int count);

} // namespace ValueAxis
