// The analytics report over a large store (50,000 orders, 10,000 bills, 5,000 expenses):
// the first calculation for "all time" and the recompute after one more saved order,
// each by the day-sum ledger the screen uses and, as the reference, record by record
// over the whole boxes (the calculation the ledger replaced).
//
// The store is filled, then opened again, so that its records are held in their stored
// bytes as the program finds them after a start. The figure is the first calculation on
// it (the first pass, as the user gets it, not the best of several); the best of five
// is shown beside it, and the first calculation once more after the record-by-record
// reference has read every record whole.
//
//   build/bench/analytics_bench [--store=plain|realistic] [--folder=DIR] [--memory]
//
// --memory instead reports the memory a kept ledger holds (as the program keeps it for
// the run): the process's own memory (RssAnon) before the ledger reads the boxes, after
// it has read them and summed today, and after its first "all time" calculation.
//
// --folder takes the boxes of a store filled before (startup_bench --folder DIR/..
// leaves one in DIR) instead of filling one: they are copied into a temporary folder
// first, as the bench writes to its store.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "bench_store_fill.h"
#include "constants/start_up.h"
#include "models/bill.h"
#include "models/order.h"
#include "models/payment.h"
#include "models/register_adapters.h"
#include "registry/yurn.h"
#include "screens/analytics/services/analytics_calculator.h"
#include "screens/analytics/services/analytics_ledger.h"
#include "services/address.h"
#include "services/yurn_boxes.h"

namespace {

constexpr int kOrders = 50000;
constexpr int kBills = 10000;
constexpr int kExpenses = 5000;

using Clock = std::chrono::steady_clock;
double firstLedgerCold = 0, firstLedger = 0, firstLedgerDecoded = 0, firstRecords = 0, firstRecordsCold = 0, recomputeLedger = 0, recomputeRecords = 0;


double ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }
double best(double sofar, double now) { return sofar == 0 ? now : std::min(sofar, now); }

DateTime minutesFrom2023(std::int64_t minutes)
{
    return DateTimes::fromMicros(DateTimes::micros(DateTimes::local(2023, 1, 1, 8)) + minutes * 60 * 1000000);
}

std::shared_ptr<Order> makeOrder(int i)
{
    auto order = std::make_shared<Order>();
    order->orderId = QStringLiteral("o%1").arg(i);
    order->orderDate = minutesFrom2023(std::int64_t(i) * 10);
    for (int l = 0; l < 5; ++l) {
        Item line;
        line.itemId = QStringLiteral("item%1").arg((i * 7 + l) % 2000);
        line.itemName = QStringLiteral("آیتم %1").arg((i * 7 + l) % 2000);
        line.sale = 50000 + l * 1000;
        line.quantity = 1 + l % 3;
        line.discount = l == 0 ? 10.0 : 0.0;
        order->items.append(line);
    }
    Payment cash;
    cash.method = QStringLiteral("cash");
    cash.amount = 100000;
    order->payments.append(cash);
    User user;
    user.name = QStringLiteral("staff %1").arg(i % 8);
    order->user = user;
    return order;
}

std::shared_ptr<Bill> makeBill(int i)
{
    auto bill = std::make_shared<Bill>();
    bill->billId = QStringLiteral("b%1").arg(i);
    bill->billDate = minutesFrom2023(std::int64_t(i) * 50);
    bill->type = i % 3 == 0 ? QStringLiteral("sale") : QStringLiteral("cost");
    bill->isReturned = i % 17 == 0;
    for (int l = 0; l < 4; ++l) {
        Purchase line;
        line.wareId = QStringLiteral("ware%1").arg((i + l) % 500);
        line.wareName = QStringLiteral("کالا %1").arg((i + l) % 500);
        line.price = 20000;
        line.quantity = 2;
        bill->purchases.append(line);
    }
    Payment atm;
    atm.method = QStringLiteral("atm");
    atm.amount = 40000;
    bill->payments.append(atm);
    return bill;
}

std::shared_ptr<Payment> makeExpense(int i)
{
    auto expense = std::make_shared<Payment>();
    expense->paymentId = QStringLiteral("e%1").arg(i);
    expense->deliveryDate = minutesFrom2023(std::int64_t(i) * 100);
    expense->type = i % 5 == 0 ? QStringLiteral("sale") : QStringLiteral("cost");
    expense->amount = 150000;
    return expense;
}

template <class R, class Id>
void putAll(yurn::Box<R> box, int count, std::shared_ptr<R> (*make)(int), Id id)
{
    std::vector<std::pair<yurn::Key, std::shared_ptr<R>>> entries;
    for (int i = 0; i < count; ++i) {
        auto r = make(i);
        entries.emplace_back(yurn::Key(id(*r).toStdString()), r);
    }
    box.putAll(entries);
}

void fillPlain()
{
    putAll(YurnBoxes::getOrders(), kOrders, &makeOrder, [](const Order &r) { return r.orderId; });
    putAll(YurnBoxes::getBills(), kBills, &makeBill, [](const Bill &r) { return r.billId; });
    putAll(YurnBoxes::getExpenses(), kExpenses, &makeExpense, [](const Payment &r) { return r.paymentId; });
}

QDateTime now() { return QDateTime(QDate(2025, 1, 10), QTime(12, 0)); }

// The screen opening on "all time": the ledger reads the boxes and sums every day.
void firstCalculation(benchmark::State &state, double &fastest, double *firstPass = nullptr)
{
    for (auto _ : state) {
        const auto t = Clock::now();
        AnalyticsLedger ledger;
        ledger.followStore();
        const double read = ms(t);
        const AnalyticsSummary s = ledger.summary(ledger.allTime(now()));
        if (firstPass && *firstPass == 0)
            *firstPass = ms(t);
        fastest = best(fastest, ms(t));
        state.counters["reading_ms"] = read;
        state.counters["summing_ms"] = ms(t) - read;
        benchmark::DoNotOptimize(s.netProfit);
    }
}

// On the store just opened: the records in their stored bytes.
void BM_FirstCalculationAllTime(benchmark::State &state) { firstCalculation(state, firstLedger, &firstLedgerCold); }
BENCHMARK(BM_FirstCalculationAllTime)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same record by record, as the screen did before the ledger.
void BM_FirstCalculationRecordByRecord(benchmark::State &state)
{
    for (auto _ : state) {
        const auto t = Clock::now();
        const auto orders = YurnBoxes::getOrders().values();
        const auto bills = YurnBoxes::getBills().values();
        const auto expenses = YurnBoxes::getExpenses().values();
        const AnalyticsSummary s = AnalyticsCalculator::calculate(
            orders, bills, expenses, AnalyticsPeriod::allTime(orders, bills, expenses, now()));
        if (firstRecordsCold == 0)
            firstRecordsCold = ms(t); // the first pass reads every record whole
        firstRecords = best(firstRecords, ms(t));
        benchmark::DoNotOptimize(s.netProfit);
    }
}
BENCHMARK(BM_FirstCalculationRecordByRecord)->Unit(benchmark::kMillisecond)->Iterations(5);

// After the reference above has read every record whole.
void BM_FirstCalculationAllTimeRecordsRead(benchmark::State &state) { firstCalculation(state, firstLedgerDecoded); }
BENCHMARK(BM_FirstCalculationAllTimeRecordsRead)->Unit(benchmark::kMillisecond)->Iterations(5);

int next = kOrders * 2;

// One more order saved: its change event reaches the ledger, and the period is summed.
void BM_RecomputeAfterOneOrder(benchmark::State &state)
{
    AnalyticsLedger ledger;
    ledger.followStore();
    const ReportPeriod period = ledger.allTime(now());
    for (auto _ : state) {
        state.PauseTiming();
        auto order = makeOrder(next++);
        order->orderDate = minutesFrom2023(next % (kOrders * 10));
        YurnBoxes::getOrders().put(order->orderId.toStdString(), order);
        state.ResumeTiming();
        const auto t = Clock::now();
        QCoreApplication::processEvents();
        const AnalyticsSummary s = ledger.summary(period);
        recomputeLedger = best(recomputeLedger, ms(t));
        benchmark::DoNotOptimize(s.netProfit);
    }
}
BENCHMARK(BM_RecomputeAfterOneOrder)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_RecomputeRecordByRecord(benchmark::State &state)
{
    const ReportPeriod period = AnalyticsPeriod::allTime(YurnBoxes::getOrders().values(), YurnBoxes::getBills().values(),
                                                         YurnBoxes::getExpenses().values(), now());
    for (auto _ : state) {
        state.PauseTiming();
        auto order = makeOrder(next++);
        YurnBoxes::getOrders().put(order->orderId.toStdString(), order);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        const auto t = Clock::now();
        AnalyticsSummary s = AnalyticsCalculator::calculate(YurnBoxes::getOrders().values(), YurnBoxes::getBills().values(),
                                                            YurnBoxes::getExpenses().values(), period);
        recomputeRecords = best(recomputeRecords, ms(t));
        benchmark::DoNotOptimize(s.netProfit);
    }
}
BENCHMARK(BM_RecomputeRecordByRecord)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    BenchStore::Kind kind = BenchStore::kindFromArguments(argc, argv);
    const QString folder = BenchStore::optionFromArguments(argc, argv, "folder");
    const bool memoryOnly = !BenchStore::optionFromArguments(argc, argv, "memory", "yes").isEmpty();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    std::unique_ptr<StartUp> store;
    if (!folder.isEmpty()) {
        if (!BenchStore::copyStore(dir, folder))
            return 1;
        kind = BenchStore::Kind::realistic;
    } else {
        store = BenchStore::openStore(dir);
        if (!store)
            return 1;
        if (kind == BenchStore::Kind::plain)
            fillPlain();
        else
            BenchStore::fill(kind, kOrders, 0);
        QCoreApplication::processEvents();
    }
    // Opened again, as after a start: the records are held in their stored bytes.
    StartUp::shutdown();
    store = BenchStore::openStore(dir);
    if (!store)
        return 1;
    if (memoryOnly) {
        // The ledger kept as the program keeps it: read, then asked for today, then all time.
        const long before = BenchStore::statusKb("RssAnon");
        auto t = Clock::now();
        AnalyticsLedger kept;
        kept.followStore();
        benchmark::DoNotOptimize(kept.summary(AnalyticsPeriod::forPreset(DatePreset::today, now())).netProfit);
        const double readMs = ms(t);
        const long read = BenchStore::statusKb("RssAnon");
        t = Clock::now();
        benchmark::DoNotOptimize(kept.summary(kept.allTime(now())).netProfit);
        const double allMs = ms(t);
        const long all = BenchStore::statusKb("RssAnon");
        std::printf("own memory (RssAnon) before the ledger: %.1f MB\n", before / 1024.0);
        std::printf("read and today summed:   %8.2f ms, %.1f MB (+%.1f MB)\n", readMs, read / 1024.0,
                    (read - before) / 1024.0);
        std::printf("all time summed after:   %8.2f ms, %.1f MB (+%.1f MB)\n", allMs, all / 1024.0,
                    (all - before) / 1024.0);
        StartUp::shutdown();
        Address::setBaseFolders(std::nullopt);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nstore: %s\n  (%s); %zu orders, %zu bills, %zu expenses\n",
                kind == BenchStore::Kind::plain ? "plain (this bench's own)" : qPrintable(BenchStore::openedFill()),
                BenchStore::name(kind),
                YurnBoxes::getOrders().length(), YurnBoxes::getBills().length(), YurnBoxes::getExpenses().length());
    std::printf("%-48s %10s %14s %8s %s\n", "measure", "ledger", "record-by-rec.", "ratio", "target");
    // The figure: the first calculation after the start, as the user gets it.
    std::printf("%-48s %8.2fms %12.2fms %7.3fx %s -> %s\n", "all time, first calculation after the start",
                firstLedgerCold, firstRecordsCold, firstLedgerCold / firstRecordsCold, "< 100 ms",
                firstLedgerCold < 100 ? "met" : "not met");
    std::printf("%-48s %8.2fms %12.2fms %7.3fx\n", "all time, best of five calculations", firstLedger, firstRecords,
                firstLedger / firstRecords);
    std::printf("%-48s %8.2fms %12.2fms %7.3fx %s\n", "all time, first calculation, records read whole",
                firstLedgerDecoded, firstRecords, firstLedgerDecoded / firstRecords, "< 100 ms");
    std::printf("%-48s %8.2fms %12.2fms %7.3fx %s\n", "recompute after one saved order", recomputeLedger,
                recomputeRecords, recomputeLedger / recomputeRecords, "< 16 ms");
    StartUp::shutdown();
    Address::setBaseFolders(std::nullopt);
    return 0;
}
