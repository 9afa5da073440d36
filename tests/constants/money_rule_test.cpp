#include <gtest/gtest.h>

#include <limits>
#include <vector>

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
    // One rounding, to the unit: 12,345 x 0.25 kg less 7.25% is 2,862.496875, under its
    // half, so 2,862 settles (rounding the hundredths first made it 2,863).
    OwedCase{"weight at a percent rounds once", "ریال", 0.25 * 12345 - (7.25 * 0.01) * (0.25 * 12345), 2862, 0,
             "۲,۸۶۲"},
    OwedCase{"toman just under a half", "تومان", 1000.495, 1000, 0, "۱,۰۰۰"},
    OwedCase{"dollar half left short by the arithmetic", "USD", 1.005, 1.01, 0, "۱.۰۱"},
    OwedCase{"negative half", "ریال", -0.5, 0, -1, "-۱"}));

// A line's figures multiply and add as a reader checks them: the unit price shown times
// the quantity is the amount, the amount less the discount plus the tax is the due.
TEST(MoneyRule, ALinesFiguresMultiplyAndAdd)
{
    struct Case {
        const char *what;
        const char *currency;
        double price, quantity, discount, tax;
        double unitPrice, amount, off, taxed, due;
    };
    const std::vector<Case> cases = {
        {"a cake at 7.25%", "ریال", 45000, 1, 7.25, 0, 45000, 45000, 3262, 0, 41738},
        {"a fractional price twice", "ریال", 12345.5, 2, 0, 0, 12346, 24692, 0, 0, 24692},
        {"a quarter kilo at 7.25%", "تومان", 12345, 0.25, 7.25, 0, 12345, 3086, 224, 0, 2862},
        {"discount and tax", "ریال", 45000, 1, 7.25, 9.1, 45000, 45000, 3262, 4095, 45833},
        {"a returned line", "ریال", -45000, 1, 7.25, 0, -45000, -45000, -3262, 0, -41738},
        {"dollars", "USD", 10.005, 3, 33.333, 0, 10.01, 30.03, 10.01, 0, 20.02},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString currency = QString::fromUtf8(c.currency);
        const MoneyRule::Line l = MoneyRule::line(c.price, c.quantity, c.discount, c.tax, currency);
        EXPECT_DOUBLE_EQ(l.unitPrice, c.unitPrice);
        EXPECT_DOUBLE_EQ(l.amount, c.amount);
        EXPECT_DOUBLE_EQ(l.discount, c.off);
        EXPECT_DOUBLE_EQ(l.tax, c.taxed);
        EXPECT_DOUBLE_EQ(l.due, c.due);
        EXPECT_EQ(l.amount, MoneyRule::figure(l.unitPrice * c.quantity, currency));
        EXPECT_EQ(l.due, MoneyRule::figure(l.amount - l.discount + l.tax, currency));
    }
}

TEST(MoneyRule, FiguresNeverReadMinusZeroAndLeaveNonFiniteAlone)
{
    EXPECT_FALSE(std::signbit(MoneyRule::figure(-0.4, QStringLiteral("ریال"))));
    EXPECT_FALSE(std::signbit(MoneyRule::figure(-0.004, QStringLiteral("USD"))));
    EXPECT_TRUE(std::isnan(MoneyRule::figure(std::numeric_limits<double>::quiet_NaN(), QStringLiteral("ریال"))));
    EXPECT_EQ(MoneyRule::unit(QStringLiteral("تومان")), 1.0);
    EXPECT_EQ(MoneyRule::unit(QStringLiteral("USD")), 0.01);
}

} // namespace
