/*
 * Checks how typed numbers are read and shown. Two tables of cases drive TypedNumbers::read and
 * TypedNumbers::edit through parameterized tests, and two plain tests cover shownText and
 * utils::stringToDoubleOr. Each case carries its own NumberRules, so one text can pass under some
 * rules and fail under others, as "2.5" does. A null errorPart chooses the success path; otherwise
 * the reason only has to contain the given Persian fragment.
 */
#include <gtest/gtest.h>

#include "constants/typed_number.h"
#include "constants/utils.h"

#include <limits>

namespace {

// Both bounds belong to the range: "0" and "1000000" are read, "-5" is refused.
const NumberRules quantity = NumberRules::decimal(0, 1000000);
// The last argument caps the decimals: "1.234" is refused for having more than two.
const NumberRules amount = NumberRules::decimal(-1e15, 1e15, 2);
const NumberRules tableNumber = NumberRules::whole(0, 1000000);
// A lower bound above 1 sets reading and editing apart: a finished "6" is refused, but a "1" being
// typed must pass because 12 may follow.
const NumberRules fontSize = NumberRules::decimal(8, 24, 1);

struct ReadCase {
    const char *text;
    NumberRules rules;
    // Empty with a null errorPart means blank text, which is neither a number nor an error.
    std::optional<double> value;
    const char *errorPart; // a part of the reason, or null when the text is read
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReadCase; without it a failure prints the raw bytes of the struct.
void PrintTo(const ReadCase &c, std::ostream *os) { *os << '"' << c.text << '"'; }

class TypedNumberRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(TypedNumberRead, ReadsOrTellsWhy)
{
    const ReadCase &c = GetParam();
    const TypedNumber got = TypedNumbers::read(QString::fromUtf8(c.text), c.rules);
    if (c.errorPart) {
        EXPECT_FALSE(got.value) << c.text;
        EXPECT_TRUE(got.error.contains(QString::fromUtf8(c.errorPart))) << got.error.toStdString();
        return;
    }
    EXPECT_TRUE(got.error.isEmpty()) << got.error.toStdString();
    // ASSERT stops here on a mismatch, so that the dereference below can't reach an empty
    // optional.
    ASSERT_EQ(got.value.has_value(), c.value.has_value()) << c.text;
    if (c.value)
        EXPECT_DOUBLE_EQ(*got.value, *c.value) << c.text;
}

// Commas count only between full groups of three: "2,800,000" is read, while "1,5" is refused
// instead of becoming 15. A slash is a decimal sign, so "۲/۵" gives 2.5.
INSTANTIATE_TEST_SUITE_P(Texts, TypedNumberRead, ::testing::Values(
    ReadCase{"", quantity, std::nullopt, nullptr},
    ReadCase{"   ", quantity, std::nullopt, nullptr},
    ReadCase{"450000", amount, 450000, nullptr},
    ReadCase{"۴۵۰,۰۰۰", amount, 450000, nullptr},
    ReadCase{"٤٥٠٬٠٠٠", amount, 450000, nullptr},           // Arabic-Indic digits and separator
    ReadCase{"2,800,000", amount, 2800000, nullptr},
    ReadCase{"۲/۵", quantity, 2.5, nullptr},                // the Persian keyboard's decimal sign
    ReadCase{"۲٫۵", quantity, 2.5, nullptr},
    ReadCase{"2.5", quantity, 2.5, nullptr},
    ReadCase{".5", quantity, 0.5, nullptr},
    ReadCase{"5.", quantity, 5, nullptr},
    ReadCase{"\u2212۵۰۰", amount, -500, nullptr},           // the minus sign
    ReadCase{"-500", amount, -500, nullptr},
    ReadCase{"\u200F۱۲۰\u200E", quantity, 120, nullptr},     // direction marks copied along
    ReadCase{"007", tableNumber, 7, nullptr},
    ReadCase{"1000000", quantity, 1000000, nullptr},
    ReadCase{"0", quantity, 0, nullptr},
    ReadCase{"450000abc", amount, std::nullopt, "«a» عدد نیست"},
    ReadCase{"1e3", quantity, std::nullopt, "«e» عدد نیست"},
    ReadCase{"١،٥", quantity, std::nullopt, "«،» عدد نیست"},
    ReadCase{"1,5", quantity, std::nullopt, "«,» فقط میان هزارگان"},
    ReadCase{"12,34,567", amount, std::nullopt, "«,» فقط میان هزارگان"},
    ReadCase{"1.5,000", amount, std::nullopt, "«,» فقط میان هزارگان"},
    ReadCase{"1 000", amount, std::nullopt, "فاصله عدد نیست"},
    ReadCase{"1.2.3", quantity, std::nullopt, "یک علامت اعشار"},
    ReadCase{"2.5", tableNumber, std::nullopt, "عدد صحیح"},
    ReadCase{"1.234", amount, std::nullopt, "بیش از ۲ رقم اعشار"},
    ReadCase{"-5", quantity, std::nullopt, "کمترین مقدار ۰ است"},
    ReadCase{"5-", amount, std::nullopt, "علامت منفی فقط پیش از عدد"},
    ReadCase{"-", amount, std::nullopt, "عدد کامل نیست"},
    ReadCase{".", quantity, std::nullopt, "عدد کامل نیست"},
    ReadCase{"99999999999", quantity, std::nullopt, "بیشترین مقدار ۱,۰۰۰,۰۰۰ است"},
    ReadCase{"6", fontSize, std::nullopt, "کمترین مقدار ۸ است"},
    ReadCase{"12.5", fontSize, 12.5, nullptr}));

// Cursors count QString characters, not bytes of the UTF-8 literals: the end of "۴۵,۰۰۰" is 6,
// though the literal takes 11 bytes.
struct EditCase {
    const char *oldText;
    const char *newText;
    int cursor; // -1: at the end of the new text
    NumberRules rules;
    const char *shown;      // the text shown after the edit (the old one when refused)
    int shownCursor;        // -1: at the end of the shown text
    const char *errorPart;  // a part of the reason when refused
};

void PrintTo(const EditCase &c, std::ostream *os) { *os << '"' << c.oldText << "\" -> \"" << c.newText << '"'; }

class TypedNumberEdit : public ::testing::TestWithParam<EditCase> {};

// Text and cursor are checked for refusals too, since a refused edit has to bring the old text
// back along with its reason.
TEST_P(TypedNumberEdit, ShowsPersianOrRefusesWithAReason)
{
    const EditCase &c = GetParam();
    const QString newText = QString::fromUtf8(c.newText);
    const NumberEditResult got = TypedNumbers::edit(QString::fromUtf8(c.oldText), newText,
                                                    c.cursor < 0 ? int(newText.size()) : c.cursor, c.rules);
    EXPECT_EQ(got.text, QString::fromUtf8(c.shown));
    EXPECT_EQ(got.cursor, c.shownCursor < 0 ? int(got.text.size()) : c.shownCursor);
    if (c.errorPart)
        EXPECT_TRUE(got.error.contains(QString::fromUtf8(c.errorPart))) << got.error.toStdString();
    else
        EXPECT_TRUE(got.error.isEmpty()) << got.error.toStdString();
}

// The cursor keeps its place among the digits while separators move: in "۱,۲۹۳۴" at 4 three digits
// stand before it, and in the regrouped "۱۲,۹۳۴" those three and the comma make 4 again. The upper
// bound applies while typing; a value still too low passes, yet a minus is refused at once when
// the minimum is 0. A refusal returns the old text untouched: "١" keeps its Arabic-Indic digit.
INSTANTIATE_TEST_SUITE_P(Typing, TypedNumberEdit, ::testing::Values(
    EditCase{"", "4", -1, amount, "۴", -1, nullptr},
    EditCase{"۴۵۰۰", "۴۵۰۰0", -1, amount, "۴۵,۰۰۰", -1, nullptr},          // Latin digits shown in Persian
    EditCase{"۴۵,۰۰۰", "۴۵,۰۰۰0", -1, amount, "۴۵۰,۰۰۰", -1, nullptr},
    EditCase{"۴۵۰,۰۰۰", "۴۵۰,۰۰۰a", -1, amount, "۴۵۰,۰۰۰", -1, "«a» عدد نیست"},
    EditCase{"۱", "۱e", -1, quantity, "۱", -1, "«e» عدد نیست"},
    EditCase{"۱", "۱,", -1, quantity, "۱", -1, "«,» فقط میان هزارگان"},
    EditCase{"١", "١،", -1, quantity, "١", 1, "«،» عدد نیست"},
    EditCase{"۲", "۲/", -1, quantity, "۲.", -1, nullptr},
    EditCase{"۲.", "۲.۵", -1, quantity, "۲.۵", -1, nullptr},
    EditCase{"", "\u2212", -1, amount, "-", -1, nullptr},
    EditCase{"", "-", -1, quantity, "", -1, "عدد منفی پذیرفته نیست؛ کمترین مقدار ۰ است"},
    EditCase{"۲", "۲.", -1, tableNumber, "۲", -1, "عدد صحیح"},
    EditCase{"۱۲.۳۴", "۱۲.۳۴۵", -1, amount, "۱۲.۳۴", -1, "بیش از ۲ رقم اعشار"},
    EditCase{"۱,۰۰۰,۰۰۰", "۱,۰۰۰,۰۰۰0", -1, quantity, "۱,۰۰۰,۰۰۰", -1, "بیشترین مقدار ۱,۰۰۰,۰۰۰ است"},
    EditCase{"۱۰۰,۰۰۰", "۱۰۰,۰۰۰0", -1, quantity, "۱,۰۰۰,۰۰۰", -1, nullptr},           // the bound itself
    EditCase{"", "1", -1, fontSize, "۱", -1, nullptr},                       // on its way to 12
    EditCase{"", "2,800,000", -1, amount, "۲,۸۰۰,۰۰۰", -1, nullptr},        // pasted, well grouped
    EditCase{"", "1,5", -1, amount, "", -1, "«,» فقط میان هزارگان"},         // pasted, a decimal comma
    EditCase{"۱,۲۳۴", "۱,۲۴", 3, amount, "۱۲۴", 2, nullptr},                 // a digit deleted in the middle
    EditCase{"۱,۲۳۴", "۱۲۳۴", 1, amount, "۱,۲۳۴", 1, nullptr},               // only a separator deleted
    EditCase{"۱,۲۳۴", "۱,۲۹۳۴", 4, amount, "۱۲,۹۳۴", 4, nullptr},            // a digit typed in the middle
    EditCase{"۰", "۰7", -1, amount, "۷", -1, nullptr},
    EditCase{"۵", "", -1, quantity, "", -1, nullptr}));

// Texts from the program get Persian digits and grouping, and a fraction of zero is dropped: "0.0"
// becomes "۰" while "0.2" keeps its point.
TEST(TypedNumber, ShowsProgramTextsInPersian)
{
    EXPECT_EQ(TypedNumbers::shownText(QStringLiteral("0.0")), QStringLiteral("۰"));
    EXPECT_EQ(TypedNumbers::shownText(QStringLiteral("2800000")), QStringLiteral("۲,۸۰۰,۰۰۰"));
    EXPECT_EQ(TypedNumbers::shownText(QStringLiteral("0.2")), QStringLiteral("۰.۲"));
    EXPECT_EQ(TypedNumbers::shownText(QStringLiteral("1")), QStringLiteral("۱"));
    EXPECT_EQ(TypedNumbers::shownText(QStringLiteral("")), QStringLiteral(""));
}

TEST(TypedNumber, StringToDoubleReadsTheSameDecimalSignsAndMinus)
{
    // The second arguments, -1 and 0, differ from the expected results, so getting them back can't
    // pass for a successful reading.
    EXPECT_DOUBLE_EQ(utils::stringToDoubleOr(QStringLiteral("۲/۵"), -1), 2.5);
    EXPECT_DOUBLE_EQ(utils::stringToDoubleOr(QStringLiteral("\u2212۵"), 0), -5);
}

} // namespace
