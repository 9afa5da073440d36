/*
 * Pins down how a typed price is turned into the text a field shows, and how a required field
 * reports its error. A table drives formatEditUpdate with an old value and a typed one: a row
 * either names the expected grouped text or expects the old value back. The plain tests after it
 * cover a deleted separator, the longest amount, fraction digits per currency, the label, and the
 * order of the required check and its extra check.
 */
#include "common/widgets/field_validator.h"
#include "common/widgets/price_formatter.h"
#include "constants/utils.h"

#include <gtest/gtest.h>

namespace {

struct PriceCase {
    const char *typed;
    int decimals;
    const char *shown; // nullptr: the edit is refused
};

class PriceEntry : public ::testing::TestWithParam<PriceCase> {};

TEST_P(PriceEntry, FormatsOrRefusesTheTypedText)
{
    const PriceCase c = GetParam();
    const PriceFormatter formatter(c.decimals);
    // No row expects "9", so a refused edit that hands back the old value cannot be mistaken for a
    // formatted one. The typed caret is 0, so a caret at the end must have been computed, not
    // copied.
    const TextEditValue old{QStringLiteral("9"), 1};
    const TextEditValue typed{QString::fromUtf8(c.typed), 0};
    const TextEditValue result = formatter.formatEditUpdate(old, typed);
    if (c.shown == nullptr) {
        EXPECT_EQ(result, old) << c.typed;
    } else {
        // The table writes the shown text in Latin digits for reading; the field shows Persian.
        EXPECT_EQ(result.text, utils::toPersianDigits(QString::fromUtf8(c.shown))) << c.typed;
        EXPECT_EQ(result.cursor, result.text.size()) << "caret at the end";
    }
}

// Surplus fraction digits are cut, not rounded: 12.567 with two decimals gives 12.56. Separators
// in the input are dropped and placed anew, so "1,2,3,4" becomes 1,234.
INSTANTIATE_TEST_SUITE_P(Table, PriceEntry, ::testing::Values(
    PriceCase{"1234567", 0, "1,234,567"},
    PriceCase{"1,234", 0, "1,234"},
    PriceCase{"1٬234", 0, "1,234"},             // Arabic thousands separator pasted
    PriceCase{"1,2,3,4", 0, "1,234"},
    PriceCase{"0005", 0, "5"},
    PriceCase{"0", 0, "0"},
    PriceCase{"000", 0, "0"},
    PriceCase{"", 0, ""},
    PriceCase{"12.345", 2, "12.34"},
    PriceCase{"12.", 2, "12."},
    PriceCase{"12.", 0, nullptr},               // a whole amount refuses the point
    PriceCase{"12.5", 0, nullptr},
    PriceCase{".5", 2, ".5"},
    PriceCase{"1234.5", 2, "1,234.5"},
    PriceCase{"1234567890123", 0, "1,234,567,890,123"},
    PriceCase{"12a", 0, nullptr},
    PriceCase{"-5", 0, nullptr},
    PriceCase{"1 2", 0, nullptr},
    PriceCase{"۱۲", 0, "12"},                    // Persian digits
    PriceCase{"۱۲۳۴۵", 0, "12,345"},
    PriceCase{"٤٥٦", 0, "456"},                  // Arabic-Indic digits
    PriceCase{"۱۲٫۵", 2, "12.5"},                // Arabic decimal separator
    PriceCase{"۱۲.۵۶۷", 2, "12.56"},
    PriceCase{"۱۲a", 0, nullptr},
    PriceCase{"1.2.3", 2, nullptr}));

TEST(PriceEntry, DeletingASeparatorGivesBackTheGroupedText)
{
    const PriceFormatter formatter(0);
    // Caret 2 stands just after the comma, and deleting it leaves "1234" with the caret at 1.
    // Regrouping brings the comma back and moves the caret to the end, 5.
    const TextEditValue result = formatter.formatEditUpdate({QStringLiteral("1,234"), 2}, {QStringLiteral("1234"), 1});
    EXPECT_EQ(result.text, QStringLiteral("۱,۲۳۴"));
    EXPECT_EQ(result.cursor, 5);
}

TEST(PriceEntry, LongestWholeAmountFitsSeventeenCharacters)
{
    // Thirteen digits take four separators, 13 + 4 = 17.
    EXPECT_EQ(PriceFormatter(0).format(QStringLiteral("1234567890123")).size(), 17);
}

TEST(PriceEntry, FractionDigitsFollowTheCurrency)
{
    EXPECT_EQ(PriceFormatter::fractionDigitsFor(QStringLiteral("IRT")), 0);
    EXPECT_EQ(PriceFormatter::fractionDigitsFor(QStringLiteral("IRR")), 0);
    EXPECT_EQ(PriceFormatter::fractionDigitsFor(QStringLiteral("USD")), 2);
    EXPECT_EQ(PriceFormatter::fractionDigitsFor(QStringLiteral("ریال")), 2);
}

TEST(PriceEntry, LabelNamesTheCurrencySymbol)
{
    EXPECT_EQ(PriceFormatter::priceLabel(QStringLiteral("قیمت"), QStringLiteral("USD")), QStringLiteral("قیمت ($)"));
    EXPECT_EQ(PriceFormatter::priceLabel(QStringLiteral("قیمت"), QStringLiteral("ریال")), QStringLiteral("قیمت (ریال)"));
}

TEST(RequiredCheck, EmptyFailsAndExtraCheckDecides)
{
    EXPECT_EQ(FieldValidator::validateRequired(QString()), QStringLiteral(" ضروری !"));
    EXPECT_EQ(FieldValidator::validateRequired(QStringLiteral("x")), std::nullopt);
    const FieldValidator::ExtraCheck tooShort = [](const QString &t) -> std::optional<QString> {
        if (t.size() < 3)
            return QStringLiteral("short");
        return std::nullopt;
    };
    EXPECT_EQ(FieldValidator::validateRequired(QStringLiteral("ab"), tooShort), QStringLiteral("short"));
    EXPECT_EQ(FieldValidator::validateRequired(QStringLiteral("abc"), tooShort), std::nullopt);
    // tooShort would refuse this text as well, since 0 < 3, so the message shows that the empty
    // check runs first.
    EXPECT_EQ(FieldValidator::validateRequired(QString(), tooShort), QStringLiteral(" ضروری !"));
}

} // namespace
