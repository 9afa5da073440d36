/*
 * Checks the interface texts: t() answers in Persian, lookupAppLocalizations picks a language by
 * QLocale, and L10N tells which locales are listed and which are supported. Being listed isn't
 * enough to have texts: German is in L10N::all(), yet isSupported denies it and the lookup throws.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "l10n/l10n.h"

namespace {

TEST(L10n, FixedToPersian)
{
    EXPECT_EQ(t().localeName(), QStringLiteral("fa"));
    EXPECT_EQ(t().sortBy(), QStringLiteral("مرتب\u200cسازی بر اساس"));
    EXPECT_EQ(lookupAppLocalizations(QLocale(QLocale::English)).sortBy(), QStringLiteral("Sort By"));
    EXPECT_EQ(L10N::fixedLocale().name(), QStringLiteral("fa_IR"));
}

TEST(L10n, SupportedLocales)
{
    EXPECT_TRUE(L10N::isSupported(QLocale(QLocale::Persian, QLocale::Iran)));
    EXPECT_TRUE(L10N::isSupported(QLocale(QLocale::Persian, QLocale::Afghanistan)));
    EXPECT_TRUE(L10N::isSupported(QLocale(QLocale::English, QLocale::UnitedKingdom)));
    EXPECT_FALSE(L10N::isSupported(QLocale(QLocale::German)));
    const QList<QLocale> all = L10N::all();
    // A shorter list has to stop the test here, before at(23) reads past its end.
    ASSERT_EQ(all.size(), 24);
    EXPECT_EQ(all.at(0).language(), QLocale::English);
    EXPECT_EQ(all.at(1).name(), QStringLiteral("fa_IR"));
    EXPECT_EQ(all.at(23).language(), QLocale::Polish);
    EXPECT_TRUE(all.contains(QLocale(QLocale::German)));
    EXPECT_THROW(lookupAppLocalizations(QLocale(QLocale::German)), std::invalid_argument);
    // EXPECT_THROW discards the exception, so the lookup runs again to get at its message; if
    // nothing is thrown, the line above is what fails.
    try {
        lookupAppLocalizations(QLocale(QLocale::German));
    } catch (const std::invalid_argument &e) {
        // rfind with position 0 can match only at the start, which makes this a prefix test and
        // leaves the rest of the message free.
        EXPECT_EQ(std::string(e.what()).rfind("AppLocalizations.delegate failed to load unsupported locale", 0), 0u);
    }
}

TEST(L10n, TextsWithArguments)
{
    const AppLocalizations &fa = lookupAppLocalizations(QLocale(QLocale::Persian));
    const AppLocalizations &en = lookupAppLocalizations(QLocale(QLocale::English));
    // The argument goes in as given: "3" stays a Latin digit in the Persian text too.
    EXPECT_EQ(fa.selectedItemsCount(QStringLiteral("3")), QStringLiteral("انتخاب\u200cشده: 3"));
    EXPECT_EQ(en.selectedItemsCount(QStringLiteral("3")), QStringLiteral("Selected: 3"));
    EXPECT_EQ(en.deleteFontConfirm(QStringLiteral("Vazir")), QStringLiteral("Are you sure you want to delete the font Vazir?"));
    EXPECT_EQ(fa.deleteConfirm(QStringLiteral("X")), QStringLiteral("آیا مطمئن هستید که می\u200cخواهید X را حذف کنید؟"));
}

TEST(L10n, BothLanguagesHaveEveryKey)
{
    const AppLocalizations &fa = lookupAppLocalizations(QLocale(QLocale::Persian));
    const AppLocalizations &en = lookupAppLocalizations(QLocale(QLocale::English));
    // Pointers to member functions let one loop call the same getter on both languages; a getter
    // that takes arguments doesn't fit this type.
    const std::pair<QString (AppLocalizations::*)() const, const char *> keys[] = {
        {&AppLocalizations::all, "همه"},
        {&AppLocalizations::backgroundColor, "رنگ پس\u200cزمینه"},
        {&AppLocalizations::pdf, "پی دی اف"},
        {&AppLocalizations::deleteText, "حذف"},
        {&AppLocalizations::backupAndShare, "پشتیبان\u200cگیری و اشتراک\u200cگذاری"},
        {&AppLocalizations::notifications, "اطلاعیه\u200cها"},
        {&AppLocalizations::end, "پایان"},
        {&AppLocalizations::toman, "تومن"},
        {&AppLocalizations::headerImageDimensions, "ابعاد پیشنهادی 575x100"},
    };
    for (const auto &[key, persian] : keys) {
        EXPECT_EQ((fa.*key)(), QString::fromUtf8(persian));
        EXPECT_FALSE((en.*key)().isEmpty());
        // Catches an English text that merely repeats the Persian one.
        EXPECT_NE((en.*key)(), (fa.*key)());
    }
}

} // namespace
