#include "bench_store_fill.h"
#include "models/register_adapters.h"
#include "constants/start_up.h"
#include <QTemporaryDir>

#include <QDir>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <functional>
#include <vector>

#include "record_samples.h"
#include "screens/orders_screen/services/line_draft.h"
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

// Four price changes, a season apart, of a price near `sale`.
QList<PriceHistory> fourPrices(double cost, double sale, int seed)
{
    QList<PriceHistory> h;
    for (int k = 0; k < 4; ++k)
        h.append(PriceHistory(dayTime(std::int64_t(k) * 90 * 1440 + seed % 27 * 1440), cost * (1 + k * 0.1),
                              sale * (1 + k * 0.1), sale * 1.05, std::nullopt, sale * 1.2, std::nullopt));
    return h;
}

RawWare realisticWare(int i)
{
    RawWare w = samples::rawWare();
    w.wareId = QStringLiteral("ware-%1").arg(i, 5, 10, QLatin1Char('0'));
    w.wareName = QStringLiteral("کالای انبار %1").arg(i);
    w.saleHistory = fourPrices(w.cost, w.sale.value_or(0), i);
    return w;
}

Item realisticItem(int i, int images, const std::vector<RawWare> &wares)
{
    Item item = samples::item();
    item.itemId = QStringLiteral("item-%1").arg(i, 5, 10, QLatin1Char('0'));
    item.itemName = QStringLiteral("کافه لاته ویژه شماره %1").arg(i);
    item.category = QStringLiteral("دسته %1").arg(i % 12);
    item.sale = 45000 + 500 * (i % 40);
    item.quantity = 1;
    item.imagePath = i < images ? std::optional<QString>(*Address::itemsImage() + QStringLiteral("/img-%1.jpg").arg(i))
                                : std::nullopt;
    item.ingredients.clear();
    for (int k = 0; k < 3; ++k) {
        RawWare ingredient = wares[std::size_t((i * 3 + k) % int(wares.size()))]; // a recipe entry: the whole ware
        ingredient.demand = 0.1 + k;
        item.ingredients.append(ingredient);
    }
    item.saleHistory = fourPrices(item.sale * 0.6, item.sale, i);
    item.tags = QStringList{QStringLiteral("گرم"), QStringLiteral("پرفروش")};
    return item;
}

int scaled(int count, double part) { return std::max(1, static_cast<int>(count * part)); }

// Real JPEG pictures of about 20 KB, each its own: a photo-like gradient with grain.
void writePictures(int images)
{
    for (int i = 0; i < images; ++i) {
        QImage picture(360, 360, QImage::Format_RGB32);
        std::uint32_t seed = 2166136261u ^ std::uint32_t(i);
        for (int y = 0; y < picture.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int grain = int(seed >> 28);
                row[x] = qRgb((x + i * 7) % 256, (y * 2 + grain * 3) % 256, (x + y + i * 13 + grain) % 256);
            }
        }
        picture.save(*Address::itemsImage() + QStringLiteral("/img-%1.jpg").arg(i), "JPG", 60);
    }
}

void fillPlain(int orders, int images)
{
    constexpr int kItems = 2000;
    QList<Item> items;
    for (int i = 0; i < kItems; ++i)
        items << plainItem(i, images);
    putInBatches<Item>(YurnBoxes::getItem(), kItems, [&](int i) { return std::make_shared<Item>(items[i]); },
                       [](const Item &r) { return r.itemId; });
    writePictures(images);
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
}

struct Counts {
    int orders, bills, expenses, customers;
};

void fillRealistic(const Counts &n, int images)
{
    std::vector<RawWare> wares;
    for (int i = 0; i < 200; ++i)
        wares.push_back(realisticWare(i));
    putInBatches<RawWare>(YurnBoxes::getRawWare(), int(wares.size()),
                          [&](int i) { return std::make_shared<RawWare>(wares[std::size_t(i)]); },
                          [](const RawWare &r) { return r.wareId; });
    std::vector<Item> menu;
    for (int i = 0; i < 500; ++i)
        menu.push_back(realisticItem(i, images, wares));
    putInBatches<Item>(YurnBoxes::getItem(), int(menu.size()),
                       [&](int i) { return std::make_shared<Item>(menu[std::size_t(i)]); },
                       [](const Item &r) { return r.itemId; });
    writePictures(images);

    putInBatches<User>(YurnBoxes::getCustomers(), n.customers, [](int i) {
        auto r = std::make_shared<User>(samples::user());
        r->userId = QStringLiteral("customer-%1").arg(i, 5, 10, QLatin1Char('0'));
        r->name = QStringLiteral("مشتری %1").arg(i);
        return r;
    }, [](const User &r) { return r.userId; });
    // Bills and expenses spread over the same two years as the orders.
    const std::int64_t billStep = 1051200 / std::max(1, n.bills), expenseStep = 1051200 / std::max(1, n.expenses);
    putInBatches<Bill>(YurnBoxes::getBills(), n.bills, [&](int i) {
        auto r = std::make_shared<Bill>(samples::bill());
        r->billId = QStringLiteral("bill-%1").arg(i, 6, 10, QLatin1Char('0'));
        r->billNumber = i + 1;
        r->billDate = dayTime(std::int64_t(i) * billStep);
        r->type = i % 3 == 0 ? QStringLiteral("sale") : QStringLiteral("cost");
        r->isReturned = i % 17 == 0;
        return r;
    }, [](const Bill &r) { return r.billId; });
    putInBatches<Payment>(YurnBoxes::getExpenses(), n.expenses, [&](int i) {
        auto r = std::make_shared<Payment>(samples::payment());
        r->paymentId = QStringLiteral("expense-%1").arg(i, 6, 10, QLatin1Char('0'));
        r->deliveryDate = dayTime(std::int64_t(i) * expenseStep);
        r->method = QStringLiteral("cash");
        r->type = i % 5 == 0 ? QStringLiteral("sale") : QStringLiteral("cost");
        r->amount = 150000 + i % 1000;
        return r;
    }, [](const Payment &r) { return r.paymentId; });

    QList<User> staff;
    for (int s = 0; s < 8; ++s) {
        User u = samples::user();
        u.userId = QStringLiteral("staff-%1").arg(s);
        u.name = QStringLiteral("کارمند %1").arg(s);
        staff << u.withoutCredential();
    }
    // About 70 orders a day (one every 21 minutes, around the clock); the last 20 open.
    // One order in 40 is still unpaid and one in 40 half paid (a tab, a table's share),
    // as are the last 20, so the open-orders board has cards from every day.
    putInBatches<Order>(YurnBoxes::getOrders(), n.orders, [&](int i) {
        auto order = std::make_shared<Order>(samples::order());
        order->orderId = QStringLiteral("order-%1").arg(i, 6, 10, QLatin1Char('0'));
        order->billNumber = i + 1;
        order->tableNumber = 1 + i % 12;
        order->orderDate = order->modifiedDate = dayTime(std::int64_t(i) * 21);
        order->dueDate.reset();
        order->user = staff[i % staff.size()];
        order->items.clear();
        for (int l = 0; l < 5; ++l) {
            LineDraft draft;
            draft.pick(menu[std::size_t((i * 7 + l * 13) % int(menu.size()))]);
            draft.quantityText = QString::number(1 + l % 3);
            order->items.append(std::get<Item>(draft.save()));
        }
        order->isDone = i < n.orders - 20;
        const bool unpaid = i % 40 == 0 || i >= n.orders - 20, halfPaid = i % 40 == 20;
        order->payments.clear();
        if (!unpaid) {
            // A settled order is paid what it owes (its lines less their discounts, with
            // their taxes), so that nothing remains on it.
            const double owed = order->payable();
            Payment paid = samples::payment();
            paid.method = QStringLiteral("cash");
            paid.deliveryDate = order->orderDate;
            paid.amount = halfPaid ? std::round(owed / 2) : owed;
            order->payments = {paid};
        }
        return order;
    }, [](const Order &r) { return r.orderId; });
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
    if (kind == Kind::plain)
        fillPlain(orders, images);
    else
        fillRealistic({orders, 10000, 5000, 1000}, images);
}

void fillPart(Kind kind, double part, int images)
{
    if (kind == Kind::plain)
        fillPlain(scaled(50000, part), images);
    else
        fillRealistic({scaled(50000, part), scaled(10000, part), scaled(5000, part), scaled(1000, part)}, images);
}

QString describe(Kind kind) { return QString::fromLatin1(name(kind)); }

QString fillOf(const QString &boxFolder)
{
    QFile file(QDir::cleanPath(boxFolder) + QStringLiteral(".fill"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown (no record of its fill beside it)");
    return QString::fromUtf8(file.readAll()).trimmed();
}

bool copyStore(const QTemporaryDir &dir, const QString &from)
{
    Address::setBaseFolders(Address::BaseFolders{dir.filePath(QStringLiteral("documents")),
                                                 dir.filePath(QStringLiteral("downloads"))});
    const std::optional<QString> to = Address::yurnDirectory();
    const QStringList files = QDir(from).entryList({QStringLiteral("*.yurn")}, QDir::Files);
    bool copied = to && QDir().mkpath(*to) && !files.isEmpty();
    for (const QString &name : files)
        copied = copied && QFile::copy(QDir(from).filePath(name), QDir(*to).filePath(name));
    if (!copied)
        std::fprintf(stderr, "no box files in %s\n", qPrintable(from));
    return copied;
}

QString optionFromArguments(int &argc, char **argv, const char *name, const char *alone)
{
    const std::string flag = std::string("--") + name;
    QString value;
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], (flag + "=").c_str(), flag.size() + 1) == 0)
            value = QString::fromLocal8Bit(argv[i] + flag.size() + 1);
        else if (flag == argv[i])
            value = QString::fromLatin1(alone);
        else
            argv[out++] = argv[i];
    }
    argc = out;
    return value;
}

} // namespace BenchStore
