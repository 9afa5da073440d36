#include "common/widgets/button_logic.h"
#include "common/widgets/drop_list_logic.h"

#include <gtest/gtest.h>

namespace {
using Segment = ButtonLogic::Segment;

TEST(ButtonLogic, TapsFollowTheChoiceRules)
{
    const ButtonLogic all = ButtonLogic::setVal(false, false, false, true);
    EXPECT_EQ(ButtonLogic(), all);

    const ButtonLogic settled = all.tapped(Segment::settled);
    EXPECT_EQ(settled, ButtonLogic::setVal(true, false, false, false));
    EXPECT_EQ(settled.tapped(Segment::settled), all) << "tapping the chosen segment clears the choice";
    EXPECT_EQ(settled.tapped(Segment::creditor), ButtonLogic::setVal(false, false, true, false));
    EXPECT_EQ(all.tapped(Segment::unsettled), ButtonLogic::setVal(false, true, false, false));
}

TEST(ButtonLogic, AcceptsByRemainingAmount)
{
    struct Case { Segment segment; double payable; bool accepted; };
    const Case cases[] = {
        {Segment::unsettled, 10, true}, {Segment::unsettled, 0, false}, {Segment::settled, 0, true},
        {Segment::settled, -1, false},  {Segment::creditor, -1, true},  {Segment::creditor, 5, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ButtonLogic::only(c.segment).accepts(c.payable), c.accepted) << c.payable;
    EXPECT_TRUE(ButtonLogic().accepts(-3));
}

TEST(DropListLogic, ShownValueFallsBackToTheFirstKey)
{
    const QStringList keys{QStringLiteral("a"), QStringLiteral("b")};
    EXPECT_EQ(DropListLogic::currentIndex(keys, QStringLiteral("b")), 1);
    EXPECT_EQ(DropListLogic::currentIndex(keys, QStringLiteral("zzz")), 0);
    EXPECT_EQ(DropListLogic::currentIndex({}, QStringLiteral("a")), -1);
    EXPECT_EQ(DropListLogic::displayText(keys, {QStringLiteral("الف"), QStringLiteral("ب")}, 1), QStringLiteral("ب"));
    EXPECT_EQ(DropListLogic::displayText(keys, {}, 0), QStringLiteral("a"));
    EXPECT_EQ(DropListLogic::emptyHint(), QStringLiteral("هیچ آیتمی"));
}
} // namespace
