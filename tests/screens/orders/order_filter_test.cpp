#include <gtest/gtest.h>

#include "common/time/clock.h"
#include "order_fixture.h"
#include "providers/filter_provider.h"
#include "screens/orders_screen/services/order_board.h"
#include "screens/orders_screen/services/order_filter.h"
#include "screens/orders_screen/services/order_tools.h"

using namespace order_fixture;

namespace {

std::shared_ptr<Order> dated(const DateTime &date, double payable)
{
    auto o = order({line("x", 1, payable)});
    o->orderDate = date;
    return o;
}

} // namespace

TEST(OrderFilterTest, CreationRangeKeepsWholeDays)
{
    FilterProvider f;
    FilterDraft d;
    d.useCreated = true;
    d.createdFirst = QDate(2026, 3, 1);
    d.createdLast = QDate(2026, 3, 5);
    d.applyTo(f);
    struct Case {
        DateTime date;
        bool kept;
    };
    for (const Case &c : std::vector<Case>{{DateTimes::local(2026, 3, 1, 0, 0), true},
                                           {DateTimes::local(2026, 3, 3, 12), true},
                                           {DateTimes::local(2026, 3, 5, 10), true},
                                           {DateTimes::local(2026, 3, 5, 23, 59), true},
                                           {DateTimes::local(2026, 3, 6, 0, 0), false},
                                           {DateTimes::local(2026, 2, 28, 23, 59), false}})
        EXPECT_EQ(OrderFilter::passes(f, *dated(c.date, 5)), c.kept) << DateTimes::toIso(c.date).toStdString();
    // The dialog shows the picked days again.
    FilterDraft again;
    again.loadFrom(f);
    EXPECT_EQ(again.createdFirst, QDate(2026, 3, 1));
    EXPECT_EQ(again.createdLast, QDate(2026, 3, 5));
}

TEST(OrderFilterTest, SettlementFlagHidesOrdersWithoutDueDate)
{
    FilterProvider f;
    FilterDraft d;
    d.useDue = true;
    d.dueFirst = QDate(2026, 1, 1);
    d.dueLast = QDate(2026, 12, 1);
    d.applyTo(f);
    auto without = dated(DateTimes::local(2026, 3, 1), 5);
    auto with = dated(DateTimes::local(2026, 3, 1), 5);
    with->dueDate = DateTimes::local(2026, 4, 1);
    EXPECT_FALSE(OrderFilter::passes(f, *without));
    EXPECT_TRUE(OrderFilter::passes(f, *with));
    EXPECT_TRUE(OrderFilter::isActive(f));
    OrderFilter::clear(f);
    EXPECT_FALSE(OrderFilter::isActive(f));
    EXPECT_TRUE(OrderFilter::passes(f, *without));
}

TEST(OrderFilterTest, SliderBoundsAndAmountRange)
{
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));
    std::vector<std::shared_ptr<Order>> orders = {dated(DateTimes::local(2026, 3, 1), 100),
                                                  dated(DateTimes::local(2026, 3, 2), 500),
                                                  dated(DateTimes::local(2026, 3, 4), 2100)};
    FilterDraft d;
    d.gather(orders, now);
    EXPECT_DOUBLE_EQ(d.sliderMin, 10);
    EXPECT_DOUBLE_EQ(d.sliderMax, 210);
    EXPECT_DOUBLE_EQ(d.interval, 10);
    EXPECT_EQ(d.createdFirst, QDate(2026, 2, 28));
    EXPECT_EQ(d.createdLast, QDate(2026, 3, 5));

    // Untouched: no amount range, so a larger order stored later stays shown.
    FilterProvider f;
    d.applyTo(f);
    EXPECT_FALSE(f.minAmount);
    EXPECT_TRUE(OrderFilter::passes(f, *dated(DateTimes::local(2026, 3, 9), 99999)));
    // Full span moved back to the ends: still none.
    d.setRange(10, 210);
    d.applyTo(f);
    EXPECT_FALSE(f.minAmount);
    // A picked range hides what lies outside it.
    d.setRange(20, 60);
    d.applyTo(f);
    ASSERT_TRUE(f.minAmount);
    EXPECT_TRUE(OrderFilter::passes(f, *dated(DateTimes::local(2026, 3, 9), 500)));
    EXPECT_FALSE(OrderFilter::passes(f, *dated(DateTimes::local(2026, 3, 9), 2100)));

    // Orders changed since: the stored range lies outside the new slider and widens it.
    FilterDraft later;
    later.gather({dated(DateTimes::local(2026, 3, 1), 300), dated(DateTimes::local(2026, 3, 1), 350),
                  dated(DateTimes::local(2026, 3, 1), 400)},
                 now);
    later.loadFrom(f);
    EXPECT_DOUBLE_EQ(later.sliderMin, 20);
    EXPECT_DOUBLE_EQ(later.sliderMax, 60);
    EXPECT_DOUBLE_EQ(later.rangeStart, 20);
    EXPECT_DOUBLE_EQ(later.rangeEnd, 60);

    FilterDraft few;
    few.gather({orders[0]}, now);
    // One order: the slider spans its own amount (a tenth of 100), the dates stay.
    EXPECT_DOUBLE_EQ(few.sliderMin, 10);
    EXPECT_DOUBLE_EQ(few.sliderMax, 10);
    EXPECT_DOUBLE_EQ(few.interval, 0);
    FilterDraft none;
    none.gather(std::vector<std::shared_ptr<Order>>{}, now);
    EXPECT_DOUBLE_EQ(none.sliderMax, 100);
    EXPECT_DOUBLE_EQ(none.interval, 20);
    EXPECT_EQ(few.createdFirst, QDate(2026, 3, 5));
}

TEST(OrderFilterTest, SignChoiceUsesTheRoundedPayable)
{
    FilterProvider f;
    f.payableFilter = ButtonLogic::only(ButtonLogic::Segment::settled);
    auto tiny = order({line("x", 1, 0.1), line("y", 1, 0.2)});
    tiny->payments = {payment(0.3, PayMethod::cash)};
    EXPECT_NE(tiny->payable(), 0.0);
    EXPECT_TRUE(OrderFilter::passes(f, *tiny));
    auto almost = order({line("x", 1, 1e-12)});
    EXPECT_TRUE(OrderFilter::passes(f, *almost));
    f.payableFilter = ButtonLogic::only(ButtonLogic::Segment::unsettled);
    EXPECT_FALSE(OrderFilter::passes(f, *almost));
    f.payableFilter = ButtonLogic::only(ButtonLogic::Segment::creditor);
    auto over = order({line("x", 1, 10)});
    over->payments = {payment(15, PayMethod::cash)};
    EXPECT_TRUE(OrderFilter::passes(f, *over));
}

TEST(OrderBoardTest, GroupsAcrossMidnight)
{
    auto yesterday = dated(DateTimes::local(2026, 5, 1, 22), 100);
    auto late = dated(DateTimes::local(2026, 5, 1, 23, 59), 50);
    auto settled = dated(DateTimes::local(2026, 5, 1, 23), 100);
    settled->payments = {payment(100, PayMethod::cash)};
    auto over = dated(DateTimes::local(2026, 5, 1, 23), 100);
    over->payments = {payment(150, PayMethod::cash)};
    auto tomorrow = dated(DateTimes::local(2026, 5, 3, 9), 70);
    const std::vector<std::shared_ptr<Order>> orders = {yesterday, late, settled, over, tomorrow};

    Clock::setSource([] { return QDateTime(QDate(2026, 5, 1), QTime(23, 59, 30)); });
    auto before = OrderBoardGroups::group(orders, Clock::now());
    EXPECT_EQ(before.today.size(), 2u);
    EXPECT_EQ(before.previous.size(), 1u); // later days count as previous
    EXPECT_EQ(before.all.size(), 3u);
    EXPECT_DOUBLE_EQ(before.todaySum, 150);

    Clock::setSource([] { return QDateTime(QDate(2026, 5, 2), QTime(0, 0, 30)); });
    auto after = OrderBoardGroups::group(orders, Clock::now());
    EXPECT_EQ(after.today.size(), 0u);
    EXPECT_EQ(after.previous.size(), 3u);
    EXPECT_DOUBLE_EQ(after.todaySum, 0);
    Clock::reset();

    // Searching narrows a list, never the groups it came from.
    const auto searched = OrderTools::filterList(after.of(OrderDateFilterTab::all), QStringLiteral("zzz"), QString());
    EXPECT_TRUE(searched.empty());
    EXPECT_EQ(after.all.size(), 3u);
}
