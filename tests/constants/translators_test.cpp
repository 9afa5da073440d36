#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include "constants/enums.h"
#include "constants/extensions.h"
#include "constants/translators.h"
#include "l10n/l10n.h"

namespace {

struct TranslateCase {
    QString (*translate)(const QObject *, const QString &);
    const char *code;
    const char *persian;
    const char *english;
};

void PrintTo(const TranslateCase &c, std::ostream *os) { *os << '"' << c.code << '"'; }

class TranslatorTest : public ::testing::TestWithParam<TranslateCase> {
protected:
    void TearDown() override { setActiveLocale(L10N::fixedLocale()); }
};

TEST_P(TranslatorTest, GivesTheTextOfTheActiveLanguage)
{
    const TranslateCase &c = GetParam();
    EXPECT_EQ(c.translate(nullptr, QString::fromUtf8(c.code)), QString::fromUtf8(c.persian));
    setActiveLocale(QLocale(QLocale::English));
    EXPECT_EQ(c.translate(nullptr, QString::fromUtf8(c.code)), QString::fromUtf8(c.english));
}

INSTANTIATE_TEST_SUITE_P(Tables, TranslatorTest, ::testing::Values(
    TranslateCase{translators::currencyTranslate, "IRT", "تومن", "Toman"},
    TranslateCase{translators::currencyTranslate, "EUR", "یورو", "Euro"},
    TranslateCase{translators::currencyTranslate, "GBP", "ریال", "Rial"},
    TranslateCase{translators::currencyTranslate, "usd", "ریال", "Rial"},
    TranslateCase{translators::unitTranslate, "kilogram", "کیلو گرم", "kilogram"},
    TranslateCase{translators::unitTranslate, "کیلو گرم", "کیلو گرم", "kilogram"},
    TranslateCase{translators::unitTranslate, "square_meter", "متر مربع", "square meter"},
    TranslateCase{translators::unitTranslate, "مگ", "مگابایت", "megabyte"},
    TranslateCase{translators::unitTranslate, "کیلو", "کیلو", "کیلو"},
    TranslateCase{translators::unitTranslate, "لیوان", "لیوان", "لیوان"},
    TranslateCase{translators::unitTranslate, "milligram", "میلی\u200cگرم", "میلی\u200cگرم"},
    // The weight unit as the ware editor stores it, shown with its non-joiner.
    TranslateCase{translators::unitTranslate, "میلیگرم", "میلی\u200cگرم", "میلی\u200cگرم"},
    TranslateCase{translators::unitTranslate, "millimeter", "میلی\u200c متر", "millimeter"},
    TranslateCase{translators::unitTranslate, "میلی متر", "میلی\u200c متر", "millimeter"},
    TranslateCase{translators::unitTranslate, "", "عدد", "piece"},
    TranslateCase{translators::unitTranslate, "تن", "عدد", "piece"},
    TranslateCase{translators::sortTranslate, "price", "قیمت", "Price"},
    TranslateCase{translators::sortTranslate, "Name", "تاریخ آخرین ویرایش", "modified Date"},
    TranslateCase{translators::printTypeTranslate, "catalog2", "کاتالوگ ۲", "Catalog2"},
    TranslateCase{translators::printTypeTranslate, "catalog3", "کاتالوگ ۳", "Catalog3"},
    TranslateCase{translators::printTypeTranslate, "imagesOnly", "گالری تصاویر", "Image gallery"},
    TranslateCase{translators::printTypeTranslate, "catalog4", "سفارشی", "Custom"},
    TranslateCase{translators::billTypeTranslate, "sale", "فروش", "Sale"},
    TranslateCase{translators::billTypeTranslate, "Sale", "خرید", "Cost"},
    TranslateCase{translators::billTypeTranslate, "", "خرید", "Cost"}));

TEST(WithoutTrailingZeros, WritesEnglishNotation)
{
    const std::pair<double, const char *> cases[] = {
        {1234.5, "1,234.5"}, {12.0, "12"}, {0.12345, "0.123"}, {1000000, "1,000,000"},
        {0, "0"}, {-1234.5, "-1,234.5"}, {-0.0001, "0"}, {999.9999, "1,000"}, {7.0, "7"}};
    for (const auto &[value, text] : cases)
        EXPECT_EQ(NumFormatting::withoutTrailingZeros(value), QString::fromLatin1(text)) << value;
    EXPECT_EQ(NumFormatting::withoutTrailingZeros(qint64(7)), QStringLiteral("7"));
    EXPECT_EQ(NumFormatting::withoutTrailingZeros(qint64(-1234567)), QStringLiteral("-1,234,567"));
    EXPECT_EQ(DoubleFormatting::withoutTrailingZeros(7.0), NumFormatting::withoutTrailingZeros(qint64(7)));
    EXPECT_EQ(NumFormatting::percentage(12.5), QStringLiteral("12.5 %"));
}

TEST(IsSameDate, ComparesCalendarDaysOnly)
{
    const QDate day(2024, 3, 20);
    EXPECT_FALSE(DateOnlyCompare::isSameDate(QDateTime(day, QTime(23, 59)), QDateTime(day.addDays(1), QTime(0, 1))));
    EXPECT_TRUE(DateOnlyCompare::isSameDate(QDateTime(day, QTime(8, 0)), QDateTime(day, QTime(20, 0))));
    // Each date-time is read in its own zone.
    EXPECT_TRUE(DateOnlyCompare::isSameDate(QDateTime(day, QTime(23, 0), Qt::UTC), QDateTime(day, QTime(1, 0))));
}

TEST(Enums, NamesAndTextForms)
{
    EXPECT_EQ(enumName(ListViewMode::list), QStringLiteral("list"));
    EXPECT_EQ(enumText(SnackType::error), QStringLiteral("SnackType.error"));
    EXPECT_EQ(enumText(ScreenType::desktop), QStringLiteral("ScreenType.desktop"));
    ListViewMode mode = ListViewMode::list;
    EXPECT_TRUE(listViewModeFromName(QStringLiteral("grid"), &mode));
    EXPECT_EQ(mode, ListViewMode::grid);
    EXPECT_FALSE(listViewModeFromName(QStringLiteral("ListViewMode.grid"), &mode));
    EXPECT_EQ(snackTypeColor(SnackType::success), 0x4CAF50u);
    EXPECT_EQ(snackTypeColor(SnackType::warning), 0xFF9800u);
}

} // namespace
