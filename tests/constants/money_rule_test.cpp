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

// Amounts up to the bound every field holds (10^15) read exactly: a figure is the amount
// rounded once to its unit, half away from zero, never a unit more or less for its size
// (a whole 125 trillion, or 1.25 trillion in hundredths, once gained one), and a line at
// the bound multiplies and settles as any other.
TEST(MoneyRule, AmountsUpToTheBoundReadExactly)
{
    struct Case {
        const char *what;
        const char *currency;
        double amount;
        double figure;
        const char *shown;
    };
    const std::vector<Case> cases = {
        {"the bound less one", "ریال", 999999999999999.0, 999999999999999.0, "۹۹۹,۹۹۹,۹۹۹,۹۹۹,۹۹۹"},
        {"the bound", "ریال", 1e15, 1e15, "۱,۰۰۰,۰۰۰,۰۰۰,۰۰۰,۰۰۰"},
        {"125 trillion", "تومان", 125e12, 125e12, "۱۲۵,۰۰۰,۰۰۰,۰۰۰,۰۰۰"},
        {"a half at the bound", "ریال", 999999999999999.5, 1e15, "۱,۰۰۰,۰۰۰,۰۰۰,۰۰۰,۰۰۰"},
        {"a half at 100 trillion", "ریال", 100000000000000.5, 100000000000001.0, "۱۰۰,۰۰۰,۰۰۰,۰۰۰,۰۰۱"},
        {"under a half at the bound", "ریال", 999999999999998.375, 999999999999998.0, "۹۹۹,۹۹۹,۹۹۹,۹۹۹,۹۹۸"},
        {"a quarter past 125 trillion", "ریال", 125000000000000.25, 125e12, "۱۲۵,۰۰۰,۰۰۰,۰۰۰,۰۰۰"},
        {"a negative amount at the bound", "ریال", -999999999999999.0, -999999999999999.0, "-۹۹۹,۹۹۹,۹۹۹,۹۹۹,۹۹۹"},
        {"1.25 trillion dollars", "USD", 1.25e12, 1.25e12, "۱,۲۵۰,۰۰۰,۰۰۰,۰۰۰.۰۰"},
        {"the bound in dollars", "USD", 999999999999999.0, 999999999999999.0, "۹۹۹,۹۹۹,۹۹۹,۹۹۹,۹۹۹.۰۰"},
        {"cents at ten trillion dollars", "USD", 9999999999999.99, 9999999999999.99, "۹,۹۹۹,۹۹۹,۹۹۹,۹۹۹.۹۹"},
        {"a half cent at 12 billion dollars", "USD", 12345678901.005, 12345678901.01, "۱۲,۳۴۵,۶۷۸,۹۰۱.۰۱"},
        {"cents at 900 billion dollars", "USD", 900000000000.07, 900000000000.07, "۹۰۰,۰۰۰,۰۰۰,۰۰۰.۰۷"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString currency = QString::fromUtf8(c.currency);
        EXPECT_EQ(MoneyRule::figure(c.amount, currency), c.figure);
        EXPECT_EQ(MoneyRule::text(c.amount, currency), QString::fromUtf8(c.shown));
        EXPECT_TRUE(MoneyRule::settles(c.amount, c.figure, currency));
        EXPECT_EQ(MoneyRule::owed(c.amount, 0, currency), c.figure);
        // A figure is its own figure.
        EXPECT_EQ(MoneyRule::figure(c.figure, currency), c.figure);
    }

    struct LineCase {
        const char *what;
        const char *currency;
        double price, quantity, discount, tax;
        double amount, off, taxed, due;
    };
    const std::vector<LineCase> lines = {
        {"a price at the bound", "ریال", 999999999999999, 1, 0, 0, 999999999999999, 0, 0, 999999999999999},
        {"125 trillion", "ریال", 125e12, 1, 0, 0, 125e12, 0, 0, 125e12},
        {"a hundred trillion ten times", "تومان", 1e14, 10, 0, 0, 1e15, 0, 0, 1e15},
        {"at the bound with a discount and a tax", "ریال", 999999999999999, 1, 7.25, 9, 999999999999999, 72500000000000,
         90000000000000, 1017499999999999},
        {"1.25 trillion dollars", "USD", 1.25e12, 1, 0, 0, 1.25e12, 0, 0, 1.25e12},
        {"a hundred trillion dollars less a tenth", "USD", 1e14, 1, 10, 0, 1e14, 1e13, 0, 9e13},
    };
    for (const LineCase &c : lines) {
        SCOPED_TRACE(c.what);
        const MoneyRule::Line l = MoneyRule::line(c.price, c.quantity, c.discount, c.tax, QString::fromUtf8(c.currency));
        EXPECT_EQ(l.unitPrice, MoneyRule::figure(c.price, QString::fromUtf8(c.currency)));
        EXPECT_EQ(l.amount, c.amount);
        EXPECT_EQ(l.discount, c.off);
        EXPECT_EQ(l.tax, c.taxed);
        EXPECT_EQ(l.due, c.due);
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
