#include <gtest/gtest.h>

#include <limits>

#include "constants/money_rule.h"

namespace {

struct OwedCase {
    const char *what;
    const char *currency;
    double due;
    double paid;
    double owed;
    const char *shown; // the figure due as text
};

void PrintTo(const OwedCase &c, std::ostream *os) { *os << c.what; }

class MoneyRuleTest : public ::testing::TestWithParam<OwedCase> {};

TEST_P(MoneyRuleTest, PayingTheFigureShownSettlesAndNoResidueIsOwed)
{
    const OwedCase &c = GetParam();
    const QString currency = QString::fromUtf8(c.currency);
    EXPECT_EQ(MoneyRule::owed(c.due, c.paid, currency), c.owed);
    EXPECT_EQ(MoneyRule::text(c.due, currency), QString::fromUtf8(c.shown));
    // Whatever was owed, paying the figure shown settles.
    EXPECT_TRUE(MoneyRule::settles(c.due, MoneyRule::figure(c.due, currency), currency));
}

INSTANTIATE_TEST_SUITE_P(Currencies, MoneyRuleTest, ::testing::Values(
    // A half rounds away from zero, the same for what is shown and what settles.
    OwedCase{"rial half shown and paid", "ریال", 41737.5, 41738, 0, "۴۱,۷۳۸"},
    OwedCase{"rial half, the cut figure paid", "ریال", 41737.5, 41737, 1, "۴۱,۷۳۸"},
    // An order settled under the earlier rule stays settled.
    OwedCase{"rial 0.4 residue", "ریال", 41737.4, 41737, 0, "۴۱,۷۳۷"},
    OwedCase{"toman half paid as offered earlier", "تومان", 41737.5, 41737.5, 0, "۴۱,۷۳۸"},
    OwedCase{"rial code", "IRR", 66428.5, 66429, 0, "۶۶,۴۲۹"},
    // Bills by weight: 1.1 kg x 45,000 leaves floating-point noise.
    OwedCase{"weight noise", "ریال", 1.1 * 45000, 49500, 0, "۴۹,۵۰۰"},
    OwedCase{"weight noise over", "ریال", 1.15 * 98000, 112700, 0, "۱۱۲,۷۰۰"},
    OwedCase{"overpaid", "ریال", 1000, 1500, -500, "۱,۰۰۰"},
    OwedCase{"dollar cents", "USD", 2.756, 2.75, 0.01, "۲.۷۶"},
    OwedCase{"dollar noise", "USD", 0.1 + 0.2, 0.3, 0, "۰.۳۰"},
    OwedCase{"negative half", "ریال", -0.5, 0, -1, "-۱"}));

TEST(MoneyRule, FiguresNeverReadMinusZeroAndLeaveNonFiniteAlone)
{
    EXPECT_FALSE(std::signbit(MoneyRule::figure(-0.4, QStringLiteral("ریال"))));
    EXPECT_FALSE(std::signbit(MoneyRule::figure(-0.004, QStringLiteral("USD"))));
    EXPECT_TRUE(std::isnan(MoneyRule::figure(std::numeric_limits<double>::quiet_NaN(), QStringLiteral("ریال"))));
    EXPECT_EQ(MoneyRule::unit(QStringLiteral("تومان")), 1.0);
    EXPECT_EQ(MoneyRule::unit(QStringLiteral("USD")), 0.01);
}

} // namespace
