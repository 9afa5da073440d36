/*
 * Computes slider steps and badge text, turns typed column widths into numbers and back, and holds
 * the working selection of a category sheet. Slider values are first forced into range, then
 * mapped to a step index, and snapping is that mapping followed by its inverse. The slider and
 * width functions keep no state. The sheet object owns its copies of the lists, which change
 * through ticks and the select-all button, and its button texts are worked out from them on
 * request.
 */
#include "settings_kit_logic.h"

#include <algorithm>
#include <cmath>

#include "constants/utils.h"

namespace SliderSteps {

double shown(double value, double min, double max)
{
    // NaN fails both comparisons inside clamp and would come straight back out, ending up in the
    // badge and in the rounding of stepOf().
    if (std::isnan(value))
        return min;
    // clamp needs its lower bound not above its upper one; with a reversed range the upper bound
    // becomes min, so the result is min.
    return std::clamp(value, min, std::max(min, max));
}

int stepOf(double value, double min, double max, int divisions)
{
    divisions = std::max(1, divisions);
    // An empty or reversed range has one position, and this exit also keeps the division below
    // from dividing by zero.
    if (max <= min)
        return 0;
    // With 37 in 0 to 100 and 10 divisions the fraction is 0.37, 3.7 rounds to step 4, and snap()
    // turns that into 40.
    const double fraction = (shown(value, min, max) - min) / (max - min);
    return std::clamp(int(std::lround(fraction * divisions)), 0, divisions);
}

double valueAt(int k, double min, double max, int divisions)
{
    divisions = std::max(1, divisions);
    k = std::clamp(k, 0, divisions);
    // The last step returns the end itself, so floating-point rounding in the formula below cannot
    // miss it.
    if (k == divisions)
        return std::max(min, max);
    return min + k * (std::max(min, max) - min) / divisions;
}

double snap(double value, double min, double max, int divisions)
{
    return valueAt(stepOf(value, min, max, divisions), min, max, divisions);
}

QString badgeText(double value, double min, double max, int decimals, const QString &suffix)
{
    return utils::showNumber(shown(value, min, max), std::max(0, decimals)) + suffix;
}

} // namespace SliderSteps

namespace ColumnWidth {

std::optional<double> parse(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<double> number = utils::stringToDouble(text);
    // Text that is no finite number still counts as a width that was set, 0.0; blank text alone
    // gives nullopt.
    return number && std::isfinite(*number) ? *number : 0.0;
}

QString display(double width)
{
    // The shortest text that reads back as the same number, always with a decimal part.
    QString text = QString::number(width, 'g', 15);
    // A text with an exponent, such as 1e+20, is left as it is, because ".0" after the exponent
    // would not be a number.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QString hint(int index)
{
    return QStringLiteral("#") + utils::showCount(index + 1);
}

} // namespace ColumnWidth

QString CategorySheetState::summary(const QStringList &selected, const QString &emptyText)
{
    if (selected.isEmpty())
        return emptyText;
    if (selected.size() == 1)
        return selected.first();
    return utils::showCount(selected.size()) + QStringLiteral(" دسته انتخاب شده");
}

CategorySheetState::CategorySheetState(QStringList categories, QStringList selected)
    : categories_(std::move(categories)), selected_(std::move(selected))
{
}

QStringList CategorySheetState::matching() const
{
    if (query_.isEmpty())
        return categories_;
    const QString needle = query_.toLower();
    QStringList out;
    for (const QString &name : categories_)
        if (name.toLower().contains(needle))
            out << name;
    return out;
}

bool CategorySheetState::allSelected() const
{
    return !categories_.isEmpty() && selected_.size() == categories_.size();
}

void CategorySheetState::setTicked(const QString &name, bool ticked)
{
    // The name is appended unchecked and allSelected() compares counts, so tick a name only while
    // isTicked() denies it; a second copy would count as one more category.
    if (ticked)
        selected_.append(name);
    else
        selected_.removeOne(name);
}

void CategorySheetState::pressSelectAll()
{
    if (allSelected())
        selected_.clear();
    else
        selected_ = categories_;
}

QString CategorySheetState::selectAllButtonText() const
{
    return allSelected() ? clearAllText : selectAllText;
}

QString CategorySheetState::applyText() const
{
    if (selected_.isEmpty())
        return QStringLiteral("اعمال (همه)");
    return QStringLiteral("اعمال (") + utils::showCount(selected_.size()) + QStringLiteral(" دسته)");
}
