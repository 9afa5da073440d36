#include <gtest/gtest.h>

#include "analytics_records.h"
#include "screens/analytics/services/analytics_calculator.h"
#include "screens/analytics/services/ranking_view.h"

using namespace analytics_records;

namespace {

const QString kSale = QStringLiteral("sale");
const QString kCost = QStringLiteral("cost");
const QString kUnknown = QStringLiteral("ناشناخته");

ReportPeriod dayOf(int year, int month, int day)
{
    return AnalyticsPeriod::forPreset(DatePreset::today, QDateTime(QDate(year, month, day), QTime(15, 0)));
}

double userSale(const AnalyticsSummary &s, const QString &name)
{
    for (const auto &[key, value] : s.userSales)
        if (key == name)
            return value;
    return std::nan("");
}

const ItemSaleRank *rank(const AnalyticsSummary &s, const QString &name)
{
    for (const ItemSaleRank &entry : s.itemRanking)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

// One day of a small cafe: two orders, a sale bill and its partial return, a purchase and
// an expense.
struct OneDayStore {
    AnalyticsCalculator::Orders orders{
        order(at(2024, 5, 10, 9), {line("A", "A", 100, 2, 10, 9)}, {pay(PayMethod::cash, 150), pay(PayMethod::discount, 10)},
              QStringLiteral("Sara")),
        order(at(2024, 5, 10, 10), {line("B", "B", 50, 1)}, {pay(PayMethod::atm, 50)}, QStringLiteral("Ali")),
    };
    AnalyticsCalculator::Bills bills{
        bill(at(2024, 5, 10, 11), {kSale}, {ware("W", "W", 300, 1)}, {pay(PayMethod::card, 300)}),
        bill(at(2024, 5, 10, 12), {kSale, false, true}, {ware("W", "W", 100, 1)}, {pay(PayMethod::cash, 100)}),
        bill(at(2024, 5, 10, 13), {kCost}, {ware("P", "P", 80, 5)}, {pay(PayMethod::discount, 40)}),
    };
    AnalyticsCalculator::Expenses expenses{expense(at(2024, 5, 10, 14), kCost, 70)};
};

} // namespace

TEST(AnalyticsCalculator, OneDayOfACafeGivesEveryFigure)
{
    OneDayStore store;
    const AnalyticsSummary s =
        AnalyticsCalculator::calculate(store.orders, store.bills, store.expenses, dayOf(2024, 5, 10));

    EXPECT_DOUBLE_EQ(s.ordersNet, 220);
    EXPECT_DOUBLE_EQ(s.saleBillsNet, 300);
    EXPECT_DOUBLE_EQ(s.returnedSalesNet, 100);
    EXPECT_EQ(s.returnedSalesCount, 1);
    EXPECT_DOUBLE_EQ(s.totalDiscounts, 30);
    EXPECT_DOUBLE_EQ(s.totalTax, 18);
    EXPECT_DOUBLE_EQ(s.netSales, 420);
    EXPECT_DOUBLE_EQ(s.purchasesNet, 360);
    EXPECT_DOUBLE_EQ(s.otherExpenses, 70);
    EXPECT_DOUBLE_EQ(s.totalCosts, 430);
    EXPECT_DOUBLE_EQ(s.netProfit, -10);
    EXPECT_DOUBLE_EQ(s.cashTotal, 50);
    EXPECT_DOUBLE_EQ(s.posTotal, 50);
    EXPECT_DOUBLE_EQ(s.cardTotal, 300);
    EXPECT_DOUBLE_EQ(s.chequeTotal, 0);
    EXPECT_DOUBLE_EQ(s.treasuryTotal, 400);

    ASSERT_EQ(s.userSales.size(), 3);
    EXPECT_EQ(s.userSales[0].first, QStringLiteral("Sara"));
    EXPECT_DOUBLE_EQ(s.userSales[0].second, 170);
    EXPECT_EQ(s.userSales[1].first, QStringLiteral("Ali"));
    EXPECT_DOUBLE_EQ(s.userSales[1].second, 50);
    EXPECT_EQ(s.userSales[2].first, kUnknown);
    EXPECT_DOUBLE_EQ(s.userSales[2].second, 200);

    ASSERT_EQ(s.itemRanking.size(), 3);
    EXPECT_EQ(s.itemRanking[0].name, QStringLiteral("W"));
    EXPECT_DOUBLE_EQ(s.itemRanking[0].amount, 200);
    EXPECT_DOUBLE_EQ(s.itemRanking[0].quantity, 0);
    EXPECT_EQ(s.itemRanking[0].category, QStringLiteral("کالا/فروش"));
    EXPECT_FALSE(s.itemRanking[0].isMenuItem);
    EXPECT_EQ(s.itemRanking[1].name, QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(s.itemRanking[1].amount, 180);
    EXPECT_DOUBLE_EQ(s.itemRanking[1].quantity, 2);
    EXPECT_TRUE(s.itemRanking[1].isMenuItem);
    EXPECT_EQ(s.itemRanking[2].name, QStringLiteral("B"));
    EXPECT_DOUBLE_EQ(s.itemRanking[2].amount, 50);
    EXPECT_NEAR(s.itemRanking[1].percent, 180.0 / 430.0 * 100.0, 1e-9); // of what the entries sold

    EXPECT_EQ(s.salesPoints.size(), 4);
    EXPECT_EQ(s.receiptPoints.size(), 3);
    EXPECT_DOUBLE_EQ(s.salesPoints.last().value, -100);
}

// Each order counts with the figures its screens show: two cakes of 45,000 at 7.25%, each
// paid its 41,738, are 83,476 sold and 6,524 off (3,262 each); 12,345.5 twice, still open,
// is the 24,691 it owes (12,346 × 2 less its rounding), and ranks as its line, 24,692.
TEST(AnalyticsCalculator, OrdersCountWithTheFiguresTheirScreensShow)
{
    const AnalyticsCalculator::Orders orders{
        order(at(2024, 5, 10, 9), {line("C", "Cake", 45000, 1, 7.25)}, {pay(PayMethod::cash, 41738)}),
        order(at(2024, 5, 10, 10), {line("C", "Cake", 45000, 1, 7.25)}, {pay(PayMethod::cash, 41738)}),
        order(at(2024, 5, 10, 11), {line("B", "Bun", 12345.5, 2)}, {}),
    };
    const AnalyticsSummary s = shownFigures(AnalyticsCalculator::calculate(orders, {}, {}, dayOf(2024, 5, 10)));
    EXPECT_DOUBLE_EQ(s.ordersNet, 83476 + 24691);
    EXPECT_DOUBLE_EQ(s.totalDiscounts, 6524);
    EXPECT_DOUBLE_EQ(s.netSales, 83476 + 24691);
    EXPECT_DOUBLE_EQ(s.cashTotal, 83476);
    ASSERT_NE(rank(s, QStringLiteral("Cake")), nullptr);
    EXPECT_DOUBLE_EQ(rank(s, QStringLiteral("Cake"))->amount, 83476);
    ASSERT_NE(rank(s, QStringLiteral("Bun")), nullptr);
    EXPECT_DOUBLE_EQ(rank(s, QStringLiteral("Bun"))->amount, 24692);
    // The bun's 12,346 × 2 less its rounding of −1 is the 24,691 its order owes: the
    // ranking's amounts and the sales' roundings are the net sales.
    EXPECT_DOUBLE_EQ(s.salesRounding, -1);
    double ranked = 0;
    for (const ItemSaleRank &entry : s.itemRanking)
        ranked += entry.amount;
    EXPECT_DOUBLE_EQ(ranked + s.salesRounding, s.netSales);
}

// A tea line renamed "چای بدون شکر" ranks apart from the plain tea of its item, as every
// paper prints it apart, and so does the tea sold at another price; a return at another
// price than its sale's is taken off its ware's entry.
TEST(AnalyticsCalculator, ARenamedLineRanksApartFromThePlainOne)
{
    const QString plain = QStringLiteral("چای");
    const QString renamed = QStringLiteral("چای بدون شکر");
    const AnalyticsCalculator::Orders orders{
        order(at(2024, 5, 10, 9), {line("T", renamed, 140000, 2), line("T", plain, 140000, 4)}, {}),
        order(at(2024, 5, 10, 10), {line("T", plain + QLatin1Char(' '), 140000, 1), line("T", plain, 150000, 1)}, {}),
    };
    const AnalyticsCalculator::Bills bills{
        bill(at(2024, 5, 10, 11), {kSale}, {ware("W", "W", 300, 2)}, {}),
        bill(at(2024, 5, 10, 12), {kSale, false, true}, {ware("W", "W", 250, 1)}, {}),
    };
    const AnalyticsSummary s = AnalyticsCalculator::calculate(orders, bills, {}, dayOf(2024, 5, 10));
    struct Want {
        QString name;
        double quantity, amount;
    };
    const std::vector<Want> want{{plain, 5, 700000}, {renamed, 2, 280000}, {plain, 1, 150000}, {QStringLiteral("W"), 1, 350}};
    ASSERT_EQ(s.itemRanking.size(), qsizetype(want.size()));
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.itemRanking[qsizetype(i)].name, want[i].name);
        EXPECT_DOUBLE_EQ(s.itemRanking[qsizetype(i)].quantity, want[i].quantity);
        EXPECT_DOUBLE_EQ(s.itemRanking[qsizetype(i)].amount, want[i].amount);
    }
}

TEST(AnalyticsCalculator, EmptyStoreGivesZeros)
{
    const AnalyticsSummary s = AnalyticsCalculator::calculate({}, {}, {}, dayOf(2024, 5, 10));
    EXPECT_EQ(s.netSales, 0);
    EXPECT_EQ(s.netProfit, 0);
    EXPECT_EQ(s.treasuryTotal, 0);
    EXPECT_TRUE(s.userSales.isEmpty());
    EXPECT_TRUE(s.salesPoints.isEmpty());
    EXPECT_TRUE(s.receiptPoints.isEmpty());
    EXPECT_TRUE(s.itemRanking.isEmpty());
}

// A period holds its first instant and not its end, which is the next period's start:
// a moment counts in exactly one day.
TEST(AnalyticsCalculator, PeriodsAreHalfOpenCalendarDays)
{
    struct Case {
        const char *what;
        DateTime date;
        bool inToday;
        bool inYesterday;
    };
    const Case cases[] = {
        {"yesterday 23:59:59.500", at(2024, 5, 9, 23, 59, 59, 500), false, true},
        {"yesterday 23:59:59", at(2024, 5, 9, 23, 59, 59), false, true},
        {"today 00:00:00", at(2024, 5, 10, 0, 0, 0), true, false},
        {"today 23:59:59.999", at(2024, 5, 10, 23, 59, 59, 999), true, false},
        {"tomorrow 00:00:00", at(2024, 5, 11, 0, 0, 0), false, false},
        {"two days ago 23:59:59.999", at(2024, 5, 8, 23, 59, 59, 999), false, false},
    };
    const QDateTime now(QDate(2024, 5, 10), QTime(15, 0));
    const ReportPeriod today = AnalyticsPeriod::forPreset(DatePreset::today, now);
    const ReportPeriod yesterday = AnalyticsPeriod::forPreset(DatePreset::yesterday, now);
    for (const Case &c : cases) {
        const AnalyticsCalculator::Orders orders{order(c.date, {line("A", "A", 10, 1)}, {})};
        EXPECT_EQ(AnalyticsCalculator::calculate(orders, {}, {}, today).ordersNet == 10, c.inToday) << c.what;
        EXPECT_EQ(AnalyticsCalculator::calculate(orders, {}, {}, yesterday).ordersNet == 10, c.inYesterday) << c.what;
    }
}

TEST(AnalyticsCalculator, BillKindsCountWhereTheyBelong)
{
    const ReportPeriod day = dayOf(2024, 5, 10);
    const DateTime noon = at(2024, 5, 10);
    {
        SCOPED_TRACE("a bill without a type is a purchase");
        const auto s = AnalyticsCalculator::calculate({}, {bill(noon, {std::nullopt}, {ware("X", "X", 20, 2)}, {})}, {}, day);
        EXPECT_DOUBLE_EQ(s.purchasesNet, 40);
        EXPECT_DOUBLE_EQ(s.netSales, 0);
    }
    {
        SCOPED_TRACE("a returned pre-bill counts as a pre-bill of its type with its positive net");
        const auto s = AnalyticsCalculator::calculate(
            {}, {bill(noon, {kSale, true, true}, {ware("X", "X", 20, 2)}, {pay(PayMethod::cash, 40)})}, {}, day);
        EXPECT_EQ(s.preSaleCount, 1);
        EXPECT_DOUBLE_EQ(s.preSaleAmount, 40);
        EXPECT_DOUBLE_EQ(s.netSales, 0);
        EXPECT_DOUBLE_EQ(s.cashTotal, 0);
        EXPECT_TRUE(s.salesPoints.isEmpty());
    }
    {
        SCOPED_TRACE("purchase pre-bill and returned purchase");
        const auto s = AnalyticsCalculator::calculate(
            {},
            {bill(noon, {kCost, true}, {ware("X", "X", 10, 3)}, {}),
             bill(noon, {kCost, false, true}, {ware("X", "X", 10, 2)}, {pay(PayMethod::discount, 5)})},
            {}, day);
        EXPECT_EQ(s.preCostCount, 1);
        EXPECT_DOUBLE_EQ(s.preCostAmount, 30);
        EXPECT_EQ(s.returnedPurchasesCount, 1);
        EXPECT_DOUBLE_EQ(s.returnedPurchasesNet, 15);
        EXPECT_DOUBLE_EQ(s.totalCosts, -15);
    }
    {
        SCOPED_TRACE("a return of a ware not sold in the period leaves the ranking alone");
        const auto s = AnalyticsCalculator::calculate(
            {}, {bill(noon, {kSale, false, true}, {ware("Z", "Z", 100, 1)}, {pay(PayMethod::cash, 100)}, QStringLiteral("Reza"))},
            {}, day);
        EXPECT_TRUE(s.itemRanking.isEmpty());
        EXPECT_DOUBLE_EQ(s.netSales, -100);
        EXPECT_DOUBLE_EQ(s.cashTotal, -100);
        EXPECT_DOUBLE_EQ(userSale(s, QStringLiteral("Reza")), -100);
    }
}

// The return is stored under a key that comes before its sale's: it still lowers the
// entry that the sale made.
TEST(AnalyticsCalculator, ReturnAfterSaleWhateverTheKeyOrder)
{
    const ReportPeriod day = dayOf(2024, 5, 10);
    const AnalyticsCalculator::Bills bills{
        bill(at(2024, 5, 10, 9), {kSale, false, true}, {ware("W", "W", 100, 1)}, {}),
        bill(at(2024, 5, 10, 8), {kSale}, {ware("W", "W", 300, 3)}, {}),
    };
    const auto s = AnalyticsCalculator::calculate({}, bills, {}, day);
    ASSERT_EQ(s.itemRanking.size(), 1);
    EXPECT_DOUBLE_EQ(s.itemRanking[0].amount, 800);
    EXPECT_DOUBLE_EQ(s.itemRanking[0].quantity, 2);
}

TEST(AnalyticsCalculator, PaymentsReceivedByMethod)
{
    const ReportPeriod day = dayOf(2024, 5, 10);
    const DateTime noon = at(2024, 5, 10);
    {
        SCOPED_TRACE("an order paid only by discount and other gives a sales point and no receipt");
        const auto s = AnalyticsCalculator::calculate(
            {order(noon, {line("A", "A", 100, 1)}, {pay(PayMethod::discount, 10), pay(PayMethod::other, 90)})}, {}, {}, day);
        EXPECT_EQ(s.salesPoints.size(), 1);
        EXPECT_TRUE(s.receiptPoints.isEmpty());
        EXPECT_DOUBLE_EQ(s.treasuryTotal, 0);
    }
    {
        SCOPED_TRACE("cheques of orders count as those of bills do");
        const auto s = AnalyticsCalculator::calculate(
            {order(noon, {line("A", "A", 100, 1)}, {pay(PayMethod::cheque, 100)})},
            {bill(noon, {kSale}, {ware("W", "W", 50, 1)}, {pay(PayMethod::cheque, 50)})}, {}, day);
        EXPECT_DOUBLE_EQ(s.chequeTotal, 150);
        EXPECT_DOUBLE_EQ(s.treasuryTotal, 150);
        EXPECT_EQ(s.receiptPoints.size(), 2);
    }
}

// Incomes kept with the other expenses bring money in; expenses count by their size.
TEST(AnalyticsCalculator, OtherExpensesAndIncomes)
{
    const ReportPeriod day = dayOf(2024, 5, 10);
    const DateTime noon = at(2024, 5, 10);
    const auto s = AnalyticsCalculator::calculate(
        {}, {},
        {expense(noon, kSale, 1000), expense(noon, kCost, -500), expense(noon, kCost, 200),
         expense(noon, kSale, 300, PayMethod::atm)},
        day);
    EXPECT_DOUBLE_EQ(s.otherExpenses, 700);
    EXPECT_DOUBLE_EQ(s.otherIncomes, 1300);
    EXPECT_DOUBLE_EQ(s.cashTotal, 1000);
    EXPECT_DOUBLE_EQ(s.posTotal, 300);
    EXPECT_DOUBLE_EQ(s.treasuryTotal, 1300);
    EXPECT_DOUBLE_EQ(s.totalCosts, 700);
    EXPECT_EQ(s.receiptPoints.size(), 2);
}

TEST(AnalyticsCalculator, RankingSharesAndKeys)
{
    const ReportPeriod day = dayOf(2024, 5, 10);
    const DateTime noon = at(2024, 5, 10);
    {
        SCOPED_TRACE("a share is of what the entries sold, whatever the returns took off the net sales");
        const auto s = AnalyticsCalculator::calculate(
            {order(noon, {line("A", "A", 250, 1)}, {})},
            {bill(noon, {kSale, false, true}, {ware("Z", "Z", 400, 1)}, {})}, {}, day);
        ASSERT_LE(s.netSales, 0);
        ASSERT_EQ(s.itemRanking.size(), 1);
        EXPECT_DOUBLE_EQ(s.itemRanking[0].percent, 100);
    }
    {
        SCOPED_TRACE("an entry a return leaves below zero has no share and takes none from the others");
        const auto s = AnalyticsCalculator::calculate(
            {order(noon, {line("C", "Cake", 100000, 1)}, {})},
            {bill(noon, {kSale}, {ware("M", "Mug", 50000, 1)}, {}), bill(noon, {kSale, false, true}, {ware("M", "Mug", 50000, 2)}, {})},
            {}, day);
        ASSERT_EQ(s.itemRanking.size(), 2);
        EXPECT_EQ(s.itemRanking[1].name, QStringLiteral("Mug"));
        EXPECT_DOUBLE_EQ(s.itemRanking[1].amount, -50000);
        EXPECT_DOUBLE_EQ(s.itemRanking[0].percent, 100);
        EXPECT_DOUBLE_EQ(s.itemRanking[1].percent, 0);
    }
    {
        SCOPED_TRACE("lines without an id share the entry of their name; users of one name add up");
        const auto s = AnalyticsCalculator::calculate(
            {order(noon, {line("", "Tea", 10, 1), line("", "Tea", 10, 2)}, {}, QStringLiteral("Sara")),
             order(noon, {line("", "Tea", 10, 1)}, {}, QStringLiteral("Sara")), order(noon, {line("C", "Cake", 30, 1)}, {})},
            {bill(noon, {kSale}, {ware("W", "W", 5, 1)}, {})}, {}, day);
        ASSERT_NE(rank(s, QStringLiteral("Tea")), nullptr);
        EXPECT_DOUBLE_EQ(rank(s, QStringLiteral("Tea"))->quantity, 4);
        EXPECT_EQ(rank(s, QStringLiteral("Tea"))->category, QStringLiteral("بدون دسته‌بندی"));
        EXPECT_EQ(rank(s, QStringLiteral("Tea"))->unit, QStringLiteral("عدد"));
        EXPECT_DOUBLE_EQ(userSale(s, QStringLiteral("Sara")), 40);
        EXPECT_DOUBLE_EQ(userSale(s, kUnknown), 35);
    }
}

TEST(AnalyticsPeriod, PresetsRunOverWholeDays)
{
    struct Case {
        DatePreset preset;
        QDateTime now;
        QDate first;
        QDate last;
    };
    const QDateTime may10(QDate(2024, 5, 10), QTime(15, 30));
    const Case cases[] = {
        {DatePreset::today, may10, QDate(2024, 5, 10), QDate(2024, 5, 10)},
        {DatePreset::yesterday, may10, QDate(2024, 5, 9), QDate(2024, 5, 9)},
        {DatePreset::last7Days, may10, QDate(2024, 5, 3), QDate(2024, 5, 10)},
        {DatePreset::last30Days, may10, QDate(2024, 4, 10), QDate(2024, 5, 10)},
        // 1403/02/21: the month began on 1403/02/01 = 2024-04-20, the year on 2024-03-20.
        {DatePreset::thisMonth, may10, QDate(2024, 4, 20), QDate(2024, 5, 10)},
        {DatePreset::thisYear, may10, QDate(2024, 3, 20), QDate(2024, 5, 10)},
        // The last day of 1402 and the first of 1403 (Nowruz).
        {DatePreset::thisYear, QDateTime(QDate(2024, 3, 19), QTime(23, 0)), QDate(2023, 3, 21), QDate(2024, 3, 19)},
        {DatePreset::thisYear, QDateTime(QDate(2024, 3, 20), QTime(0, 30)), QDate(2024, 3, 20), QDate(2024, 3, 20)},
        {DatePreset::thisMonth, QDateTime(QDate(2024, 3, 20), QTime(0, 30)), QDate(2024, 3, 20), QDate(2024, 3, 20)},
    };
    for (const Case &c : cases) {
        const ReportPeriod p = AnalyticsPeriod::forPreset(c.preset, c.now);
        EXPECT_EQ(p.start, QDateTime(c.first, QTime(0, 0))) << int(c.preset) << " " << c.now.toString().toStdString();
        EXPECT_EQ(p.end, QDateTime(c.last.addDays(1), QTime(0, 0))) << int(c.preset);
        EXPECT_EQ(AnalyticsPeriod::lastDay(p), c.last);
    }
}

TEST(AnalyticsPeriod, AllTimeCoversEveryRecord)
{
    const QDateTime now(QDate(2024, 5, 10), QTime(15, 30));
    {
        SCOPED_TRACE("no record: the last 30 days");
        const ReportPeriod p = AnalyticsPeriod::allTime({}, {}, {}, now);
        EXPECT_EQ(p, AnalyticsPeriod::forPreset(DatePreset::last30Days, now));
    }
    {
        SCOPED_TRACE("a single old order is inside");
        const AnalyticsCalculator::Orders orders{order(at(2023, 1, 2, 8), {line("A", "A", 10, 1)}, {})};
        const ReportPeriod p = AnalyticsPeriod::allTime(orders, {}, {}, now);
        EXPECT_EQ(p.start, QDateTime(QDate(2023, 1, 2), QTime(0, 0)));
        EXPECT_EQ(p.end, QDateTime(QDate(2024, 5, 11), QTime(0, 0)));
        EXPECT_DOUBLE_EQ(AnalyticsCalculator::calculate(orders, {}, {}, p).ordersNet, 10);
    }
    {
        SCOPED_TRACE("records beyond today and an order's payment date widen the period");
        auto o = order(at(2024, 1, 5), {line("A", "A", 10, 1)}, {pay(PayMethod::cash, 10)});
        o->payments[0].deliveryDate = at(2023, 12, 1);
        const AnalyticsCalculator::Bills bills{bill(at(2024, 6, 1, 23, 59, 59, 999), {kSale}, {}, {})};
        const ReportPeriod p = AnalyticsPeriod::allTime({o}, bills, {expense(at(2024, 2, 1), kCost, 1)}, now);
        EXPECT_EQ(p.start, QDateTime(QDate(2023, 12, 1), QTime(0, 0)));
        EXPECT_EQ(p.end, QDateTime(QDate(2024, 6, 2), QTime(0, 0)));
    }
}

TEST(AnalyticsPeriod, CustomRangeAndText)
{
    const ReportPeriod p = AnalyticsPeriod::custom(QDate(2024, 3, 21), QDate(2024, 3, 20));
    EXPECT_EQ(p.start, QDateTime(QDate(2024, 3, 20), QTime(0, 0)));
    EXPECT_EQ(p.end, QDateTime(QDate(2024, 3, 22), QTime(0, 0)));
    EXPECT_EQ(AnalyticsPeriod::text(p), QStringLiteral("۱۴۰۳/۰۱/۰۱  تا  ۱۴۰۳/۰۱/۰۲"));
}

TEST(RankingView, SearchFilterSortAndTotals)
{
    auto entry = [](const char *name, const char *category, double quantity, double amount, bool menu) {
        ItemSaleRank e;
        e.name = QString::fromUtf8(name);
        e.category = QString::fromUtf8(category);
        e.quantity = quantity;
        e.amount = amount;
        e.isMenuItem = menu;
        return e;
    };
    const QList<ItemSaleRank> ranking{entry("Latte", "Coffee", 2, 900, true), entry("Milk", "کالا/فروش", 10, 500, false),
                                      entry("Espresso", "coffee", 5, 400, true), entry("Sugar", "کالا/فروش", 1.5, 10, false)};
    using V = RankingView;
    struct Case {
        const char *search;
        V::SortType sort;
        V::FilterType filter;
        QStringList names;
        double quantity;
        double amount;
    };
    const Case cases[] = {
        {"", V::SortType::revenue, V::FilterType::all, {"Latte", "Milk", "Espresso", "Sugar"}, 18.5, 1810},
        {"COFFEE", V::SortType::revenue, V::FilterType::all, {"Latte", "Espresso"}, 7, 1300},
        {"", V::SortType::quantity, V::FilterType::all, {"Milk", "Espresso", "Latte", "Sugar"}, 18.5, 1810},
        {"", V::SortType::revenue, V::FilterType::wares, {"Milk", "Sugar"}, 11.5, 510},
        {"کالا/فروش", V::SortType::revenue, V::FilterType::all, {"Milk", "Sugar"}, 11.5, 510},
        {"latte", V::SortType::revenue, V::FilterType::wares, {}, 0, 0},
    };
    for (const Case &c : cases) {
        const V::Result r = V::build(ranking, QString::fromUtf8(c.search), c.sort, c.filter);
        QStringList names;
        for (const ItemSaleRank &e : r.entries)
            names << e.name;
        EXPECT_EQ(names, c.names) << c.search;
        EXPECT_EQ(r.count, c.names.size());
        EXPECT_DOUBLE_EQ(r.quantitySum, c.quantity);
        EXPECT_DOUBLE_EQ(r.amountSum, c.amount);
    }
    EXPECT_EQ(V::cleanNumber(3), QStringLiteral("۳"));
    EXPECT_EQ(V::cleanNumber(2.5), QStringLiteral("۲.۵"));
    EXPECT_EQ(V::cleanNumber(0.3335), QStringLiteral("۰.۳۳۳۵")) << "a quantity reads as stored";
    EXPECT_EQ(V::cleanNumber(0), QStringLiteral("۰"));
    EXPECT_DOUBLE_EQ(V::barShare(25000), 100);
    EXPECT_DOUBLE_EQ(V::barShare(-3), 0);
}
