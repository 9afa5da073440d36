#pragma once

// Shared pieces of the LAN link tests: a raw device on 127.0.0.1 that records what the
// server sends, a wait on the event loop, a staff user with a cheap password hash, and
// the server started on a free loopback port with short timings.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>

#include <functional>
#include <memory>

#include "../../screens/orders/order_fixture.h"
#include "../test_store.h"
#include "models/order.h"
#include "models/record_id.h"
#include "models/server_models/pack.h"
#include "models/user.h"
#include "services/lan/client_provider.h"
#include "services/lan/lan_timings.h"
#include "services/lan/pack_framer.h"
#include "services/lan/pack_tools.h"
#include "services/lan/server_provider.h"
#include "services/yurn_boxes.h"

namespace lan_fixture {

inline bool waitUntil(const std::function<bool()> &done, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

inline void pump(int ms)
{
    waitUntil([] { return false; }, ms);
}

// A device that speaks raw bytes and keeps every object it receives.
class Peer {
public:
    bool connectTo(quint16 port)
    {
        socket = std::make_unique<QTcpSocket>();
        QObject::connect(socket.get(), &QTcpSocket::readyRead, [this] {
            framer.append(socket->readAll());
            for (const QByteArray &o : framer.examine().objects)
                received.append(o);
        });
        socket->connectToHost(QStringLiteral("127.0.0.1"), port);
        return waitUntil([this] { return socket->state() == QAbstractSocket::ConnectedState; });
    }
    void send(const QByteArray &bytes)
    {
        socket->write(bytes);
        socket->flush();
    }
    void send(const Pack &pack) { send(pack.toJson().toUtf8()); }
    Pack pack(int i) const { return PackFramer::decode(received.at(i)); }
    // The received envelopes of one type.
    QList<Pack> ofType(const QString &type) const
    {
        QList<Pack> out;
        for (const QByteArray &o : received) {
            const Pack p = PackFramer::decode(o);
            if (p.type == type)
                out.append(p);
        }
        return out;
    }

    std::unique_ptr<QTcpSocket> socket;
    PackFramer framer;
    QList<QByteArray> received;
};

inline std::shared_ptr<User> storeStaff(const QString &userName, const QString &password)
{
    auto u = std::make_shared<User>();
    u->userId = newRecordId();
    u->name = userName;
    u->userName = userName;
    u->userType = QStringLiteral("waiter");
    u->setPassword(password, 1000);
    YurnBoxes::getUsers().put(u->userId.toStdString(), u);
    return u;
}

// A staff user as an order-taker device keeps it: the same user name, an id of the
// device's own making and no credential.
inline User deviceCopy(const User &staff)
{
    User u = staff.withoutCredential();
    u.userId = QStringLiteral("device-") + newRecordId();
    return u;
}

// An order envelope as an order-taker sends it, with the typed password on the wire.
inline QByteArray orderWire(const Order &order, const QString &typedPassword, const QString &device = QStringLiteral("T1"))
{
    const Pack pack = PackTools::submission(order, device, DateTimes::local(2026, 3, 1, 10, 30));
    return PackTools::wireText(pack, typedPassword).toUtf8();
}

class LanTest : public testing_store::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        LanTimings &t = LanTimings::current();
        t.examineDelay = 30;
        t.pushPause = 80;
        t.stopWait = 60;
        t.connectTimeout = 2000;
        t.probeTimeout = 300;
    }
    void TearDown() override
    {
        ClientProvider::reset();
        ServerProvider::reset();
        LanTimings::reset();
        StoreTest::TearDown();
    }
    // Starts the app-wide server on a free loopback port; returns the port.
    quint16 startServer()
    {
        ServerProvider &server = ServerProvider::instance();
        server.setIpAndPort(QStringLiteral("127.0.0.1"), 0);
        server.initServer();
        server.startOrCloseServer();
        EXPECT_TRUE(server.isRunning());
        return server.listeningPort();
    }
    std::unique_ptr<Peer> peer(quint16 port)
    {
        auto p = std::make_unique<Peer>();
        const int before = ServerProvider::instance().services()->deviceCount();
        EXPECT_TRUE(p->connectTo(port));
        // The server has taken the connection into its devices.
        waitUntil([before] { return ServerProvider::instance().services()->deviceCount() > before; });
        return p;
    }
};

} // namespace lan_fixture
