/*
 * Checks which orders FilterProvider::compareData lets through, given an optional settlement date,
 * an amount and the order's date. Each test starts from a new provider and sets only the fields it
 * is about, so the remaining filters stay at their initial, open state.
 */
#include <gtest/gtest.h>

#include "providers/filter_provider.h"

namespace {

const QDateTime kDay1(QDate(2025, 1, 1), QTime(0, 0));
const QDateTime kDay10(QDate(2025, 1, 10), QTime(0, 0));
const QDateTime kDay5(QDate(2025, 1, 5), QTime(12, 0));

TEST(FilterProvider, InitialFiltersPassEveryOrder)
{
    FilterProvider f;
    for (double amount : {-50.0, 0.0, 5000.0})
        EXPECT_TRUE(f.compareData(std::nullopt, amount, kDay5));
    EXPECT_TRUE(f.compareData(kDay1, 10, kDay5));
}

TEST(FilterProvider, PaymentStates)
{
    struct Case {
        ButtonLogic filter;
        double amount;
        bool passes;
    };
    // The amount's sign decides the state: 0 is settled, above 0 unsettled, below 0 creditor. With
    // all four flags off, even 0 is refused.
    const Case cases[] = {
        {ButtonLogic::only(ButtonLogic::Segment::settled), 0, true},
        {ButtonLogic::only(ButtonLogic::Segment::settled), 5000, false},
        {ButtonLogic::only(ButtonLogic::Segment::unsettled), 5000, true},
        {ButtonLogic::only(ButtonLogic::Segment::unsettled), 0, false},
        {ButtonLogic::only(ButtonLogic::Segment::creditor), -1, true},
        {ButtonLogic::only(ButtonLogic::Segment::creditor), 1, false},
        {ButtonLogic::setVal(false, false, false, false), 0, false},
    };
    for (const Case &c : cases) {
        FilterProvider f;
        f.payableFilter = c.filter;
        EXPECT_EQ(f.compareData(std::nullopt, c.amount, kDay5), c.passes) << c.amount;
    }
}

TEST(FilterProvider, OrderDateRangeIsOpenAtBothEnds)
{
    FilterProvider f;
    f.useDate = true;
    f.startDate = kDay1;
    f.endDate = kDay10;
    // An order dated exactly at a bound is left out; kDay5 lies strictly between the two.
    EXPECT_FALSE(f.compareData(std::nullopt, 0, kDay1));
    EXPECT_TRUE(f.compareData(std::nullopt, 0, kDay5));
    EXPECT_FALSE(f.compareData(std::nullopt, 0, kDay10));
}

TEST(FilterProvider, SettlementDateRange)
{
    FilterProvider f;
    f.useDueDate = true;
    // Once the settlement filter is on, an order without a settlement date fails, whether the
    // bounds are set or not.
    EXPECT_FALSE(f.compareData(std::nullopt, 0, kDay5));
    f.dueStartDate = kDay1;
    f.dueEndDate = kDay10;
    EXPECT_FALSE(f.compareData(std::nullopt, 0, kDay5));
    EXPECT_TRUE(f.compareData(kDay5, 0, kDay5));
    EXPECT_FALSE(f.compareData(kDay10.addDays(1), 0, kDay5));
    f.useDueDate = false;
    EXPECT_TRUE(f.compareData(std::nullopt, 0, kDay5));
}

TEST(FilterProvider, AmountBoundsAreTenths)
{
    FilterProvider f;
    f.minAmount = 100;
    f.maxAmount = 200;
    // Bounds of 100 and 200 stand for amounts of 1000 to 2000, both ends included, so 2010 and 990
    // fall just outside.
    EXPECT_TRUE(f.compareData(std::nullopt, 1000, kDay5));
    EXPECT_TRUE(f.compareData(std::nullopt, 2000, kDay5));
    EXPECT_FALSE(f.compareData(std::nullopt, 2010, kDay5));
    EXPECT_FALSE(f.compareData(std::nullopt, 990, kDay5));
}

} // namespace
