// The order-taker's home brought up to date by the till, on a real window (an Xvfb the
// bench starts when no display is set; offscreen when none can be started, and said so),
// against a till's server in a process of its own on 127.0.0.1. Each run is a process of
// its own: the device's store filled, the home shown at 400x800, then the link connected
// as the staff user ali; the clock stops when every card says what the till told.
//   others  the device keeps 2,000 orders of the staff user reza and 2,000 of ali's; the
//           till answers each of reza's as another user's order
//   own     the device keeps 2,000 of ali's orders; while it was away the till changed
//           300 (a latte added) and deleted 100
// Figures per scenario (median and worst of the runs): "true" the ms from connect until
// every card is true, "stall" the longest the window's thread went without turning its
// event loop meanwhile (a probe timer every 5 ms), "cpu" the window thread's CPU ms.
// With --reference <binary> (this bench built from an earlier release), the same runs
// are made by it in the same bench run, alternating, and the ratios are printed.
// Run by hand: build/bench/waiter_home_bench [--runs N] [--reference <binary>]
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "constants/start_up.h"
#include "constants/utils_ui.h"
#include "models/order.h"
#include "models/register_adapters.h"
#include "models/server_models/pack.h"
#include "models/user.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "services/address.h"
#include "services/lan/client_provider.h"
#include "services/lan/lan_timings.h"
#include "services/lan/pack_tools.h"
#include "services/lan/server_order_desk.h"
#include "services/lan/server_provider.h"
#include "services/stocked_save/stocked_save.h"
#include "services/yurn_boxes.h"
#include "waiter_app/services/waiter_order_saver.h"
#include "waiter_app/waiter_home_screen.h"
#include "waiter_app/widgets/waiter_order_list_model.h"
#include "window_run.h"

namespace {

struct Scenario {
    int others = 0;  // reza's orders kept
    int own = 0;     // ali's
    int changed = 0; // of ali's, changed at the till while away
    int deleted = 0; // of ali's, deleted at the till while away
};

Scenario scenario(const std::string &name)
{
    if (name == "others")
        return {2000, 2000, 0, 0};
    return {0, 2000, 300, 100};
}

const QString latte = QStringLiteral("لاته");

User staff(const QString &id, const QString &userName, const QString &password)
{
    User u;
    u.userId = id;
    u.name = userName;
    u.userName = userName;
    u.userType = QStringLiteral("waiter");
    u.setPassword(password, 1000);
    return u;
}

// The n-th order of the scenario (reza's first, then ali's), as the till stored it
// before the device went away: the same on both sides.
std::shared_ptr<Order> nthOrder(const Scenario &s, int n)
{
    auto o = std::make_shared<Order>();
    o->orderId = QStringLiteral("bench-order-%1").arg(n);
    o->billNumber = n + 1;
    o->tableNumber = 1 + n % 20;
    const DateTime at = DateTimes::local(2026, 12, 1, 10, 0, 0);
    o->orderDate = DateTimes::fromMicros(DateTimes::micros(at) + std::int64_t(n) * 1000000);
    o->modifiedDate = o->orderDate;
    Item tea;
    tea.itemId = QStringLiteral("tea");
    tea.itemName = QStringLiteral("چای");
    tea.quantity = 1 + n % 3;
    tea.sale = 30000;
    tea.modifiedDate = tea.createDate = at;
    o->items = {tea};
    static const User reza = staff(QStringLiteral("staff-reza"), QStringLiteral("reza"), QStringLiteral("5678")).withoutCredential();
    static const User ali = staff(QStringLiteral("staff-ali"), QStringLiteral("ali"), QStringLiteral("1234")).withoutCredential();
    o->user = n < s.others ? reza : ali;
    return o;
}

void openStore(const QString &folder)
{
    Address::setBaseFolders(Address::BaseFolders{folder + QStringLiteral("/documents"), folder + QStringLiteral("/downloads")});
}

// The till: its store filled as the scenario says, its server on a free loopback port
// ("port <n>" printed), served until its input ends.
int till(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    openStore(QString::fromLocal8Bit(argv[2]));
    const Scenario s = scenario(argv[3]);
    StartUp startUp;
    startUp.setAdapterRegistration([] { RecordAdapters::registerAllAdapters(); });
    if (!startUp.run())
        return 3;
    for (const User &u : {staff(QStringLiteral("staff-reza"), QStringLiteral("reza"), QStringLiteral("5678")),
                          staff(QStringLiteral("staff-ali"), QStringLiteral("ali"), QStringLiteral("1234"))})
        YurnBoxes::getUsers().put(u.userId.toStdString(), std::make_shared<User>(u));
    std::vector<std::pair<yurn::Key, std::shared_ptr<Order>>> orders;
    for (int n = 0; n < s.others + s.own; ++n) {
        auto o = nthOrder(s, n);
        orders.emplace_back(o->orderId.toStdString(), o);
    }
    YurnBoxes::getOrders().putAll(orders);
    // While the device was away: the cashier added a latte to some of ali's orders and
    // deleted others.
    for (int k = 0; k < s.changed; ++k) {
        auto o = std::make_shared<Order>(*nthOrder(s, s.others + k));
        Item l;
        l.itemId = QStringLiteral("latte");
        l.itemName = latte;
        l.quantity = 1;
        l.sale = 90000;
        l.modifiedDate = l.createDate = o->orderDate;
        o->items.append(l);
        o->modifiedDate = DateTimes::now();
        StockedSave::saveOrder(o);
    }
    for (int k = 0; k < s.deleted; ++k)
        StockedSave::deleteOrder(nthOrder(s, s.others + s.changed + k)->orderId, true);
    ServerProvider &server = ServerProvider::instance();
    server.setIpAndPort(QStringLiteral("127.0.0.1"), 0);
    server.initServer();
    server.startOrCloseServer();
    if (!server.isRunning())
        return 4;
    std::printf("port %d\n", int(server.listeningPort()));
    std::fflush(stdout);
    // Served until its input is closed.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            app.quit();
        }
    });
    const int code = app.exec();
    ServerProvider::reset();
    StartUp::shutdown();
    return code;
}

// Turns the event loop for `ms`, waiting for events rather than polling for them.
void waitFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

long long threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// One device run: prints "true <ms> stall <ms> cpu <ms>" or "error <why>".
int device(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const std::string name = argv[2];
    const Scenario s = scenario(name);
    QApplication app(argc, argv);
    QTemporaryDir tillFolder;
    QTemporaryDir deviceFolder;
    QProcess tillProcess;
    tillProcess.start(QCoreApplication::applicationFilePath(), {QStringLiteral("till"), tillFolder.path(), QString::fromStdString(name)});
    if (!tillProcess.waitForStarted(10000) || !tillProcess.waitForReadyRead(120000)) {
        std::printf("error the till did not start\n");
        return 1;
    }
    const int port = QString::fromUtf8(tillProcess.readLine()).trimmed().mid(5).toInt();

    openStore(deviceFolder.path());
    StartUp startUp;
    startUp.setAdapterRegistration([] { RecordAdapters::registerAllAdapters(); });
    if (!startUp.run()) {
        std::printf("error the device's store did not open\n");
        return 1;
    }
    utils::installUiSeams();
    AppProviders::user().appType = QStringLiteral("waiter");
    WaiterOrderSaver::setWaiterName(QStringLiteral("ali"));
    ClientProvider::instance().setStaffPassword(QStringLiteral("1234"));
    // The device keeps every order as confirmed, as it was before it went away.
    std::vector<std::pair<yurn::Key, std::shared_ptr<Pack>>> kept;
    for (int n = 0; n < s.others + s.own; ++n) {
        Order copy = *nthOrder(s, n);
        copy.isChecked = true;
        Pack envelope = PackTools::submission(copy, QStringLiteral("T1"), copy.modifiedDate);
        envelope.message = ServerOrderDesk::confirmationText(copy.billNumber.value_or(0));
        kept.emplace_back(copy.orderId.toStdString(), std::make_shared<Pack>(envelope));
    }
    YurnBoxes::getPack().putAll(kept);

    auto *home = new WaiterHomeScreen;
    home->resize(400, 800);
    home->show();
    waitFor(1500);

    // Which cards must say what: reza's "another user's" (or, where the till tells no such
    // thing, as they were), ali's changed ones the latte, deleted ones deleted.
    QSet<QString> changed, deleted, theirs;
    for (int n = 0; n < s.others; ++n)
        theirs.insert(nthOrder(s, n)->orderId);
    for (int k = 0; k < s.changed; ++k)
        changed.insert(nthOrder(s, s.others + k)->orderId);
    for (int k = 0; k < s.deleted; ++k)
        deleted.insert(nthOrder(s, s.others + s.changed + k)->orderId);
    auto allTrue = [&] {
        const std::vector<Pack> &shown = home->shownPacks();
        if (int(shown.size()) != s.others + s.own)
            return false;
        for (int row = 0; row < int(shown.size()); ++row) {
            const Pack &p = shown[size_t(row)];
            const PackTools::OrderState state = home->model()->stateAt(row);
            if (deleted.contains(p.packId)) {
                if (state != PackTools::OrderState::deleted)
                    return false;
            } else if (changed.contains(p.packId)) {
                if (state != PackTools::OrderState::confirmed || !p.object || !p.object->first().toString().contains(latte))
                    return false;
            } else if (theirs.contains(p.packId)) {
                // Told another user's order: no longer shown as confirmed.
                if (state == PackTools::OrderState::confirmed)
                    return false;
            }
        }
        return true;
    };

    // The window's thread: its longest pause, as a probe timer every 5 ms sees it.
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart()); });

    QElapsedTimer clock;
    bool done = false;
    qint64 trueMs = -1;
    const long long cpuStart = threadCpuNs();
    long long cpuEnd = cpuStart;
    // The window's own event loop runs meanwhile (a loop that polls would count its own
    // turning as the window's work).
    QEventLoop running;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (!done && ClientProvider::instance().isConnected() && allTrue()) {
            done = true;
            trueMs = clock.elapsed();
            cpuEnd = threadCpuNs();
            running.quit();
        }
    });
    QTimer::singleShot(600000, &running, &QEventLoop::quit);
    sinceTick.start();
    probe.start(5);
    clock.start();
    check.start(10);
    ClientProvider::instance().connectOrDisconnectClient(QStringLiteral("127.0.0.1"), port);
    running.exec();
    // The window settles: whatever it still does after the last card is counted in its stall.
    waitFor(1000);
    longest = std::max(longest, sinceTick.elapsed());
    probe.stop();
    check.stop();
    if (!done) {
        std::printf("error not every card was true after 600 s\n");
        return 1;
    }
    std::printf("true %lld stall %lld cpu %.1f\n", static_cast<long long>(trueMs), static_cast<long long>(longest),
                double(cpuEnd - cpuStart) / 1e6);
    std::fflush(stdout);
    delete home;
    ClientProvider::reset();
    tillProcess.closeWriteChannel();
    if (!tillProcess.waitForFinished(10000))
        tillProcess.kill();
    StartUp::shutdown();
    return 0;
}

struct Figures {
    std::vector<double> trueMs, stall, cpu;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
double worst(const std::vector<double> &v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

bool runOnce(const QString &binary, const std::string &name, const std::string &display, Figures &into)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!display.empty()) {
        env.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(binary, {QStringLiteral("device"), QString::fromStdString(name)});
    if (!p.waitForFinished(900000)) {
        p.kill();
        std::printf("  %s: did not finish\n", name.c_str());
        return false;
    }
    const QStringList words = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char('\n')).last().split(QLatin1Char(' '));
    if (words.size() < 6 || words[0] != QStringLiteral("true")) {
        std::printf("  %s: %s\n", name.c_str(), words.join(QLatin1Char(' ')).toUtf8().constData());
        return false;
    }
    into.trueMs.push_back(words[1].toDouble());
    into.stall.push_back(words[3].toDouble());
    into.cpu.push_back(words[5].toDouble());
    return true;
}

void print(const char *who, const std::string &name, const Figures &f)
{
    std::printf("%-10s %-7s runs %zu  true %7.0f ms (worst %7.0f)  stall %6.0f ms (worst %6.0f)  cpu %7.0f ms (worst %7.0f)\n", who,
                name.c_str(), f.trueMs.size(), median(f.trueMs), worst(f.trueMs), median(f.stall), worst(f.stall), median(f.cpu),
                worst(f.cpu));
}

int bench(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int runs = 3;
    QString reference;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--runs")
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (std::string(argv[i]) == "--reference")
            reference = QString::fromLocal8Bit(argv[i + 1]);
    }
    WindowRun::XServer x;
    const std::string display = x.ok() ? x.display() : std::string();
    std::printf("window: %s\n", display.empty() ? "offscreen (no X server could be started)" : ("X display " + display).c_str());
    std::map<std::string, Figures> ours, theirs;
    for (int run = 0; run < runs; ++run)
        for (const std::string name : {"others", "own"}) {
            runOnce(QCoreApplication::applicationFilePath(), name, display, ours[name]);
            // The previous release tells nothing of another user's orders: only "own" is
            // compared.
            if (!reference.isEmpty() && name == "own")
                runOnce(reference, name, display, theirs[name]);
        }
    for (const auto &[name, f] : ours) {
        print("this", name, f);
        if (theirs.count(name)) {
            const Figures &r = theirs[name];
            print("reference", name, r);
            if (!r.trueMs.empty() && !f.trueMs.empty())
                std::printf("%-10s %-7s true %.2fx  cpu %.2fx (median over median; below 1: quicker than the reference)\n", "ratio",
                            name.c_str(), median(f.trueMs) / std::max(1.0, median(r.trueMs)), median(f.cpu) / std::max(1.0, median(r.cpu)));
        }
    }
    std::printf("targets: every stall of \"others\" under 100 ms; \"own\" true no later than the reference\n");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::string(argv[1]) == "till")
        return till(argc, argv);
    if (argc > 1 && std::string(argv[1]) == "device")
        return device(argc, argv);
    return bench(argc, argv);
}
