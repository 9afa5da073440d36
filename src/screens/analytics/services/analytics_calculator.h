#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include <utility>

class Order;
class Bill;
class Payment;

// The report periods offered by the analytics screen, in the order of its chips.
enum class DatePreset { today, yesterday, last7Days, last30Days, thisMonth, thisYear, allTime, custom };

// One chart point: the signed amount of one record at that record's own date.
struct ChartData {
    double value = 0;
    QDateTime date;
    bool operator==(const ChartData &) const = default;
};

// One entry of the ranking of menu items and wares sold in a period.
struct ItemSaleRank {
    QString name;
    QString category;
    QString unit;
    double quantity = 0;
    double amount = 0; // after each line's own discount, before tax
    bool isMenuItem = false;
    double percent = 0; // share of what the ranking sold (shareSold)
};

// Gives each entry its percent: its share of what the entries sold, the sum of those above
// zero. The shares of the entries above zero add up to 100 and none passes it, even where
// a return leaves an entry below zero; an entry at or below zero has no share.
void shareSold(QList<ItemSaleRank> &entries);

// The figures of one report period.
struct AnalyticsSummary {
    double ordersNet = 0;
    double saleBillsNet = 0;
    double returnedSalesNet = 0;
    int returnedSalesCount = 0;
    double totalDiscounts = 0;
    double totalTax = 0;
    double netSales = 0;
    // The sales' roundings (the orders' and the sale bills', less the returns'): the net
    // sales are the ranking's amounts, plus these, less the discounts given on whole
    // records (discount payments, a bill's own discount).
    double salesRounding = 0;
    double purchasesNet = 0;
    double returnedPurchasesNet = 0;
    int returnedPurchasesCount = 0;
    double otherExpenses = 0;
    double totalCosts = 0;
    double netProfit = 0; // netSales + otherIncomes − totalCosts
    double cashTotal = 0;
    double posTotal = 0;
    double cardTotal = 0;
    double chequeTotal = 0;
    double treasuryTotal = 0;
    int preSaleCount = 0;
    double preSaleAmount = 0;
    int preCostCount = 0;
    double preCostAmount = 0;
    double otherIncomes = 0; // incomes kept among the other expenses ("sale" type)
    QList<std::pair<QString, double>> userSales; // net sales per user, in the order first met
    QList<ChartData> salesPoints;
    QList<ChartData> receiptPoints;
    QList<ItemSaleRank> itemRanking; // largest amount first
};

// The summary as a person reads it: every amount a figure (MoneyRule::figure, in the shop's
// current currency), and every total the sum of the figures shown above it, so that each
// card's rows add up as shown: net sales = orders + sale bills − returns; costs =
// purchases − returns + other expenses; receipts = card reader + cash + card + cheques;
// profit = net sales + other incomes − costs. The ranking's and the users' amounts are
// figures too; counts, points and shares stay as they are.
AnalyticsSummary shownFigures(const AnalyticsSummary &summary);

// A report period: records dated from `start` (inclusive) up to `end` (exclusive).
struct ReportPeriod {
    QDateTime start;
    QDateTime end;
    bool operator==(const ReportPeriod &) const = default;
};

// The arithmetic of the financial report: a pure function of the stored orders, bills
// and other expenses or incomes and a period. Records whose own date lies in the period
// count; payments embedded in an order or a bill go with their record's date.
class AnalyticsCalculator {
public:
    using Orders = std::vector<std::shared_ptr<Order>>;
    using Bills = std::vector<std::shared_ptr<Bill>>;
    using Expenses = std::vector<std::shared_ptr<Payment>>;

    static AnalyticsSummary calculate(const Orders &orders, const Bills &bills, const Expenses &expenses,
                                      const QDateTime &start, const QDateTime &end);
    static AnalyticsSummary calculate(const Orders &orders, const Bills &bills, const Expenses &expenses,
                                      const ReportPeriod &period)
    {
        return calculate(orders, bills, expenses, period.start, period.end);
    }

    // The key of sales that name nobody.
    static QString unknownUser();
};

// The periods of the presets. Every period runs over whole calendar days and ends at the
// start of the day after its last day, so a moment belongs to exactly one day and
// periods that reach "now" keep growing until the end of today.
namespace AnalyticsPeriod {

ReportPeriod forPreset(DatePreset preset, const QDateTime &now);

// Every stored record: from the first day with a record (orders, bills, expenses and the
// payments inside orders) to the end of today or of the last record's day, whichever is
// later. With no dated record at all, the last 30 days.
ReportPeriod allTime(const AnalyticsCalculator::Orders &orders, const AnalyticsCalculator::Bills &bills,
                     const AnalyticsCalculator::Expenses &expenses, const QDateTime &now);

// The same for records whose dates run from `first` to `last` (microseconds).
ReportPeriod allTimeBetween(std::int64_t first, std::int64_t last, const QDateTime &now);

// The chosen Jalali days, the last one whole.
ReportPeriod custom(const QDate &firstDay, const QDate &lastDay);

// The last day the period covers (its end is the start of the next day).
QDate lastDay(const ReportPeriod &period);

// "۱۴۰۳/۰۱/۰۱  تا  ۱۴۰۳/۰۱/۰۲": the first and the last day of the period.
QString text(const ReportPeriod &period);

} // namespace AnalyticsPeriod
