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
    MoneyCase{1234567.891, "IRT", true, "۱,۲۳۴,۵۶۸"},
    MoneyCase{1234567.891, "IRR", true, "۱,۲۳۴,۵۶۸"},
    MoneyCase{1234567.891, "ریال", true, "۱,۲۳۴,۵۶۸"},
    MoneyCase{1234567.891, "تومان", true, "۱,۲۳۴,۵۶۸"},
    MoneyCase{1234.999, "IRT", true, "۱,۲۳۵"},
    // Whole currencies round half away from zero, as the figure owed is rounded.
    MoneyCase{1234.5, "IRT", true, "۱,۲۳۵"},
    MoneyCase{1234.4, "ریال", true, "۱,۲۳۴"},
    MoneyCase{41737.5, "ریال", true, "۴۱,۷۳۸"},
    // Rounded once: 2,862.496875 is under its half (rounding the hundredths first made it
    // 2,862.50 and then 2,863).
    MoneyCase{2862.496875, "ریال", true, "۲,۸۶۲"},
    MoneyCase{1234.5, "USD", false, "۱,۲۳۵"},
    MoneyCase{1234.5, "EUR", true, "۱,۲۳۴.۵۰"},
    MoneyCase{0, "USD", true, "۰.۰۰"},
    MoneyCase{0, "IRT", true, "۰"},
    MoneyCase{-1234.5, "USD", true, "-۱,۲۳۴.۵۰"},
    MoneyCase{-1234.5, "IRT", true, "-۱,۲۳۵"},
    MoneyCase{-0.5, "IRR", true, "-۱"},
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
    EXPECT_EQ(utils::addSeparator(1234.56), QStringLiteral("۱,۲۳۵"));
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
    ParseCase{"۱۲٫۵", 12.5},           // the Persian keyboard's decimal sign
    ParseCase{"۱٬۲۵۰٫۵", 1250.5},      // and its group separator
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

struct FigureCase {
    double value;
    int decimals;
    const char *expected;
};

void PrintTo(const FigureCase &c, std::ostream *os) { *os << c.value << " / " << c.decimals; }

class ShowNumberTest : public ::testing::TestWithParam<FigureCase> {};

TEST_P(ShowNumberTest, PersianDigitsGroupedWithoutNoise)
{
    const FigureCase &c = GetParam();
    EXPECT_EQ(utils::showNumber(c.value, c.decimals), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Figures, ShowNumberTest, ::testing::Values(
    FigureCase{19.400000000000002, 3, "۱۹.۴"},  // drift of 20 less 0.2 three times
    FigureCase{20.0, 3, "۲۰"},                  // no needless ".0"
    FigureCase{0.2, 3, "۰.۲"},
    FigureCase{5000.0, 3, "۵,۰۰۰"},             // grouped
    FigureCase{1234567.125, 3, "۱,۲۳۴,۵۶۷.۱۲۵"},
    FigureCase{0.12345, 3, "۰.۱۲۳"},
    FigureCase{2.9996, 3, "۳"},
    FigureCase{-1500.5, 3, "-۱,۵۰۰.۵"},
    FigureCase{-0.0001, 3, "۰"},                // no "-0"
    FigureCase{0.0, 3, "۰"},
    FigureCase{12.5, 0, "۱۳"},
    FigureCase{0.0005, 6, "۰.۰۰۰۵"}));

TEST(Figures, CountsFieldsAndStock)
{
    EXPECT_EQ(utils::showCount(0), QStringLiteral("۰"));
    EXPECT_EQ(utils::showCount(1000), QStringLiteral("۱,۰۰۰"));
    EXPECT_EQ(utils::showCount(-25), QStringLiteral("-۲۵"));
    // A sign is not grouped with the digits after it.
    EXPECT_EQ(utils::groupThousands(QStringLiteral("-500")), QStringLiteral("-500"));
    EXPECT_EQ(utils::groupThousands(QStringLiteral("-1500")), QStringLiteral("-1,500"));
    EXPECT_EQ(utils::groupThousands(QStringLiteral("-123456")), QStringLiteral("-123,456"));
    EXPECT_EQ(utils::groupThousands(QStringLiteral("1234567")), QStringLiteral("1,234,567"));
    // A field keeps what is stored, without noise or ".0".
    EXPECT_EQ(utils::fieldNumber(18.0), QStringLiteral("۱۸"));
    EXPECT_EQ(utils::fieldNumber(0.0005), QStringLiteral("۰.۰۰۰۵"));
    EXPECT_EQ(utils::fieldNumber(19.400000000000002), QStringLiteral("۱۹.۴"));
    // What a field shows reads back as the same number.
    for (double v : {0.0, 0.2, 18.0, 5000.0, 1234567.5, 0.0005})
        EXPECT_DOUBLE_EQ(utils::stringToDouble(utils::fieldNumber(v)).value_or(-1), v) << v;
    // Stock sums are kept free of drift.
    double milk = 20;
    for (int i = 0; i < 3; ++i)
        milk = utils::roundQuantity(milk - 0.2);
    EXPECT_EQ(milk, 19.4);
    EXPECT_EQ(utils::roundQuantity(0.1 + 0.2), 0.3);
    EXPECT_EQ(utils::roundQuantity(0.0005), 0.0005);
    EXPECT_FALSE(std::signbit(utils::roundQuantity(-0.0000001)));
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
