#include "constants/money_rule.h"

#include <cmath>

#include "constants/utils.h"

namespace MoneyRule {

namespace {

QString codeOf(const QString &currency) { return currency.isNull() ? utils::currentCurrency() : currency; }

} // namespace

bool isWhole(const QString &currency) { return utils::isWholeCurrency(codeOf(currency)); }

double unit(const QString &currency) { return isWhole(currency) ? 1.0 : 0.01; }

double figure(double amount, const QString &currency)
{
    if (!std::isfinite(amount))
        return amount;
    const double scale = isWhole(currency) ? 1.0 : 100.0;
    // Round the hundredths first, so 0.1 + 0.2 style noise never tips a half.
    const double hundredths = std::round(amount * 100.0);
    const double r = scale == 1.0 ? std::round(hundredths / 100.0) : hundredths / 100.0;
    return r == 0 ? 0.0 : r; // no "-0"
}

double owed(double due, double paid, const QString &currency)
{
    return figure(figure(due, currency) - figure(paid, currency), currency);
}

bool settles(double due, double paid, const QString &currency) { return owed(due, paid, currency) == 0; }

QString text(double amount, const QString &currency)
{
    return utils::addSeparator(figure(amount, currency), codeOf(currency));
}

} // namespace MoneyRule
