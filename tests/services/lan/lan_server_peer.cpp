// A main program's LAN server in a process of its own, with its own data folder, for the
// end-to-end tests: lan_server_peer <folder> [name=value ...]. It stores a staff user "ali" (password
// "1234"), a ware "W" (100 in stock) and an item "چای" that takes 2 of it, starts the
// server on 127.0.0.1 at a free port, prints "port <n>" and serves until it is ended.
// Lines on its input: "push" (the list push), "stop" (the operator's stop), "reset-peak"
// (its peak memory starts again from what it holds now; answers "ok") and "peak" (answers
// "peak <kB>", the peak memory of the process), "reset-gap" (answers "ok") and "gap"
// (answers "gap <ms>", the longest its main thread went without turning its event loop
// since the last reset, as a probe timer every 5 ms sees it). Settings after
// the folder change its link timings: "examine=<ms>" (the wait before received bytes are
// read) and "guessDelay=<ms>" (the first wait after wrong passwords).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QTextStream>

#include <unistd.h>

#include <cstdio>

#include "../../screens/orders/order_fixture.h"
#include "constants/start_up.h"
#include "models/record_id.h"
#include "models/register_adapters.h"
#include "models/user.h"
#include "registry/yurn.h"
#include "services/address.h"
#include "services/lan/lan_timings.h"
#include "services/lan/server_provider.h"
#include "services/yurn_boxes.h"

namespace {

// The process's peak resident memory in kB (VmHWM of /proc/self/status).
long peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    Address::setBaseFolders(Address::BaseFolders{folder + QStringLiteral("/documents"), folder + QStringLiteral("/downloads")});
    StartUp startUp;
    startUp.setAdapterRegistration([] { RecordAdapters::registerAllAdapters(); });
    if (!startUp.run())
        return 3;
    if (YurnBoxes::getUsers().isEmpty()) {
        auto u = std::make_shared<User>();
        u->userId = QStringLiteral("staff-ali");
        u->name = QStringLiteral("علی");
        u->userName = QStringLiteral("ali");
        u->userType = QStringLiteral("waiter");
        u->setPassword(QStringLiteral("1234"), 1000);
        YurnBoxes::getUsers().put(u->userId.toStdString(), u);
        order_fixture::storeWare(QStringLiteral("W"), 100);
        order_fixture::storeItem(QStringLiteral("چای"), 30000, {order_fixture::ingredient(QStringLiteral("W"), 2)});
    }
    LanTimings::current().examineDelay = 30;
    LanTimings::current().pushPause = 80;
    LanTimings::current().stopWait = 60;
    for (int i = 2; i < argc; ++i) {
        const QString setting = QString::fromLocal8Bit(argv[i]);
        const int value = setting.section(QLatin1Char('='), 1).toInt();
        if (setting.startsWith(QStringLiteral("examine=")))
            LanTimings::current().examineDelay = value;
        else if (setting.startsWith(QStringLiteral("guessDelay=")))
            LanTimings::current().guessDelay = value;
    }
    ServerProvider &server = ServerProvider::instance();
    server.setIpAndPort(QStringLiteral("127.0.0.1"), 0);
    server.initServer();
    server.startOrCloseServer();
    if (!server.isRunning())
        return 4;
    std::printf("port %d\n", int(server.listeningPort()));
    std::fflush(stdout);
    // The event loop's longest pause: a probe that ticks every 5 ms notes the longest time
    // between two of its ticks.
    QElapsedTimer sinceTick;
    sinceTick.start();
    qint64 longestGap = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    probe.start(5);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer - 1);
        if (n <= 0) {
            input.setEnabled(false);
            app.quit();
            return;
        }
        const QString command = QString::fromUtf8(buffer, int(n)).trimmed();
        if (command == QStringLiteral("push"))
            server.pushLists();
        else if (command == QStringLiteral("stop"))
            server.startOrCloseServer();
        else if (command == QStringLiteral("reset-peak")) {
            // 5 in clear_refs sets the peak back to what the process holds now.
            QFile clear(QStringLiteral("/proc/self/clear_refs"));
            const bool reset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
            clear.close();
            std::printf(reset ? "ok\n" : "failed\n");
        } else if (command == QStringLiteral("peak")) {
            std::printf("peak %ld\n", peakKb());
        } else if (command == QStringLiteral("reset-gap")) {
            longestGap = 0;
            sinceTick.restart();
            std::printf("ok\n");
        } else if (command == QStringLiteral("gap")) {
            std::printf("gap %lld\n", static_cast<long long>(std::max(longestGap, sinceTick.elapsed())));
        }
        std::fflush(stdout);
    });
    const int code = app.exec();
    ServerProvider::reset();
    StartUp::shutdown();
    return code;
}
