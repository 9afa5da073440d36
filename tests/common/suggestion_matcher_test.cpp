#include "common/widgets/suggestion_matcher.h"

#include <gtest/gtest.h>

namespace {

struct Named {
    QString name;
};

TEST(SuggestionMatcher, IgnoresCaseAndBlanksOnBothSides)
{
    struct Case { const char *name; const char *query; bool match; };
    const Case cases[] = {
        {"IceCream", "ice cream", true},
        {"ICE CREAM", "ice cream", true},
        {"ICE CREAM", "icecream", true},
        {"Latte", "att", true},            // middle
        {"Latte", "lat", true},            // start
        {"Latte", "tte", true},            // end
        {"Latte", "mocha", false},
        {"چای\u200cسبز", "چای\u200cسبز", true}, // the joiner is kept
        {"چای\u200cسبز", "چای سبز", false},
        {"چای\u200cسبز", "چایسبز", false},
        {"anything", "   ", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SuggestionMatcher::matches(QString::fromUtf8(c.name), QString::fromUtf8(c.query)), c.match)
            << c.name << " / " << c.query;
}

TEST(SuggestionMatcher, FilterKeepsStoredOrderWithoutLimit)
{
    const QList<Named> records{{QStringLiteral("Cafe Latte")}, {QStringLiteral("Tea")}, {QStringLiteral("latte")}};
    const auto nameOf = [](const Named &n) { return n.name; };
    const QList<Named> found = SuggestionMatcher::filter(records, nameOf, QStringLiteral("LATTE"));
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found.at(0).name, QStringLiteral("Cafe Latte"));
    EXPECT_EQ(found.at(1).name, QStringLiteral("latte"));
    EXPECT_EQ(SuggestionMatcher::filter(records, nameOf, QString()).size(), 3);
}

} // namespace
