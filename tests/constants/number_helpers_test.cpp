#include <gtest/gtest.h>

#include <cmath>

#include "constants/currency_services.h"
#include "constants/utils.h"

namespace {

struct MoneyCase {
    double value;
    const char *currency;
    bool showDecimal;
    const char *expected;
};

void PrintTo(const MoneyCase &c, std::ostream *os) { *os << c.value << ' ' << c.currency << ' ' << c.showDecimal; }

class AddSeparatorTest : public ::testing::TestWithParam<MoneyCase> {};

TEST_P(AddSeparatorTest, FormatsWithPersianDigits)
{
    const MoneyCase &c = GetParam();
    EXPECT_EQ(utils::addSeparator(c.value, QString::fromUtf8(c.currency), c.showDecimal),
              QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Money, AddSeparatorTest, ::testing::Values(
    MoneyCase{1234567.891, "USD", true, "۱,۲۳۴,۵۶۷.۸۹"},
    MoneyCase{1234567.891, "IRT", true, "۱,۲۳۴,۵۶۷"},
    MoneyCase{1234567.891, "IRR", true, "۱,۲۳۴,۵۶۷"},
    MoneyCase{1234567.891, "ریال", true, "۱,۲۳۴,۵۶۷"},
    MoneyCase{1234567.891, "تومان", true, "۱,۲۳۴,۵۶۷"},
    MoneyCase{1234.999, "IRT", true, "۱,۲۳۵"},
    MoneyCase{1234.5, "IRT", true, "۱,۲۳۴"},
    MoneyCase{1234.5, "USD", false, "۱,۲۳۴"},
    MoneyCase{1234.5, "EUR", true, "۱,۲۳۴.۵۰"},
    MoneyCase{0, "USD", true, "۰.۰۰"},
    MoneyCase{0, "IRT", true, "۰"},
    MoneyCase{-1234.5, "USD", true, "-۱,۲۳۴.۵۰"},
    MoneyCase{-1234.5, "IRT", true, "-۱,۲۳۴"},
    MoneyCase{-0.001, "USD", true, "۰.۰۰"},
    MoneyCase{-0.4, "IRT", true, "۰"},
    MoneyCase{999.995, "USD", true, "۱,۰۰۰.۰۰"},
    MoneyCase{100, "USD", true, "۱۰۰.۰۰"},
    MoneyCase{1000, "IRT", true, "۱,۰۰۰"},
    MoneyCase{123456789012.0, "USD", true, "۱۲۳,۴۵۶,۷۸۹,۰۱۲.۰۰"},
    // "تومن" is the translator's word, not one of the whole-number currencies.
    MoneyCase{12.5, "تومن", true, "۱۲.۵۰"}));

TEST(AddSeparator, TakesTheCurrentCurrencyWhenNoneIsGiven)
{
    // Without a source the current currency is the default "ریال": no decimals.
    utils::setCurrentCurrencySource(nullptr);
    EXPECT_EQ(utils::addSeparator(1234.56), QStringLiteral("۱,۲۳۴"));
    utils::setCurrentCurrencySource([] { return QStringLiteral("USD"); });
    EXPECT_EQ(utils::addSeparator(1234.56), QStringLiteral("۱,۲۳۴.۵۶"));
    // An explicit empty code is a currency with decimals, not "the current one".
    EXPECT_EQ(utils::addSeparator(1234.56, QStringLiteral("")), QStringLiteral("۱,۲۳۴.۵۶"));
    utils::setCurrentCurrencySource(nullptr);
}

struct ParseCase {
    const char *text;
    std::optional<double> expected;
};

void PrintTo(const ParseCase &c, std::ostream *os) { *os << '"' << c.text << '"'; }

class StringToDoubleTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(StringToDoubleTest, ReadsTypedNumbers)
{
    const ParseCase &c = GetParam();
    const std::optional<double> got = utils::stringToDouble(QString::fromUtf8(c.text));
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.text;
    if (got)
        EXPECT_DOUBLE_EQ(*got, *c.expected) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Parsing, StringToDoubleTest, ::testing::Values(
    ParseCase{"", 0.0},
    ParseCase{"-3.5", -3.5},
    ParseCase{"1250", 1250.0},
    ParseCase{"۱,۲۵۰.۵ تومان", 1250.5},
    ParseCase{"١٢٣", 123.0},           // Arabic-Indic digits
    ParseCase{"۱۲٫۵", 125.0},          // the Arabic decimal sign is dropped like any other character
    ParseCase{"۱,۲۳۴,۵۶۷.۸۹", 1234567.89},
    ParseCase{"$ 12", 12.0},
    ParseCase{".5", 0.5},
    ParseCase{"5.", 5.0},
    ParseCase{"-", std::nullopt},
    ParseCase{".", std::nullopt},
    ParseCase{"-.", std::nullopt},
    ParseCase{"1.2.3", std::nullopt},
    ParseCase{"1-2", std::nullopt},
    ParseCase{"--1", std::nullopt},
    ParseCase{"abc", std::nullopt},
    ParseCase{"ریال", std::nullopt}));

TEST(StringToDouble, FallbackVariant)
{
    EXPECT_DOUBLE_EQ(utils::stringToDoubleOr(QStringLiteral("1.2.3"), -1), -1);
    EXPECT_DOUBLE_EQ(utils::stringToDoubleOr(QStringLiteral("۷"), -1), 7);
}

TEST(Digits, ConvertBothWays)
{
    EXPECT_EQ(utils::toPersianDigits(QStringLiteral("a1,234.5-")), QStringLiteral("a۱,۲۳۴.۵-"));
    EXPECT_EQ(utils::toLatinDigits(QStringLiteral("۰۱۲٣٤ x")), QStringLiteral("01234 x"));
}

TEST(ScreenType, WidthClasses)
{
    EXPECT_EQ(utils::screenType(0), ScreenType::mobile);
    EXPECT_EQ(utils::screenType(499.9), ScreenType::mobile);
    EXPECT_EQ(utils::screenType(500), ScreenType::tablet);
    EXPECT_EQ(utils::screenType(999.9), ScreenType::tablet);
    EXPECT_EQ(utils::screenType(1000), ScreenType::desktop);
}

TEST(CurrencyServices, SymbolsAndFallThrough)
{
    EXPECT_EQ(CurrencyServices::getCurrency(QStringLiteral("usd")), QStringLiteral("$"));
    EXPECT_EQ(CurrencyServices::getCurrency(QStringLiteral("IRT")), QStringLiteral("تومان"));
    EXPECT_EQ(CurrencyServices::getCurrency(QStringLiteral("IRR")), QString(QChar(0xFDFC)));
    EXPECT_EQ(CurrencyServices::getCurrency(QStringLiteral("ریال")), QStringLiteral("ریال"));
    EXPECT_EQ(CurrencyServices::getCurrency(QStringLiteral("Xyz")), QStringLiteral("Xyz"));
    int n = 0;
    CurrencyServices::table(&n);
    EXPECT_EQ(n, 8);
}

} // namespace
