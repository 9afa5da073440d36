#include "bench_store_fill.h"
#include "models/register_adapters.h"
#include "constants/start_up.h"
#include <QTemporaryDir>

#include <QFile>

#include <cstring>
#include <functional>
#include <vector>

#include "record_samples.h"
#include "services/address.h"
#include "services/yurn_boxes.h"

namespace BenchStore {

namespace {

std::int64_t kStart = 0;

DateTime dayTime(std::int64_t minutes)
{
    if (kStart == 0)
        kStart = DateTimes::micros(DateTimes::local(2023, 3, 21, 8));
    return DateTimes::fromMicros(kStart + minutes * 60 * 1000000);
}

template <class R>
void putInBatches(yurn::Box<R> box, int count, const std::function<std::shared_ptr<R>(int)> &make,
                  const std::function<QString(const R &)> &key)
{
    std::vector<std::pair<yurn::Key, std::shared_ptr<R>>> batch;
    for (int i = 0; i < count; ++i) {
        auto r = make(i);
        batch.emplace_back(yurn::Key(key(*r).toStdString()), r);
        if (batch.size() == 1000 || i + 1 == count) {
            box.putAll(batch);
            batch.clear();
        }
    }
}

Item plainItem(int i, int images)
{
    Item item;
    item.itemId = QStringLiteral("item-%1").arg(i);
    item.itemName = QStringLiteral("آیتم %1").arg(i);
    item.category = QStringLiteral("دسته %1").arg(i % 12);
    item.sale = 10000 + i;
    if (i < images)
        item.imagePath = *Address::itemsImage() + QStringLiteral("/img-%1.jpg").arg(i);
    return item;
}

Item realisticItem(int i, int images)
{
    Item item = samples::item();
    item.itemId = QStringLiteral("item-%1").arg(i, 5, 10, QLatin1Char('0'));
    item.itemName = QStringLiteral("کافه لاته ویژه شماره %1").arg(i);
    item.category = QStringLiteral("دسته %1").arg(i % 12);
    item.sale = 45000 + 500 * (i % 40);
    item.imagePath = i < images ? std::optional<QString>(*Address::itemsImage() + QStringLiteral("/img-%1.jpg").arg(i))
                                : std::nullopt;
    QList<PriceHistory> history;
    for (int h = 0; h < 12; ++h)
        history << PriceHistory(dayTime(h * 43200), 40000 + h * 1000, 45000 + h * 1000);
    item.saleHistory = history;
    for (RawWare &ware : item.ingredients)
        ware.saleHistory = history;
    return item;
}

} // namespace

std::unique_ptr<StartUp> openStore(const QTemporaryDir &dir)
{
    Address::setBaseFolders(Address::BaseFolders{dir.filePath(QStringLiteral("documents")),
                                                 dir.filePath(QStringLiteral("downloads"))});
    auto startUp = std::make_unique<StartUp>();
    startUp->setAdapterRegistration([] {
        yurn::Yurn::instance().resetAdapters();
        RecordAdapters::registerAllAdapters();
    });
    if (!startUp->run())
        return nullptr;
    return startUp;
}

Kind kindFromArguments(int &argc, char **argv)
{
    Kind kind = Kind::plain;
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--store=realistic") == 0)
            kind = Kind::realistic;
        else if (std::strcmp(argv[i], "--store=plain") == 0)
            kind = Kind::plain;
        else
            argv[out++] = argv[i];
    }
    argc = out;
    return kind;
}

const char *name(Kind kind) { return kind == Kind::plain ? "plain" : "realistic"; }

void fill(Kind kind, int orders, int images)
{
    constexpr int kItems = 2000;
    QList<Item> items;
    for (int i = 0; i < kItems; ++i)
        items << (kind == Kind::plain ? plainItem(i, images) : realisticItem(i, images));
    putInBatches<Item>(YurnBoxes::getItem(), kItems, [&](int i) { return std::make_shared<Item>(items[i]); },
                       [](const Item &r) { return r.itemId; });

    const QByteArray picture(20 * 1024, 'p');
    for (int i = 0; i < images; ++i) {
        QFile f(*Address::itemsImage() + QStringLiteral("/img-%1.jpg").arg(i));
        if (f.open(QIODevice::WriteOnly))
            f.write(picture);
    }

    if (kind == Kind::plain) {
        putInBatches<Order>(YurnBoxes::getOrders(), orders, [&](int i) {
            auto order = std::make_shared<Order>();
            order->orderId = QStringLiteral("order-%1").arg(i);
            order->billNumber = i + 1;
            order->tableNumber = i % 20;
            order->items = {items[i % items.size()], items[(i * 7) % items.size()]};
            Payment pay;
            pay.paymentId = QStringLiteral("pay-%1").arg(i);
            pay.amount = 25000;
            pay.method = QStringLiteral("cash");
            order->payments = {pay};
            return order;
        }, [](const Order &r) { return r.orderId; });
        return;
    }

    putInBatches<RawWare>(YurnBoxes::getRawWare(), 500, [](int i) {
        auto r = std::make_shared<RawWare>(samples::rawWare());
        r->wareId = QStringLiteral("ware-%1").arg(i, 5, 10, QLatin1Char('0'));
        r->wareName = QStringLiteral("کالای انبار %1").arg(i);
        return r;
    }, [](const RawWare &r) { return r.wareId; });
    putInBatches<User>(YurnBoxes::getCustomers(), 1000, [](int i) {
        auto r = std::make_shared<User>(samples::user());
        r->userId = QStringLiteral("customer-%1").arg(i, 5, 10, QLatin1Char('0'));
        r->name = QStringLiteral("مشتری %1").arg(i);
        return r;
    }, [](const User &r) { return r.userId; });
    putInBatches<Bill>(YurnBoxes::getBills(), 10000, [](int i) {
        auto r = std::make_shared<Bill>(samples::bill());
        r->billId = QStringLiteral("bill-%1").arg(i, 6, 10, QLatin1Char('0'));
        r->billDate = dayTime(std::int64_t(i) * 105);
        r->type = i % 3 == 0 ? QStringLiteral("sale") : QStringLiteral("cost");
        r->isReturned = i % 17 == 0;
        return r;
    }, [](const Bill &r) { return r.billId; });
    putInBatches<Payment>(YurnBoxes::getExpenses(), 5000, [](int i) {
        auto r = std::make_shared<Payment>(samples::payment());
        r->paymentId = QStringLiteral("expense-%1").arg(i, 6, 10, QLatin1Char('0'));
        r->deliveryDate = dayTime(std::int64_t(i) * 210);
        r->type = i % 5 == 0 ? QStringLiteral("sale") : QStringLiteral("cost");
        r->amount = 150000;
        return r;
    }, [](const Payment &r) { return r.paymentId; });

    QList<User> staff;
    for (int s = 0; s < 8; ++s) {
        User u = samples::user();
        u.userId = QStringLiteral("staff-%1").arg(s);
        u.name = QStringLiteral("کارمند %1").arg(s);
        staff << u.withoutCredential();
    }
    putInBatches<Order>(YurnBoxes::getOrders(), orders, [&](int i) {
        auto order = std::make_shared<Order>(samples::order());
        order->orderId = QStringLiteral("order-%1").arg(i, 6, 10, QLatin1Char('0'));
        order->billNumber = i + 1;
        order->orderDate = order->modifiedDate = dayTime(std::int64_t(i) * 21);
        order->user = staff[i % staff.size()];
        order->items.clear();
        for (int l = 0; l < 5; ++l)
            order->items << items[(i * 7 + l * 13) % items.size()];
        for (Payment &p : order->payments)
            p.deliveryDate = order->orderDate;
        return order;
    }, [](const Order &r) { return r.orderId; });
}

} // namespace BenchStore
