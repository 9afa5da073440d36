// One large message from a device the server does not know, against the main program's
// server in a process of its own (as at the counter): the server process's peak memory
// (VmHWM) and the longest pause of its window's event loop (the largest gap between the
// ticks of a 1 ms timer, and the most processor time its thread spent between two ticks),
// while another device's right order waits for its answer.
//
//   build/bench/lan_message_bench [megabytes ...]
//   build/bench/lan_message_bench --sizes
//
// --sizes prints the bytes on the wire of the largest real messages: an order of 200 lines
// with long names and ten-ware recipes, and the list push of a large menu (1,000 raw wares
// and 2,000 items with five-ware recipes, images as paths, a year of monthly prices each).
//
// Without arguments it sends the largest message the server takes from an unknown
// device (an order envelope just under the limit, with no password), and a 60 MB one.
// For each size it prints the bytes sent, what the server did with them (answered with
// the refusal of the user, or closed the connection), the peak memory and its growth over
// the idle server, the longest pause, and how long the right order took to be answered.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "constants/error_handler.h"
#include "models/order.h"
#include "models/raw_ware.h"
#include "models/register_adapters.h"
#include "models/user.h"
#include "registry/yurn.h"
#include "services/lan/lan_timings.h"
#include "services/lan/pack_framer.h"
#include "services/lan/pack_tools.h"
#include "services/lan/server_provider.h"
#include "services/yurn_boxes.h"

namespace {

class DropExecutor : public yurn::Executor {
public:
    void post(std::function<void()>) override {}
};

// A value of /proc/self/status in kB ("VmHWM", "VmRSS").
long statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field)) + 1).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The processor time of the calling thread, in milliseconds.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

User staff()
{
    User u;
    u.userId = QStringLiteral("staff-ali");
    u.userName = QStringLiteral("ali");
    u.name = QStringLiteral("علی");
    u.setPassword(QStringLiteral("1234"), 1000);
    return u;
}

// The server: a store of its own, one staff user, one ware; "port <n>" once it listens.
// Input lines: "reset" (the peak memory and the longest pause start again; answers
// "ok"), "report" (answers "hwm <kB> rss <kB> pause <ms> held <bytes> pending <n>": the
// bytes its connections hold and the envelopes waiting for their turn).
int serve(const QString &folder)
{
    yurn::Yurn::setExecutor(std::make_shared<DropExecutor>());
    RecordAdapters::registerAllAdapters();
    // Its output carries the answers only.
    ErrorHandler::setLineSink([](const QString &) {});
    const std::string path = folder.toStdString();
    yurn::Yurn::openBox<RawWare>(YurnBoxes::wareDb, path);
    yurn::Yurn::openBox<Order>(YurnBoxes::orderDb, path);
    yurn::Yurn::openBox<User>(YurnBoxes::userDb, path);
    auto w = std::make_shared<RawWare>();
    w->wareId = QStringLiteral("W");
    w->quantity = 1e12;
    YurnBoxes::getRawWare().put("W", w);
    auto u = std::make_shared<User>(staff());
    YurnBoxes::getUsers().put(u->userId.toStdString(), u);

    ServerProvider &server = ServerProvider::instance();
    server.setIpAndPort(QStringLiteral("127.0.0.1"), 0);
    server.initServer();
    server.startOrCloseServer();
    if (!server.isRunning())
        return 4;

    // The longest gap between two ticks, and the most processor time the window's thread
    // spent between two ticks: on a busy machine a gap also holds the time the thread
    // waited for a processor, the second is the work that held the loop.
    double longest = 0;
    double busiest = 0;
    QElapsedTimer gap;
    gap.start();
    double cpuAtTick = threadCpuMs();
    QTimer pulse;
    pulse.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pulse, &QTimer::timeout, [&] {
        longest = std::max(longest, double(gap.nsecsElapsed()) / 1e6);
        gap.restart();
        const double cpu = threadCpuMs();
        busiest = std::max(busiest, cpu - cpuAtTick);
        cpuAtTick = cpu;
    });
    pulse.start(1);

    std::printf("port %d\n", int(server.listeningPort()));
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer - 1);
        if (n <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        const QByteArray command = QByteArray(buffer, int(n)).trimmed();
        if (command == "reset") {
            // Writing 5 to clear_refs sets the peak back to what the process holds now.
            QFile clear(QStringLiteral("/proc/self/clear_refs"));
            if (clear.open(QIODevice::WriteOnly))
                clear.write("5");
            longest = 0;
            busiest = 0;
            gap.restart();
            cpuAtTick = threadCpuMs();
            std::printf("ok\n");
        } else if (command == "report") {
            ServerServices *services = server.services();
            std::printf("hwm %ld rss %ld pause %.1f busy %.1f held %lld pending %d\n", statusKb("VmHWM:"), statusKb("VmRSS:"),
                        longest, busiest,
                        qlonglong(services ? services->bufferedBytes() : 0), server.pendingCount());
        }
        std::fflush(stdout);
    });
    const int code = QCoreApplication::exec();
    ServerProvider::reset();
    return code;
}

bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A line of a real order: a long name and five ingredients.
Item orderLine(int i)
{
    Item l;
    l.itemId = QStringLiteral("item-%1-0000-0000-0000-000000000000").arg(i);
    l.itemName = QStringLiteral("پیتزا مخصوص سرآشپز با پنیر موتزارلا و قارچ و فلفل دلمه ای شماره %1").arg(i);
    l.category = QStringLiteral("غذای اصلی");
    l.unit = QStringLiteral("عدد");
    l.quantity = 2;
    l.sale = 385000;
    for (int k = 0; k < 5; ++k) {
        RawWare r;
        r.wareId = QStringLiteral("W");
        r.wareName = QStringLiteral("ماده اولیه شماره %1").arg(k);
        r.unit = QStringLiteral("گرم");
        r.demand = 0.25;
        l.ingredients.append(r);
    }
    return l;
}

// An order envelope of about `bytes` bytes on the wire, its order's user named but with
// no password, as any device on the network can send it.
QByteArray stranger(qsizetype bytes)
{
    Order o;
    o.orderId = QStringLiteral("stranger");
    o.tableNumber = 1;
    User copy = staff().withoutCredential();
    copy.userId = QStringLiteral("device-copy");
    o.user = copy;
    o.items = {orderLine(0)};
    const qsizetype one = PackTools::wireText(PackTools::submission(o, QStringLiteral("X"), DateTimes::now()), QString()).toUtf8().size();
    o.items.append(orderLine(1));
    const qsizetype line = PackTools::wireText(PackTools::submission(o, QStringLiteral("X"), DateTimes::now()), QString()).toUtf8().size() - one;
    const qsizetype lines = std::max<qsizetype>(1, (bytes - one) / line + 1);
    o.items.clear();
    for (qsizetype i = 0; i < lines; ++i)
        o.items.append(orderLine(int(i)));
    QByteArray wire = PackTools::wireText(PackTools::submission(o, QStringLiteral("X"), DateTimes::now()), QString()).toUtf8();
    // Whole lines overshoot: take lines off until it fits.
    while (wire.size() > bytes && o.items.size() > 1) {
        const qsizetype over = (wire.size() - bytes) / line + 1;
        o.items.resize(std::max<qsizetype>(1, o.items.size() - over));
        wire = PackTools::wireText(PackTools::submission(o, QStringLiteral("X"), DateTimes::now()), QString()).toUtf8();
    }
    return wire;
}

QByteArray rightOrder(const QString &id)
{
    Order o;
    o.orderId = id;
    o.tableNumber = 3;
    o.items = {orderLine(1), orderLine(2), orderLine(3)};
    User copy = staff().withoutCredential();
    copy.userId = QStringLiteral("device-copy");
    o.user = copy;
    return PackTools::wireText(PackTools::submission(o, QStringLiteral("T1"), DateTimes::now()), QStringLiteral("1234")).toUtf8();
}

class Device {
public:
    bool connectTo(quint16 port)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] {
            framer.append(socket.readAll());
            for (const QByteArray &o : framer.examine().objects)
                received.append(PackFramer::decode(o));
        });
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        return socket.waitForConnected(3000);
    }
    int count(const QString &type, const QString &packId) const
    {
        int n = 0;
        for (const Pack &p : received)
            n += p.type == type && p.packId == packId ? 1 : 0;
        return n;
    }
    QTcpSocket socket;
    PackFramer framer;
    QList<Pack> received;
};

class ServerProcess {
public:
    bool start(const QString &folder)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve"), folder});
        if (!process.waitForStarted(10000))
            return false;
        const QByteArray line = readLine(20000);
        port = quint16(line.mid(5).toInt());
        return line.startsWith("port ") && port > 0;
    }
    // Writes a command and returns its answer, the next line that starts with `answer`.
    QByteArray ask(const QByteArray &command, const QByteArray &answer)
    {
        process.write(command + '\n');
        while (true) {
            const QByteArray line = readLine(60000);
            if (line.isEmpty() || line.startsWith(answer))
                return line;
        }
    }
    QByteArray readLine(int ms)
    {
        waitFor([&] { return process.canReadLine() || process.state() != QProcess::Running; }, ms);
        return process.readLine().trimmed();
    }
    ~ServerProcess()
    {
        process.closeWriteChannel();
        if (!process.waitForFinished(10000))
            process.kill();
        process.waitForFinished(5000);
    }
    QProcess process;
    quint16 port = 0;
};

// "hwm 123 rss 45 pause 6.7": the value after `key`.
double field(const QByteArray &report, const char *key)
{
    const QList<QByteArray> parts = report.split(' ');
    for (qsizetype i = 0; i + 1 < parts.size(); ++i)
        if (parts[i] == key)
            return parts[i + 1].toDouble();
    return -1;
}

QString longName(const QString &what, int i)
{
    return QStringLiteral("%1 ویژهٔ سرآشپز با سس مخصوص خانه، پنیر پیتزا، قارچ تازه و فلفل دلمه‌ای رنگی شمارهٔ %2").arg(what).arg(i);
}

RawWare realWare(int i, bool withHistory)
{
    RawWare w;
    w.wareId = QStringLiteral("a3f1c2d4-5b6e-4f70-8a9b-%1").arg(i, 12, 10, QLatin1Char('0'));
    w.wareName = longName(QStringLiteral("مادهٔ اولیه"), i);
    w.unit = QStringLiteral("کیلوگرم");
    w.category = QStringLiteral("لبنیات و مواد یخچالی");
    w.description = QStringLiteral("از تأمین‌کنندهٔ همیشگی، نگهداری در یخچال");
    w.cost = 1250000;
    w.quantity = 48.5;
    w.demand = 0.125;
    w.imagePath = QStringLiteral("/home/cafe/Documents/vemko/images/wares/%1.jpg").arg(w.wareId);
    w.serial = QStringLiteral("6260100%1").arg(i, 6, 10, QLatin1Char('0'));
    w.tags = QStringList{QStringLiteral("یخچالی"), QStringLiteral("روزانه")};
    if (withHistory) {
        QList<PriceHistory> history;
        for (int m = 0; m < 12; ++m)
            history.append(PriceHistory(DateTimes::local(2025, m + 1, 1, 9, 0), 1000000 + m * 25000, 1500000 + m * 30000));
        w.saleHistory = history;
    }
    return w;
}

Item realItem(int i, int recipe, bool asLine)
{
    Item it;
    it.itemId = QStringLiteral("b7e2d1c0-9a8b-4c7d-8e6f-%1").arg(i, 12, 10, QLatin1Char('0'));
    it.itemName = longName(QStringLiteral("پیتزا"), i);
    it.unit = QStringLiteral("عدد");
    it.category = QStringLiteral("غذاهای اصلی و پیتزاها");
    it.description = QStringLiteral("خمیر تازهٔ روز، پخت در تنور هیزمی، همراه با سالاد و نوشیدنی به انتخاب مشتری");
    it.sale = 3850000;
    it.sale2 = 3650000;
    it.quantity = asLine ? 3 : 1;
    it.imagePath = QStringLiteral("/home/cafe/Documents/vemko/images/items/%1.jpg").arg(it.itemId);
    it.images = QStringList{it.imagePath.value(), QStringLiteral("/home/cafe/Documents/vemko/images/items/%1-2.jpg").arg(it.itemId)};
    it.tags = QStringList{QStringLiteral("پرفروش"), QStringLiteral("ویژه")};
    for (int k = 0; k < recipe; ++k)
        it.ingredients.append(realWare(i * 100 + k, false));
    if (!asLine) {
        QList<PriceHistory> history;
        for (int m = 0; m < 12; ++m)
            history.append(PriceHistory(DateTimes::local(2025, m + 1, 1, 9, 0), 2000000 + m * 40000, 3000000 + m * 70000));
        it.saleHistory = history;
    }
    return asLine ? it.asOrderLine() : it;
}

int sizes()
{
    Order o;
    o.orderId = QStringLiteral("c9d8e7f6-a5b4-4c3d-9e2f-000000000001");
    o.tableNumber = 12;
    o.description = QStringLiteral("بدون پیاز، سس جداگانه، لطفاً با هم سرو شود");
    User copy = staff().withoutCredential();
    copy.userId = QStringLiteral("device-copy");
    o.user = copy;
    for (int i = 0; i < 200; ++i)
        o.items.append(realItem(i, 10, true));
    const qsizetype order =
        PackTools::wireText(PackTools::submission(o, QStringLiteral("Waiter tablet 3"), DateTimes::now()), QStringLiteral("1234")).toUtf8().size();

    Pack wares;
    wares.type = QStringLiteral("wareList");
    wares.message = ServerProvider::wareListText();
    wares.device = QStringLiteral("Server");
    wares.object = QVariantList();
    for (int i = 0; i < 1000; ++i)
        wares.object->append(realWare(i, true).toJson());
    Pack items;
    items.type = QStringLiteral("itemList");
    items.message = ServerProvider::itemListText();
    items.device = QStringLiteral("Server");
    items.object = QVariantList();
    for (int i = 0; i < 2000; ++i)
        items.object->append(realItem(i, 5, false).toJson());
    const qsizetype wareBytes = wares.toJson().toUtf8().size();
    const qsizetype itemBytes = items.toJson().toUtf8().size();
    const LanTimings limits;
    std::printf("order of 200 lines, ten-ware recipes: %.2f MB (%lld bytes)\n", double(order) / 1e6, qlonglong(order));
    std::printf("push of 1,000 raw wares: %.2f MB (%lld bytes)\n", double(wareBytes) / 1e6, qlonglong(wareBytes));
    std::printf("push of 2,000 items, five-ware recipes: %.2f MB (%lld bytes)\n", double(itemBytes) / 1e6, qlonglong(itemBytes));
    std::printf("limits: %lld bytes for a message from a device, %lld for a message from the server\n",
                qlonglong(limits.maxOrderMessage), qlonglong(limits.maxPushMessage));
    return 0;
}

int measure(qsizetype bytes, int round)
{
    QTemporaryDir folder;
    ServerProcess server;
    if (!server.start(folder.path())) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    Device waiter;
    Device hostile;
    if (!waiter.connectTo(server.port) || !hostile.connectTo(server.port))
        return 1;
    // One right order first, so the server has done its first work before the peak is taken.
    waiter.socket.write(rightOrder(QStringLiteral("warm")));
    if (!waitFor([&] { return waiter.count(QStringLiteral("order"), QStringLiteral("warm")) > 0; }, 20000)) {
        std::fprintf(stderr, "the first order was not answered\n");
        return 1;
    }
    const QByteArray message = stranger(bytes);
    if (server.ask("reset", "ok") != "ok")
        return 1;
    const double idleKb = field(server.ask("report", "hwm"), "hwm");

    hostile.socket.write(message);
    // The waiter sends a right order, and another 50 ms after each answer, all the while.
    int sent = 0;
    double longestReply = 0;
    QElapsedTimer answered;
    QElapsedTimer since;
    QString id;
    auto sendOne = [&] {
        id = QStringLiteral("right-%1-%2").arg(round).arg(++sent);
        waiter.socket.write(rightOrder(id));
        answered.start();
    };
    sendOne();
    bool refused = false;
    bool closed = false;
    // Until the server is done with the message: it refused the user, closed the
    // connection, or holds nothing more of it; and the last order is answered.
    QElapsedTimer poll;
    poll.start();
    bool idle = false;
    waitFor(
        [&] {
            if (answered.isValid() && waiter.count(QStringLiteral("order"), id) > 0) {
                longestReply = std::max(longestReply, double(answered.nsecsElapsed()) / 1e6);
                answered.invalidate();
                since.start();
            }
            refused = refused || waiter.count(QStringLiteral("respond"), QStringLiteral("stranger")) > 0;
            closed = closed || hostile.socket.state() == QAbstractSocket::UnconnectedState;
            if (!refused && !closed && !idle && hostile.socket.bytesToWrite() == 0 && poll.elapsed() >= 500) {
                poll.restart();
                const QByteArray state = server.ask("report", "hwm");
                idle = field(state, "held") == 0 && field(state, "pending") == 0;
            }
            if (answered.isValid())
                return false;
            if (refused || closed || idle)
                return true;
            if (since.elapsed() >= 50)
                sendOne();
            return false;
        },
        300000);
    // Whatever the server still does with it.
    waitFor([] { return false; }, 500);
    const QByteArray report = server.ask("report", "hwm");
    std::printf("message %.1f MB (%lld bytes): %s\n", double(message.size()) / 1e6, qlonglong(message.size()),
                closed  ? "connection closed by the server"
                : refused ? "answered with the refusal"
                          : "taken, then dropped without an answer");
    std::printf("  server peak memory (VmHWM) %.0f MB, %.0f MB over the idle server\n", field(report, "hwm") / 1024.0,
                (field(report, "hwm") - idleKb) / 1024.0);
    std::printf("  longest pause of the server's event loop %.1f ms; most work of its thread between two ticks %.1f ms\n",
                field(report, "pause"), field(report, "busy"));
    std::printf("  right orders from another device: %d, the slowest answered after %.1f ms\n", sent, longestReply);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--serve")
        return serve(QString::fromLocal8Bit(argv[2]));
    if (argc == 2 && QByteArray(argv[1]) == "--sizes")
        return sizes();
    QList<qsizetype> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.append(qsizetype(QByteArray(argv[i]).toDouble() * 1e6));
    if (sizes.isEmpty())
        sizes = {LanTimings::current().maxOrderMessage, qsizetype(60) * 1000 * 1000};
    int round = 0;
    for (const qsizetype bytes : sizes)
        if (const int code = measure(bytes, ++round))
            return code;
    return 0;
}
