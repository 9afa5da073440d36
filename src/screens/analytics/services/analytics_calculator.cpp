#include "screens/analytics/services/analytics_calculator.h"

#include <QHash>
#include <QTimeZone>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

#include "common/time/jalali_tools.h"
#include "constants/money_rule.h"
#include "models/bill.h"
#include "models/bill_figures.h"
#include "models/order.h"
#include "models/order_totals.h"
#include "models/ranking_key.h"
#include "models/payment.h"

namespace {


std::int64_t toMicros(const QDateTime &moment) { return moment.toMSecsSinceEpoch() * 1000; }

// Chart points only need the instant: a UTC date-time is made without any time-zone
// lookup, which matters over tens of thousands of records.
QDateTime toMoment(const DateTime &value)
{
    const std::int64_t micros = DateTimes::micros(value);
    return QDateTime::fromMSecsSinceEpoch(micros / 1000 - (micros % 1000 < 0 ? 1 : 0), Qt::UTC);
}

// Running sums of one calculation.
struct Totals {
    double orderGross = 0, orderDiscounts = 0, orderTax = 0, salesRounding = 0;
    double saleGross = 0, saleDiscounts = 0, saleTax = 0;
    double returnedSaleGross = 0, returnedSaleDiscounts = 0, returnedSaleTax = 0;
    double purchaseGross = 0, purchaseDiscounts = 0;
    double returnedPurchaseGross = 0, returnedPurchaseDiscounts = 0;
};

class Accumulator {
public:
    explicit Accumulator(AnalyticsSummary &summary) : s(summary) {}

    void addUser(const QString &key, double amount)
    {
        auto it = userIndex.constFind(key);
        if (it == userIndex.constEnd()) {
            userIndex.insert(key, s.userSales.size());
            s.userSales.append({key, amount});
        } else {
            s.userSales[*it].second += amount;
        }
    }

    // Adds to the entry of `key`, creating it from `make` when there is none yet.
    template <class Make>
    void addRank(const QString &key, double quantity, double amount, Make make)
    {
        auto it = rankIndex.constFind(key);
        if (it == rankIndex.constEnd()) {
            rankIndex.insert(key, ranking.size());
            if (const QString ware = RankingKey::ware(key); !wareIndex.contains(ware))
                wareIndex.insert(ware, ranking.size()); // the ware's first entry stays
            ItemSaleRank entry = make();
            entry.quantity = quantity;
            entry.amount = amount;
            ranking.append(std::move(entry));
        } else {
            ranking[*it].quantity += quantity;
            ranking[*it].amount += amount;
        }
    }

    // Takes a returned line off its entry, or off the first entry of its ware (returned at
    // another price); a line whose ware no entry holds is skipped.
    void takeRank(const QString &key, double quantity, double amount)
    {
        qsizetype at = rankIndex.value(key, -1);
        if (at < 0)
            at = wareIndex.value(RankingKey::ware(key), -1);
        if (at < 0)
            return;
        ranking[at].quantity -= quantity;
        ranking[at].amount -= amount;
    }

    AnalyticsSummary &s;
    Totals t;
    QList<ItemSaleRank> ranking;

private:
    QHash<QString, qsizetype> userIndex;
    QHash<QString, qsizetype> rankIndex;
    QHash<QString, qsizetype> wareIndex;
};

QString userKey(const std::optional<User> &user)
{
    if (!user || user->name.isEmpty())
        return AnalyticsCalculator::unknownUser();
    return user->name;
}

bool isSaleBill(const Bill &bill) { return bill.type.value_or(QString()) == QLatin1String("sale"); }
bool isPreBill(const Bill &bill) { return bill.preBill.value_or(false); }
bool isReturned(const Bill &bill) { return bill.isReturned.value_or(false); }

QString wareKey(const Purchase &line)
{
    return RankingKey::of(line.wareId.value_or(QString()), line.wareName, line.effectivePrice());
}

void addOrder(Accumulator &acc, const Order &order)
{
    AnalyticsSummary &s = acc.s;
    // The order's figures as its screens and papers show them; its rounding counts with
    // its sum, so its net is what its rows come to. The lines rank by their figures.
    QVarLengthArray<double, 8> lineAmounts;
    const OrderSumming::Figures shown = OrderSumming::figures(
        order.items, order.payments, MoneyRule::unitOf(),
        [&lineAmounts](const Item &, const MoneyRule::Line &l) { lineAmounts.append(l.amount - l.discount); });
    const double gross = shown.sum + shown.rounding;
    const double discounts = shown.discount;
    const double tax = shown.tax;
    const double net = gross - discounts;
    acc.t.orderGross += gross;
    acc.t.orderDiscounts += discounts;
    acc.t.orderTax += tax;
    acc.t.salesRounding += shown.rounding;

    const double cash = order.cashSum();
    const double atm = order.atmSum();
    const double card = order.cardSum();
    // Cheques taken for an order are money received, as they are for a sale bill.
    const double cheque = paymentsTotal(order.payments, PayMethod::cheque);
    s.cashTotal += cash;
    s.posTotal += atm;
    s.cardTotal += card;
    s.chequeTotal += cheque;

    const QDateTime date = toMoment(order.orderDate);
    s.salesPoints.append({net, date});
    const double received = cash + atm + card + cheque;
    if (received > 0)
        s.receiptPoints.append({received, date});
    acc.addUser(userKey(order.user), net);

    qsizetype at = 0;
    for (const Item &line : order.items) {
        acc.addRank(RankingKey::of(line.itemId, line.itemName, line.sale), line.quantity, lineAmounts[at++], [&line] {
            ItemSaleRank entry;
            entry.name = line.itemName;
            entry.category = line.category.isEmpty() ? QStringLiteral("بدون دسته‌بندی") : line.category;
            entry.unit = line.unit.isEmpty() ? QStringLiteral("عدد") : line.unit;
            entry.isMenuItem = true;
            return entry;
        });
    }
}

void addBill(Accumulator &acc, const Bill &bill)
{
    AnalyticsSummary &s = acc.s;
    // The bill's figures as its screens and papers show them; its rounding counts with its
    // sum. The lines rank by their figures.
    QVarLengthArray<double, 8> lineAmounts;
    const BillSumming::Figures shown =
        BillSumming::of(bill, MoneyRule::unitOf(), [&lineAmounts](const Purchase &, const MoneyRule::Line &l) {
            lineAmounts.append(l.amount - l.discount);
        });
    const double gross = shown.sum + shown.rounding;
    const double discounts = shown.discount;
    const double tax = shown.tax;
    const double net = gross - discounts;
    const bool sale = isSaleBill(bill);

    if (isPreBill(bill)) {
        if (sale) {
            s.preSaleAmount += net;
            ++s.preSaleCount;
        } else {
            s.preCostAmount += net;
            ++s.preCostCount;
        }
        return;
    }
    if (!sale) {
        if (isReturned(bill)) {
            acc.t.returnedPurchaseGross += gross;
            acc.t.returnedPurchaseDiscounts += discounts;
            ++s.returnedPurchasesCount;
        } else {
            acc.t.purchaseGross += gross;
            acc.t.purchaseDiscounts += discounts;
        }
        return;
    }

    const double cash = bill.cashSum();
    const double atm = bill.atmSum();
    const double card = bill.cardSum();
    const double cheque = bill.chequeSum();
    const QDateTime date = toMoment(bill.billDate);
    const QString counterparty = userKey(bill.user);
    if (!isReturned(bill)) {
        acc.t.saleGross += gross;
        acc.t.saleDiscounts += discounts;
        acc.t.saleTax += tax;
        acc.t.salesRounding += shown.rounding;
        s.cashTotal += cash;
        s.posTotal += atm;
        s.cardTotal += card;
        s.chequeTotal += cheque;
        s.salesPoints.append({net, date});
        const double received = atm + cash + cheque + card;
        if (received > 0)
            s.receiptPoints.append({received, date});
        acc.addUser(counterparty, net);
        qsizetype at = 0;
        for (const Purchase &line : bill.purchases) {
            acc.addRank(wareKey(line), line.quantity, lineAmounts[at++], [&line] {
                ItemSaleRank entry;
                entry.name = line.wareName;
                entry.category = QStringLiteral("کالا/فروش");
                entry.unit = line.unit.isEmpty() ? QStringLiteral("عدد") : line.unit;
                entry.isMenuItem = false;
                return entry;
            });
        }
    } else {
        acc.t.returnedSaleGross += gross;
        acc.t.returnedSaleDiscounts += discounts;
        acc.t.returnedSaleTax += tax;
        acc.t.salesRounding -= shown.rounding;
        s.cashTotal -= cash;
        s.posTotal -= atm;
        s.cardTotal -= card;
        s.chequeTotal -= cheque;
        s.salesPoints.append({-net, date});
        acc.addUser(counterparty, -net);
        qsizetype at = 0;
        for (const Purchase &line : bill.purchases)
            acc.takeRank(wareKey(line), line.quantity, lineAmounts[at++]);
        ++s.returnedSalesCount;
    }
}

// An income kept among the other expenses: money received by its method.
void addIncome(AnalyticsSummary &s, const Payment &income)
{
    const double amount = std::abs(income.amount);
    s.otherIncomes += amount;
    const QString method = income.method.value_or(QString());
    if (method == PayMethod::atm)
        s.posTotal += amount;
    else if (method == PayMethod::card)
        s.cardTotal += amount;
    else if (method == PayMethod::cheque)
        s.chequeTotal += amount;
    else
        s.cashTotal += amount;
    if (amount > 0)
        s.receiptPoints.append({amount, toMoment(income.deliveryDate)});
}

} // namespace

QString AnalyticsCalculator::unknownUser() { return QStringLiteral("ناشناخته"); }

AnalyticsSummary AnalyticsCalculator::calculate(const Orders &orders, const Bills &bills, const Expenses &expenses,
                                                const QDateTime &start, const QDateTime &end)
{
    AnalyticsSummary s;
    Accumulator acc(s);
    const std::int64_t from = toMicros(start);
    const std::int64_t to = toMicros(end);
    const auto inPeriod = [from, to](const DateTime &date) {
        const std::int64_t at = DateTimes::micros(date);
        return at >= from && at < to;
    };

    for (const auto &order : orders) {
        if (order && inPeriod(order->orderDate))
            addOrder(acc, *order);
    }
    // Returned sale bills come after every sale of the calculation, so a return always
    // finds the entry its ware's sales made, whatever the order of the keys.
    std::vector<const Bill *> returnedSales;
    for (const auto &bill : bills) {
        if (!bill || !inPeriod(bill->billDate))
            continue;
        if (isSaleBill(*bill) && !isPreBill(*bill) && isReturned(*bill))
            returnedSales.push_back(bill.get());
        else
            addBill(acc, *bill);
    }
    for (const Bill *bill : returnedSales)
        addBill(acc, *bill);

    for (const auto &expense : expenses) {
        if (!expense || !inPeriod(expense->deliveryDate))
            continue;
        if (expense->type.value_or(QString()) == QLatin1String("sale"))
            addIncome(s, *expense);
        else
            s.otherExpenses += std::abs(expense->amount);
    }

    const Totals &t = acc.t;
    s.ordersNet = t.orderGross - t.orderDiscounts;
    s.saleBillsNet = t.saleGross - t.saleDiscounts;
    s.returnedSalesNet = t.returnedSaleGross - t.returnedSaleDiscounts;
    s.totalDiscounts = t.orderDiscounts + t.saleDiscounts - t.returnedSaleDiscounts;
    s.totalTax = t.orderTax + t.saleTax - t.returnedSaleTax;
    s.netSales = s.ordersNet + s.saleBillsNet - s.returnedSalesNet;
    s.salesRounding = t.salesRounding;
    s.purchasesNet = t.purchaseGross - t.purchaseDiscounts;
    s.returnedPurchasesNet = t.returnedPurchaseGross - t.returnedPurchaseDiscounts;
    s.totalCosts = (s.purchasesNet - s.returnedPurchasesNet) + s.otherExpenses;
    // Incomes kept among the other expenses are money earned: they count in the result.
    s.netProfit = s.netSales + s.otherIncomes - s.totalCosts;
    s.treasuryTotal = s.cashTotal + s.posTotal + s.cardTotal + s.chequeTotal;

    std::stable_sort(acc.ranking.begin(), acc.ranking.end(),
                     [](const ItemSaleRank &a, const ItemSaleRank &b) { return a.amount > b.amount; });
    shareSold(acc.ranking);
    s.itemRanking = std::move(acc.ranking);
    return s;
}

void shareSold(QList<ItemSaleRank> &entries)
{
    double sold = 0;
    for (const ItemSaleRank &entry : entries)
        if (entry.amount > 0)
            sold += entry.amount;
    for (ItemSaleRank &entry : entries)
        entry.percent = entry.amount > 0 && sold > 0 ? entry.amount / sold * 100.0 : 0.0;
}

AnalyticsSummary shownFigures(const AnalyticsSummary &summary)
{
    AnalyticsSummary s = summary;
    auto fig = [](double &amount) { amount = MoneyRule::figure(amount); };
    for (double *amount : {&s.ordersNet, &s.saleBillsNet, &s.returnedSalesNet, &s.totalDiscounts, &s.totalTax, &s.salesRounding,
                           &s.purchasesNet, &s.returnedPurchasesNet, &s.otherExpenses, &s.cashTotal, &s.posTotal,
                           &s.cardTotal, &s.chequeTotal, &s.preSaleAmount, &s.preCostAmount, &s.otherIncomes})
        fig(*amount);
    s.netSales = MoneyRule::figure(s.ordersNet + s.saleBillsNet - s.returnedSalesNet);
    s.totalCosts = MoneyRule::figure(s.purchasesNet - s.returnedPurchasesNet + s.otherExpenses);
    s.treasuryTotal = MoneyRule::figure(s.posTotal + s.cashTotal + s.cardTotal + s.chequeTotal);
    s.netProfit = MoneyRule::figure(s.netSales + s.otherIncomes - s.totalCosts);
    for (auto &user : s.userSales)
        fig(user.second);
    for (ItemSaleRank &entry : s.itemRanking)
        fig(entry.amount);
    return s;
}

namespace AnalyticsPeriod {

namespace {

QDateTime dayStart(const QDate &day) { return JalaliTools::startOfDay(QDateTime(day, QTime(12, 0))); }
QDateTime nextDayStart(const QDate &day) { return dayStart(day.addDays(1)); }

} // namespace

ReportPeriod forPreset(DatePreset preset, const QDateTime &now)
{
    const QDate today = now.date();
    const QDateTime endOfToday = nextDayStart(today);
    switch (preset) {
    case DatePreset::today:
        return {dayStart(today), endOfToday};
    case DatePreset::yesterday:
        return {dayStart(today.addDays(-1)), dayStart(today)};
    case DatePreset::last7Days:
        return {dayStart(today.addDays(-7)), endOfToday};
    case DatePreset::last30Days:
        return {dayStart(today.addDays(-30)), endOfToday};
    case DatePreset::thisMonth: {
        const JalaliTools::JalaliDay j = JalaliTools::toJalali(today);
        return {dayStart(JalaliTools::fromJalali(j.year, j.month, 1)), endOfToday};
    }
    case DatePreset::thisYear: {
        const JalaliTools::JalaliDay j = JalaliTools::toJalali(today);
        return {dayStart(JalaliTools::fromJalali(j.year, 1, 1)), endOfToday};
    }
    case DatePreset::allTime:
    case DatePreset::custom:
        break;
    }
    return {dayStart(today), endOfToday};
}

ReportPeriod allTime(const AnalyticsCalculator::Orders &orders, const AnalyticsCalculator::Bills &bills,
                     const AnalyticsCalculator::Expenses &expenses, const QDateTime &now)
{
    bool any = false;
    std::int64_t first = 0;
    std::int64_t last = 0;
    const auto see = [&](const DateTime &date) {
        const std::int64_t at = DateTimes::micros(date);
        if (!any) {
            first = last = at;
            any = true;
        } else {
            first = std::min(first, at);
            last = std::max(last, at);
        }
    };
    for (const auto &order : orders) {
        if (!order)
            continue;
        see(order->orderDate);
        for (const Payment &payment : order->payments)
            see(payment.deliveryDate);
    }
    for (const auto &bill : bills) {
        if (bill)
            see(bill->billDate);
    }
    for (const auto &expense : expenses) {
        if (expense)
            see(expense->deliveryDate);
    }
    if (!any)
        return forPreset(DatePreset::last30Days, now);
    return allTimeBetween(first, last, now);
}

ReportPeriod allTimeBetween(std::int64_t first, std::int64_t last, const QDateTime &now)
{
    const auto toLocal = [](std::int64_t micros) {
        return QDateTime::fromMSecsSinceEpoch(micros / 1000 - (micros % 1000 < 0 ? 1 : 0));
    };
    const QDate firstDay = std::min(toLocal(first).date(), now.date());
    const QDate lastDay = std::max(toLocal(last).date(), now.date());
    return {dayStart(firstDay), nextDayStart(lastDay)};
}

ReportPeriod custom(const QDate &firstDay, const QDate &lastDay)
{
    const QDate from = std::min(firstDay, lastDay);
    const QDate to = std::max(firstDay, lastDay);
    return {dayStart(from), nextDayStart(to)};
}

QDate lastDay(const ReportPeriod &period)
{
    const QDateTime last = period.end.addMSecs(-1);
    return last < period.start ? period.start.date() : last.date();
}

QString text(const ReportPeriod &period)
{
    return JalaliTools::formatDigits(period.start.date()) + QStringLiteral("  تا  ") +
           JalaliTools::formatDigits(lastDay(period));
}

} // namespace AnalyticsPeriod
