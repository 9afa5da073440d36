// startup_bench: the program's start and its first screens as a person waits for them,
// on a large store (50,000 orders, ...).
//
// By default each run starts the real program (its binary, beside this bench in the build
// folder) on an X server (an Xvfb on 1920x1080 that the bench starts when no display is
// set), with its window at 1280x800 (where the home screen shows the order history beside
// its cards) and at 800x600, and drives it as a person does (bench/window_run.h): it times
//  - launch to the first frame of the window (the splash);
//  - the home screen after the splash, settled (its 1,100 ms wait taken off);
//  - each of the eight home cards clicked, to its screen settled (on the narrow window
//    each opens a screen of its own, left again by its back arrow);
//  - the order history scrolled by the wheel, 100 clicks at its top and 100 deep in the
//    list (its thumb dragged to the middle), the time of each click's frame;
//  - the program's own memory and its box-file pages once the home screen has settled.
// Medians of the runs (and the slowest run), with the load average, for each store size
// and window size.
//
//   startup_bench [--fill plain|realistic] [--folder DIR] [--size FRACTION]
//                 [--sizes 0.25,0.5,1] [--screens 1280x800,800x600] [--runs N]
//                 [--program PATH] [--wheel CLICKS] [--keep-log]
//   startup_bench --phases [...]
//
// --phases instead starts the program's parts in this process, offscreen, and times the
// phases of the start (record types, each box opened, the rest), the opening of order_db
// against one thread reading its file into a buffer used before and zlib's crc32, and the
// memory after the first screen (with malloc's live blocks and free lists).
//
// A store folder without an "order_db" box (or a temporary one) is filled first, with the
// shop record (main edition, no staff users, so the first screen is the home screen) and:
//  - plain: 50,000 orders of 5 lines, 2,000 items, 500 raw wares, 5,000 bills and 1,000
//    customers; its order lines are items without recipe, price history and pictures;
//  - realistic: the bench store library's (bench_store_fill.h), a cafe's two years at 70
//    orders a day: 500 items, 200 raw wares, 10,000 bills, 5,000 expenses and 50,000
//    orders of 5 lines, each line made by the order editor's line form from a menu item
//    that has 3 ingredients, pictures, tags and 4 price-history entries (each ingredient a
//    raw ware with 4 of its own), one order in 20 still owing; its JPEG item pictures go
//    into "documents" beside the folder.
// --size scales the orders, bills, expenses and customers (0.25 and 0.5 give the store
// of a quarter and half of the time); --sizes runs several, each in a folder of its own
// under --folder (DIR/0.25/db, ...). A given folder is filled once and kept, so later runs
// start on it at once.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <malloc.h>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <utility>
#include <iostream>
#include <map>
#include <thread>
#include <string>
#include <cstdlib>
#include <ctime>
#include <unistd.h>
#include <zlib.h>
#include <vector>

#include "app_setup.h"
#include "window_run.h"
#include "bench_store_fill.h"
#include "services/address.h"
#include "constants/start_up.h"
#include "constants/utils_ui.h"
#include "main_window.h"
#include "models/register_adapters.h"
#include "navigator.h"
#include "screens/home_screen/home_screen.h"
#include "screens/orders_screen/order_screen.h"
#include "screens/present_orders/present_order_screen.h"
#include "record_samples.h"
#include "registry/yurn.h"
#include "screens/splash_screen/splash_screen.h"
#include "services/yurn_boxes.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }


long rssKb() { return BenchStore::statusKb("VmRSS"); }

// The resident KB of the mappings of files whose names end with `suffix` (the box files).
long mappedKb(const char *suffix)
{
    FILE *f = std::fopen("/proc/self/smaps", "r");
    if (!f)
        return 0;
    char line[4096];
    bool counted = false;
    long total = 0;
    const std::size_t n = std::strlen(suffix);
    while (std::fgets(line, sizeof line, f)) {
        long kb = 0;
        if (std::sscanf(line, "Rss: %ld", &kb) == 1) {
            if (counted)
                total += kb;
            continue;
        }
        // A mapping's first line: "start-end perms offset dev inode [path]".
        unsigned long start = 0, end = 0;
        char perms[8];
        if (std::sscanf(line, "%lx-%lx %7s", &start, &end, perms) == 3) {
            std::size_t len = std::strlen(line);
            while (len > 0 && (line[len - 1] == '\n' || line[len - 1] == ' '))
                line[--len] = '\0';
            counted = len >= n && std::strcmp(line + len - n, suffix) == 0;
        }
    }
    std::fclose(f);
    return total;
}

std::int64_t monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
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
    BenchStore::noteFill(QString::fromStdString(folder),
                         QStringLiteral("plain (this bench's own): %1 copies of the sample order of 5 sample lines "
                                        "(one price, take-away), 2,000 sample items, 500 raw wares, %2 sample bills, %3 "
                                        "customers")
                             .arg(scaled(50000, size))
                             .arg(scaled(5000, size))
                             .arg(scaled(1000, size)));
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
    BenchStore::noteFill(QString::fromStdString(folder),
                         BenchStore::fillText(BenchStore::Kind::realistic, scaled(50000, size), scaled(10000, size),
                                              scaled(5000, size), scaled(1000, size)));
    std::printf("filled order_db: %zu records, bill_db: %zu, expense_db: %zu\n", YurnBoxes::getOrders().length(),
                YurnBoxes::getBills().length(), YurnBoxes::getExpenses().length());
    StartUp::shutdown();
    return 0;
}

// Draws a widget as the screen would (layout, then every visible child painted).
void draw(QWidget *w) { w->grab(); }

// One start in this process (executed at `execNs` on the monotonic clock); prints
// "phase milliseconds" lines.
int startOnce(int argc, char **argv, const QString &folder, std::int64_t execNs)
{
    const auto exec = Clock::time_point(std::chrono::nanoseconds(execNs));
    const double tLoad = msSince(exec); // executing, loading the libraries, static set-up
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

    t = Clock::now();
    StartUp startUp;
    startUp.setStoreFolder(folder);
    startUp.setAdapterRegistration({});
    if (!startUp.run()) {
        std::cerr << startUp.stopMessageEnglish().toStdString() << "\n";
        return 1;
    }
    const double tRest = msSince(t);

    // The program's window as main() makes it, with the splash and its wait.
    t = Clock::now();
    utils::installUiSeams();
    const double splashWait = SplashScreen::delayMs();
    MainWindow window;
    window.show();
    window.navigator()->open(StartUp::initialRoute());
    double tScreen = -1;
    double tHome = -1;
    long ownKb = 0, fileKb = 0, boxKb = 0;
    struct mallinfo2 heap {};
    QString route;
    bool panel = false;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        RoutePage *page = window.navigator()->currentPage();
        if (page && page->settings().name != StartUp::initialRoute()) {
            // The first real screen is up: lay it out and draw it with its panels.
            poll.stop();
            route = page->settings().name;
            draw(&window);
            tScreen = msSince(t);
            tHome = msSince(exec);
            if (auto *home = qobject_cast<HomeScreen *>(page->screen()))
                panel = home->isPanelShown();
            ownKb = BenchStore::statusKb("RssAnon");
            fileKb = BenchStore::statusKb("RssFile") + BenchStore::statusKb("RssShmem");
            boxKb = mappedKb(".yurn");
            heap = mallinfo2();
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
            // zlib's own crc32 (the engine checks its frames with a faster one)
            uLong crc = 0;
            for (std::size_t at = 0; at < got;) {
                const uInt n = uInt(std::min<std::size_t>(got - at, std::size_t(1) << 30));
                crc = ::crc32(crc, bytes.data() + at, n);
                at += n;
            }
            volatile uLong kept = crc;
            (void)kept;
        };
        readInto(); // the buffer's pages come in
        const auto s = Clock::now();
        readInto();
        tReadCrc = msSince(s);
    }
    double boxTotal = 0;
    for (const auto &[name, ms] : boxes)
        boxTotal += ms;
    std::printf("exec-to-main %.3f\napplication %.3f\nregister %.3f\n", tLoad, tApp, tRegister);
    for (const auto &[name, ms] : boxes)
        std::printf("box:%s %.3f\n", name.c_str(), ms);
    std::printf("order_db:read+crc32 %.3f\n", tReadCrc);
    std::printf("boxes %.3f\nstart-up-rest %.3f\nwindow-to-first-screen %.3f\nsplash-wait %.3f\n"
                "total %.3f\nafter-splash %.3f\nroute %s\npanel %d\n",
                boxTotal, tRest, tScreen, splashWait, tHome, tHome - splashWait, route.toStdString().c_str(),
                int(panel));
    std::printf("mem:own-MB %.3f\nmem:box-file-MB %.3f\nmem:other-file-MB %.3f\n", ownKb / 1024.0, boxKb / 1024.0,
                (fileKb - boxKb) / 1024.0);
    std::printf("mem:heap-in-use-MB %.3f\nmem:heap-free-held-MB %.3f\n",
                (heap.uordblks + heap.hblkhd) / 1048576.0, heap.fordblks / 1048576.0);

    StartUp::shutdown();
    return 0;
}

} // namespace

namespace {

std::vector<std::string> splitList(const std::string &text)
{
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from <= text.size()) {
        std::size_t comma = text.find(',', from);
        if (comma == std::string::npos)
            comma = text.size();
        if (comma > from)
            out.push_back(text.substr(from, comma - from));
        from = comma + 1;
    }
    return out;
}

std::string loadNow()
{
    double load[3] = {0, 0, 0};
    ::getloadavg(load, 3);
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
}

// Fills the store folder when it holds no order box yet; its box files' size in bytes.
std::uintmax_t ensureStore(int argc, char **argv, const std::string &folder, const std::string &kind, double size)
{
    if (!std::filesystem::exists(folder + "/order_db.yurn")) {
        std::filesystem::create_directories(folder);
        const auto t = Clock::now();
        static bool registered = false;
        if (!std::exchange(registered, true))
            RecordAdapters::registerAllAdapters();
        if (kind == "realistic") {
            if (fillRealistic(argc, argv, folder, size) != 0)
                return 0;
        } else {
            fillPlain(folder, size);
        }
        std::printf("store filled in %.0f ms\n", msSince(t));
    }
    std::uintmax_t bytes = 0;
    for (const auto &e : std::filesystem::directory_iterator(folder))
        if (e.path().extension() == ".yurn")
            bytes += e.file_size();
    return bytes;
}

struct Figures {
    std::map<std::string, std::vector<double>> values;
    std::vector<std::string> order;
    void add(const std::map<std::string, double> &run)
    {
        for (const auto &[name, value] : run) {
            if (!values.count(name))
                order.push_back(name);
            values[name].push_back(value);
        }
    }
    double med(const std::string &name) const
    {
        auto it = values.find(name);
        return it == values.end() ? -1 : median(it->second);
    }
    double worst(const std::string &name) const
    {
        auto it = values.find(name);
        return it == values.end() || it->second.empty() ? -1 : *std::max_element(it->second.begin(), it->second.end());
    }
};

const char *verdict(bool met) { return met ? "met" : "NOT met"; }

// The 1-minute load average now.
double load1()
{
    double load[3] = {0, 0, 0};
    ::getloadavg(load, 3);
    return load[0];
}

// The runs of one store and window, for the reports.
struct Measured {
    std::string store; // "0.25"
    double mb = 0;
    std::string screen;
    Figures f;
};

// "24 (31)": the median and, in brackets, the worst run.
std::string medianWorst(const Figures &f, const std::string &name, const char *format = "%.0f")
{
    if (!f.values.count(name))
        return "-";
    char a[32], b[32];
    std::snprintf(a, sizeof a, format, f.med(name));
    std::snprintf(b, sizeof b, format, f.worst(name));
    return std::string(a) + " (" + b + ")";
}

// The figures of one store and window: every figure's median, worst and best run, then
// each target against its median and its worst run.
void report(const Measured &m, const std::string &kind, double size, int runs, const std::string &fill,
            const std::string &loadBefore, const std::string &loadAfter)
{
    const Figures &f = m.f;
    std::printf("\n== %s store (%.2f: %.1f MB of box files), window %s: %d runs\n", kind.c_str(), size, m.mb,
                m.screen.c_str(), runs);
    std::printf("fill: %s\n", fill.c_str());
    std::printf("load average (1 min) at the runs' starts: median %.2f, highest %.2f (before the runs %s, after %s)\n",
                f.med("load"), f.worst("load"), loadBefore.c_str(), loadAfter.c_str());
    std::printf("%-30s %10s %10s %10s\n", "", "median ms", "worst ms", "best ms");
    for (const std::string &name : f.order) {
        if (name == "load" || name.rfind("mem:", 0) == 0 || name.find(":frames") != std::string::npos ||
            name.find(":over-16ms") != std::string::npos || name.find(":place") != std::string::npos)
            continue;
        const auto &v = f.values.at(name);
        std::printf("%-30s %10.1f %10.1f %10.1f\n", name.c_str(), median(v), *std::max_element(v.begin(), v.end()),
                    *std::min_element(v.begin(), v.end()));
    }
    for (const char *part : {"scroll-top", "scroll-deep"}) {
        const std::string p = part;
        if (f.values.count(p + ":max"))
            std::printf("%s: %.0f wheel clicks a run, frames over 16 ms per run: median %.0f, most %.0f%s\n", part,
                        f.med(p + ":frames"), f.med(p + ":over-16ms"), f.worst(p + ":over-16ms"),
                        p == "scroll-deep"
                            ? (" (at " + std::to_string(int(100 * f.med(p + ":place"))) + " % of the list)").c_str()
                            : "");
    }
    const double own = f.med("mem:own-MB"), pages = f.med("mem:box-file-MB");
    std::printf("memory after the home screen: own %.1f MB + box-file pages %.1f MB = %.2fx the box files\n", own, pages,
                (own + pages) / m.mb);
    const double first = f.med("first-paint"), after = f.med("home-after-splash");
    std::printf("targets (median of the runs; worst run in brackets, at most 1.5x the target):\n");
    std::printf("  splash painted within 300 ms: %s ms, %s\n", medianWorst(f, "first-paint").c_str(),
                verdict(first <= 300 && f.worst("first-paint") <= 450));
    std::printf("  home screen within 1000 ms after the splash's wait: %s ms, %s\n",
                medianWorst(f, "home-after-splash").c_str(), verdict(after < 1000 && f.worst("home-after-splash") <= 1500));
    bool cardsMet = true;
    std::string cards;
    for (const std::string &card : WindowRun::cardNames()) {
        const std::string name = "card:" + card;
        if (!f.values.count(name))
            continue;
        cardsMet = cardsMet && f.med(name) <= 100 && f.worst(name) <= 150;
        cards += (cards.empty() ? "" : ", ") + card + " " + medianWorst(f, name);
    }
    std::printf("  every home card's screen settled within 100 ms of the click: %s ms, %s\n", cards.c_str(),
                verdict(cardsMet));
    const double scroll = std::max(f.worst("scroll-top:max"), f.worst("scroll-deep:max"));
    std::printf("  no scroll frame over 16 ms (100 wheel clicks at the top and mid-list, the first click included): "
                "slowest at the top %s ms (its first click %s), mid-list %s ms; slowest of all runs %.1f ms, %s\n",
                medianWorst(f, "scroll-top:max", "%.1f").c_str(), medianWorst(f, "scroll-top:first", "%.1f").c_str(),
                medianWorst(f, "scroll-deep:max", "%.1f").c_str(), scroll, verdict(scroll <= 16));
    if (f.values.count("mem:own-after-cards-MB")) {
        const double ownCards = f.worst("mem:own-after-cards-MB");
        std::printf("  own memory after opening every card within 0.5x the box files: %s MB = %.2fx (worst run), %s\n",
                    medianWorst(f, "mem:own-after-cards-MB").c_str(), ownCards / m.mb, verdict(ownCards <= 0.5 * m.mb));
    }
}

// Every store and window in one table (medians, the worst run in brackets), and each
// card's median by store size (a card's time should not grow with the store).
void summary(const std::vector<Measured> &all, int runs)
{
    if (all.empty())
        return;
    std::printf("\n== summary: medians of %d runs in ms, the worst run in brackets; the load is the 1-minute load "
                "average at the runs' starts (median, highest)\n",
                runs);
    std::printf("| store (box files) | window | load | home after the splash's wait |");
    for (const std::string &card : WindowRun::cardNames())
        std::printf(" %s |", card.c_str());
    std::printf(" scroll, top (first click) | scroll, mid-list | own memory after every card (MB) |\n|---|---|---|---|");
    for (std::size_t i = 0; i < WindowRun::cardNames().size(); ++i)
        std::printf("---|");
    std::printf("---|---|---|\n");
    for (const Measured &m : all) {
        const Figures &f = m.f;
        std::printf("| %s (%.0f MB) | %s | %.1f, %.1f | %s |", m.store.c_str(), m.mb, m.screen.c_str(), f.med("load"),
                    f.worst("load"), medianWorst(f, "home-after-splash").c_str());
        for (const std::string &card : WindowRun::cardNames())
            std::printf(" %s |", medianWorst(f, "card:" + card).c_str());
        std::printf(" %s, first %s | %s | %s |\n", medianWorst(f, "scroll-top:max", "%.1f").c_str(),
                    medianWorst(f, "scroll-top:first", "%.1f").c_str(), medianWorst(f, "scroll-deep:max", "%.1f").c_str(),
                    medianWorst(f, "mem:own-after-cards-MB").c_str());
    }
    std::map<std::string, std::vector<const Measured *>> byScreen;
    for (const Measured &m : all)
        byScreen[m.screen].push_back(&m);
    for (const auto &[screen, measured] : byScreen) {
        if (measured.size() < 2)
            continue;
        std::printf("\nby store size, window %s (median ms):\n", screen.c_str());
        for (const std::string &card : WindowRun::cardNames()) {
            std::printf("  %-10s", card.c_str());
            for (const Measured *m : measured)
                std::printf("  %s: %6.1f", m->store.c_str(), m->f.med("card:" + card));
            std::printf("\n");
        }
    }
}

// The real program on an X server, as a person meets it.
int windowBench(int argc, char **argv, const std::string &kind, const std::vector<std::pair<std::string, double>> &stores,
                const std::vector<std::string> &screens, int runs, WindowRun::Options options)
{
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    if (options.program.empty())
        options.program = (exe.parent_path().parent_path() / "vemko-rudu").string();
    options.probeFolder = (exe.parent_path() / "plugins").string();
    if (!std::filesystem::exists(options.program)) {
        std::fprintf(stderr, "no program at %s (--program PATH)\n", options.program.c_str());
        return 1;
    }
    if (!std::filesystem::exists(options.probeFolder + "/generic")) {
        std::fprintf(stderr, "no frame probe under %s (build the vr_frame_probe target)\n", options.probeFolder.c_str());
        return 1;
    }
    std::vector<std::uintmax_t> sizes;
    for (const auto &[folder, size] : stores) {
        sizes.push_back(ensureStore(argc, argv, folder, kind, size));
        if (sizes.back() == 0)
            return 1;
    }
    WindowRun::XServer x;
    if (!x.ok()) {
        std::fprintf(stderr, "no X server: set DISPLAY or install Xvfb\n");
        return 1;
    }
    options.display = x.display();
    std::printf("display %s; %d runs for each store and window; %d cores\n", options.display.c_str(), runs,
                int(std::thread::hardware_concurrency()));

    std::vector<Measured> all;
    for (std::size_t k = 0; k < stores.size(); ++k) {
        const auto &[folder, size] = stores[k];
        const std::string fill = BenchStore::fillOf(QString::fromStdString(folder)).toStdString();
        std::printf("\nstore %s: %s\n", folder.c_str(), fill.c_str());
        for (const std::string &screen : screens) {
            if (std::sscanf(screen.c_str(), "%dx%d", &options.width, &options.height) != 2)
                continue;
            options.storeFolder = folder;
            const std::string loadBefore = loadNow();
            Measured m;
            char label[32];
            std::snprintf(label, sizeof label, "%g", size);
            m.store = label;
            m.mb = double(sizes[k]) / (1024.0 * 1024.0);
            m.screen = screen;
            for (int r = 0; r < runs; ++r) {
                const double load = load1();
                std::string error;
                auto figures = WindowRun::run(options, error);
                if (!error.empty()) {
                    std::fprintf(stderr, "run %d failed: %s\n", r + 1, error.c_str());
                    return 1;
                }
                figures["load"] = load;
                double slowestCard = 0;
                for (const std::string &card : WindowRun::cardNames())
                    if (figures.count("card:" + card))
                        slowestCard = std::max(slowestCard, figures["card:" + card]);
                std::printf("  %s %s run %d: load %.2f; home %.0f ms after the splash's wait, slowest card %.0f ms, "
                            "slowest scroll frame %.1f ms\n",
                            label, screen.c_str(), r + 1, load, figures["home-after-splash"], slowestCard,
                            std::max(figures["scroll-top:max"], figures["scroll-deep:max"]));
                m.f.add(figures);
            }
            report(m, kind, size, runs, fill, loadBefore, loadNow());
            all.push_back(std::move(m));
        }
    }
    summary(all, runs);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 4 && std::string(argv[1]) == "--start-once")
        return startOnce(argc, argv, QString::fromLocal8Bit(argv[2]), std::stoll(argv[3]));

    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string folder;
    std::string kind = "plain";
    double size = 1;
    std::string sizes;
    int runs = 5;
    bool phasesMode = false;
    std::string screens = "1280x800,800x600";
    WindowRun::Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--phases")
            phasesMode = true;
        else if (a == "--keep-log")
            options.keepLog = true;
        else if (!hasValue)
            break;
        else if (a == "--folder")
            folder = argv[++i];
        else if (a == "--runs")
            runs = std::max(1, std::stoi(argv[++i]));
        else if (a == "--fill")
            kind = argv[++i];
        else if (a == "--size")
            size = std::clamp(std::stod(argv[++i]), 0.01, 1.0);
        else if (a == "--sizes")
            sizes = argv[++i];
        else if (a == "--screens")
            screens = argv[++i];
        else if (a == "--program")
            options.program = argv[++i];
        else if (a == "--wheel")
            options.wheelClicks = std::max(1, std::stoi(argv[++i]));
    }
    std::unique_ptr<QTemporaryDir> temporary;
    if (folder.empty()) {
        temporary = std::make_unique<QTemporaryDir>();
        folder = temporary->path().toStdString();
        if (sizes.empty())
            folder += "/db";
    }
    std::vector<std::pair<std::string, double>> stores;
    if (sizes.empty()) {
        stores.emplace_back(folder, size);
    } else {
        for (const std::string &part : splitList(sizes)) {
            const double s = std::clamp(std::stod(part), 0.01, 1.0);
            stores.emplace_back(folder + "/" + part + "/db", s);
        }
    }
    if (!phasesMode)
        return windowBench(argc, argv, kind, stores, splitList(screens), runs, options);
    folder = stores.front().first;
    size = stores.front().second;
    const std::uintmax_t bytes = ensureStore(argc, argv, folder, kind, size);
    if (bytes == 0)
        return 1;
    std::printf("store %s: %.1f MB of box files; %d fresh starts per screen; load %s\nfill: %s\n", folder.c_str(),
                static_cast<double>(bytes) / 1e6, runs, loadNow().c_str(),
                BenchStore::fillOf(QString::fromStdString(folder)).toStdString().c_str());

    // Each start's settings (the window's kept placement) in a folder of its own.
    QTemporaryDir settings;
    ::setenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit().constData(), 1);
    for (const std::string &screen : splitList(screens)) {
        int width = 0, height = 0;
        if (std::sscanf(screen.c_str(), "%dx%d", &width, &height) != 2)
            continue;
        // The offscreen platform with one screen of that size.
        const QString config = settings.filePath(QStringLiteral("screen-%1.json").arg(QString::fromStdString(screen)));
        {
            QFile file(config);
            if (!file.open(QIODevice::WriteOnly))
                return 1;
            file.write(QStringLiteral("{\"screens\":[{\"name\":\"bench\",\"x\":0,\"y\":0,\"width\":%1,\"height\":%2,"
                                      "\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":1}]}")
                           .arg(width)
                           .arg(height)
                           .toUtf8());
        }
        ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.toStdString()).c_str(), 1);

        std::map<std::string, std::vector<double>> phases;
        std::vector<std::string> order;
        std::string route;
        for (int run = 0; run < runs; ++run) {
            QDir(settings.path()).mkpath(QStringLiteral("."));
            for (const QString &entry : QDir(settings.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                QDir(settings.filePath(entry)).removeRecursively();
            const std::string cmd = "exec /proc/" + std::to_string(::getpid()) + "/exe --start-once '" + folder + "' " +
                                    std::to_string(monotonicNs()) + " 2>/dev/null";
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
        std::printf("\n== screen %s (load %s)\n%-36s %12s %12s %12s\n", screen.c_str(), loadNow().c_str(), "phase",
                    "median ms", "min ms", "share");
        const double total = median(phases["total"]);
        for (const auto &name : order) {
            auto &v = phases[name];
            const double m = median(v);
            if (name.rfind("mem:", 0) == 0 || name.rfind("order_db:", 0) == 0 || name.find(':') != std::string::npos)
                continue;
            if (name.rfind("box:", 0) == 0 && m < 1.0)
                continue; // small boxes: counted in "boxes"
            if (name == "panel")
                continue;
            std::printf("%-36s %12.1f %12.1f %11.0f%%\n", name.c_str(), m, *std::min_element(v.begin(), v.end()),
                        100 * m / total);
        }
        std::printf("%-36s %12.1f %12.1f\n", "box:order_db", median(phases["box:order_db"]),
                    *std::min_element(phases["box:order_db"].begin(), phases["box:order_db"].end()));
        const double orderOpen = median(phases["box:order_db"]), orderRead = median(phases["order_db:read+crc32"]);
        std::printf("opening order_db: %.1f ms = %.2fx reading its file and crc32 over it (%.1f ms; target at most "
                    "3x -> %s)\n",
                    orderOpen, orderOpen / orderRead, orderRead, orderOpen <= 3 * orderRead ? "met" : "not met");
        const double own = median(phases["mem:own-MB"]), file = median(phases["mem:box-file-MB"]);
        const double fileMb = static_cast<double>(bytes) / (1024.0 * 1024.0);
        std::printf("memory after the first screen: own %.1f MB + box-file pages %.1f MB = %.2fx the box files (%.1f "
                    "MB; target at most 1.5x -> %s); besides, pages of the libraries and fonts %.1f MB\n",
                    own, file, (own + file) / fileMb, fileMb, (own + file) / fileMb <= 1.5 ? "met" : "not met",
                    median(phases["mem:other-file-MB"]));
        std::printf("malloc's live blocks %.1f MB of the own memory; its free lists %.1f MB (their pages may have "
                    "been given back)\n",
                    median(phases["mem:heap-in-use-MB"]), median(phases["mem:heap-free-held-MB"]));
        const double after = median(phases["after-splash"]);
        std::printf("first screen %s (panels shown: %s), offscreen: %.1f ms from exec, %.1f ms of it the splash's "
                    "wait; %.1f ms besides\n",
                    route.c_str(), median(phases["panel"]) > 0 ? "yes" : "no", total, median(phases["splash-wait"]),
                    after);
    }
    return 0;
}
