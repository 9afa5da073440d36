/*
 * Puts a plain or a realistic store into the program's open boxes and keeps a one-line record of
 * the fill beside the box folder. openStore and copyStore first point Address at folders inside a
 * temporary directory; the path lookups here go through that shared setting, so a fill belongs
 * after openStore. fill and fillPart write records and pictures, then the line about the fill,
 * which openedFill reads back for a bench's header. The other helpers take options out of argv and
 * read memory figures of the process.
 */
#include "bench_store_fill.h"
#include "cafe_fill.h"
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

#include "models/item.h"
#include "models/order.h"
#include "services/address.h"
#include "services/yurn_boxes.h"

namespace BenchStore {

namespace {

// Collects records and writes them a thousand at a time; the test on the last index flushes the
// remainder, so 2,500 records go as 1,000, 1,000 and 500. A count of zero writes nothing.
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
    // The file name must match the one writePictures gives picture i; items from `images` on stay
    // without a path.
    if (i < images)
        item.imagePath = *Address::itemsImage() + QStringLiteral("/img-%1.jpg").arg(i);
    return item;
}

// Truncates, but gives at least 1: 1,000 at 0.25 is 250, while 1,000 at 0.0005 would be 0 and
// becomes 1.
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
                // The top four bits, 0 to 15; the low bits of such a generator repeat with short
                // periods and would show as stripes.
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
        // Copies, not references: order 3 takes items 3 and 21. Where i is a multiple of 1,000
        // both picks are the same item.
        order->items = {items[i % items.size()], items[(i * 7) % items.size()]};
        Payment pay;
        pay.paymentId = QStringLiteral("pay-%1").arg(i);
        pay.amount = 25000;
        pay.method = QStringLiteral("cash");
        order->payments = {pay};
        return order;
    }, [](const Order &r) { return r.orderId; });
}

// Writes what a fill put into the store beside its box folder, when the boxes are there.
void noteFilled(const QString &text)
{
    // order_db.yurn in the store folder is the sign that the boxes were opened there; without it
    // the record would describe boxes that lie elsewhere.
    const std::optional<QString> folder = Address::yurnDirectory();
    if (folder && QFile::exists(*folder + QStringLiteral("/order_db.yurn")))
        noteFill(*folder, text);
}

} // namespace

std::unique_ptr<StartUp> openStore(const QTemporaryDir &dir)
{
    // Set before the start, so that paths the start takes from Address already lie in `dir`.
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

// Rewrites argv in place: "bench --store=realistic --x" becomes "bench --x" with argc 2. When the
// option is given twice the last one wins, and an unknown value such as --store=big stays for the
// next parser.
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
    if (kind == Kind::plain) {
        fillPlain(orders, images);
    } else {
        // The counts go in the order orders, bills, expenses, customers, as in fillPart.
        fillCafe({orders, 10000, 5000, 1000}, images);
        writePictures(images);
    }
    noteFilled(fillText(kind, orders, 10000, 5000, 1000));
}

void fillPart(Kind kind, double part, int images)
{
    // At 0.02 that is 1,000 orders, 200 bills, 100 expenses and 20 customers; the plain store uses
    // the first count alone.
    const int orders = scaled(50000, part), bills = scaled(10000, part), expenses = scaled(5000, part),
              customers = scaled(1000, part);
    if (kind == Kind::plain) {
        fillPlain(orders, images);
    } else {
        fillCafe({orders, bills, expenses, customers}, images);
        writePictures(images);
    }
    noteFilled(fillText(kind, orders, bills, expenses, customers));
}

QString describe(Kind kind)
{
    if (kind == Kind::realistic)
        return cafeDescription();
    return QStringLiteral("plain: 2,000 bare items; orders of two bare item copies, each paid 25,000 in cash");
}

QString fillText(Kind kind, int orders, int bills, int expenses, int customers)
{
    if (kind == Kind::plain)
        return describe(kind) + QStringLiteral("; %1 orders").arg(orders);
    return describe(kind) + QStringLiteral("; %1 orders, %2 bills, %3 expenses and incomes, %4 customers")
                                .arg(orders)
                                .arg(bills)
                                .arg(expenses)
                                .arg(customers);
}

bool noteFill(const QString &boxFolder, const QString &text)
{
    // cleanPath drops a trailing slash, so "/a/box/" gives "/a/box.fill" beside the folder and not
    // "/a/box/.fill" inside it.
    QFile file(QDir::cleanPath(boxFolder) + QStringLiteral(".fill"));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8() + '\n') > 0;
}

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
    // QFile::copy creates no folders, hence mkpath first. `to` is tested before that, and a false
    // `copied` also keeps the loop below from dereferencing it.
    bool copied = to && QDir().mkpath(*to) && !files.isEmpty();
    // After the first failure the rest are skipped. QFile::copy does not overwrite, so a file of
    // the same name in the target counts as a failure.
    for (const QString &name : files)
        copied = copied && QFile::copy(QDir(from).filePath(name), QDir(*to).filePath(name));
    if (!copied)
        std::fprintf(stderr, "no box files in %s\n", qPrintable(from));
    else
        noteFill(*to, fillOf(from));
    return copied;
}

QString openedFill()
{
    const std::optional<QString> folder = Address::yurnDirectory();
    return folder ? fillOf(*folder) : fillOf(QString());
}

QString optionFromArguments(int &argc, char **argv, const char *name, const char *alone)
{
    const std::string flag = std::string("--") + name;
    QString value;
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        // The "=" is part of the comparison, so --from does not take --fromage=1. "--NAME=" gives
        // an empty value, the same as an absent option.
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

long BenchStore::statusKb(const char *field)
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    long kb = 0;
    const std::size_t n = std::strlen(field);
    // The colon must follow the name directly, so "Rss" does not match "RssAnon:". A line "VmRSS:
    // 10240 kB" gives 10240, and a field that is not found leaves 0.
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
            std::sscanf(line + n + 1, "%ld", &kb);
            break;
        }
    std::fclose(f);
    return kb;
}
