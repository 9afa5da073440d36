// The back office's lists on a large store: how long each list takes to open (built,
// shown and painted) and to answer a click on a row (the click handled and the window
// painted again), offscreen.
//
// The store is the realistic one of the bench store library (bench_store_fill.h: a cafe's
// two years, 10,000 bills, 5,000 expenses and incomes, 50,000 orders) with 5,000 customers
// in place of its 1,000. Each list opens at 1,280 x 800 (details beside the list) and at
// 800 x 800 (details in a dialog, bills unfold in place).
//
//   build-rel/bench/back_office_lists_bench [--benchmark_repetitions=N]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListView>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

#include "bench_store_fill.h"
#include "constants/start_up.h"
#include "models/user.h"
#include "record_samples.h"
#include "screens/bill_screen/bill_list_screen.h"
#include "screens/customer_screen/customer_list_screen.h"
#include "screens/other_expenses_screen/other_expenses_screen.h"
#include "services/yurn_boxes.h"

namespace {

constexpr int kCustomers = 5000;

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Runs what is queued (layouts, deferred deletes, the window's paint of what changed), as
// the window does before the person sees the answer.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The same, then the whole screen painted: a list opening is seen whole.
void settleAndPaint(QWidget *screen)
{
    settle();
    screen->repaint();
}

void addCustomers()
{
    auto box = YurnBoxes::getCustomers();
    std::vector<std::pair<yurn::Key, std::shared_ptr<User>>> batch;
    for (int i = int(box.length()); i < kCustomers; ++i) {
        auto c = std::make_shared<User>(samples::user());
        c->userId = QStringLiteral("customer-%1").arg(i, 5, 10, QLatin1Char('0'));
        c->name = QStringLiteral("مشتری %1").arg(i);
        c->lastName = QStringLiteral("خانواده %1").arg(i % 300);
        c->phone = QStringLiteral("0912%1").arg(i, 7, 10, QLatin1Char('0'));
        batch.emplace_back(yurn::Key(c->userId.toStdString()), c);
    }
    box.putAll(batch);
}

using Make = std::function<QWidget *()>;
using RowList = std::function<QListView *(QWidget *)>;

void open(benchmark::State &state, const Make &make, QSize size)
{
    for (auto _ : state) {
        const auto start = Clock::now();
        std::unique_ptr<QWidget> screen(make());
        screen->resize(size);
        screen->show();
        settleAndPaint(screen.get());
        state.SetIterationTime(seconds(start));
        screen.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Clicks rows 3, 4, 3, 4, ... through the screen's window: each click shows (or unfolds)
// another record than the one before.
void click(benchmark::State &state, const Make &make, const RowList &list, QSize size)
{
    std::unique_ptr<QWidget> screen(make());
    screen->resize(size);
    screen->show();
    settleAndPaint(screen.get());
    QListView *view = list(screen.get());
    if (!view || view->model()->rowCount() < 5) {
        state.SkipWithError("the list shows too few rows");
        return;
    }
    int row = 3;
    for (auto _ : state) {
        const QRect at = view->visualRect(view->model()->index(row, 0));
        const auto start = Clock::now();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at.center());
        settle();
        state.SetIterationTime(seconds(start));
        row = row == 3 ? 4 : 3;
        // A details dialog (narrow window) is closed outside the timing.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != screen.get() && w->isVisible())
                w->close();
        QCoreApplication::processEvents();
    }
    screen.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The parts of a customer click: the tap alone (no pointer events), and the settling with
// nothing to do (the reference).
void customerParts(benchmark::State &state, bool tap)
{
    std::unique_ptr<CustomerListScreen> screen(new CustomerListScreen);
    screen->resize(1280, 800);
    screen->show();
    settleAndPaint(screen.get());
    int row = 3;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (tap)
            screen->tapRow(row);
        settle();
        state.SetIterationTime(seconds(start));
        row = row == 3 ? 4 : 3;
    }
}
void BM_CustomersTapOnly(benchmark::State &s) { customerParts(s, true); }
void BM_CustomersSettleOnly(benchmark::State &s) { customerParts(s, false); }

QListView *customersView(QWidget *w) { return static_cast<CustomerListScreen *>(w)->view(); }
QListView *billsView(QWidget *w) { return w->findChild<QListView *>(QStringLiteral("billList")); }
QListView *expensesView(QWidget *w) { return w->findChild<QListView *>(QStringLiteral("expenseList")); }

const QSize wide(1280, 800), narrow(800, 800);

const Make customers = [] { return static_cast<QWidget *>(new CustomerListScreen); };
const Make bills = [] { return static_cast<QWidget *>(new BillListScreen); };
const Make expenses = [] { return static_cast<QWidget *>(new OtherExpensesScreen); };

void BM_CustomersOpen(benchmark::State &s) { open(s, customers, wide); }
void BM_CustomersClick(benchmark::State &s) { click(s, customers, customersView, wide); }
void BM_CustomersClickNarrow(benchmark::State &s) { click(s, customers, customersView, narrow); }
void BM_BillsOpen(benchmark::State &s) { open(s, bills, wide); }
void BM_BillsClick(benchmark::State &s) { click(s, bills, billsView, wide); }
void BM_BillsOpenNarrow(benchmark::State &s) { open(s, bills, narrow); }
void BM_BillsUnfoldNarrow(benchmark::State &s) { click(s, bills, billsView, narrow); }
void BM_ExpensesOpen(benchmark::State &s) { open(s, expenses, wide); }
void BM_ExpensesClick(benchmark::State &s) { click(s, expenses, expensesView, wide); }

} // namespace

BENCHMARK(BM_CustomersOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CustomersClick)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_CustomersTapOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_CustomersSettleOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_CustomersClickNarrow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BillsOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BillsClick)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_BillsOpenNarrow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BillsUnfoldNarrow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ExpensesOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ExpensesClick)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QTemporaryDir dir;
    auto start = BenchStore::openStore(dir);
    if (!start) {
        std::fprintf(stderr, "the store did not open\n");
        return 1;
    }
    BenchStore::fill(BenchStore::Kind::realistic);
    addCustomers();
    std::printf("store: %s, customers added up to %d\n", qPrintable(BenchStore::openedFill()), kCustomers);
    std::printf("store: %zu customers, %zu bills, %zu expenses\n", std::size_t(YurnBoxes::getCustomers().length()),
                std::size_t(YurnBoxes::getBills().length()), std::size_t(YurnBoxes::getExpenses().length()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
