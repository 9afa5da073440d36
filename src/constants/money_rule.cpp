#include "constants/money_rule.h"

#include <algorithm>
#include <cmath>

#include "constants/utils.h"

namespace MoneyRule {

namespace {

QString codeOf(const QString &currency) { return currency.isNull() ? utils::currentCurrency() : currency; }

} // namespace

bool isWhole(const QString &currency) { return utils::isWholeCurrency(codeOf(currency)); }

Unit unitOf(const QString &currency) { return isWhole(currency) ? Unit::whole : Unit::hundredths; }

double unit(const QString &currency) { return isWhole(currency) ? 1.0 : 0.01; }

double figure(double amount, const QString &currency) { return figure(amount, unitOf(currency)); }

double figure(double amount, Unit unit)
{
    if (!std::isfinite(amount))
        return amount;
    const double scale = unit == Unit::whole ? 1.0 : 100.0;
    // The whole units and what is left under one, each exact (a double's whole part and
    // the rest it leaves are both doubles), so that no amount within the bound loses or
    // gains a unit to the width of its product with the scale.
    const double whole = std::trunc(amount);
    const double part = (amount - whole) * scale;
    // One rounding, straight to the unit. The arithmetic that made the amount may leave it
    // a few parts in 10^16 short of a half that it stands for (1.005 dollars scale to
    // 100.49999999999999); a nudge of a few parts in 10^15 of the amount, away from zero,
    // far above that noise and far below any fraction an amount, a quantity and a percent
    // really carry, lets such a half round away from zero, while 2,862.496875 stays under
    // its half. It never reaches a thousandth of the unit: past that, the noise is no
    // longer told from a fraction, and a larger nudge would round fractions well under
    // their half up (at 125 trillion it would reach half a unit and add one to a whole
    // amount).
    const double nudge = std::min(std::abs(amount * scale) * 4e-15, 1e-3);
    const double units = std::round(part + std::copysign(nudge, part));
    // Back in the amount's own terms: whole units and hundredths counted as one exact
    // integer where a double holds it, so a single division rounds them once; past that
    // the amount is a multiple of 1/128 or coarser, and the hundredths added to its whole
    // part round once as well.
    const double counted = whole * scale + units;
    const double r = std::abs(counted) < 9007199254740992.0 ? counted / scale : whole + units / scale;
    return r == 0 ? 0.0 : r; // no "-0"
}

Line line(double price, double quantity, double discountPercent, double taxPercent, const QString &currency)
{
    return line(price, quantity, discountPercent, taxPercent, unitOf(currency));
}

Line line(double price, double quantity, double discountPercent, double taxPercent, Unit unit)
{
    Line l;
    l.unitPrice = figure(price, unit);
    l.amount = figure(l.unitPrice * quantity, unit);
    l.discount = figure(l.amount - figure(l.amount - (discountPercent * 0.01) * l.amount, unit), unit);
    l.tax = figure((taxPercent * 0.01) * l.amount, unit);
    l.due = figure(l.amount - l.discount + l.tax, unit);
    return l;
}

double owed(double due, double paid, const QString &currency) { return owed(due, paid, unitOf(currency)); }

double owed(double due, double paid, Unit unit) { return figure(figure(due, unit) - figure(paid, unit), unit); }

bool settles(double due, double paid, const QString &currency) { return owed(due, paid, currency) == 0; }

QString text(double amount, const QString &currency)
{
    return utils::addSeparator(figure(amount, currency), codeOf(currency));
}

} // namespace MoneyRule
