#include <gtest/gtest.h>

#include "constants/utils.h"

#include "common/pdf_grok/modern_settings_widgets/settings_kit_logic.h"

namespace {

struct SliderCase {
    double value, min, max;
    int divisions, decimals;
    const char *suffix;
    const char *badge;
    double snapped;
};

} // namespace

TEST(SliderSteps, BadgeAndSnapTable)
{
    const SliderCase cases[] = {
        {1.0, 0.5, 3.0, 25, 1, "x", "۱x", 1.0},
        {1.04, 0.5, 3.0, 25, 1, "x", "۱x", 1.0},
        {1.06, 0.5, 3.0, 25, 1, "x", "۱.۱x", 1.1},
        {120, 0, 800, 80, 0, " mm", "۱۲۰ mm", 120},
        {124.9, 0, 800, 80, 0, " mm", "۱۲۵ mm", 120},
        {125.1, 0, 800, 80, 0, " mm", "۱۲۵ mm", 130},
        // Above max shows max; below min shows min.
        {9000, 0, 800, 80, 0, " mm", "۸۰۰ mm", 800},
        {0.1, 0.5, 3.0, 25, 1, "x", "۰.۵x", 0.5},
        {3.0, 0.5, 3.0, 25, 1, "x", "۳x", 3.0},
        {0.75, 0, 1, 4, 2, "", "۰.۷۵", 0.75},
        // A range of one point: the only value.
        {7, 5, 5, 1, 0, "%", "۵%", 5},
    };
    for (const SliderCase &c : cases) {
        EXPECT_EQ(SliderSteps::badgeText(c.value, c.min, c.max, c.decimals, QString::fromUtf8(c.suffix)),
                  QString::fromUtf8(c.badge))
            << c.value;
        EXPECT_NEAR(SliderSteps::snap(c.value, c.min, c.max, c.divisions), c.snapped, 1e-9) << c.value;
    }
}

TEST(SliderSteps, TenthsFromHalfToThree)
{
    // 25 steps of 0.1: every step prints as a tenth and the last is exactly max.
    for (int k = 0; k <= 25; ++k) {
        const double v = SliderSteps::valueAt(k, 0.5, 3.0, 25);
        EXPECT_EQ(SliderSteps::badgeText(v, 0.5, 3.0, 1, "x"), utils::showNumber(0.5 + k / 10.0, 1) + "x");
        EXPECT_EQ(SliderSteps::stepOf(v, 0.5, 3.0, 25), k);
    }
    EXPECT_EQ(SliderSteps::valueAt(25, 0.5, 3.0, 25), 3.0);
    EXPECT_EQ(SliderSteps::valueAt(99, 0.5, 3.0, 25), 3.0);
    EXPECT_EQ(SliderSteps::valueAt(-3, 0.5, 3.0, 25), 0.5);
}

TEST(ColumnWidth, ParseAndDisplayTable)
{
    struct Case {
        const char *typed;
        std::optional<double> stored;
    };
    const Case cases[] = {
        {"4", 4.0}, {"45", 45.0}, {"12.5", 12.5}, {"۴۵", 45.0}, {"٤", 4.0},
        {"x", 0.0}, {"1.2.3", 0.0}, {"", std::nullopt}, {"  ", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ColumnWidth::parse(QString::fromUtf8(c.typed)), c.stored) << c.typed;
    EXPECT_EQ(ColumnWidth::display(4), "4.0");
    EXPECT_EQ(ColumnWidth::display(45), "45.0");
    EXPECT_EQ(ColumnWidth::display(12.5), "12.5");
    EXPECT_EQ(ColumnWidth::display(0), "0.0");
    EXPECT_EQ(ColumnWidth::hint(0), "#۱");
    EXPECT_EQ(ColumnWidth::hint(6), "#۷");
}

TEST(CategorySheet, Summary)
{
    EXPECT_EQ(CategorySheetState::summary({}, "همه"), "همه");
    EXPECT_EQ(CategorySheetState::summary({"نوشیدنی"}, "همه"), "نوشیدنی");
    EXPECT_EQ(CategorySheetState::summary({"a", "b"}, "همه"), "۲ دسته انتخاب شده");
    EXPECT_EQ(CategorySheetState::summary({"a", "b", "c"}, "همه"), "۳ دسته انتخاب شده");
}

TEST(CategorySheet, TicksSearchAndSelectAll)
{
    const QStringList all{"Coffee", "Tea", "کیک", "Cold Drinks"};
    const QStringList page{"Tea"};
    CategorySheetState state(all, page);
    EXPECT_EQ(state.applyText(), "اعمال (۱ دسته)");
    EXPECT_EQ(state.selectAllButtonText(), "انتخاب همه");

    // Ticks append in order; unticking removes the first occurrence.
    state.setTicked("کیک", true);
    state.setTicked("Coffee", true);
    EXPECT_EQ(state.selected(), (QStringList{"Tea", "کیک", "Coffee"}));
    EXPECT_EQ(state.applyText(), "اعمال (۳ دسته)");
    state.setTicked("Tea", false);
    EXPECT_EQ(state.selected(), (QStringList{"کیک", "Coffee"}));
    EXPECT_EQ(page, QStringList{"Tea"}); // the page's list is untouched

    // Lower-case Latin finds capitals; the text is not trimmed.
    state.setQuery("co");
    EXPECT_EQ(state.matching(), (QStringList{"Coffee", "Cold Drinks"}));
    state.setQuery(" drinks");
    EXPECT_EQ(state.matching(), QStringList{"Cold Drinks"});
    state.setQuery("zz");
    EXPECT_TRUE(state.matching().isEmpty());

    // Select-all takes every category whatever the search shows, then clears.
    state.pressSelectAll();
    EXPECT_EQ(state.selected(), all);
    EXPECT_EQ(state.selectAllButtonText(), "پاک کردن همه");
    EXPECT_EQ(state.applyText(), "اعمال (۴ دسته)");
    state.pressSelectAll();
    EXPECT_TRUE(state.selected().isEmpty());
    EXPECT_EQ(state.applyText(), "اعمال (همه)");

    // Ticking every one by one also counts as all.
    for (const QString &name : all)
        state.setTicked(name, true);
    EXPECT_TRUE(state.allSelected());
}

TEST(CategorySheet, NoCategoriesAndStaleNames)
{
    CategorySheetState none({}, {});
    EXPECT_TRUE(none.matching().isEmpty());
    EXPECT_FALSE(none.allSelected());
    EXPECT_EQ(none.selectAllButtonText(), "انتخاب همه");
    none.pressSelectAll();
    EXPECT_TRUE(none.selected().isEmpty());

    // A name no longer among the categories stays and is reported again.
    CategorySheetState stale({"Tea"}, {"Gone"});
    EXPECT_FALSE(stale.matching().contains("Gone"));
    stale.setTicked("Tea", true);
    EXPECT_EQ(stale.selected(), (QStringList{"Gone", "Tea"}));
}
