// The day-sum ledger against the record-by-record calculation over a random store of
// orders, bills, returns, pre-bills, expenses and incomes, also after edits and deletes;
// and over the program's own store opened again, its orders (older stored forms among
// them), bills and expenses read from their stored bytes.

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

#include "../../models/older_order_adapter.h"
#include "../../services/test_store.h"
#include "analytics_records.h"
#include "box/keystore.h"
#include "services/yurn_boxes.h"
#include "screens/analytics/services/analytics_calculator.h"
#include "screens/analytics/services/analytics_ledger.h"

using namespace analytics_records;

namespace {

// The store as the boxes hold it: records by key, in key order.
struct Store {
    std::map<yurn::Key, std::shared_ptr<Order>, yurn::KeyLess> orders;
    std::map<yurn::Key, std::shared_ptr<Bill>, yurn::KeyLess> bills;
    std::map<yurn::Key, std::shared_ptr<Payment>, yurn::KeyLess> expenses;

    template <class M>
    static auto list(const M &m)
    {
        std::vector<typename M::mapped_type> out;
        for (const auto &[k, v] : m)
            out.push_back(v);
        return out;
    }
    AnalyticsSummary calculate(const ReportPeriod &p) const
    {
        return AnalyticsCalculator::calculate(list(orders), list(bills), list(expenses), p);
    }
    // The key taken out of every box, here and in the ledger.
    void takeOut(AnalyticsLedger &ledger, const yurn::Key &key)
    {
        orders.erase(key);
        bills.erase(key);
        expenses.erase(key);
        ledger.putOrder(key, nullptr);
        ledger.putBill(key, nullptr);
        ledger.putExpense(key, nullptr);
    }
};

class RandomStore {
public:
    explicit RandomStore(quint32 seed) : m_random(seed) {}

    int pick(int n) { return int(m_random.bounded(n)); }
    DateTime when() { return at(2024, 3, 1 + pick(25), pick(24), pick(60)); }
    std::optional<QString> someone()
    {
        static const QStringList names{QStringLiteral("سارا"), QStringLiteral("علی"), QString()};
        const int i = pick(4);
        return i == 3 ? std::nullopt : std::optional<QString>(names[i]);
    }
    QList<Payment> payments()
    {
        static const QStringList methods{PayMethod::cash, PayMethod::atm, PayMethod::card, PayMethod::cheque,
                                         PayMethod::discount, PayMethod::other};
        QList<Payment> out;
        for (int i = pick(3); i > 0; --i)
            out << pay(methods[pick(methods.size())], 1000 * (1 + pick(50)));
        return out;
    }

    std::shared_ptr<Order> order()
    {
        QList<Item> lines;
        for (int i = 1 + pick(4); i > 0; --i) {
            const int n = pick(12);
            // Some lines name their item only; a few discounts leave fractions; the lines of
            // 9 to 11 are those of 3 to 5 renamed, each ranked apart.
            Item l = line(n < 3 ? QString() : QStringLiteral("item-%1").arg(n < 9 ? n : n - 6), QStringLiteral("آیتم %1").arg(n % 9),
                          1000 * (1 + pick(20)), 1 + pick(3), pick(4) == 0 ? 7.5 : 0, pick(3) == 0 ? 9 : 0);
            if (pick(5) == 0)
                l.discount.reset();
            l.category = pick(2) ? QStringLiteral("نوشیدنی") : QString();
            lines << l;
        }
        return analytics_records::order(when(), lines, payments(), someone());
    }

    std::shared_ptr<Bill> bill()
    {
        QList<Purchase> lines;
        for (int i = 1 + pick(3); i > 0; --i) {
            const int n = pick(12);
            lines << ware(n < 6 ? QStringLiteral("item-%1").arg(n) : QString(), QStringLiteral("کالا %1").arg(n),
                          500 * (1 + pick(30)), 1 + pick(4), pick(4) == 0 ? 12.5 : 0, pick(3) == 0 ? 9 : 0);
        }
        static const QList<std::optional<QString>> types{QStringLiteral("sale"), QStringLiteral("cost"), std::nullopt};
        BillKind kind{types[pick(3)], pick(6) == 0, pick(4) == 0};
        return analytics_records::bill(when(), kind, lines, payments(), someone());
    }

    std::shared_ptr<Payment> expense()
    {
        static const QStringList methods{PayMethod::cash, PayMethod::atm, PayMethod::card, PayMethod::cheque};
        return analytics_records::expense(when(), pick(3) == 0 ? QStringLiteral("sale") : QStringLiteral("cost"),
                                          (pick(5) == 0 ? -1 : 1) * 1000.0 * (1 + pick(90)), methods[pick(4)]);
    }

private:
    QRandomGenerator m_random;
};

// Keys that do not sort in the order they were made, as record ids do not.
yurn::Key keyOf(int i) { return yurn::Key(QString::number((i * 7919) % 10007, 36).toStdString() + "-" + std::to_string(i)); }

void expectNear(double a, double b, const char *what)
{
    EXPECT_NEAR(a, b, 1e-6 + std::abs(b) * 1e-12) << what;
}

// The per-record points of the calculation added up per local day.
std::map<QDate, double> perDay(const QList<ChartData> &points)
{
    std::map<QDate, double> out;
    for (const ChartData &p : points)
        out[p.date.toLocalTime().date()] += p.value;
    return out;
}

// Sorted by date, then value: the record points of a short period in any order.
QList<ChartData> sorted(QList<ChartData> points)
{
    std::sort(points.begin(), points.end(), [](const ChartData &a, const ChartData &b) {
        return a.date != b.date ? a.date < b.date : a.value < b.value;
    });
    return points;
}

void expectSame(const AnalyticsSummary &got, const AnalyticsSummary &want, bool dayPoints)
{
#define NEAR(f) expectNear(got.f, want.f, #f)
    NEAR(ordersNet); NEAR(saleBillsNet); NEAR(returnedSalesNet); NEAR(totalDiscounts); NEAR(totalTax);
    NEAR(netSales); NEAR(purchasesNet); NEAR(returnedPurchasesNet); NEAR(otherExpenses); NEAR(totalCosts);
    NEAR(netProfit); NEAR(cashTotal); NEAR(posTotal); NEAR(cardTotal); NEAR(chequeTotal); NEAR(treasuryTotal);
    NEAR(preSaleAmount); NEAR(preCostAmount); NEAR(otherIncomes); NEAR(salesRounding);
#undef NEAR
    EXPECT_EQ(got.returnedSalesCount, want.returnedSalesCount);
    EXPECT_EQ(got.returnedPurchasesCount, want.returnedPurchasesCount);
    EXPECT_EQ(got.preSaleCount, want.preSaleCount);
    EXPECT_EQ(got.preCostCount, want.preCostCount);

    ASSERT_EQ(got.userSales.size(), want.userSales.size());
    for (qsizetype i = 0; i < got.userSales.size(); ++i) {
        EXPECT_EQ(got.userSales[i].first, want.userSales[i].first) << i;
        expectNear(got.userSales[i].second, want.userSales[i].second, "userSales");
    }
    ASSERT_EQ(got.itemRanking.size(), want.itemRanking.size());
    for (qsizetype i = 0; i < got.itemRanking.size(); ++i) {
        const ItemSaleRank &g = got.itemRanking[i];
        const ItemSaleRank &w = want.itemRanking[i];
        EXPECT_EQ(g.name, w.name) << i;
        EXPECT_EQ(g.category, w.category) << i;
        EXPECT_EQ(g.unit, w.unit) << i;
        EXPECT_EQ(g.isMenuItem, w.isMenuItem) << i;
        expectNear(g.quantity, w.quantity, "quantity");
        expectNear(g.amount, w.amount, "amount");
        expectNear(g.percent, w.percent, "percent");
    }
    for (const auto &[list, wanted] : {std::pair{&got.salesPoints, &want.salesPoints},
                                       std::pair{&got.receiptPoints, &want.receiptPoints}}) {
        const auto a = perDay(*list);
        const auto b = perDay(*wanted);
        ASSERT_EQ(a.size(), b.size());
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
            EXPECT_EQ(i->first, j->first);
            expectNear(i->second, j->second, "chart point");
        }
        if (dayPoints) {
            for (const ChartData &p : *list)
                EXPECT_EQ(p.date.toLocalTime().time(), QTime(12, 0));
        } else {
            EXPECT_EQ(sorted(*list), sorted(*wanted));
        }
    }
}

// `recordByRecord`: with a period that is not made of whole days (the ledger then reads
// every record whole).
void expectSameOverPeriods(const AnalyticsLedger &ledger, const Store &store, bool recordByRecord = true)
{
    const QDateTime now(QDate(2024, 3, 20), QTime(15, 0));
    QList<ReportPeriod> periods{ledger.allTime(now),
                                AnalyticsPeriod::allTime(Store::list(store.orders), Store::list(store.bills),
                                                         Store::list(store.expenses), now),
                                AnalyticsPeriod::forPreset(DatePreset::last7Days, now),
                                AnalyticsPeriod::custom(QDate(2024, 3, 3), QDate(2024, 3, 11)),
                                // Not whole days: worked record by record.
                                {QDateTime(QDate(2024, 3, 4), QTime(9, 30)), QDateTime(QDate(2024, 3, 9), QTime(17, 0))}};
    EXPECT_EQ(periods[0], periods[1]);
    if (!recordByRecord)
        periods.removeLast();
    // The store is rich enough to test every figure.
    const AnalyticsSummary all = store.calculate(periods[0]);
    EXPECT_GT(all.itemRanking.size(), 5);
    EXPECT_GE(all.userSales.size(), 3);
    EXPECT_GT(all.returnedSalesCount + all.returnedPurchasesCount + all.preSaleCount + all.preCostCount, 4);
    EXPECT_GT(all.otherIncomes, 0);
    for (int day = 1; day <= 26; day += 5)
        periods << AnalyticsPeriod::forPreset(DatePreset::today, QDateTime(QDate(2024, 3, day), QTime(8, 0)));
    for (const ReportPeriod &p : periods) {
        SCOPED_TRACE(AnalyticsPeriod::text(p).toStdString());
        const bool wholeDays = p.start.time() == QTime(0, 0) && p.end.time() == QTime(0, 0);
        expectSame(ledger.summary(p), store.calculate(p), wholeDays && p.start.daysTo(p.end) >= 3);
    }
}

} // namespace

TEST(AnalyticsLedger, SameFiguresAsTheCalculationThroughEditsAndDeletes)
{
    for (const quint32 seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        RandomStore random(seed);
        Store store;
        AnalyticsLedger ledger;
        for (int i = 0; i < 400; ++i) {
            const yurn::Key key = keyOf(i);
            switch (random.pick(3)) {
            case 0: ledger.putOrder(key, store.orders[key] = random.order()); break;
            case 1: ledger.putBill(key, store.bills[key] = random.bill()); break;
            default: ledger.putExpense(key, store.expenses[key] = random.expense()); break;
            }
        }
        EXPECT_EQ(ledger.recordCount(), store.orders.size() + store.bills.size() + store.expenses.size());
        expectSameOverPeriods(ledger, store);

        // Edits move records between days and kinds; deletes take them out.
        for (int i = 0; i < 300; ++i) {
            const yurn::Key key = keyOf(random.pick(400));
            const int what = random.pick(4);
            if (auto it = store.orders.find(key); it != store.orders.end()) {
                if (what == 0) {
                    store.orders.erase(it);
                    ledger.putOrder(key, nullptr);
                } else {
                    ledger.putOrder(key, it->second = random.order());
                }
            } else if (auto b = store.bills.find(key); b != store.bills.end()) {
                if (what == 0) {
                    store.bills.erase(b);
                    ledger.putBill(key, nullptr);
                } else {
                    ledger.putBill(key, b->second = random.bill());
                }
            } else if (auto e = store.expenses.find(key); e != store.expenses.end()) {
                if (what == 0) {
                    store.expenses.erase(e);
                    ledger.putExpense(key, nullptr);
                } else {
                    ledger.putExpense(key, e->second = random.expense());
                }
            }
            if (i % 100 == 99)
                expectSameOverPeriods(ledger, store);
        }
        // Deleting a key that is not held changes nothing.
        ledger.putOrder(yurn::Key("missing"), nullptr);
        expectSameOverPeriods(ledger, store);
    }
}

// Who is met first decides the order of users and of ranking entries of equal amounts,
// and their names: it stays right when every new key sorts before all others held, and
// when keys taken out are made again between others.
TEST(AnalyticsLedger, KeysPutBeforeAllOthersKeepTheOrderOfTheBox)
{
    const auto keyAt = [](int n) { return yurn::Key(QStringLiteral("r%1").arg(n, 6, 10, QLatin1Char('0')).toStdString()); };
    RandomStore random(7);
    Store store;
    AnalyticsLedger ledger;
    const auto put = [&](const yurn::Key &key) {
        if (random.pick(3) == 0)
            ledger.putBill(key, store.bills[key] = random.bill());
        else if (random.pick(6) == 0)
            ledger.putExpense(key, store.expenses[key] = random.expense());
        else
            ledger.putOrder(key, store.orders[key] = random.order());
    };
    for (int n = 300; n > 0; --n)
        put(keyAt(n * 1000));
    expectSameOverPeriods(ledger, store);
    // Taken out, then made again in the gaps, each before the ones made just before it.
    for (int n = 2; n <= 300; n += 3) {
        store.takeOut(ledger, keyAt(n * 1000));
    }
    for (int i = 40; i > 0; --i)
        put(keyAt(150 * 1000 + i));
    EXPECT_EQ(ledger.recordCount(), store.orders.size() + store.bills.size() + store.expenses.size());
    expectSameOverPeriods(ledger, store);
}

// The ledger keeps each key in a compact form of its own: integers of every size and
// sign, texts short and long, the program's identifiers (UUIDs in lowercase) and texts
// that only look like them, all in one box, must keep the box's order (who is met first)
// and be found again to be edited and taken out.
TEST(AnalyticsLedger, KeysOfEveryFormKeepTheOrderOfTheBoxAndAreFoundAgain)
{
    std::vector<yurn::Key> keys;
    for (const std::int64_t i : {std::numeric_limits<std::int64_t>::min(), std::int64_t(-1) << 40, std::int64_t(-1),
                                 std::int64_t(0), std::int64_t(1), std::int64_t(1) << 40,
                                 std::numeric_limits<std::int64_t>::max()})
        keys.emplace_back(i);
    for (const char *text : {"", "9", "10", "fifteen-bytes-x", "sixteen-bytes-xy", "0033d200-ad02-11ee-a5c6-020000000006",
                             "0033d200-ad02-11ee-a5c6-02000000000", "0033D200-AD02-11EE-A5C6-020000000006",
                             "0033d200-ad02-11ee-a5c6-02000000000g", "0033d200xad02-11ee-a5c6-020000000006",
                             "ffffffff-ffff-ffff-ffff-ffffffffffff", "00000000-0000-0000-0000-000000000000",
                             "0033d200-ad02-11ee-a5c6-0200000000060"})
        keys.emplace_back(std::string(text));
    keys.emplace_back(std::string(255, 'z'));
    keys.emplace_back(QStringLiteral("سفارش-۱۲").toStdString());
    for (int i = 0; i < 120; ++i) {
        keys.emplace_back(std::int64_t(i * 37 % 101) * (std::int64_t(1) << 55) - (std::int64_t(1) << 61) + i);
        keys.push_back(keyOf(i));
        char uuid[37];
        std::snprintf(uuid, sizeof uuid, "%08x-%04x-11ee-a5c6-%012x", unsigned(i * 2654435761u), unsigned(i * 40503 % 65536),
                      unsigned(i % 7));
        keys.emplace_back(std::string(uuid));
    }
    RandomStore random(41);
    Store store;
    AnalyticsLedger ledger;
    const auto put = [&](const yurn::Key &key) {
        switch (random.pick(3)) {
        case 0: ledger.putOrder(key, store.orders[key] = random.order()); break;
        case 1: ledger.putBill(key, store.bills[key] = random.bill()); break;
        default: ledger.putExpense(key, store.expenses[key] = random.expense()); break;
        }
    };
    const auto drop = [&](const yurn::Key &key) { store.takeOut(ledger, key); };
    // In no order, so that most keys go between others.
    for (std::size_t i = 0; i < keys.size(); ++i)
        put(keys[(i * 97) % keys.size()]);
    ASSERT_EQ(ledger.recordCount(), keys.size());
    expectSameOverPeriods(ledger, store);
    // Every third taken out, every fifth put again (maybe as another kind).
    for (std::size_t i = 0; i < keys.size(); i += 3)
        drop(keys[i]);
    for (std::size_t i = 0; i < keys.size(); i += 5)
        put(keys[i]);
    EXPECT_EQ(ledger.recordCount(), store.orders.size() + store.bills.size() + store.expenses.size());
    expectSameOverPeriods(ledger, store);
    for (const yurn::Key &key : keys)
        drop(key);
    EXPECT_EQ(ledger.recordCount(), 0u);
}

// A ranking entry's first line of a day is kept in few bits: one far into a long order,
// or in a record put after tens of thousands of others that day, must still name the entry
// and place it among those of equal amounts.
TEST(AnalyticsLedger, FirstLinesFarIntoALongOrderOrABusyDayKeepTheirNames)
{
    Store store;
    AnalyticsLedger ledger;
    const DateTime day = at(2024, 3, 5, 10);
    // Many lines of one item, then two items of equal amounts: the one met first leads.
    QList<Item> lines;
    for (int i = 0; i < 70000; ++i)
        lines << line(QStringLiteral("filler"), QStringLiteral("پرکننده"), 10, 1);
    lines << line(QStringLiteral("far-b"), QStringLiteral("دوری ب"), 5000, 1)
          << line(QStringLiteral("far-a"), QStringLiteral("دوری الف"), 5000, 1);
    const yurn::Key long_("long");
    ledger.putOrder(long_, store.orders[long_] = order(day, lines, {pay(PayMethod::cash, 1000)}));
    // A busy day: its last record's lines come after 65,540 others.
    for (int i = 0; i < 65540; ++i) {
        const yurn::Key key(std::int64_t(1000 + i));
        ledger.putExpense(key, store.expenses[key] = expense(at(2024, 3, 6, 9), QStringLiteral("cost"), 10, PayMethod::cash));
    }
    const yurn::Key late("late");
    ledger.putOrder(late, store.orders[late] = order(at(2024, 3, 6, 20),
                                                     {line(QStringLiteral("late-item"), QStringLiteral("دیرهنگام"), 5000, 1),
                                                      line(QStringLiteral("far-a"), QStringLiteral("دوری الف دیگر"), 5000, 1)},
                                                     {}));
    for (const ReportPeriod &p : {AnalyticsPeriod::custom(QDate(2024, 3, 5), QDate(2024, 3, 6)),
                                  AnalyticsPeriod::custom(QDate(2024, 3, 6), QDate(2024, 3, 6)),
                                  AnalyticsPeriod::custom(QDate(2024, 3, 1), QDate(2024, 3, 10))}) {
        SCOPED_TRACE(AnalyticsPeriod::text(p).toStdString());
        const AnalyticsSummary got = ledger.summary(p);
        expectSame(got, store.calculate(p), p.start.daysTo(p.end) >= 3);
        EXPECT_GE(got.itemRanking.size(), 2);
    }
}

TEST(AnalyticsLedger, EmptyLedgerGivesZerosAndTheLast30Days)
{
    AnalyticsLedger ledger;
    const QDateTime now(QDate(2024, 3, 20), QTime(15, 0));
    EXPECT_EQ(ledger.allTime(now), AnalyticsPeriod::forPreset(DatePreset::last30Days, now));
    const AnalyticsSummary s = ledger.summary(ledger.allTime(now));
    EXPECT_EQ(s.netProfit, 0);
    EXPECT_TRUE(s.salesPoints.isEmpty());
    EXPECT_TRUE(s.itemRanking.isEmpty());
    EXPECT_TRUE(s.userSales.isEmpty());
}

namespace {

class LedgerOfTheStore : public testing_store::StoreTest {
protected:
    // The three boxes' records, decoded whole.
    static Store boxes()
    {
        Store s;
        auto orders = YurnBoxes::getOrders();
        for (const yurn::Key &key : orders.keys())
            s.orders[key] = orders.get(key);
        auto bills = YurnBoxes::getBills();
        for (const yurn::Key &key : bills.keys())
            s.bills[key] = bills.get(key);
        auto expenses = YurnBoxes::getExpenses();
        for (const yurn::Key &key : expenses.keys())
            s.expenses[key] = expenses.get(key);
        return s;
    }

    template <class R>
    static std::size_t encoded(const yurn::Box<R> &box)
    {
        std::size_t n = 0;
        const auto &store = box.raw().keystore().store();
        for (auto *node = store.first(); node; node = yurn::IndexableSkipList::next(node))
            n += node->frame.isEncoded();
        return n;
    }
};

} // namespace

TEST_F(LedgerOfTheStore, RecordsReadFromTheirBytesGiveTheSameFigures)
{
    RandomStore random(7);
    for (int i = 0; i < 300; ++i) {
        const yurn::Key key = keyOf(i);
        switch (random.pick(3)) {
        case 0: YurnBoxes::getOrders().put(key, random.order()); break;
        case 1: YurnBoxes::getBills().put(key, random.bill()); break;
        default: YurnBoxes::getExpenses().put(key, random.expense()); break;
        }
    }
    // Enough orders for the reading to take them in several blocks.
    std::vector<std::pair<yurn::Key, std::shared_ptr<Order>>> many;
    for (int i = 0; i < 4500; ++i)
        many.emplace_back(yurn::Key("many-" + std::to_string(i)), random.order());
    YurnBoxes::getOrders().putAll(many);
    testing_store::drainEvents();
    StartUp::shutdown();
    {
        // Orders as older versions stored them, beside the others.
        yurn::YurnImpl older;
        OlderOrderAdapter::registerWith(older);
        auto box = older.openBox<Order>("order_db", storeFolder().toStdString());
        for (int i = 300; i < 360; ++i)
            box.put(keyOf(i), random.order());
        older.closeAll();
    }
    StartUp again;
    again.setAdapterRegistration(&testing_store::registerAdapters);
    ASSERT_TRUE(again.run());

    AnalyticsLedger ledger;
    ASSERT_TRUE(ledger.followStore());
    const std::size_t orderCount = YurnBoxes::getOrders().length();
    EXPECT_GT(orderCount, 4640u);
    // None decoded to be counted.
    EXPECT_EQ(encoded(YurnBoxes::getOrders()), orderCount);
    EXPECT_GT(YurnBoxes::getBills().length(), 90u);
    EXPECT_EQ(encoded(YurnBoxes::getBills()), YurnBoxes::getBills().length());
    EXPECT_GT(YurnBoxes::getExpenses().length(), 90u);
    EXPECT_EQ(encoded(YurnBoxes::getExpenses()), YurnBoxes::getExpenses().length());
    // Figures asked for before any order is read whole: the ranking's names and a period
    // that is not made of whole days read the orders they need from the box.
    const QDateTime now(QDate(2024, 3, 20), QTime(15, 0));
    const ReportPeriod allTime = ledger.allTime(now);
    const ReportPeriod hours{QDateTime(QDate(2024, 3, 4), QTime(9, 30)), QDateTime(QDate(2024, 3, 9), QTime(17, 0))};
    const AnalyticsSummary all = ledger.summary(allTime);
    const AnalyticsSummary someHours = ledger.summary(hours);
    const Store store = boxes();
    expectSame(all, store.calculate(allTime), true);
    expectSame(someHours, store.calculate(hours), false);
    expectSameOverPeriods(ledger, store);

    // Changes through the boxes, older orders among them, reach the ledger as events.
    for (int i = 0; i < 80; ++i) {
        const yurn::Key key = keyOf(random.pick(360));
        if (YurnBoxes::getOrders().containsKey(key)) {
            if (random.pick(3) == 0)
                YurnBoxes::getOrders().deleteKey(key);
            else
                YurnBoxes::getOrders().put(key, random.order());
        } else if (!YurnBoxes::getBills().containsKey(key) && !YurnBoxes::getExpenses().containsKey(key)) {
            YurnBoxes::getOrders().put(key, random.order());
        }
    }
    testing_store::drainEvents();
    expectSameOverPeriods(ledger, boxes());
}

// Orders edited before the start (lines taken out, a line returned, paid in parts later,
// refunded, discounted at the till, their staff changed) and deleted: the box's digest of
// each one's last form gives the figures of the orders decoded whole, the ledger taking
// them from the digests without reading any order.
TEST_F(LedgerOfTheStore, OrdersEditedBeforeTheStartGiveTheFiguresOfTheirLastForm)
{
    RandomStore random(11);
    auto orders = YurnBoxes::getOrders();
    std::vector<yurn::Key> keys;
    for (int i = 0; i < 400; ++i) {
        keys.push_back(keyOf(i));
        orders.put(keys.back(), random.order());
    }
    for (int i = 0; i < 150; ++i) {
        YurnBoxes::getBills().put(keyOf(1000 + i), random.bill());
        YurnBoxes::getExpenses().put(keyOf(2000 + i), random.expense());
    }
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = std::size_t(round); i < keys.size(); i += 3) {
            auto o = std::make_shared<Order>(*orders.get(keys[i]));
            switch (random.pick(6)) {
            case 0: // a line taken out (the last one: an order without lines too)
                o->items.removeLast();
                break;
            case 1: // a line returned
                o->items << line(QStringLiteral("item-4"), QStringLiteral("آیتم 4"), 3000, -1 - random.pick(2));
                break;
            case 2: { // the rest paid on a later day
                Payment p = pay(random.pick(2) ? PayMethod::cash : PayMethod::card, o->payable() / 2);
                p.deliveryDate = at(2024, 3, 27, 10);
                o->payments << p;
                break;
            }
            case 3: // refunded
                o->payments << pay(PayMethod::cash, -1500.5);
                break;
            case 4: // discounted at the till, taxed
                o->payments << pay(PayMethod::discount, 700);
                for (Item &l : o->items)
                    l.tax = 9;
                break;
            default: // another staff user, a line's price corrected
                o->user = person(round ? QStringLiteral("مریم") : QString());
                if (!o->items.isEmpty())
                    o->items.first().sale += 250.5;
                break;
            }
            orders.put(keys[i], o);
        }
    }
    for (std::size_t i = 1; i < keys.size(); i += 7)
        orders.deleteKey(keys[i]);
    testing_store::drainEvents();
    StartUp::shutdown();
    StartUp again;
    again.setAdapterRegistration(&testing_store::registerAdapters);
    ASSERT_TRUE(again.run());

    // Every order's digest holds what the figures take, and none is decoded.
    std::size_t withTotals = 0;
    YurnBoxes::getOrders().raw().forEachDigest([&](const yurn::Key &, const std::shared_ptr<const void> &d) {
        withTotals += d && static_cast<const OrderDigest *>(d.get())->totals();
        return true;
    });
    EXPECT_EQ(withTotals, YurnBoxes::getOrders().length());
    EXPECT_EQ(YurnBoxes::getOrders().length(), keys.size() - (keys.size() + 5) / 7);
    AnalyticsLedger ledger;
    ASSERT_TRUE(ledger.followStore());
    EXPECT_EQ(encoded(YurnBoxes::getOrders()), YurnBoxes::getOrders().length());
    expectSameOverPeriods(ledger, boxes());
}

// The ledger kept for the whole run follows the boxes through adds, edits and deletes,
// and reads the store anew when its boxes were opened again (as after a restore): its
// figures are always those of the records as stored.
TEST_F(LedgerOfTheStore, KeptLedgerFollowsTheStoreAndItsOpeningAgain)
{
    RandomStore random(23);
    for (int i = 0; i < 120; ++i) {
        YurnBoxes::getOrders().put(keyOf(i), random.order());
        YurnBoxes::getBills().put(keyOf(1000 + i), random.bill());
        YurnBoxes::getExpenses().put(keyOf(2000 + i), random.expense());
    }
    testing_store::drainEvents();
    AnalyticsLedger &kept = AnalyticsLedger::shared();
    EXPECT_EQ(&kept, &AnalyticsLedger::shared());
    ASSERT_TRUE(kept.ensureFollowing());
    EXPECT_EQ(kept.recordCount(), 360u);
    expectSameOverPeriods(kept, boxes());

    // Adds, edits and deletes in each box reach it by their events.
    for (int i = 0; i < 40; ++i) {
        YurnBoxes::getOrders().put(keyOf(i * 3), random.order());
        YurnBoxes::getBills().put(keyOf(1000 + i * 3), random.bill());
        YurnBoxes::getExpenses().put(keyOf(3000 + i), random.expense());
    }
    YurnBoxes::getOrders().deleteKey(keyOf(1));
    YurnBoxes::getBills().deleteKey(keyOf(1001));
    YurnBoxes::getExpenses().deleteKey(keyOf(2001));
    testing_store::drainEvents();
    ASSERT_TRUE(kept.ensureFollowing());
    expectSameOverPeriods(kept, boxes());

    // The store opened again, more records put before the ledger is asked: read anew.
    StartUp::shutdown();
    StartUp again;
    again.setAdapterRegistration(&testing_store::registerAdapters);
    ASSERT_TRUE(again.run());
    for (int i = 0; i < 30; ++i)
        YurnBoxes::getBills().put(keyOf(5000 + i), random.bill());
    testing_store::drainEvents();
    ASSERT_TRUE(kept.ensureFollowing());
    EXPECT_EQ(kept.recordCount(), 360u - 3u + 40u + 30u);
    expectSameOverPeriods(kept, boxes());
    StartUp::shutdown();
    EXPECT_FALSE(kept.ensureFollowing()) << "no store open: nothing followed";
    EXPECT_EQ(kept.recordCount(), 0u);
}

// A day is summed again from what the boxes hold: records read from their bytes at the
// start (never decoded whole here: the figures wanted are those of the records put), then
// edited, moved to other days, deleted and put again as another kind through the boxes
// (bills and other expenses among them), while the other records of their days are read
// from their bytes again.
TEST_F(LedgerOfTheStore, DaysSummedAgainFromTheBoxesAfterEditsAndDeletes)
{
    RandomStore random(31);
    Store put; // what was put, as the boxes hold it
    std::vector<yurn::Key> keys;
    const auto putAny = [&](const yurn::Key &key, int kind) {
        switch (kind) {
        case 0: YurnBoxes::getOrders().put(key, put.orders[key] = random.order()); break;
        case 1: YurnBoxes::getBills().put(key, put.bills[key] = random.bill()); break;
        default: YurnBoxes::getExpenses().put(key, put.expenses[key] = random.expense()); break;
        }
    };
    for (int i = 0; i < 360; ++i) {
        keys.push_back(keyOf(i));
        putAny(keys.back(), i % 3);
    }
    testing_store::drainEvents();
    StartUp::shutdown();
    StartUp again;
    again.setAdapterRegistration(&testing_store::registerAdapters);
    ASSERT_TRUE(again.run());

    AnalyticsLedger ledger;
    ASSERT_TRUE(ledger.followStore());
    expectSameOverPeriods(ledger, put, false);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        for (int n = 0; n < 40; ++n) {
            const yurn::Key &key = keys[std::size_t(random.pick(int(keys.size())))];
            const bool drop = random.pick(4) == 0;
            const int kind = put.orders.count(key) ? 0 : put.bills.count(key) ? 1 : put.expenses.count(key) ? 2 : -1;
            if (kind < 0) {
                putAny(key, random.pick(3)); // gone before: back, maybe as another kind
            } else if (!drop) {
                putAny(key, kind);
            } else if (kind == 0) {
                put.orders.erase(key);
                YurnBoxes::getOrders().deleteKey(key);
            } else if (kind == 1) {
                put.bills.erase(key);
                YurnBoxes::getBills().deleteKey(key);
            } else {
                put.expenses.erase(key);
                YurnBoxes::getExpenses().deleteKey(key);
            }
        }
        testing_store::drainEvents();
        expectSameOverPeriods(ledger, put, false);
    }
    // Most records were never decoded whole: their days were summed from their bytes.
    EXPECT_GT(encoded(YurnBoxes::getBills()) + encoded(YurnBoxes::getExpenses()), 100u);
}
