// backup_bench: backing up and restoring a cafe's store of 50,000 orders, 2,000 items
// and 500 images, against putAll of the same records (what the merge must stay close to).
//
//   QT_QPA_PLATFORM=offscreen build/bench/backup_bench

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "constants/start_up.h"
#include "models/register_adapters.h"
#include "providers/app_providers.h"
#include "registry/yurn.h"
#include "screens/backup_screen/services/backup_tools.h"
#include "screens/backup_screen/services/load_backup_tools.h"
#include "services/address.h"
#include "services/yurn_boxes.h"

namespace {

constexpr int kOrders = 50000;
constexpr int kItems = 2000;
constexpr int kImages = 500;

QTemporaryDir *folder;
QString archiveFull;
QString archiveData;
DB container;

Item makeItem(int i)
{
    Item item;
    item.itemId = QStringLiteral("item-%1").arg(i);
    item.itemName = QStringLiteral("آیتم %1").arg(i);
    item.category = QStringLiteral("دسته %1").arg(i % 12);
    item.sale = 10000 + i;
    if (i < kImages)
        item.imagePath = *Address::itemsImage() + QStringLiteral("/img-%1.jpg").arg(i);
    return item;
}

Order makeOrder(int i, const QList<Item> &items)
{
    Order order;
    order.orderId = QStringLiteral("order-%1").arg(i);
    order.billNumber = i + 1;
    order.tableNumber = i % 20;
    order.items = {items[i % items.size()], items[(i * 7) % items.size()]};
    Payment pay;
    pay.paymentId = QStringLiteral("pay-%1").arg(i);
    pay.amount = 25000;
    pay.method = QStringLiteral("cash");
    order.payments = {pay};
    return order;
}

void fillStore()
{
    QList<Item> items;
    std::vector<std::pair<yurn::Key, std::shared_ptr<Item>>> itemEntries;
    for (int i = 0; i < kItems; ++i) {
        items << makeItem(i);
        itemEntries.emplace_back(items.last().itemId.toStdString(), std::make_shared<Item>(items.last()));
    }
    YurnBoxes::getItem().putAll(itemEntries);
    std::vector<std::pair<yurn::Key, std::shared_ptr<Order>>> orderEntries;
    for (int i = 0; i < kOrders; ++i) {
        auto o = std::make_shared<Order>(makeOrder(i, items));
        orderEntries.emplace_back(o->orderId.toStdString(), o);
    }
    YurnBoxes::getOrders().putAll(orderEntries);
    const QByteArray picture(20 * 1024, 'p');
    for (int i = 0; i < kImages; ++i) {
        QFile f(*Address::itemsImage() + QStringLiteral("/img-%1.jpg").arg(i));
        f.open(QIODevice::WriteOnly);
        f.write(picture);
    }
}

void BM_DataOnlyBackup(benchmark::State &state)
{
    for (auto _ : state) {
        const QByteArray json = BackupTools::collect({}).toJson().toUtf8();
        const auto r = BackupTools(true, QStringLiteral("bench"), false).writeArchive(json, folder->path());
        if (!r.path)
            state.SkipWithError(r.error.toStdString().c_str());
        archiveData = r.path.value_or(QString());
    }
    state.counters["orders"] = kOrders;
}

void BM_FullBackup(benchmark::State &state)
{
    for (auto _ : state) {
        const QByteArray json = BackupTools::collect({}).toJson().toUtf8();
        BackupTools tools(false, QStringLiteral("bench"), false);
        tools.prepareImageFolders();
        const auto r = tools.writeArchive(json, folder->path());
        if (!r.path)
            state.SkipWithError(r.error.toStdString().c_str());
        archiveFull = r.path.value_or(QString());
    }
    state.counters["images"] = kImages;
}

void BM_ReadBackup(benchmark::State &state)
{
    for (auto _ : state) {
        auto r = LoadBackupTools::read(archiveData);
        if (!r.db)
            state.SkipWithError(r.detail.toStdString().c_str());
        else
            container = std::move(*r.db);
    }
}

// The merge of a read container into a store that already holds the same records.
void BM_Restore(benchmark::State &state)
{
    for (auto _ : state) {
        const auto report = LoadBackupTools::mergeRecords(container);
        benchmark::DoNotOptimize(report.records);
    }
    state.counters["records"] = double(container.orders.size() + container.items.size());
}

// The baseline: the same records written with putAll, one batch per box.
void BM_PutAllSameRecords(benchmark::State &state)
{
    for (auto _ : state) {
        std::vector<std::pair<yurn::Key, std::shared_ptr<Order>>> orders;
        orders.reserve(container.orders.size());
        for (const Order &o : container.orders)
            orders.emplace_back(o.orderId.toStdString(), std::make_shared<Order>(o));
        YurnBoxes::getOrders().putAll(orders);
        std::vector<std::pair<yurn::Key, std::shared_ptr<Item>>> items;
        for (const Item &i : container.items)
            items.emplace_back(i.itemId.toStdString(), std::make_shared<Item>(i));
        YurnBoxes::getItem().putAll(items);
    }
}

// The whole restore of the full archive: images unpacked, paths re-pointed, records merged.
void BM_RestoreFullArchive(benchmark::State &state)
{
    for (auto _ : state) {
        auto r = LoadBackupTools::read(archiveFull);
        const auto report = LoadBackupTools::restoreSelectedItems(nullptr, std::move(*r.db), archiveFull);
        if (!report.ok)
            state.SkipWithError(report.error.toStdString().c_str());
    }
}

} // namespace

BENCHMARK(BM_DataOnlyBackup)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FullBackup)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ReadBackup)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PutAllSameRecords)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RestoreFullArchive)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    folder = &dir;
    Address::setBaseFolders(Address::BaseFolders{dir.filePath(QStringLiteral("documents")),
                                                 dir.filePath(QStringLiteral("downloads"))});
    StartUp startUp;
    startUp.setAdapterRegistration([] {
        yurn::Yurn::instance().resetAdapters();
        RecordAdapters::registerAllAdapters();
    });
    if (!startUp.run())
        return 1;
    fillStore();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StartUp::shutdown();
    AppProviders::reset();
    return 0;
}
