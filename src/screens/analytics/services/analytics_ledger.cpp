#include "screens/analytics/services/analytics_ledger.h"

#include <QHash>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "models/bill.h"
#include "models/order.h"
#include "models/payment.h"
#include "services/yurn_boxes.h"

namespace {

// The summed figures, by index, so that adding two days is one loop.
enum Figure {
    orderGross, orderDiscounts, orderTax,
    saleGross, saleDiscounts, saleTax,
    returnedSaleGross, returnedSaleDiscounts, returnedSaleTax,
    purchaseGross, purchaseDiscounts, returnedPurchaseGross, returnedPurchaseDiscounts,
    otherExpenses, otherIncomes, cash, pos, card, cheque,
    preSaleAmount, preCostAmount, returnedSalesCount, returnedPurchasesCount, preSaleCount, preCostCount,
    figureCount
};
using Figures = std::array<double, figureCount>;

void add(Figures &to, const Figures &from)
{
    for (int i = 0; i < figureCount; ++i)
        to[i] += from[i];
}

// Who meets a user or a ranking entry first in the record-by-record calculation: orders,
// then sale bills, then returned sale bills, each in key order, lines in their order.
enum Tier { orderTier = 0, saleTier = 1, returnTier = 2 };

struct Creator {
    int tier = 3;
    const yurn::Key *key = nullptr;
    int line = 0;
    const void *record = nullptr;

    bool before(const Creator &o) const
    {
        if (tier != o.tier)
            return tier < o.tier;
        if (!key || !o.key)
            return key != nullptr;
        const int c = yurn::compareKeys(*key, *o.key);
        if (c != 0)
            return c < 0;
        return line < o.line;
    }
};

struct RankLine {
    int rank;
    int line;
    double quantity;
    double amount;
};

// What one record adds.
struct Contribution {
    int day = 0;
    std::int64_t at = 0;    // its own date
    std::int64_t first = 0; // its earliest and latest dates, for "all time"
    std::int64_t last = 0;
    Figures figures{};
    bool salesPoint = false;
    double sales = 0;
    double receipts = 0; // a receipt point when greater than 0
    int user = -1;
    double userAmount = 0;
    int tier = orderTier;
    std::vector<RankLine> lines;
};

struct UserPart {
    double amount = 0;
    Creator creator;
};

struct RankPart {
    double quantity = 0;
    double amount = 0;
    double returnedQuantity = 0;
    double returnedAmount = 0;
    bool created = false;
    Creator creator;
};

struct Entry;

struct Day {
    std::vector<Entry *> members;
    bool dirty = true;
    Figures figures{};
    bool hasSales = false;
    double sales = 0;
    bool hasReceipts = false;
    double receipts = 0;
    std::vector<std::pair<int, UserPart>> users; // by user number
    std::vector<std::pair<int, RankPart>> ranks; // by ranking number
};

struct Entry {
    const yurn::Key *key = nullptr; // the map's own key
    std::shared_ptr<const void> record;
    Contribution c;
};

std::int64_t micros(const DateTime &d) { return DateTimes::micros(d); }

// Periods shorter than this many days chart every record; longer ones a point per day.
constexpr int kDaysOfRecordPoints = 3;

QString userName(const std::optional<User> &user)
{
    if (!user || user->name.isEmpty())
        return AnalyticsCalculator::unknownUser();
    return user->name;
}

bool isSaleBill(const Bill &bill) { return bill.type.value_or(QString()) == QLatin1String("sale"); }

template <class Parts, class Merge>
void mergeInto(Parts &parts, std::vector<qsizetype> &places, int id, Merge merge)
{
    qsizetype &slot = places[std::size_t(id)];
    if (slot < 0) {
        slot = qsizetype(parts.size());
        parts.push_back({id, {}});
    }
    merge(parts[std::size_t(slot)].second);
}

} // namespace

struct AnalyticsLedger::Impl {
    using Records = std::map<yurn::Key, Entry, yurn::KeyLess>;
    Records orders, bills, expenses;
    mutable std::map<int, Day> days;
    QHash<QString, int> userIds;
    QStringList userNames;
    QHash<QString, int> rankIds;
    mutable QHash<std::int64_t, std::pair<int, int>> offsets; // by UTC day
    const QTimeZone zone = QTimeZone::systemTimeZone();
    std::vector<yurn::Subscription> subscriptions;
    mutable std::vector<qsizetype> userSlots; // scratch of sum(): a day's part of each number, or -1
    mutable std::vector<qsizetype> rankSlots;

    // The local day of a moment, and the moment of a local day's noon. The offset from UTC
    // is looked up once per UTC day (a day that changes its offset is worked out moment by
    // moment), so neither asks the time-zone rules per record.
    static constexpr std::int64_t kMicrosPerDay = std::int64_t(86400) * 1000000;
    static constexpr std::int64_t kJulianOfEpoch = 2440588; // 1970-01-01

    static std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

    // The offsets (seconds) at the start and at the end of a UTC day.
    std::pair<int, int> offsetsOf(std::int64_t utcDay) const
    {
        auto it = offsets.constFind(utcDay);
        if (it != offsets.constEnd())
            return *it;
        const qint64 start = utcDay * 86400000;
        const std::pair<int, int> both{
            zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(start, Qt::UTC)),
            zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(start + 86400000 - 1, Qt::UTC))};
        offsets.insert(utcDay, both);
        return both;
    }

    int dayOf(std::int64_t at) const
    {
        const auto [first, last] = offsetsOf(floorDiv(at, kMicrosPerDay));
        if (first == last)
            return int(kJulianOfEpoch + floorDiv(at + std::int64_t(first) * 1000000, kMicrosPerDay));
        return int(QDateTime::fromMSecsSinceEpoch(floorDiv(at, 1000)).date().toJulianDay());
    }

    QDateTime noonOf(int day) const
    {
        const std::int64_t noon = (day - kJulianOfEpoch) * kMicrosPerDay + kMicrosPerDay / 2;
        const auto [first, last] = offsetsOf(floorDiv(noon, kMicrosPerDay));
        if (first != last)
            return QDateTime(QDate::fromJulianDay(day), QTime(12, 0));
        return QDateTime::fromMSecsSinceEpoch(noon / 1000 - qint64(first) * 1000, Qt::UTC);
    }

    int userId(const QString &name)
    {
        auto it = userIds.constFind(name);
        if (it != userIds.constEnd())
            return *it;
        userNames << name;
        return *userIds.insert(name, int(userNames.size() - 1));
    }

    int rankId(const QString &key)
    {
        auto it = rankIds.constFind(key);
        if (it != rankIds.constEnd())
            return *it;
        return *rankIds.insert(key, int(rankIds.size()));
    }

    Contribution of(const Order &order)
    {
        Contribution c;
        c.first = c.last = micros(order.orderDate);
        for (const Payment &p : order.payments) {
            c.first = std::min(c.first, micros(p.deliveryDate));
            c.last = std::max(c.last, micros(p.deliveryDate));
        }
        c.at = micros(order.orderDate);
        c.day = dayOf(c.at);
        Figures &f = c.figures;
        const double gross = order.itemsSum();
        const double discounts = order.paymentDiscount() + order.itemsDiscount();
        f[orderGross] = gross;
        f[orderDiscounts] = discounts;
        f[orderTax] = order.itemsTax();
        f[cash] = order.cashSum();
        f[pos] = order.atmSum();
        f[card] = order.cardSum();
        f[cheque] = paymentsTotal(order.payments, PayMethod::cheque);
        c.salesPoint = true;
        c.sales = gross - discounts;
        c.receipts = f[cash] + f[pos] + f[card] + f[cheque];
        c.user = userId(userName(order.user));
        c.userAmount = c.sales;
        c.tier = orderTier;
        c.lines.reserve(std::size_t(order.items.size()));
        for (int i = 0; i < order.items.size(); ++i) {
            const Item &line = order.items[i];
            const double lineGross = line.quantity * line.sale;
            c.lines.push_back({rankId(line.itemId.isEmpty() ? line.itemName : line.itemId), i, line.quantity,
                               lineGross - line.discount.value_or(0.0) * 0.01 * lineGross});
        }
        return c;
    }

    Contribution of(const Bill &bill)
    {
        Contribution c;
        c.first = c.last = c.at = micros(bill.billDate);
        c.day = dayOf(c.first);
        Figures &f = c.figures;
        const double gross = bill.waresSum() + bill.servicesSum();
        const double discounts = bill.discountSum();
        const double net = gross - discounts;
        const bool sale = isSaleBill(bill);
        const bool returned = bill.isReturned.value_or(false);
        if (bill.preBill.value_or(false)) {
            f[sale ? preSaleAmount : preCostAmount] = net;
            f[sale ? preSaleCount : preCostCount] = 1;
            return c;
        }
        if (!sale) {
            f[returned ? returnedPurchaseGross : purchaseGross] = gross;
            f[returned ? returnedPurchaseDiscounts : purchaseDiscounts] = discounts;
            if (returned)
                f[returnedPurchasesCount] = 1;
            return c;
        }
        const double sign = returned ? -1 : 1;
        f[returned ? returnedSaleGross : saleGross] = gross;
        f[returned ? returnedSaleDiscounts : saleDiscounts] = discounts;
        f[returned ? returnedSaleTax : saleTax] = bill.taxSum();
        f[cash] = sign * bill.cashSum();
        f[pos] = sign * bill.atmSum();
        f[card] = sign * bill.cardSum();
        f[cheque] = sign * bill.chequeSum();
        if (returned)
            f[returnedSalesCount] = 1;
        c.salesPoint = true;
        c.sales = sign * net;
        if (!returned)
            c.receipts = bill.atmSum() + bill.cashSum() + bill.chequeSum() + bill.cardSum();
        c.user = userId(userName(bill.user));
        c.userAmount = sign * net;
        c.tier = returned ? returnTier : saleTier;
        c.lines.reserve(std::size_t(bill.purchases.size()));
        for (int i = 0; i < bill.purchases.size(); ++i) {
            const Purchase &line = bill.purchases[i];
            const QString id = line.wareId.value_or(QString());
            const double lineGross = line.effectivePrice() * line.quantity;
            c.lines.push_back({rankId(id.isEmpty() ? line.wareName : id), i, line.quantity,
                               lineGross - line.discount / 100.0 * lineGross});
        }
        return c;
    }

    Contribution of(const Payment &expense)
    {
        Contribution c;
        c.first = c.last = c.at = micros(expense.deliveryDate);
        c.day = dayOf(c.first);
        const double amount = std::abs(expense.amount);
        if (expense.type.value_or(QString()) != QLatin1String("sale")) {
            c.figures[otherExpenses] = amount;
            return c;
        }
        c.figures[otherIncomes] = amount;
        const QString method = expense.method.value_or(QString());
        c.figures[method == PayMethod::atm ? pos
                  : method == PayMethod::card ? card
                  : method == PayMethod::cheque ? cheque
                                                : cash] = amount;
        c.receipts = amount;
        return c;
    }

    void leave(Entry &e)
    {
        auto it = days.find(e.c.day);
        if (it == days.end())
            return;
        auto &members = it->second.members;
        members.erase(std::remove(members.begin(), members.end(), &e), members.end());
        it->second.dirty = true;
        if (members.empty())
            days.erase(it);
    }

    template <class R>
    void put(Records &records, const yurn::Key &key, std::shared_ptr<const R> record, bool last = false)
    {
        // Keys read in box order go to the end, without a search.
        const bool atEnd = last && (records.empty() || yurn::compareKeys(std::prev(records.end())->first, key) < 0);
        auto it = atEnd ? records.end() : records.find(key);
        if (it != records.end()) {
            leave(it->second);
            if (!record) {
                records.erase(it);
                return;
            }
        } else {
            if (!record)
                return;
            it = atEnd ? records.emplace_hint(records.end(), key, Entry{}) : records.emplace(key, Entry{}).first;
            it->second.key = &it->first;
        }
        Entry &e = it->second;
        e.c = of(*record);
        e.record = record;
        Day &day = days[e.c.day];
        day.members.push_back(&e);
        day.dirty = true;
    }

    // Sums one day's members again.
    void sum(Day &day) const
    {
        day.figures.fill(0);
        day.hasSales = day.hasReceipts = false;
        day.sales = day.receipts = 0;
        day.users.clear();
        day.ranks.clear();
        userSlots.assign(std::size_t(userNames.size()), -1);
        rankSlots.resize(std::size_t(rankIds.size()), -1);
        for (const Entry *e : day.members) {
            const Contribution &c = e->c;
            add(day.figures, c.figures);
            if (c.salesPoint) {
                day.hasSales = true;
                day.sales += c.sales;
            }
            if (c.receipts > 0) {
                day.hasReceipts = true;
                day.receipts += c.receipts;
            }
            if (c.user >= 0) {
                const Creator by{c.tier, e->key, 0, e->record.get()};
                mergeInto(day.users, userSlots, c.user, [&](UserPart &u) {
                    u.amount += c.userAmount;
                    if (by.before(u.creator))
                        u.creator = by;
                });
            }
            for (const RankLine &line : c.lines) {
                const Creator by{c.tier, e->key, line.line, e->record.get()};
                mergeInto(day.ranks, rankSlots, line.rank, [&](RankPart &r) {
                    if (c.tier == returnTier) {
                        r.returnedQuantity += line.quantity;
                        r.returnedAmount += line.amount;
                        return;
                    }
                    r.quantity += line.quantity;
                    r.amount += line.amount;
                    if (!r.created || by.before(r.creator)) {
                        r.created = true;
                        r.creator = by;
                    }
                });
            }
        }
        for (const auto &[id, part] : day.ranks)
            rankSlots[std::size_t(id)] = -1;
        day.dirty = false;
    }

    // The records in box order, for a period that is not made of whole days.
    template <class R>
    static std::vector<std::shared_ptr<R>> listOf(const Records &records)
    {
        std::vector<std::shared_ptr<R>> out;
        out.reserve(records.size());
        for (const auto &[key, e] : records)
            out.push_back(std::const_pointer_cast<R>(std::static_pointer_cast<const R>(e.record)));
        return out;
    }

    ItemSaleRank describe(const Creator &creator) const
    {
        ItemSaleRank entry;
        if (creator.tier == orderTier) {
            const Item &line = static_cast<const Order *>(creator.record)->items[creator.line];
            entry.name = line.itemName;
            entry.category = line.category.isEmpty() ? QStringLiteral("بدون دسته‌بندی") : line.category;
            entry.unit = line.unit.isEmpty() ? QStringLiteral("عدد") : line.unit;
            entry.isMenuItem = true;
        } else {
            const Purchase &line = static_cast<const Bill *>(creator.record)->purchases[creator.line];
            entry.name = line.wareName;
            entry.category = QStringLiteral("کالا/فروش");
            entry.unit = line.unit.isEmpty() ? QStringLiteral("عدد") : line.unit;
            entry.isMenuItem = false;
        }
        return entry;
    }

    AnalyticsSummary summary(int firstDay, int lastDay) const
    {
        AnalyticsSummary s;
        Figures f{};
        std::vector<UserPart> users(std::size_t(userNames.size()));
        std::vector<bool> userSeen(users.size(), false);
        std::vector<int> userOrder;
        std::vector<RankPart> ranks(std::size_t(rankIds.size()));
        std::vector<bool> rankSeen(ranks.size(), false);
        std::vector<int> rankOrder;
        for (auto it = days.lower_bound(firstDay); it != days.end() && it->first <= lastDay; ++it) {
            Day &day = it->second;
            if (day.dirty)
                sum(day);
            add(f, day.figures);
            if (lastDay - firstDay < kDaysOfRecordPoints) {
                // A few days: a point per record, at its own time.
                for (const Entry *e : day.members) {
                    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(e->c.at / 1000 - (e->c.at % 1000 < 0 ? 1 : 0), Qt::UTC);
                    if (e->c.salesPoint)
                        s.salesPoints.append({e->c.sales, moment});
                    if (e->c.receipts > 0)
                        s.receiptPoints.append({e->c.receipts, moment});
                }
            } else {
                const QDateTime noon = noonOf(it->first);
                if (day.hasSales)
                    s.salesPoints.append({day.sales, noon});
                if (day.hasReceipts)
                    s.receiptPoints.append({day.receipts, noon});
            }
            for (const auto &[id, part] : day.users) {
                UserPart &u = users[std::size_t(id)];
                if (!userSeen[std::size_t(id)]) {
                    userSeen[std::size_t(id)] = true;
                    userOrder.push_back(id);
                }
                u.amount += part.amount;
                if (part.creator.before(u.creator))
                    u.creator = part.creator;
            }
            for (const auto &[id, part] : day.ranks) {
                RankPart &r = ranks[std::size_t(id)];
                if (!rankSeen[std::size_t(id)]) {
                    rankSeen[std::size_t(id)] = true;
                    rankOrder.push_back(id);
                }
                r.quantity += part.quantity;
                r.amount += part.amount;
                r.returnedQuantity += part.returnedQuantity;
                r.returnedAmount += part.returnedAmount;
                if (part.created && (!r.created || part.creator.before(r.creator))) {
                    r.created = true;
                    r.creator = part.creator;
                }
            }
        }

        s.returnedSalesCount = int(f[returnedSalesCount]);
        s.returnedPurchasesCount = int(f[returnedPurchasesCount]);
        s.preSaleCount = int(f[preSaleCount]);
        s.preSaleAmount = f[preSaleAmount];
        s.preCostCount = int(f[preCostCount]);
        s.preCostAmount = f[preCostAmount];
        s.cashTotal = f[cash];
        s.posTotal = f[pos];
        s.cardTotal = f[card];
        s.chequeTotal = f[cheque];
        s.otherExpenses = f[otherExpenses];
        s.otherIncomes = f[otherIncomes];
        s.ordersNet = f[orderGross] - f[orderDiscounts];
        s.saleBillsNet = f[saleGross] - f[saleDiscounts];
        s.returnedSalesNet = f[returnedSaleGross] - f[returnedSaleDiscounts];
        s.totalDiscounts = f[orderDiscounts] + f[saleDiscounts] - f[returnedSaleDiscounts];
        s.totalTax = f[orderTax] + f[saleTax] - f[returnedSaleTax];
        s.netSales = s.ordersNet + s.saleBillsNet - s.returnedSalesNet;
        s.purchasesNet = f[purchaseGross] - f[purchaseDiscounts];
        s.returnedPurchasesNet = f[returnedPurchaseGross] - f[returnedPurchaseDiscounts];
        s.totalCosts = (s.purchasesNet - s.returnedPurchasesNet) + s.otherExpenses;
        s.netProfit = s.netSales + s.otherIncomes - s.totalCosts;
        s.treasuryTotal = s.cashTotal + s.posTotal + s.cardTotal + s.chequeTotal;

        // Users and ranking entries in the order the record-by-record pass meets them.
        std::sort(userOrder.begin(), userOrder.end(), [&](int a, int b) {
            return users[std::size_t(a)].creator.before(users[std::size_t(b)].creator);
        });
        for (int id : userOrder)
            s.userSales.append({userNames[id], users[std::size_t(id)].amount});

        rankOrder.erase(std::remove_if(rankOrder.begin(), rankOrder.end(),
                                       [&](int id) { return !ranks[std::size_t(id)].created; }),
                        rankOrder.end());
        std::sort(rankOrder.begin(), rankOrder.end(), [&](int a, int b) {
            return ranks[std::size_t(a)].creator.before(ranks[std::size_t(b)].creator);
        });
        QList<ItemSaleRank> ranking;
        ranking.reserve(qsizetype(rankOrder.size()));
        for (int id : rankOrder) {
            const RankPart &r = ranks[std::size_t(id)];
            ItemSaleRank entry = describe(r.creator);
            entry.quantity = r.quantity - r.returnedQuantity;
            entry.amount = r.amount - r.returnedAmount;
            ranking.append(std::move(entry));
        }
        std::stable_sort(ranking.begin(), ranking.end(),
                         [](const ItemSaleRank &a, const ItemSaleRank &b) { return a.amount > b.amount; });
        for (ItemSaleRank &entry : ranking)
            entry.percent = entry.amount > 0 && s.netSales > 0 ? entry.amount / s.netSales * 100.0 : 0.0;
        s.itemRanking = std::move(ranking);
        return s;
    }

    template <class R>
    void load(const yurn::Box<R> &box, Records &records)
    {
        box.raw().forEach([&](const yurn::Key &key, const yurn::Value &value) {
            put(records, key, std::shared_ptr<const R>(yurn::Box<R>::Traits::fromValue(value)), true);
            return true;
        });
    }
};

AnalyticsLedger::AnalyticsLedger(QObject *parent) : QObject(parent), d(std::make_unique<Impl>()) {}

AnalyticsLedger::~AnalyticsLedger() = default;

void AnalyticsLedger::putOrder(const yurn::Key &key, std::shared_ptr<const Order> order)
{
    d->put(d->orders, key, std::move(order));
}

void AnalyticsLedger::putBill(const yurn::Key &key, std::shared_ptr<const Bill> bill)
{
    d->put(d->bills, key, std::move(bill));
}

void AnalyticsLedger::putExpense(const yurn::Key &key, std::shared_ptr<const Payment> expense)
{
    d->put(d->expenses, key, std::move(expense));
}

void AnalyticsLedger::clear()
{
    d->subscriptions.clear();
    d->days.clear();
    d->orders.clear();
    d->bills.clear();
    d->expenses.clear();
}

std::size_t AnalyticsLedger::recordCount() const { return d->orders.size() + d->bills.size() + d->expenses.size(); }

bool AnalyticsLedger::followStore()
{
    clear();
    yurn::Box<Order> orders = YurnBoxes::getOrders();
    yurn::Box<Bill> bills = YurnBoxes::getBills();
    yurn::Box<Payment> expenses = YurnBoxes::getExpenses();
    if (!orders || !bills || !expenses || !orders.isOpen() || !bills.isOpen() || !expenses.isOpen())
        return false;
    const auto watch = [this](auto box, auto put) {
        d->subscriptions.push_back(box.watch([this, box, put](const yurn::BoxEvent &event) {
            // The box's current record of the key: an event may come after later changes.
            try {
                (this->*put)(event.key, box.isOpen() ? box.get(event.key) : nullptr);
            } catch (const std::exception &) {
                (this->*put)(event.key, nullptr);
            }
            emit changed();
        }));
    };
    watch(orders, &AnalyticsLedger::putOrder);
    watch(bills, &AnalyticsLedger::putBill);
    watch(expenses, &AnalyticsLedger::putExpense);
    d->load(orders, d->orders);
    d->load(bills, d->bills);
    d->load(expenses, d->expenses);
    return true;
}

AnalyticsSummary AnalyticsLedger::summary(const ReportPeriod &period) const
{
    const bool wholeDays = period.start.isValid() && period.end.isValid()
                           && period.start == period.start.date().startOfDay()
                           && period.end == period.end.date().startOfDay();
    if (!wholeDays) {
        return AnalyticsCalculator::calculate(Impl::listOf<Order>(d->orders), Impl::listOf<Bill>(d->bills),
                                              Impl::listOf<Payment>(d->expenses), period);
    }
    return d->summary(int(period.start.date().toJulianDay()), int(period.end.date().toJulianDay()) - 1);
}

ReportPeriod AnalyticsLedger::allTime(const QDateTime &now) const
{
    bool any = false;
    std::int64_t first = 0;
    std::int64_t last = 0;
    for (const Impl::Records *records : {&d->orders, &d->bills, &d->expenses}) {
        for (const auto &[key, e] : *records) {
            first = any ? std::min(first, e.c.first) : e.c.first;
            last = any ? std::max(last, e.c.last) : e.c.last;
            any = true;
        }
    }
    return any ? AnalyticsPeriod::allTimeBetween(first, last, now) : AnalyticsPeriod::forPreset(DatePreset::last30Days, now);
}
