// The LAN order link's cost: 1,000 orders sent by 8 order-taker connections on loopback,
// authenticated, numbered, stored with their stock (every write durable) and confirmed to
// every device; and the server's handling of one order against one plain order save.
//   BM_OrderSave         one 3-line order saved with its stock effect (the baseline)
//   BM_ServerHandling    one order envelope decoded, authenticated, numbered and saved
//   BM_LanThousandOrders 1,000 orders from 8 peers, until every confirmation is back
//   BM_OrderReplyDuringFlood  the reply time of one order while 10 connections pour 20 MB
//                        each without ever ending an envelope, as a ratio to the reply
//                        time of the same order on a quiet link; and the most bytes the
//                        server held for unfinished envelopes meanwhile
//   BM_WindowDuringPasswordChecks  the longest pause of the window's event loop while 10
//                        orders with 120,000-round staff passwords are checked, as a ratio
//                        to the time of one check
// The staff password is hashed with 1,000 rounds here so the hash does not hide the link's
// own cost (the program uses 120,000; see BM_ServerHandling/120000).
// Run by hand: build/bench/lan_bench
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <memory>

#include "models/item.h"
#include "models/order.h"
#include "models/raw_ware.h"
#include "models/register_adapters.h"
#include "models/user.h"
#include "registry/yurn.h"
#include "services/deleted_orders.h"
#include "services/lan/lan_timings.h"
#include "services/lan/pack_framer.h"
#include "services/lan/pack_tools.h"
#include "services/lan/server_order_desk.h"
#include "services/lan/server_provider.h"
#include "services/stocked_save/stocked_save.h"
#include "services/yurn_boxes.h"

namespace {

class DropExecutor : public yurn::Executor {
public:
    void post(std::function<void()>) override {}
};

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

User staff(int rounds)
{
    User u;
    u.userId = QStringLiteral("staff-%1").arg(rounds);
    u.userName = QStringLiteral("waiter%1").arg(rounds);
    u.name = u.userName.value();
    u.setPassword(QStringLiteral("1234"), rounds);
    return u;
}

// The store every benchmark works on, opened by whichever runs first (each calls it, so
// any of them runs alone under a filter).
void openStore()
{
    static bool open = false;
    if (open)
        return;
    open = true;
    yurn::Yurn::setExecutor(std::make_shared<DropExecutor>());
    RecordAdapters::registerAllAdapters();
    const std::string path = folder().path().toStdString();
    yurn::Yurn::openBox<RawWare>(YurnBoxes::wareDb, path);
    yurn::Yurn::openBox<Order>(YurnBoxes::orderDb, path);
    yurn::Yurn::openBox<User>(YurnBoxes::userDb, path);
    // A device that connects is handed the ware and item lists; a new order is checked
    // against the orders the till deleted.
    yurn::Yurn::openBox<Item>(YurnBoxes::itemDb, path);
    yurn::Yurn::openBox<yurn::Value>(DeletedOrders::boxName, path);
    for (int i = 0; i < 20; ++i) {
        auto w = std::make_shared<RawWare>();
        w->wareId = QStringLiteral("w%1").arg(i);
        w->quantity = 1e12;
        YurnBoxes::getRawWare().put(w->wareId.toStdString(), w);
    }
    for (int rounds : {1000, 120000}) {
        auto u = std::make_shared<User>(staff(rounds));
        YurnBoxes::getUsers().put(u->userId.toStdString(), u);
    }
}

Order makeOrder(const QString &id, int rounds)
{
    Order o;
    o.orderId = id;
    o.tableNumber = 3;
    for (int i = 0; i < 3; ++i) {
        Item l;
        l.itemId = QStringLiteral("item%1").arg(i);
        l.itemName = QStringLiteral("آیتم %1").arg(i);
        l.quantity = 2;
        l.sale = 85000;
        RawWare r;
        r.wareId = QStringLiteral("w%1").arg(i * 3);
        r.demand = 0.5;
        l.ingredients = {r};
        o.items.append(l);
    }
    o.user = staff(rounds).withoutCredential();
    return o;
}

int counter = 0;
QString nextId() { return QStringLiteral("bench-%1").arg(++counter); }

void BM_OrderSave(benchmark::State &state)
{
    openStore();
    for (auto _ : state) {
        auto o = std::make_shared<Order>(makeOrder(nextId(), 1000));
        o->billNumber = counter;
        StockedSave::saveOrder(o);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OrderSave)->Unit(benchmark::kMicrosecond);

void BM_ServerHandling(benchmark::State &state)
{
    openStore();
    const int rounds = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        const Pack sub = PackFramer::decode(
            PackTools::wireText(PackTools::submission(makeOrder(nextId(), rounds), QStringLiteral("T1"), DateTimes::now()),
                                QStringLiteral("1234"))
                .toUtf8());
        const QByteArray wire = sub.toJson().toUtf8();
        state.ResumeTiming();
        const auto outcome = ServerOrderDesk::receive(PackFramer::decode(wire));
        if (outcome.verdict != ServerOrderDesk::Verdict::accepted)
            state.SkipWithError("rejected");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ServerHandling)->Arg(1000)->Arg(120000)->Unit(benchmark::kMicrosecond);

void BM_LanThousandOrders(benchmark::State &state)
{
    openStore();
    LanTimings::current().examineDelay = 0;
    ServerProvider &server = ServerProvider::instance();
    server.setIpAndPort(QStringLiteral("127.0.0.1"), 0);
    server.initServer();
    server.startOrCloseServer();
    const quint16 port = server.listeningPort();
    constexpr int peers = 8;
    constexpr int orders = 1000;
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    std::vector<PackFramer> framers(peers);
    std::vector<int> confirmed(peers, 0);
    for (int i = 0; i < peers; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        QTcpSocket *raw = s.get();
        QObject::connect(raw, &QTcpSocket::readyRead, [raw, i, &framers, &confirmed] {
            framers[size_t(i)].append(raw->readAll());
            confirmed[size_t(i)] += int(framers[size_t(i)].examine().objects.size());
        });
        s->connectToHost(QStringLiteral("127.0.0.1"), port);
        s->waitForConnected(2000);
        sockets.push_back(std::move(s));
    }
    while (server.services()->deviceCount() < peers)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    double handling = 0;
    for (auto _ : state) {
        std::fill(confirmed.begin(), confirmed.end(), 0);
        for (int n = 0; n < orders; ++n) {
            const QString wire = PackTools::wireText(
                PackTools::submission(makeOrder(nextId(), 1000), QStringLiteral("T%1").arg(n % peers), DateTimes::now()),
                QStringLiteral("1234"));
            sockets[size_t(n % peers)]->write(wire.toUtf8());
        }
        // Every device receives every confirmation.
        while (confirmed[0] < orders || confirmed[peers - 1] < orders)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        handling += orders;
    }
    state.counters["orders_per_s"] = benchmark::Counter(handling, benchmark::Counter::kIsRate);
    sockets.clear();
    server.closeServer();
}
BENCHMARK(BM_LanThousandOrders)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

quint16 startBenchServer()
{
    ServerProvider &server = ServerProvider::instance();
    server.setIpAndPort(QStringLiteral("127.0.0.1"), 0);
    server.initServer();
    if (!server.isRunning())
        server.startOrCloseServer();
    return server.listeningPort();
}

std::unique_ptr<QTcpSocket> benchPeer(quint16 port)
{
    auto s = std::make_unique<QTcpSocket>();
    s->connectToHost(QStringLiteral("127.0.0.1"), port);
    s->waitForConnected(2000);
    return s;
}

// Sends one order on `device` and waits for its confirmation; the milliseconds it took.
double replyTime(QTcpSocket &device, PackFramer &framer, int rounds)
{
    int replies = 0;
    auto c = QObject::connect(&device, &QTcpSocket::readyRead, [&] {
        framer.append(device.readAll());
        replies += int(framer.examine().objects.size());
    });
    QElapsedTimer t;
    t.start();
    device.write(PackTools::wireText(PackTools::submission(makeOrder(nextId(), rounds), QStringLiteral("T1"), DateTimes::now()),
                                     QStringLiteral("1234"))
                     .toUtf8());
    while (replies == 0 && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QObject::disconnect(c);
    return double(t.nsecsElapsed()) / 1e6;
}

QString &selfPath()
{
    static QString path;
    return path;
}

// The flood comes from another process, as it would from other machines: 10 connections
// that each pour `mb` MB without ever ending an envelope.
int flood(quint16 port, int mb)
{
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (int i = 0; i < 10; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QStringLiteral("127.0.0.1"), port);
        if (!s->waitForConnected(2000))
            return 1;
        s->write("{\"type\":\"");
        sockets.push_back(std::move(s));
    }
    const QByteArray block(1024 * 1024, 'x');
    for (int n = 0; n < mb; ++n)
        for (auto &s : sockets)
            if (s->state() == QAbstractSocket::ConnectedState) {
                s->write(block);
                s->waitForBytesWritten(2000);
            }
    return 0;
}

void BM_OrderReplyDuringFlood(benchmark::State &state)
{
    openStore();
    LanTimings::current().examineDelay = 500;
    const quint16 port = startBenchServer();
    ServerServices *services = ServerProvider::instance().services();
    double quiet = 0, flooded = 0, longest = 0;
    qsizetype most = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { most = std::max(most, services->bufferedBytes()); });
    watch.start(2);
    for (auto _ : state) {
        auto device = benchPeer(port);
        PackFramer framer;
        quiet += replyTime(*device, framer, 1000);

        QProcess flooder;
        flooder.start(selfPath(), {QStringLiteral("--flood"), QString::number(port), QStringLiteral("20")});
        flooder.waitForStarted(5000);
        // Once the flood is under way.
        QElapsedTimer t;
        t.start();
        while (services->bufferedBytes() < 32 * 1024 * 1024 && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QElapsedTimer gap;
        gap.start();
        QTimer pulse;
        QObject::connect(&pulse, &QTimer::timeout, [&] {
            longest = std::max(longest, double(gap.nsecsElapsed()) / 1e6);
            gap.restart();
        });
        pulse.start(1);
        flooded += replyTime(*device, framer, 1000);
        pulse.stop();
        while (flooder.state() != QProcess::NotRunning)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        device.reset();
        QCoreApplication::processEvents();
    }
    const double n = double(state.iterations());
    state.counters["quiet_ms"] = quiet / n;
    state.counters["flood_ms"] = flooded / n;
    state.counters["ratio"] = flooded / quiet;
    state.counters["held_MiB"] = double(most) / (1024.0 * 1024.0);
    state.counters["longest_pause_ms"] = longest;
    LanTimings::reset();
}
BENCHMARK(BM_OrderReplyDuringFlood)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_WindowDuringPasswordChecks(benchmark::State &state)
{
    openStore();
    LanTimings::current().examineDelay = 0;
    const quint16 port = startBenchServer();
    const User slow = staff(120000);
    QElapsedTimer one;
    one.start();
    slow.checkPassword(QStringLiteral("1234"));
    const double checkMs = double(one.nsecsElapsed()) / 1e6;
    double longest = 0;
    for (auto _ : state) {
        auto device = benchPeer(port);
        PackFramer framer;
        int replies = 0;
        QObject::connect(device.get(), &QTcpSocket::readyRead, [&] {
            framer.append(device->readAll());
            replies += int(framer.examine().objects.size());
        });
        for (int i = 0; i < 10; ++i)
            device->write(PackTools::wireText(
                              PackTools::submission(makeOrder(nextId(), 120000), QStringLiteral("T1"), DateTimes::now()),
                              QStringLiteral("1234"))
                              .toUtf8());
        QElapsedTimer gap;
        gap.start();
        while (replies < 10) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            longest = std::max(longest, double(gap.nsecsElapsed()) / 1e6);
            gap.restart();
        }
    }
    state.counters["check_ms"] = checkMs;
    state.counters["longest_pause_ms"] = longest;
    state.counters["ratio"] = longest / checkMs;
    LanTimings::reset();
}
BENCHMARK(BM_WindowDuringPasswordChecks)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--flood")
        return flood(quint16(QByteArray(argv[2]).toInt()), QByteArray(argv[3]).toInt());
    selfPath() = QCoreApplication::applicationFilePath();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ServerProvider::reset();
    return 0;
}
