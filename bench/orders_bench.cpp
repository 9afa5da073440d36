// The order area's two costs that users feel:
//   * saving a 10-line order with its stock effect (journal, wares, order; every step
//     durable), shown also as a multiple of one raw write + fdatasync on the same disk;
//   * rebuilding the order history over 50,000 stored orders: search, sort, filter,
//     count and sum, as every change of "order_db" makes the screen do (one order is
//     stored anew before each rebuild, outside the timing); the cold case is the
//     screen's first build, also right after "order_db" was opened again from its file;
//   * rebuilding the open-orders board over the same 50,000 orders (one in 500 still
//     owes something).
// Run by hand: build/bench/orders_bench
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <fcntl.h>
#include <unistd.h>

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

void openStore()
{
    static bool open = false;
    if (open)
        return;
    open = true;
    yurn::Yurn::setExecutor(std::make_shared<DropExecutor>());
    RecordAdapters::registerAllAdapters();
    const std::string path = folder().path().toStdString();
    yurn::Yurn::openBox<RawWare>(YurnBoxes::wareDb, path);
    yurn::Yurn::openBox<Order>(YurnBoxes::orderDb, path);
    std::vector<std::pair<yurn::Key, std::shared_ptr<RawWare>>> wares;
    for (int i = 0; i < 200; ++i) {
        auto w = std::make_shared<RawWare>();
        w->wareId = QStringLiteral("w%1").arg(i);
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
    a.wareId = QStringLiteral("w%1").arg(i * 7 % 200);
    a.demand = 0.25;
    b.wareId = QStringLiteral("w%1").arg(i * 13 % 200);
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
    yurn::Yurn::openBox<Order>(YurnBoxes::orderDb, folder().path().toStdString());
}

void fillHistory()
{
    static bool filled = false;
    if (filled)
        return;
    filled = true;
    std::vector<std::pair<yurn::Key, std::shared_ptr<Order>>> batch;
    for (int i = 0; i < 50000; ++i) {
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
        auto changed = std::make_shared<Order>(*YurnBoxes::getOrders().get(QStringLiteral("h%1").arg(n * 7919 % 50000).toStdString()));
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
    for (auto _ : state) {
        state.PauseTiming();
        reopenOrders();
        state.ResumeTiming();
        OrderListIndex index;
        benchmark::DoNotOptimize(rebuild(index, filter));
    }
}
BENCHMARK(BM_RebuildHistory50kAfterOpening)->Unit(benchmark::kMillisecond);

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
            auto changed = std::make_shared<Order>(*YurnBoxes::getOrders().get(QStringLiteral("h%1").arg(n * 7919 % 50000).toStdString()));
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
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    yurn::Yurn::instance().closeAll();
    return 0;
}
