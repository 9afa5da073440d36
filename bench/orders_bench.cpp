// The order area's two costs that users feel:
//   * saving a 10-line order with its stock effect (journal, wares, order; every step
//     durable), shown also as a multiple of one raw write + fdatasync on the same disk;
//   * rebuilding the order history over 50,000 stored orders: search, sort, filter,
//     count and sum, as every change of "order_db" makes the screen do (one order is
//     stored anew before each rebuild, outside the timing); the cold case is the
//     screen's first build, also right after "order_db" was opened again from its file;
//   * rebuilding the open-orders board over the same 50,000 orders (one in 500 still
//     owes something).
//   * the open-orders board's first build in a program just started (realistic store):
//     each run a fresh process of this bench that starts on a copy of the store, as the
//     program does, and builds the board twice, the second time after "order_db" was
//     opened again (BM_RebuildBoard50k/1's case): the first over the second tells what the
//     first open after a start costs beyond any other.
// Each runs on one of two stores of 50,000 orders:
//   plain:     orders of two bare lines (no recipe copies, no price history), 200 wares;
//   realistic: the bench store library's (bench_store_fill.h) cafe of two years, orders of
//              five lines each made by the order editor's line form, the last 20 open.
// --part=FRACTION scales the store's orders (and the realistic store's bills, expenses and
// customers): 0.25 is a quarter of the two years, 2 twice them (50,000 orders by default).
// Run by hand: build-release/bench/orders_bench [--store=plain|realistic] [--part=FRACTION]
//              [--first-runs=N] (the first open's runs, 7 by default)
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

#include "bench_store_fill.h"
#include "constants/start_up.h"
#include "models/register_adapters.h"
#include "models/order.h"
#include "models/raw_ware.h"
#include "providers/filter_provider.h"
#include "registry/yurn.h"
#include "common/time/clock.h"
#include "screens/orders_screen/services/order_board.h"
#include "screens/orders_screen/services/order_filter.h"
#include "screens/orders_screen/services/order_list_index.h"
#include "screens/orders_screen/services/order_tools.h"
#include "services/address.h"
#include "services/stocked_save/stocked_save.h"
#include "services/yurn_boxes.h"

namespace {

class DropExecutor : public yurn::Executor {
public:
    void post(std::function<void()>) override {}
};

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

BenchStore::Kind storeKind = BenchStore::Kind::plain;
double storePart = 1;   // --part
int orderCount = 50000; // the store's orders at that part
std::unique_ptr<StartUp> startUp; // the realistic store's boxes, opened as the program does
std::string boxFolder;            // where "order_db" lies
int firstRuns = 7;                // --first-runs

// The key of the i-th stored order and the id of the i-th raw ware (of 200) in the store.
yurn::Key orderKey(std::int64_t i)
{
    return storeKind == BenchStore::Kind::plain ? QStringLiteral("h%1").arg(i).toStdString()
                                                : QStringLiteral("order-%1").arg(i, 6, 10, QLatin1Char('0')).toStdString();
}

QString wareId(int i)
{
    return storeKind == BenchStore::Kind::plain ? QStringLiteral("w%1").arg(i)
                                                : QStringLiteral("ware-%1").arg(i, 5, 10, QLatin1Char('0'));
}

void openStore()
{
    static bool open = false;
    if (open)
        return;
    open = true;
    if (storeKind == BenchStore::Kind::realistic) {
        startUp = BenchStore::openStore(folder());
        if (!startUp) {
            std::fprintf(stderr, "the store did not open\n");
            std::exit(1);
        }
        yurn::Yurn::setExecutor(std::make_shared<DropExecutor>());
        boxFolder = Address::yurnDirectory().value_or(QString()).toStdString();
        if (storePart == 1)
            BenchStore::fill(storeKind, orderCount, 0);
        else
            BenchStore::fillPart(storeKind, storePart, 0);
        return;
    }
    yurn::Yurn::setExecutor(std::make_shared<DropExecutor>());
    RecordAdapters::registerAllAdapters();
    boxFolder = folder().path().toStdString();
    yurn::Yurn::openBox<RawWare>(YurnBoxes::wareDb, boxFolder);
    yurn::Yurn::openBox<Order>(YurnBoxes::orderDb, boxFolder);
    std::vector<std::pair<yurn::Key, std::shared_ptr<RawWare>>> wares;
    for (int i = 0; i < 200; ++i) {
        auto w = std::make_shared<RawWare>();
        w->wareId = wareId(i);
        w->wareName = QStringLiteral("ware %1").arg(i);
        w->quantity = 1e9;
        wares.emplace_back(w->wareId.toStdString(), w);
    }
    YurnBoxes::getRawWare().putAll(wares);
}

Item line(int i)
{
    Item l;
    l.itemId = QStringLiteral("item%1").arg(i);
    l.itemName = QStringLiteral("آیتم %1").arg(i);
    l.quantity = 1 + i % 3;
    l.sale = 50000 + 1000 * i;
    RawWare a, b;
    a.wareId = wareId(i * 7 % 200);
    a.demand = 0.25;
    b.wareId = wareId(i * 13 % 200);
    b.demand = 0.5;
    l.ingredients = {a, b};
    return l;
}

double rawWriteSyncSeconds()
{
    const std::string path = folder().filePath(QStringLiteral("raw.bin")).toStdString();
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_APPEND, 0644);
    std::string block(600, 'x');
    const int n = 30;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
        if (::write(fd, block.data(), block.size()) < 0)
            break;
        ::fdatasync(fd);
    }
    const auto end = std::chrono::steady_clock::now();
    ::close(fd);
    return std::chrono::duration<double>(end - start).count() / n;
}

void BM_RawWriteFdatasync(benchmark::State &state)
{
    openStore();
    for (auto _ : state)
        benchmark::DoNotOptimize(rawWriteSyncSeconds());
    state.SetLabel("30 raw writes of 600 bytes, each followed by fdatasync");
}
BENCHMARK(BM_RawWriteFdatasync)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveTenLineOrderWithStock(benchmark::State &state)
{
    openStore();
    const double raw = rawWriteSyncSeconds();
    std::int64_t n = 0;
    double total = 0;
    for (auto _ : state) {
        auto o = std::make_shared<Order>();
        o->orderId = QStringLiteral("bench-%1").arg(n % 50);
        o->billNumber = n;
        for (int i = 0; i < 10; ++i)
            o->items.append(line(i + int(n % 5)));
        const auto start = std::chrono::steady_clock::now();
        StockedSave::saveOrder(o);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++n;
    }
    state.counters["x_raw_sync"] = (total / double(n)) / raw;
    state.counters["raw_sync_ms"] = raw * 1000;
}
BENCHMARK(BM_SaveTenLineOrderWithStock)->Unit(benchmark::kMillisecond)->Iterations(200);

// Closes "order_db" and opens it again from its file, as a new start would find it.
void reopenOrders()
{
    YurnBoxes::getOrders().close();
    yurn::Yurn::openBox<Order>(YurnBoxes::orderDb, boxFolder);
}

// The plain store's orders (the realistic store has its own from the start).
void fillHistory()
{
    static bool filled = false;
    if (filled || storeKind != BenchStore::Kind::plain)
        return;
    filled = true;
    std::vector<std::pair<yurn::Key, std::shared_ptr<Order>>> batch;
    for (int i = 0; i < orderCount; ++i) {
        auto o = std::make_shared<Order>();
        o->orderId = QStringLiteral("h%1").arg(i);
        o->billNumber = i;
        o->tableNumber = i % 30;
        o->items = {line(i % 9), line(i % 4)};
        o->orderDate = DateTimes::local(2025, 1 + i % 12, 1 + i % 28, i % 24);
        o->modifiedDate = o->orderDate;
        if (i % 500 != 0) { // settled
            Payment paid;
            paid.method = PayMethod::cash;
            paid.amount = o->payable();
            o->payments = {paid};
        }
        batch.emplace_back(o->orderId.toStdString(), o);
        if (batch.size() == 5000) {
            YurnBoxes::getOrders().putAll(batch);
            batch.clear();
        }
    }
}

// What OrderScreen::rebuild does with its index: its model reads the orders of the rows
// as they come into view, so the rebuild itself keeps only their keys.
std::size_t rebuild(OrderListIndex &index, const FilterProvider &filter)
{
    index.refresh();
    const auto &searched = index.search(QString(), QStringLiteral("تاریخ ویرایش"));
    double sum = 0;
    std::vector<yurn::Key> shown;
    shown.reserve(searched.size());
    for (const OrderRow *row : searched) {
        sum += row->payable;
        if (OrderListIndex::passes(filter, *row))
            shown.push_back(row->key());
    }
    benchmark::DoNotOptimize(sum);
    return shown.size();
}

void BM_RebuildHistory50k(benchmark::State &state)
{
    openStore();
    fillHistory();
    FilterProvider filter;
    filter.payableFilter = ButtonLogic::only(ButtonLogic::Segment::unsettled);
    OrderListIndex index;
    rebuild(index, filter); // the screen is open
    std::int64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto changed = std::make_shared<Order>(*YurnBoxes::getOrders().get(orderKey(n * 7919 % orderCount)));
        changed->items[0].quantity += 1;
        YurnBoxes::getOrders().put(changed->orderId.toStdString(), changed);
        ++n;
        state.ResumeTiming();
        benchmark::DoNotOptimize(rebuild(index, filter));
    }
    state.counters["orders"] = double(YurnBoxes::getOrders().length());
    state.counters["read_again"] = double(index.lastReadCount());
}
BENCHMARK(BM_RebuildHistory50k)->Unit(benchmark::kMillisecond);

// The rebuild's steps on their own, for finding where its time goes.
void BM_RebuildHistory50kSteps(benchmark::State &state)
{
    openStore();
    fillHistory();
    FilterProvider filter;
    filter.payableFilter = ButtonLogic::only(ButtonLogic::Segment::unsettled);
    OrderListIndex index;
    rebuild(index, filter);
    const int step = int(state.range(0));
    for (auto _ : state) {
        if (step == 0) {
            benchmark::DoNotOptimize(index.refresh().size());
        } else if (step == 1) {
            benchmark::DoNotOptimize(index.search(QString(), QStringLiteral("تاریخ ویرایش")).size());
        } else {
            std::vector<yurn::Key> shown;
            shown.reserve(index.rows().size());
            for (const OrderRow &row : index.rows())
                if (OrderListIndex::passes(filter, row))
                    shown.push_back(row.key());
            benchmark::DoNotOptimize(shown.size());
        }
    }
    state.SetLabel(step == 0 ? "refresh" : step == 1 ? "search and sort" : "filter into the model's list");
}
BENCHMARK(BM_RebuildHistory50kSteps)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_RebuildHistory50kCold(benchmark::State &state)
{
    openStore();
    fillHistory();
    FilterProvider filter;
    filter.payableFilter = ButtonLogic::only(ButtonLogic::Segment::unsettled);
    for (auto _ : state) {
        OrderListIndex index;
        benchmark::DoNotOptimize(rebuild(index, filter));
    }
}
BENCHMARK(BM_RebuildHistory50kCold)->Unit(benchmark::kMillisecond);

// The first build right after "order_db" was opened again: the orders are still coded in
// the file's bytes and the rows come from the digests made at opening.
void BM_RebuildHistory50kAfterOpening(benchmark::State &state)
{
    openStore();
    fillHistory();
    FilterProvider filter;
    filter.payableFilter = ButtonLogic::only(ButtonLogic::Segment::unsettled);
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    double refreshMs = 0, searchMs = 0, filterMs = 0;
    OrderListIndex index;
    for (auto _ : state) {
        state.PauseTiming();
        index = OrderListIndex(); // the last build's rows go before the box is opened again
        reopenOrders();
        state.ResumeTiming();
        // The rebuild's steps timed one by one: the rows taken, searched and sorted, filtered.
        const auto t0 = Clock::now();
        index.refresh();
        const auto t1 = Clock::now();
        const auto &searched = index.search(QString(), QStringLiteral("تاریخ ویرایش"));
        const auto t2 = Clock::now();
        double sum = 0;
        std::vector<yurn::Key> shown;
        shown.reserve(searched.size());
        for (const OrderRow *row : searched) {
            sum += row->payable;
            if (OrderListIndex::passes(filter, *row))
                shown.push_back(row->key());
        }
        const auto t3 = Clock::now();
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(shown.size());
        refreshMs += ms(t0, t1);
        searchMs += ms(t1, t2);
        filterMs += ms(t2, t3);
    }
    const double n = double(std::max<std::int64_t>(1, state.iterations()));
    state.counters["refresh_ms"] = refreshMs / n;
    state.counters["search_ms"] = searchMs / n;
    state.counters["filter_ms"] = filterMs / n;
}
BENCHMARK(BM_RebuildHistory50kAfterOpening)->Unit(benchmark::kMillisecond);

// Searching the history as a person types into its search field: an item name letter by
// letter, then an order number. Arg 0: the index searched before (the rows' search state
// warm); arg 1: the first search of an index just built.
void BM_SearchHistory50k(benchmark::State &state)
{
    openStore();
    fillHistory();
    const QStringList typed = {QStringLiteral("آ"), QStringLiteral("آی"), QStringLiteral("آیت"),
                               QStringLiteral("آیتم ۳"), QStringLiteral("12")};
    const bool cold = state.range(0) == 1;
    OrderListIndex index;
    index.refresh();
    std::size_t found = 0;
    for (const QString &q : typed)
        found += index.search(q, QStringLiteral("تاریخ ویرایش")).size();
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            index = OrderListIndex();
            index.refresh();
            state.ResumeTiming();
            benchmark::DoNotOptimize(index.search(typed.front(), QStringLiteral("تاریخ ویرایش")).size());
            continue;
        }
        for (const QString &q : typed)
            benchmark::DoNotOptimize(index.search(q, QStringLiteral("تاریخ ویرایش")).size());
    }
    state.counters["found"] = double(found);
    state.SetLabel(cold ? "first search of a new index" : "five searches typed in turn");
}
BENCHMARK(BM_SearchHistory50k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// What PresentOrderScreen::rebuild does: the rows of its index grouped by day, searched
// and filtered; its cards read their orders as they come into view.
std::size_t rebuildBoard(OrderListIndex &index, const FilterProvider &filter)
{
    const OrderBoardRows groups = OrderBoardRows::group(index.refresh(), Clock::now());
    std::size_t shown = 0;
    for (const OrderRow *row : OrderListIndex::search(groups.of(OrderDateFilterTab::all), QString(), QString()))
        shown += OrderListIndex::passes(filter, *row);
    return shown;
}

// Arg 0: the board open while one order is stored anew before each rebuild (outside the
// timing); arg 1: its first build right after "order_db" was opened again from its file.
void BM_RebuildBoard50k(benchmark::State &state)
{
    openStore();
    fillHistory();
    const bool afterOpening = state.range(0) != 0;
    FilterProvider filter;
    OrderListIndex index;
    rebuildBoard(index, filter); // the screen is open
    std::size_t shown = 0;
    std::int64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (afterOpening) {
            reopenOrders();
            index = OrderListIndex();
        } else {
            auto changed = std::make_shared<Order>(*YurnBoxes::getOrders().get(orderKey(n * 7919 % orderCount)));
            changed->items[0].quantity += 1;
            YurnBoxes::getOrders().put(changed->orderId.toStdString(), changed);
            ++n;
        }
        state.ResumeTiming();
        shown = rebuildBoard(index, filter);
        benchmark::DoNotOptimize(shown);
    }
    state.counters["open_orders"] = double(shown);
    state.SetLabel(afterOpening ? "right after opening" : "one order stored anew before each");
}
BENCHMARK(BM_RebuildBoard50k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A program just started on the store copied into `folder` (a fresh process of this bench):
// the board built, then "order_db" opened again and the board built once more; prints the
// two times (ms) and the open orders. The exit code tells whether the store opened.
int firstBoardOpen(const QString &folder)
{
    Address::setBaseFolders(Address::BaseFolders{folder + QStringLiteral("/documents"), folder + QStringLiteral("/downloads")});
    auto start = std::make_unique<StartUp>();
    start->setAdapterRegistration([] {
        yurn::Yurn::instance().resetAdapters();
        RecordAdapters::registerAllAdapters();
    });
    if (!start->run()) {
        std::fprintf(stderr, "the copied store did not open\n");
        return 1;
    }
    yurn::Yurn::setExecutor(std::make_shared<DropExecutor>());
    boxFolder = Address::yurnDirectory().value_or(QString()).toStdString();
    using Clock = std::chrono::steady_clock;
    FilterProvider filter;
    OrderListIndex index;
    const auto t0 = Clock::now();
    const std::size_t shown = rebuildBoard(index, filter);
    const auto t1 = Clock::now();
    index = OrderListIndex();
    reopenOrders();
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(rebuildBoard(index, filter));
    const auto t3 = Clock::now();
    const auto ms = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    std::printf("first-board-open %.3f %.3f %zu\n", ms(t0, t1), ms(t2, t3), shown);
    std::fflush(stdout);
    StartUp::shutdown();
    start.reset();
    Address::setBaseFolders(std::nullopt);
    return 0;
}

// The board's first build after a start (see the head of this file), --first-runs runs:
// the median and the slowest of the first build and of its ratio to the second.
void BM_BoardFirstOpenAfterStart(benchmark::State &state)
{
    openStore();
    if (storeKind != BenchStore::Kind::realistic) {
        state.SkipWithError("the realistic store only (--store=realistic)");
        return;
    }
    static QTemporaryDir copy;
    static bool copied = false;
    if (!copied) {
        copied = BenchStore::copyStore(copy, QString::fromStdString(boxFolder));
        // copyStore points the program's folders at the copy: back to the bench's own.
        Address::setBaseFolders(Address::BaseFolders{folder().filePath(QStringLiteral("documents")),
                                                     folder().filePath(QStringLiteral("downloads"))});
        if (!copied) {
            state.SkipWithError("the store could not be copied");
            return;
        }
    }
    std::vector<double> firsts, ratios;
    double again = 0, openOrders = 0;
    for (auto _ : state) {
        for (int run = 0; run < firstRuns; ++run) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--first-board-open=") + copy.path()});
            if (!child.waitForFinished(600000) || child.exitCode() != 0) {
                state.SkipWithError("a run did not finish");
                return;
            }
            QList<QByteArray> words;
            for (const QByteArray &line : child.readAllStandardOutput().split('\n'))
                if (line.startsWith("first-board-open "))
                    words = line.trimmed().split(' ');
            if (words.size() != 4) {
                state.SkipWithError("a run said nothing");
                return;
            }
            firsts.push_back(words[1].toDouble());
            ratios.push_back(words[1].toDouble() / words[2].toDouble());
            again += words[2].toDouble();
            openOrders = words[3].toDouble();
        }
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
    };
    state.counters["first_ms"] = median(firsts);
    state.counters["first_worst_ms"] = firsts.empty() ? 0 : *std::max_element(firsts.begin(), firsts.end());
    state.counters["again_ms"] = firsts.empty() ? 0 : again / double(firsts.size());
    state.counters["x_again"] = median(ratios);
    state.counters["x_again_worst"] = ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end());
    state.counters["open_orders"] = openOrders;
    state.SetLabel(QStringLiteral("%1 runs, each a fresh process").arg(firsts.size()).toStdString());
}
BENCHMARK(BM_BoardFirstOpenAfterStart)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same over the list rules without the index (as the history rebuilt before it kept
// its rows; the open-orders board still works this way over its open orders).
void BM_RebuildHistory50kWithoutIndex(benchmark::State &state)
{
    openStore();
    fillHistory();
    FilterProvider filter;
    filter.payableFilter = ButtonLogic::only(ButtonLogic::Segment::unsettled);
    for (auto _ : state) {
        const auto searched =
            OrderTools::filterList(OrderTools::storedOrders(), QString(), QStringLiteral("تاریخ ویرایش"));
        double sum = 0;
        std::vector<std::shared_ptr<Order>> shown;
        for (const auto &o : searched) {
            sum += OrderTools::roundedPayable(*o);
            if (OrderFilter::passes(filter, *o))
                shown.push_back(o);
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(shown.size());
    }
}
BENCHMARK(BM_RebuildHistory50kWithoutIndex)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (const QString store = BenchStore::optionFromArguments(argc, argv, "first-board-open"); !store.isEmpty()) {
        QCoreApplication app(argc, argv);
        return firstBoardOpen(store);
    }
    if (const QString runs = BenchStore::optionFromArguments(argc, argv, "first-runs"); !runs.isEmpty())
        firstRuns = std::max(1, runs.toInt());
    storeKind = BenchStore::kindFromArguments(argc, argv);
    if (const QString part = BenchStore::optionFromArguments(argc, argv, "part"); !part.isEmpty()) {
        storePart = part.toDouble();
        if (!(storePart > 0)) {
            std::fprintf(stderr, "--part takes a fraction above 0\n");
            return 2;
        }
        orderCount = std::max(1, static_cast<int>(50000 * storePart));
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nstore: %s\n  (%s); %zu orders\n",
                startUp ? qPrintable(BenchStore::openedFill()) : "plain (this bench's own)", BenchStore::name(storeKind),
                YurnBoxes::isOpen(YurnBoxes::orderDb) ? YurnBoxes::getOrders().length() : std::size_t(0));
    if (startUp) {
        StartUp::shutdown();
        startUp.reset();
        Address::setBaseFolders(std::nullopt);
    } else {
        yurn::Yurn::instance().closeAll();
    }
    return 0;
}
