// startup_bench: times the program's start on a large store as a person sees it, each
// start in a fresh process of the real program's window (MainWindow with its splash),
// offscreen on a screen of 1280x800 (where the home screen shows the order history beside
// its cards) and of 800x600:
//  - the clock starts when the process is executed (library loading included) and stops
//    at the first drawing of the home screen with its panels; the splash's own wait (its
//    1,100 ms) is reported apart and taken off the figure;
//  - the record types registered, the seventeen boxes opened (each timed) and the rest of
//    the start-up, as phases;
//  - the process's own memory and its box-file pages after the home screen, apart;
//  - then, in the same process: the order history and the open-orders board opened
//    (to their first drawing) and scrolled to their last card in 200 steps of the
//    scroll bar, as a dragged thumb does, each step drawn once into the window and shown
//    (the slowest and the median frame reported, each beside the process's CPU time in
//    it, and the paintings of the list per step);
//    and the analytics screen opened to its first drawing.
//
//   startup_bench [--folder DIR] [--runs N] [--fill plain|realistic] [--size FRACTION]
//                 [--screens 1280x800,800x600]
//
// A folder without an "order_db" box (or a temporary one) is filled first, with the shop
// record (main edition, no staff users, so the first screen is the home screen) and:
//  - plain: 50,000 orders of 5 lines, 2,000 items, 500 raw wares, 5,000 bills and 1,000
//    customers; its order lines are items without recipe, price history and pictures;
//  - realistic: the bench store library's (bench_store_fill.h), a cafe's two years at 70
//    orders a day: 500 items, 200 raw wares, 10,000 bills, 5,000 expenses and 50,000
//    orders of 5 lines, each line made by the order editor's line form from a menu item
//    that has 3 ingredients, pictures, tags and 4 price-history entries (each ingredient a
//    raw ware with 4 of its own), one order in 20 still owing; its JPEG item pictures go
//    into "documents" beside the folder.
// --size scales the orders, bills, expenses and customers (0.25 and 0.5 give the store
// of a quarter and half of the time). A given --folder is filled once and kept, so later
// runs start on it at once.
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
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <cstdlib>
#include <ctime>
#include <unistd.h>
#include <zlib.h>
#include <vector>

#include "app_setup.h"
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

// A line of /proc/self/status in KB ("VmRSS", "RssAnon", "RssFile", "RssShmem").
long statusKb(const char *field)
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    long kb = 0;
    const std::size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
            std::sscanf(line + n + 1, "%ld", &kb);
            break;
        }
    std::fclose(f);
    return kb;
}

long rssKb() { return statusKb("VmRSS"); }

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

// Draws a widget as the screen would (layout, then every visible child painted).
void draw(QWidget *w) { w->grab(); }

// Counts the paintings of a widget.
class PaintCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        count += e->type() == QEvent::Paint;
        return false;
    }
};

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Opens `route` over the current page, draws it, then moves its list's scroll bar from
// the top to the bottom in 200 steps, each drawn once into the window as a frame of a
// dragged thumb is (the list, its scroll bar and what floats over them); prints the
// opening, the slowest and median frame and the process's CPU time in the slowest and
// median frame (all threads; on a shared machine a frame's wall time also holds waits for
// a core) under `name`.
void openAndScroll(RouteNavigator *nav, QWidget *window, const QString &route, const char *name)
{
    auto s = Clock::now();
    RoutePage *page = nav->open(route);
    QCoreApplication::processEvents();
    QWidget *screen = page ? page->screen() : nullptr;
    if (!screen)
        return;
    QListView *list = nullptr;
    if (auto *history = qobject_cast<OrderScreen *>(screen))
        list = history->list();
    if (auto *board = qobject_cast<PresentOrderScreen *>(screen)) {
        board->tabButtons()[2]->click(); // "همه": every open order
        list = board->list();
    }
    draw(window);
    std::printf("%s:open %.3f\n", name, msSince(s));
    if (!list)
        return;
    std::printf("%s:rows %d\n", name, list->model()->rowCount());
    QScrollBar *bar = list->verticalScrollBar();
    PaintCounter paints;
    list->viewport()->installEventFilter(&paints);
    std::vector<double> frames, cpuFrames;
    constexpr int kSteps = 200;
    for (int i = 1; i <= kSteps; ++i) {
        const double cpu = cpuMs();
        s = Clock::now();
        bar->setValue(int(std::int64_t(bar->maximum()) * i / kSteps));
        // Everything the step made dirty drawn into the window's backing store and shown,
        // then the step's other events (nothing is left to draw).
        list->viewport()->repaint();
        QCoreApplication::processEvents();
        frames.push_back(msSince(s));
        cpuFrames.push_back(cpuMs() - cpu);
    }
    list->viewport()->removeEventFilter(&paints);
    std::printf("%s:frame-max %.3f\n%s:frame-median %.3f\n%s:frame-cpu-max %.3f\n%s:frame-cpu-median %.3f\n"
                "%s:paints-per-step %.3f\n",
                name, *std::max_element(frames.begin(), frames.end()), name, median(frames), name,
                *std::max_element(cpuFrames.begin(), cpuFrames.end()), name, median(cpuFrames), name,
                double(paints.count) / kSteps);
    nav->pop();
    QCoreApplication::processEvents();
}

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
            ownKb = statusKb("RssAnon");
            fileKb = statusKb("RssFile") + statusKb("RssShmem");
            boxKb = mappedKb(".yurn");
            // The order lists and the analytics right after the start, in the running loop.
            QTimer::singleShot(0, &window, [&] {
                if (route == QLatin1String("/home-screen")) {
                    RouteNavigator *nav = window.navigator();
                    openAndScroll(nav, &window, QStringLiteral("/order-screen"), "history");
                    openAndScroll(nav, &window, QStringLiteral("/present-order-screen"), "board");
                    openAndScroll(nav, &window, QStringLiteral("/analytics-screen"), "analytics");
                }
                QCoreApplication::exit(0); // quit() would ask the window, which confirms closing
            });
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

    StartUp::shutdown();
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
    int runs = 5;
    std::string screens = "1280x800,800x600";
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
        else if (a == "--screens")
            screens = argv[i + 1];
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
    double load[3] = {0, 0, 0};
    ::getloadavg(load, 3);
    std::printf("store %s: %.1f MB of box files; %d fresh starts per screen; load %.2f %.2f %.2f\n", folder.c_str(),
                static_cast<double>(bytes) / 1e6, runs, load[0], load[1], load[2]);

    // Each start's settings (the window's kept placement) in a folder of its own.
    QTemporaryDir settings;
    ::setenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit().constData(), 1);
    std::size_t from = 0;
    while (from < screens.size()) {
        std::size_t comma = screens.find(',', from);
        if (comma == std::string::npos)
            comma = screens.size();
        const std::string screen = screens.substr(from, comma - from);
        from = comma + 1;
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
        ::getloadavg(load, 3);
        std::printf("\n== screen %s (load %.2f %.2f %.2f)\n%-36s %12s %12s %12s\n", screen.c_str(), load[0], load[1],
                    load[2], "phase", "median ms", "min ms", "share");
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
        for (const auto &name : order)
            if (name.rfind("box:order_db", 0) == 0 || name.rfind("history:", 0) == 0 || name.rfind("board:", 0) == 0 ||
                name.rfind("analytics:", 0) == 0)
                std::printf("%-36s %12.1f %12.1f\n", name.c_str(), median(phases[name]),
                            *std::min_element(phases[name].begin(), phases[name].end()));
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
        const double after = median(phases["after-splash"]);
        std::printf("first screen %s (panels shown: %s): %.1f ms from exec, %.1f ms of it the splash's wait; "
                    "%.1f ms besides (target under 1000 ms -> %s)\n",
                    route.c_str(), median(phases["panel"]) > 0 ? "yes" : "no", total, median(phases["splash-wait"]),
                    after, after < 1000 ? "met" : "not met");
        if (phases.count("history:open"))
            std::printf("history shown in %.1f ms, board in %.1f ms (target within 100 ms -> %s); slowest scroll frame "
                        "%.1f / %.1f ms (target at most 16 ms -> %s); analytics shown in %.1f ms (target within "
                        "300 ms -> %s)\n",
                        median(phases["history:open"]), median(phases["board:open"]),
                        std::max(median(phases["history:open"]), median(phases["board:open"])) <= 100 ? "met"
                                                                                                        : "not met",
                        median(phases["history:frame-max"]), median(phases["board:frame-max"]),
                        std::max(median(phases["history:frame-max"]), median(phases["board:frame-max"])) <= 16
                            ? "met"
                            : "not met",
                        median(phases["analytics:open"]), median(phases["analytics:open"]) <= 300 ? "met" : "not met");
        if (phases.count("history:frame-cpu-max"))
            std::printf("scroll frames, history / board: median %.1f / %.1f ms; the process's CPU time in the slowest "
                        "%.1f / %.1f ms, in the median %.1f / %.1f ms; paintings of the list per step %.1f / %.1f\n",
                        median(phases["history:frame-median"]), median(phases["board:frame-median"]),
                        median(phases["history:frame-cpu-max"]), median(phases["board:frame-cpu-max"]),
                        median(phases["history:frame-cpu-median"]), median(phases["board:frame-cpu-median"]),
                        median(phases["history:paints-per-step"]), median(phases["board:paints-per-step"]));
    }
    return 0;
}
