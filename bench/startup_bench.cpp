// startup_bench: times the program's start on a large store, each start in a fresh
// process, offscreen: the record types registered, the seventeen boxes opened (each
// timed), the rest of the start-up, and the window up to its first real screen.
//
//   startup_bench [--folder DIR] [--runs N] [--fill plain|realistic] [--size FRACTION]
//
// A folder without an "order_db" box (or a temporary one) is filled first, with the shop
// record (main edition, no staff users, so the first screen is the home screen) and:
//  - plain: 50,000 orders of 5 lines, 2,000 items, 500 raw wares, 5,000 bills and 1,000
//    customers; its order lines are items without recipe, price history and pictures;
//  - realistic: the bench store library's (bench_store_fill.h), a cafe's two years at 70
//    orders a day: 500 items, 200 raw wares, 10,000 bills, 5,000 expenses and 50,000
//    orders of 5 lines, each line made by the order editor's line form from a menu item
//    that has 3 ingredients, pictures, tags and 4 price-history entries (each ingredient a
//    raw ware with 4 of its own); its item pictures go into "documents" beside the folder.
// --size scales the orders, bills, expenses and customers (0.25 and 0.5 give the store
// of a quarter and half of the time).
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "app_setup.h"
#include "bench_store_fill.h"
#include "services/address.h"
#include "constants/start_up.h"
#include "constants/utils_ui.h"
#include "main_window.h"
#include "models/register_adapters.h"
#include "navigator.h"
#include "record_samples.h"
#include "crypto/crc32.h"
#include "registry/yurn.h"
#include "screens/splash_screen/splash_screen.h"
#include "services/yurn_boxes.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

long rssKb()
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmRSS: %ld", &kb) == 1)
            break;
    std::fclose(f);
    return kb;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

template <class T>
void putInBatches(const std::string &box, const std::string &folder, int count,
                  const std::function<std::shared_ptr<T>(int)> &make, const std::function<QString(const T &)> &key)
{
    auto b = yurn::Yurn::openBox<T>(box, folder);
    std::vector<std::pair<yurn::Key, std::shared_ptr<T>>> batch;
    for (int i = 0; i < count; ++i) {
        auto r = make(i);
        batch.emplace_back(yurn::Key(key(*r).toStdString()), r);
        if (batch.size() == 1000 || i + 1 == count) {
            b.putAll(batch);
            batch.clear();
        }
    }
    b.close();
    std::printf("filled %s: %d records\n", box.c_str(), count);
}

void putShop(const std::string &folder)
{
    auto shop = std::make_shared<Shop>(samples::shop());
    shop->appType = QStringLiteral("main");
    auto b = yurn::Yurn::openBox<Shop>("shop_db", folder);
    b.put(yurn::Key(Shop::storageKey), shop);
    b.close();
}

int scaled(int count, double size) { return std::max(1, static_cast<int>(count * size)); }

void fillPlain(const std::string &folder, double size)
{
    putShop(folder);
    putInBatches<Item>("item_db", folder, 2000, [](int i) {
        auto r = std::make_shared<Item>(samples::item());
        r->itemId = QStringLiteral("item-%1").arg(i, 5, 10, QLatin1Char('0'));
        r->itemName = QStringLiteral("کالای %1").arg(i);
        return r;
    }, [](const Item &r) { return r.itemId; });
    putInBatches<RawWare>("ware_db", folder, 500, [](int i) {
        auto r = std::make_shared<RawWare>(samples::rawWare());
        r->wareId = QStringLiteral("ware-%1").arg(i, 5, 10, QLatin1Char('0'));
        return r;
    }, [](const RawWare &r) { return r.wareId; });
    putInBatches<Bill>("bill_db", folder, scaled(5000, size), [](int i) {
        auto r = std::make_shared<Bill>(samples::bill());
        r->billId = QStringLiteral("bill-%1").arg(i, 6, 10, QLatin1Char('0'));
        return r;
    }, [](const Bill &r) { return r.billId; });
    putInBatches<User>("customer_db", folder, scaled(1000, size), [](int i) {
        auto r = std::make_shared<User>(samples::user());
        r->userId = QStringLiteral("customer-%1").arg(i, 5, 10, QLatin1Char('0'));
        return r;
    }, [](const User &r) { return r.userId; });
    // An order line is the sold item without its recipe, price history and pictures.
    Item line = samples::item();
    line.ingredients.clear();
    line.saleHistory.reset();
    line.images.reset();
    line.tags.reset();
    putInBatches<Order>("order_db", folder, scaled(50000, size), [&](int i) {
        auto r = std::make_shared<Order>(samples::order());
        r->orderId = QStringLiteral("order-%1").arg(i, 6, 10, QLatin1Char('0'));
        r->billNumber = i + 1;
        r->items = {line, line, line, line, line};
        return r;
    }, [](const Order &r) { return r.orderId; });
}

// The bench store library's realistic store, filled through the boxes as the program
// opens them; item pictures go beside the store folder.
int fillRealistic(int argc, char **argv, const std::string &folder, double size)
{
    QCoreApplication app(argc, argv);
    const QDir beside = QFileInfo(QString::fromStdString(folder)).dir();
    Address::setBaseFolders(Address::BaseFolders{beside.filePath(QStringLiteral("documents")),
                                                 beside.filePath(QStringLiteral("downloads"))});
    StartUp startUp;
    startUp.setStoreFolder(QString::fromStdString(folder));
    startUp.setAdapterRegistration({}); // registered already
    if (!startUp.run()) {
        std::cerr << startUp.stopMessageEnglish().toStdString() << "\n";
        return 1;
    }
    auto shop = std::make_shared<Shop>(samples::shop());
    shop->appType = QStringLiteral("main");
    YurnBoxes::getShopInfo().put(yurn::Key(Shop::storageKey), shop);
    BenchStore::fillPart(BenchStore::Kind::realistic, size);
    std::printf("filled order_db: %zu records, bill_db: %zu, expense_db: %zu\n", YurnBoxes::getOrders().length(),
                YurnBoxes::getBills().length(), YurnBoxes::getExpenses().length());
    StartUp::shutdown();
    return 0;
}

// One start in this process; prints "phase milliseconds" lines.
int startOnce(int argc, char **argv, const QString &folder)
{
    const auto t0 = Clock::now();
    QApplication app(argc, argv);
    AppSetup::configureApplication(app);
    const double tApp = msSince(t0);

    // The boxes are opened here in start-up's order, each timed; start-up then finds
    // them open and goes on with the rest.
    auto t = Clock::now();
    RecordAdapters::registerAllAdapters();
    const double tRegister = msSince(t);
    std::vector<std::pair<std::string, double>> boxes;
    const std::string f = folder.toStdString();
    const long rssBefore = rssKb();
    auto timed = [&](const char *name, const std::function<void()> &open) {
        const auto s = Clock::now();
        open();
        boxes.emplace_back(name, msSince(s));
    };
    using B = YurnBoxes;
    timed(B::wareDb, [&] { yurn::Yurn::openBox<RawWare>(B::wareDb, f); });
    timed(B::itemDb, [&] { yurn::Yurn::openBox<Item>(B::itemDb, f); });
    timed(B::itemCategoriesDb, [&] { yurn::Yurn::openBox<Category>(B::itemCategoriesDb, f); });
    timed(B::rawCategoriesDb, [&] { yurn::Yurn::openBox<Category>(B::rawCategoriesDb, f); });
    timed(B::categorySettingsDb, [&] { yurn::Yurn::openBox(B::categorySettingsDb, f); });
    timed(B::printSettingsDb, [&] { yurn::Yurn::openBox<PrintSettings>(B::printSettingsDb, f); });
    timed(B::invoicePrintSettingsDb, [&] { yurn::Yurn::openBox<InvoicePrintModel>(B::invoicePrintSettingsDb, f); });
    timed(B::orderDb, [&] { yurn::Yurn::openBox<Order>(B::orderDb, f); });
    timed(B::billDb, [&] { yurn::Yurn::openBox<Bill>(B::billDb, f); });
    timed(B::shopDb, [&] { yurn::Yurn::openBox<Shop>(B::shopDb, f); });
    timed(B::bugDb, [&] { yurn::Yurn::openBox<Bug>(B::bugDb, f); });
    timed(B::userDb, [&] { yurn::Yurn::openBox<User>(B::userDb, f); });
    timed(B::customerDb, [&] { yurn::Yurn::openBox<User>(B::customerDb, f); });
    timed(B::packDb, [&] { yurn::Yurn::openBox<Pack>(B::packDb, f); });
    timed(B::noticeDb, [&] { yurn::Yurn::openBox<Notice>(B::noticeDb, f); });
    timed(B::noteDb, [&] { yurn::Yurn::openBox<Note>(B::noteDb, f); });
    timed(B::expenseDb, [&] { yurn::Yurn::openBox<Payment>(B::expenseDb, f); });
    const long rssOpened = rssKb();

    t = Clock::now();
    StartUp startUp;
    startUp.setStoreFolder(folder);
    startUp.setAdapterRegistration({});
    if (!startUp.run()) {
        std::cerr << startUp.stopMessageEnglish().toStdString() << "\n";
        return 1;
    }
    const double tRest = msSince(t);

    t = Clock::now();
    utils::installUiSeams();
    SplashScreen::setDelayMs(0);
    MainWindow window;
    window.show();
    window.navigator()->open(StartUp::initialRoute());
    double tScreen = -1;
    QString route;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        RoutePage *page = window.navigator()->currentPage();
        if (page && page->settings().name != StartUp::initialRoute()) {
            // The first real screen is up; let it lay out and paint once.
            poll.stop();
            route = page->settings().name;
            window.grab();
            tScreen = msSince(t);
            QCoreApplication::exit(0); // quit() would ask the window, which confirms closing
        }
    });
    poll.start();
    QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(1); });
    app.exec();
    if (tScreen < 0) {
        std::cerr << "the first screen did not come up\n";
        return 1;
    }
    const double tTotal = msSince(t0);
    const long rssScreen = rssKb();
    // The reference for opening order_db: one thread reading the same file (its pages
    // cached by the opening) into a buffer it has used before and zlib's crc32 over its
    // bytes, in this process, once the start is timed.
    double tReadCrc = 0;
    {
        const std::string path = f + "/" + B::orderDb + ".yurn";
        std::vector<std::uint8_t> bytes(std::filesystem::file_size(path));
        const auto readInto = [&] {
            std::size_t got = 0;
            if (FILE *in = std::fopen(path.c_str(), "rb")) {
                got = std::fread(bytes.data(), 1, bytes.size(), in);
                std::fclose(in);
            }
            volatile std::uint32_t crc = yurn::crc32(bytes.data(), got); // zlib's crc32
            (void)crc;
        };
        readInto(); // the buffer's pages come in
        const auto s = Clock::now();
        readInto();
        tReadCrc = msSince(s);
    }
    double boxTotal = 0;
    for (const auto &[name, ms] : boxes)
        boxTotal += ms;
    std::printf("application %.3f\nregister %.3f\n", tApp, tRegister);
    for (const auto &[name, ms] : boxes)
        std::printf("box:%s %.3f\n", name.c_str(), ms);
    std::printf("order_db:read+crc32 %.3f\n", tReadCrc);
    std::printf("boxes %.3f\nstart-up-rest %.3f\nfirst-screen %.3f\ntotal %.3f\nroute %s\n", boxTotal, tRest,
                tScreen, tTotal, route.toStdString().c_str());
    std::printf("mem:opening-MB %.3f\nmem:first-screen-MB %.3f\n", (rssOpened - rssBefore) / 1024.0,
                (rssScreen - rssBefore) / 1024.0);
    StartUp::shutdown();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && std::string(argv[1]) == "--start-once")
        return startOnce(argc, argv, QString::fromLocal8Bit(argv[2]));

    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string folder;
    std::string kind = "plain";
    double size = 1;
    int runs = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--folder")
            folder = argv[i + 1];
        else if (a == "--runs")
            runs = std::max(1, std::stoi(argv[i + 1]));
        else if (a == "--fill")
            kind = argv[i + 1];
        else if (a == "--size")
            size = std::clamp(std::stod(argv[i + 1]), 0.01, 1.0);
    }
    std::unique_ptr<QTemporaryDir> temporary;
    if (folder.empty()) {
        temporary = std::make_unique<QTemporaryDir>();
        folder = temporary->filePath(QStringLiteral("db")).toStdString();
    }
    if (!std::filesystem::exists(folder + "/order_db.yurn")) {
        std::filesystem::create_directories(folder);
        const auto t = Clock::now();
        RecordAdapters::registerAllAdapters();
        if (kind == "realistic") {
            if (fillRealistic(argc, argv, folder, size) != 0)
                return 1;
        } else {
            fillPlain(folder, size);
        }
        std::printf("store filled in %.0f ms\n", msSince(t));
    }
    std::uintmax_t bytes = 0;
    for (const auto &e : std::filesystem::directory_iterator(folder))
        if (e.path().extension() == ".yurn")
            bytes += e.file_size();
    std::printf("store %s: %.1f MB of box files; %d fresh starts\n", folder.c_str(), static_cast<double>(bytes) / 1e6,
                runs);

    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::map<std::string, std::vector<double>> phases;
    std::vector<std::string> order;
    std::string route;
    for (int run = 0; run < runs; ++run) {
        const std::string cmd = "/proc/" + std::to_string(::getpid()) + "/exe --start-once '" + folder + "' 2>/dev/null";
        FILE *p = ::popen(cmd.c_str(), "r");
        if (!p)
            return 1;
        char name[256];
        char value[256];
        while (std::fscanf(p, "%255s %255s", name, value) == 2) {
            if (std::string(name) == "route") {
                route = value;
                continue;
            }
            if (!phases.count(name))
                order.push_back(name);
            phases[name].push_back(std::stod(value));
        }
        if (::pclose(p) != 0) {
            std::cerr << "a start failed\n";
            return 1;
        }
    }
    std::printf("\n%-36s %12s %12s %12s\n", "phase", "median ms", "min ms", "share");
    const double total = median(phases["total"]);
    for (const auto &name : order) {
        auto &v = phases[name];
        const double m = median(v);
        if (name.rfind("mem:", 0) == 0 || name.rfind("order_db:", 0) == 0)
            continue;
        if (name.rfind("box:", 0) == 0 && m < 1.0)
            continue; // small boxes: counted in "boxes"
        std::printf("%-36s %12.1f %12.1f %11.0f%%\n", name.c_str(), m, *std::min_element(v.begin(), v.end()),
                    100 * m / total);
    }
    const double orderOpen = median(phases["box:order_db"]), orderRead = median(phases["order_db:read+crc32"]);
    std::printf("\nopening order_db: %.1f ms = %.2fx reading its file and crc32 over it (%.1f ms; target at most 3x "
                "-> %s)\n",
                orderOpen, orderOpen / orderRead, orderRead, orderOpen <= 3 * orderRead ? "met" : "not met");
    const double opening = median(phases["mem:opening-MB"]), screen = median(phases["mem:first-screen-MB"]);
    const double fileMb = static_cast<double>(bytes) / (1024.0 * 1024.0);
    std::printf("\nmemory added by opening the boxes: %.1f MB = %.2fx the box files (target at most 1.5x -> %s); "
                "by the first screen: %.1f MB = %.2fx\n",
                opening, opening / fileMb, opening / fileMb <= 1.5 ? "met" : "not met", screen, screen / fileMb);
    std::printf("first screen: %s; target: total under 1000 ms -> %s\n", route.c_str(),
                total < 1000 ? "met" : "not met");
    return 0;
}
