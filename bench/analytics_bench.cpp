// The analytics report over a large store: the whole calculation for "all time" over
// 50,000 orders, 10,000 bills and 5,000 expenses, and the screen's recompute after one
// more order (reading the three boxes and calculating again).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "constants/start_up.h"
#include "models/bill.h"
#include "models/order.h"
#include "models/payment.h"
#include "models/register_adapters.h"
#include "registry/yurn.h"
#include "screens/analytics/services/analytics_calculator.h"
#include "services/address.h"
#include "services/yurn_boxes.h"

namespace {

constexpr int kOrders = 50000;
constexpr int kBills = 10000;
constexpr int kExpenses = 5000;


std::shared_ptr<Order> makeOrder(int i)
{
    auto order = std::make_shared<Order>();
    order->orderId = QStringLiteral("o%1").arg(i);
    order->orderDate = DateTimes::fromMicros(DateTimes::micros(DateTimes::local(2023, 1, 1, 8)) + std::int64_t(i) * 600 * 1000000);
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
    bill->billDate = DateTimes::fromMicros(DateTimes::micros(DateTimes::local(2023, 1, 1, 9)) + std::int64_t(i) * 3000 * 1000000);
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
    expense->deliveryDate = DateTimes::fromMicros(DateTimes::micros(DateTimes::local(2023, 1, 1, 10)) + std::int64_t(i) * 6000 * 1000000);
    expense->type = i % 5 == 0 ? QStringLiteral("sale") : QStringLiteral("cost");
    expense->amount = 150000;
    return expense;
}

struct Data {
    AnalyticsCalculator::Orders orders;
    AnalyticsCalculator::Bills bills;
    AnalyticsCalculator::Expenses expenses;
    Data()
    {
        for (int i = 0; i < kOrders; ++i)
            orders.push_back(makeOrder(i));
        for (int i = 0; i < kBills; ++i)
            bills.push_back(makeBill(i));
        for (int i = 0; i < kExpenses; ++i)
            expenses.push_back(makeExpense(i));
    }
};

const Data &data()
{
    static const Data d;
    return d;
}

void BM_CalculateAllTime(benchmark::State &state)
{
    const Data &d = data();
    const ReportPeriod period = AnalyticsPeriod::allTime(d.orders, d.bills, d.expenses, QDateTime::currentDateTime());
    for (auto _ : state) {
        AnalyticsSummary s = AnalyticsCalculator::calculate(d.orders, d.bills, d.expenses, period);
        benchmark::DoNotOptimize(s.netProfit);
    }
    state.counters["records"] = double(kOrders + kBills + kExpenses);
}
BENCHMARK(BM_CalculateAllTime)->Unit(benchmark::kMillisecond);

// The screen's work after one order is saved: read the three boxes and calculate.
void BM_RecomputeAfterOneOrder(benchmark::State &state)
{
    QTemporaryDir dir;
    Address::setBaseFolders(Address::BaseFolders{dir.filePath(QStringLiteral("documents")), dir.filePath(QStringLiteral("downloads"))});
    StartUp startUp;
    startUp.setAdapterRegistration([] {
        yurn::Yurn::instance().resetAdapters();
        RecordAdapters::registerAllAdapters();
    });
    if (!startUp.run()) {
        state.SkipWithError("the store did not open");
        return;
    }
    const Data &d = data();
    {
        std::vector<std::pair<yurn::Key, std::shared_ptr<Order>>> orders;
        for (const auto &o : d.orders)
            orders.emplace_back(yurn::Key(o->orderId.toStdString()), std::make_shared<Order>(*o));
        YurnBoxes::getOrders().putAll(orders);
        std::vector<std::pair<yurn::Key, std::shared_ptr<Bill>>> bills;
        for (const auto &b : d.bills)
            bills.emplace_back(yurn::Key(b->billId.toStdString()), std::make_shared<Bill>(*b));
        YurnBoxes::getBills().putAll(bills);
        std::vector<std::pair<yurn::Key, std::shared_ptr<Payment>>> expenses;
        for (const auto &e : d.expenses)
            expenses.emplace_back(yurn::Key(e->paymentId.toStdString()), std::make_shared<Payment>(*e));
        YurnBoxes::getExpenses().putAll(expenses);
    }
    const ReportPeriod period = AnalyticsPeriod::allTime(d.orders, d.bills, d.expenses, QDateTime::currentDateTime());
    int next = kOrders;
    for (auto _ : state) {
        state.PauseTiming();
        auto order = makeOrder(next++);
        YurnBoxes::getOrders().put(order->orderId.toStdString(), order);
        state.ResumeTiming();
        AnalyticsSummary s = AnalyticsCalculator::calculate(YurnBoxes::getOrders().values(), YurnBoxes::getBills().values(),
                                                            YurnBoxes::getExpenses().values(), period);
        benchmark::DoNotOptimize(s.netProfit);
    }
    StartUp::shutdown();
    Address::setBaseFolders(std::nullopt);
}
BENCHMARK(BM_RecomputeAfterOneOrder)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
