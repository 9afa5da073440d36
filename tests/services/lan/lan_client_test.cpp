#include <gtest/gtest.h>

#include <QProcess>
#include <QTcpServer>

#include "constants/error_handler.h"
#include "lan_fixture.h"
#include "services/lan/lan_messages.h"

using namespace lan_fixture;
using namespace order_fixture;

namespace {

// A stand-in server on 127.0.0.1 that records what the order-taker sends and sends
// scripted envelopes back.
class StandIn {
public:
    StandIn()
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            socket = server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, [this] {
                framer.append(socket->readAll());
                for (const QByteArray &o : framer.examine().objects)
                    received.append(o);
            });
        });
    }
    quint16 port() const { return server.serverPort(); }
    void send(const Pack &p)
    {
        socket->write(p.toJson().toUtf8());
        socket->flush();
    }
    QTcpServer server;
    QTcpSocket *socket = nullptr;
    PackFramer framer;
    QList<QByteArray> received;
};

class LanClientTest : public LanTest {
protected:
    void SetUp() override
    {
        LanTest::SetUp();
        ErrorHandler::setLineSink([](const QString &) {});
    }
    void TearDown() override
    {
        LanTest::TearDown();
        ErrorHandler::setLineSink(nullptr);
    }
    bool connectClient(quint16 port)
    {
        bool done = false;
        ClientProvider::instance().connectOrDisconnectClient(QStringLiteral("127.0.0.1"), port, [&] { done = true; });
        return waitUntil([&] { return done; }) && ClientProvider::instance().isConnected();
    }
    // An order kept on the device as an unconfirmed envelope.
    Pack keepOrder(const QString &id, std::int64_t provisional)
    {
        Order o;
        o.orderId = id;
        o.billNumber = provisional;
        o.items = {line(QStringLiteral("چای"), 1, 30000)};
        const Pack p = PackTools::submission(o, QStringLiteral("T1"), DateTimes::now());
        YurnBoxes::getPack().put(id.toStdString(), std::make_shared<Pack>(p));
        return p;
    }
    // Orders "A" and "B" kept unconfirmed, and the link up with the stand-in.
    void keepTwoAndConnect(StandIn &standIn)
    {
        keepOrder(QStringLiteral("A"), 1);
        keepOrder(QStringLiteral("B"), 2);
        ASSERT_TRUE(connectClient(standIn.port()));
        ASSERT_TRUE(waitUntil([&] { return standIn.socket != nullptr; }));
    }
    // The server's rejection, naming the refused order by its packId.
    static Pack rejection(const QString &packId)
    {
        Pack p;
        p.type = QStringLiteral("respond");
        p.message = QStringLiteral("کاربر احراز نشد");
        p.device = QStringLiteral("Server");
        p.packId = packId;
        return p;
    }
    bool confirmed(const QString &id)
    {
        const auto p = YurnBoxes::getPack().get(id.toStdString());
        const auto o = p ? PackTools::packToOrder(*p) : std::nullopt;
        return o && o->isChecked;
    }
};

} // namespace

TEST_F(LanClientTest, ConnectSendReceiveAndDisconnect)
{
    StandIn standIn;
    ClientProvider &client = ClientProvider::instance();
    EXPECT_FALSE(client.sendPack(keepOrder(QStringLiteral("A"), 1)));
    ASSERT_TRUE(connectClient(standIn.port()));
    ASSERT_TRUE(waitUntil([&] { return standIn.received.size() == 1; }));
    EXPECT_EQ(PackFramer::decode(standIn.received[0]).message, QStringLiteral("user got connected"));
    EXPECT_EQ(PackFramer::decode(standIn.received[0]).device, QStringLiteral("client side device"));

    // An order goes out with the typed password in its user copy; the log and the box
    // never hold it.
    User waiter;
    waiter.userId = QStringLiteral("u1");
    waiter.userName = QStringLiteral("ali");
    Order o;
    o.orderId = QStringLiteral("B");
    o.user = waiter;
    o.items = {line(QStringLiteral("چای"), 2, 30000)};
    const Pack sub = PackTools::submission(o, QStringLiteral("T1"), DateTimes::now());
    YurnBoxes::getPack().put("B", std::make_shared<Pack>(sub));
    client.setStaffPassword(QStringLiteral("s3cret"));
    ASSERT_TRUE(client.sendPack(sub));
    ASSERT_TRUE(waitUntil([&] { return standIn.received.size() == 2; }));
    const Order sent = *PackTools::packToOrder(PackFramer::decode(standIn.received[1]));
    EXPECT_EQ(sent.user->password, QStringLiteral("s3cret"));
    EXPECT_FALSE(client.log().last().pack.toJson().contains(QStringLiteral("s3cret")));
    EXPECT_FALSE(YurnBoxes::getPack().get("B")->toJson().contains(QStringLiteral("s3cret")));

    // Free text carries the device name.
    ASSERT_TRUE(client.sendText(QString(), QStringLiteral("pc-1")));
    ASSERT_TRUE(waitUntil([&] { return standIn.received.size() == 3; }));
    EXPECT_EQ(PackFramer::decode(standIn.received[2]).device, QStringLiteral("pc-1"));
    EXPECT_EQ(PackFramer::decode(standIn.received[2]).message, QString());

    // Pressing connect while connected disconnects, with the notice.
    bool done = false;
    client.connectOrDisconnectClient(QStringLiteral("127.0.0.1"), standIn.port(), [&] { done = true; });
    EXPECT_FALSE(client.isConnected());
    ASSERT_TRUE(waitUntil([&] { return standIn.received.size() == 4; }));
    EXPECT_EQ(PackFramer::decode(standIn.received[3]).message, QStringLiteral("user got disconnected"));
    EXPECT_FALSE(client.sendPack(sub));
}

TEST_F(LanClientTest, WhatTheServerSendsIsApplied)
{
    StandIn standIn;
    ClientProvider &client = ClientProvider::instance();
    ASSERT_NO_FATAL_FAILURE(keepTwoAndConnect(standIn));

    // "A" went out on this connection: the server's confirmation answers that send (by its
    // date); only such an answer confirms what the device keeps.
    const Pack sentA = *YurnBoxes::getPack().get("A");
    ASSERT_TRUE(client.sendPack(sentA));
    auto confirmation = [&sentA](const QString &id, std::int64_t number) {
        Order o;
        o.orderId = id;
        o.billNumber = number;
        Pack p = PackTools::submission(o, QStringLiteral("T1"), id == sentA.packId ? sentA.date : DateTimes::now());
        p.message = QStringLiteral("سفارش ") + QString::number(number) + QStringLiteral("دریافت شد");
        return p;
    };
    Item tea = line(QStringLiteral("چای"), 1, 35000);
    tea.itemId = QStringLiteral("tea");
    Item bad;
    Pack items;
    items.type = QStringLiteral("itemList");
    items.object = QVariantList{tea.toJson(), QStringLiteral("not json"), line(QStringLiteral("late"), 1).toJson()};
    RawWare milk;
    milk.wareId = QStringLiteral("milk");
    milk.quantity = 7;
    Pack wares;
    wares.type = QStringLiteral("wareList");
    wares.object = QVariantList{milk.toJson()};
    Pack empty;
    empty.type = QStringLiteral("itemList");
    empty.object = QVariantList{};

    const qsizetype logBefore = client.log().size();
    for (const Pack &p : {rejection(QStringLiteral("145")), confirmation(QStringLiteral("A"), 41), confirmation(QStringLiteral("Z"), 42), items, wares, empty})
        standIn.send(p);
    ASSERT_TRUE(waitUntil([&] { return client.log().size() == logBefore + 6; }));
    EXPECT_TRUE(confirmed(QStringLiteral("A")));
    EXPECT_EQ(PackTools::packToOrder(*YurnBoxes::getPack().get("A"))->billNumber, 41);
    EXPECT_FALSE(confirmed(QStringLiteral("B")));                // the rejection changed nothing
    EXPECT_FALSE(YurnBoxes::getPack().get("Z"));                 // another device's order: only logged
    ASSERT_TRUE(YurnBoxes::getItem().get("tea"));
    EXPECT_DOUBLE_EQ(YurnBoxes::getItem().get("tea")->sale, 35000);
    EXPECT_EQ(YurnBoxes::getItem().length(), 1u);                // the list stops at the bad element
    EXPECT_DOUBLE_EQ(YurnBoxes::getRawWare().get("milk")->quantity, 7);
    EXPECT_EQ(client.log().last().pack.type, QStringLiteral("itemList")); // newest last

    // The server ends the connection: not connected, and nothing can be sent.
    standIn.socket->disconnectFromHost();
    ASSERT_TRUE(waitUntil([&] { return !client.isConnected(); }));
    EXPECT_FALSE(client.sendPack(keepOrder(QStringLiteral("C"), 3)));
}

// The order-taker takes messages from the server up to the largest list push: a push
// within that limit is put whole; one past it is refused as its bytes
// arrive, the connection closed and nothing of it stored.
TEST_F(LanClientTest, AListPushWithinTheLimitIsTakenAndOnePastItIsRefused)
{
    LanTimings::current().maxPushMessage = 256 * 1024;
    StandIn standIn;
    ClientProvider &client = ClientProvider::instance();
    ASSERT_NO_FATAL_FAILURE(keepTwoAndConnect(standIn));
    auto push = [](int count, const QString &prefix) {
        Pack p;
        p.type = QStringLiteral("itemList");
        p.message = ServerProvider::itemListText();
        p.object = QVariantList();
        for (int i = 0; i < count; ++i) {
            Item it = line(QStringLiteral("آیتم %1").arg(i), 1, 35000, {ingredient(QStringLiteral("W"), 2)});
            it.itemId = prefix + QString::number(i);
            p.object->append(it.toJson());
        }
        return p;
    };
    const Pack within = push(100, QStringLiteral("in-"));
    ASSERT_LT(within.toJson().toUtf8().size(), LanTimings::current().maxPushMessage);
    standIn.send(within);
    ASSERT_TRUE(waitUntil([&] { return YurnBoxes::getItem().length() == 100u; }));
    EXPECT_TRUE(client.isConnected());

    const Pack past = push(400, QStringLiteral("past-"));
    ASSERT_GT(past.toJson().toUtf8().size(), LanTimings::current().maxPushMessage);
    standIn.send(past);
    EXPECT_TRUE(waitUntil([&] { return !client.isConnected(); }, 5000));
    pump(200);
    EXPECT_EQ(YurnBoxes::getItem().length(), 100u);
    EXPECT_FALSE(YurnBoxes::getItem().get("past-0"));
}

TEST_F(LanClientTest, ARejectionThatNamesAKeptOrderIsToldAndKept)
{
    StandIn standIn;
    ClientProvider &client = ClientProvider::instance();
    ASSERT_NO_FATAL_FAILURE(keepTwoAndConnect(standIn));
    client.setStaffPassword(QStringLiteral("1234"));
    QStringList refused;
    QObject::connect(&client, &ClientProvider::orderRefused,
                     [&](const Order &order, const QString &reason) { refused << order.orderId + QLatin1Char(':') + reason; });
    const qsizetype logBefore = client.log().size();
    // Another device's order and a rejection of old servers (no order named): logged only.
    standIn.send(rejection(QStringLiteral("other-device-order")));
    standIn.send(rejection(QStringLiteral("145")));
    ASSERT_TRUE(waitUntil([&] { return client.log().size() == logBefore + 2; }));
    EXPECT_TRUE(refused.isEmpty());
    EXPECT_TRUE(client.hasStaffPassword());

    standIn.send(rejection(QStringLiteral("A")));
    ASSERT_TRUE(waitUntil([&] { return client.log().size() == logBefore + 3; }));
    EXPECT_EQ(refused, QStringList{QStringLiteral("A:کاربر احراز نشد")});
    EXPECT_EQ(PackTools::orderState(*YurnBoxes::getPack().get("A")), PackTools::OrderState::refused);
    EXPECT_EQ(PackTools::orderState(*YurnBoxes::getPack().get("B")), PackTools::OrderState::pending);
    EXPECT_FALSE(client.hasStaffPassword());
    EXPECT_EQ(client.log().last().refusal, QStringLiteral("کاربر احراز نشد"));

    // The waiter tells the order by its table, time and lines.
    const Order a = *PackTools::packToOrder(*YurnBoxes::getPack().get("A"));
    const QString told = PackTools::refusalMessage(a, QStringLiteral("کاربر احراز نشد"));
    EXPECT_TRUE(told.contains(QStringLiteral("چای"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("کاربر احراز نشد")));
    EXPECT_TRUE(told.endsWith(PackTools::wrongCredentialText()));
}

// The server's answer to an edit of an older copy carries the order as it stores it: the
// device that sent the edit keeps that order with the reason; a device that did not send
// it (one holding the same order) keeps its own copy.
TEST_F(LanClientTest, AnOlderCopyAnswerIsTakenOnlyByTheDeviceWhoseEditItAnswers)
{
    StandIn standIn;
    ClientProvider &client = ClientProvider::instance();
    ASSERT_NO_FATAL_FAILURE(keepTwoAndConnect(standIn));
    QStringList refused;
    QObject::connect(&client, &ClientProvider::orderRefused,
                     [&](const Order &order, const QString &reason) { refused << order.orderId + QLatin1Char(':') + reason; });
    const Pack a = *YurnBoxes::getPack().get("A");
    Order stored = *PackTools::packToOrder(a);
    stored.billNumber = 7;
    stored.items.append(line(QStringLiteral("کیک"), 1, 100000));
    stored.modifiedDate = DateTimes::local(2026, 3, 1, 11, 0);

    const qsizetype logBefore = client.log().size();
    standIn.send(PackTools::outdatedNotice(a, stored));
    ASSERT_TRUE(waitUntil([&] { return client.log().size() == logBefore + 1; }));
    EXPECT_TRUE(refused.isEmpty());
    EXPECT_EQ(PackTools::packToOrder(*YurnBoxes::getPack().get("A"))->items.size(), 1);
    EXPECT_EQ(PackTools::orderState(*YurnBoxes::getPack().get("A")), PackTools::OrderState::pending);

    ASSERT_TRUE(client.sendPack(a));
    standIn.send(PackTools::outdatedNotice(a, stored));
    ASSERT_TRUE(waitUntil([&] { return !refused.isEmpty(); }));
    EXPECT_EQ(refused, QStringList{QStringLiteral("A:") + PackTools::outdatedText()});
    EXPECT_FALSE(client.isAwaiting(QStringLiteral("A")));
    const Pack taken = *YurnBoxes::getPack().get("A");
    EXPECT_EQ(PackTools::orderState(taken), PackTools::OrderState::outdated);
    EXPECT_EQ(taken.type, QStringLiteral("order"));
    EXPECT_EQ(PackTools::packToOrder(taken)->items.size(), 2);
    EXPECT_EQ(PackTools::packToOrder(taken)->billNumber, 7);
    // The next edit names the server's copy.
    ASSERT_TRUE(PackTools::nextBase(taken));
    EXPECT_TRUE(PackTools::sameMoment(*PackTools::nextBase(taken), stored.modifiedDate));
    EXPECT_EQ(PackTools::orderState(*YurnBoxes::getPack().get("B")), PackTools::OrderState::pending);
}

// What the device knows of its sent orders: awaited while the connection lives, with the
// wait the server announced for the password check; cut off when the connection ends.
TEST_F(LanClientTest, SentOrdersAreAwaitedUntilAnsweredOrCutOff)
{
    StandIn standIn;
    ClientProvider &client = ClientProvider::instance();
    ASSERT_NO_FATAL_FAILURE(keepTwoAndConnect(standIn));
    const Pack a = *YurnBoxes::getPack().get("A");
    const Pack b = *YurnBoxes::getPack().get("B");
    ASSERT_TRUE(client.sendPack(a));
    ASSERT_TRUE(client.sendPack(b));
    EXPECT_TRUE(client.isAwaiting(QStringLiteral("A")));
    EXPECT_EQ(PackTools::liveState(a, client.isAwaiting(QStringLiteral("A"))), PackTools::OrderState::pending);

    // The server says A's check waits 8 s; a wait for an order not sent from here, or
    // without a number, changes nothing.
    const qsizetype logBefore = client.log().size();
    Pack odd = PackTools::waitNotice(QStringLiteral("A"), 0);
    odd.object = QVariantList{QStringLiteral("soon")};
    for (const Pack &p : {PackTools::waitNotice(QStringLiteral("A"), 8000), PackTools::waitNotice(QStringLiteral("Z"), 8000), odd})
        standIn.send(p);
    ASSERT_TRUE(waitUntil([&] { return client.log().size() == logBefore + 3; }));
    ASSERT_TRUE(client.checkWaitLeft(QStringLiteral("A")).has_value());
    EXPECT_GT(*client.checkWaitLeft(QStringLiteral("A")), 6000);
    EXPECT_FALSE(client.checkWaitLeft(QStringLiteral("B")).has_value());
    EXPECT_FALSE(client.checkWaitLeft(QStringLiteral("Z")).has_value());

    // A's rejection answers it; B is still awaited until the server goes away.
    standIn.send(rejection(QStringLiteral("A")));
    ASSERT_TRUE(waitUntil([&] { return !client.isAwaiting(QStringLiteral("A")); }));
    EXPECT_FALSE(client.checkWaitLeft(QStringLiteral("A")).has_value());
    EXPECT_TRUE(client.isAwaiting(QStringLiteral("B")));
    standIn.socket->disconnectFromHost();
    ASSERT_TRUE(waitUntil([&] { return !client.isConnected(); }));
    EXPECT_FALSE(client.isAwaiting(QStringLiteral("B")));
    EXPECT_EQ(PackTools::liveState(*YurnBoxes::getPack().get("B"), false), PackTools::OrderState::unconfirmed);
    EXPECT_EQ(PackTools::liveState(*YurnBoxes::getPack().get("A"), false), PackTools::OrderState::refused);
}

TEST_F(LanClientTest, ConnectFailuresAndTheSubnetSearch)
{
    ClientProvider &client = ClientProvider::instance();
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    const qsizetype bugsBefore = qsizetype(YurnBoxes::getBugs().length());
    EXPECT_FALSE(connectClient(closedPort));
    EXPECT_FALSE(client.isConnecting());
    // Said with the address, the port and the cashier's server.
    EXPECT_EQ(client.linkProblem(),
              LanMessages::connectFailure(LanMessages::ConnectFailure::refused, QStringLiteral("127.0.0.1"), closedPort));
    EXPECT_GT(qsizetype(YurnBoxes::getBugs().length()), bugsBefore);

    // The search of loopback finds the host that answers on the port.
    StandIn standIn;
    client.setSearchRange(1, 1);
    client.getIpAddress(false, standIn.port(), QStringLiteral("127.0.0"));
    EXPECT_TRUE(client.isSearching());
    ASSERT_TRUE(waitUntil([&] { return client.foundAddress().has_value() && !client.isSearching(); }));
    EXPECT_EQ(*client.foundAddress(), QStringLiteral("127.0.0.1"));

    // Nothing answers on a closed port; the search ends without an address change.
    client.getIpAddress(false, closedPort, QStringLiteral("127.0.0"));
    ASSERT_TRUE(waitUntil([&] { return !client.isSearching(); }));
    EXPECT_EQ(*client.foundAddress(), QStringLiteral("127.0.0.1"));

    // A port outside 1 to 65535 fails at once.
    client.getIpAddress(false, 70000, QStringLiteral("127.0.0"));
    ASSERT_TRUE(waitUntil([&] { return !client.isSearching(); }));
}

// A main program's server in its own process with its own boxes, and this program as the
// order-taker: an order goes out, the confirmation comes back with the server's number,
// and a list push fills the device's boxes.
TEST_F(LanClientTest, EndToEndWithAServerOfItsOwn)
{
    QTemporaryDir serverDir;
    QProcess server;
    server.start(QStringLiteral(LAN_SERVER_PEER), {serverDir.path()});
    ASSERT_TRUE(server.waitForStarted(5000));
    ASSERT_TRUE(waitUntil([&] { return server.canReadLine(); }, 10000)) << server.readAllStandardError().toStdString();
    const QString portLine = QString::fromUtf8(server.readLine()).trimmed();
    ASSERT_TRUE(portLine.startsWith(QStringLiteral("port ")));
    const quint16 port = quint16(portLine.mid(5).toInt());

    ClientProvider &client = ClientProvider::instance();
    ASSERT_TRUE(connectClient(port));
    // The device's own user: the server's user name, an id the device made itself.
    User waiter;
    waiter.userId = QStringLiteral("device-7");
    waiter.userName = QStringLiteral("ali");
    waiter.name = QStringLiteral("علی");
    client.setStaffPassword(QStringLiteral("1234"));
    Order o;
    o.orderId = QStringLiteral("E2E");
    o.billNumber = PackTools::getOrderNumber();
    o.user = waiter;
    o.items = {line(QStringLiteral("چای"), 3, 30000, {ingredient(QStringLiteral("W"), 2)})};
    const Pack sub = PackTools::submission(o, QStringLiteral("T1"), DateTimes::now());
    YurnBoxes::getPack().put("E2E", std::make_shared<Pack>(sub));
    ASSERT_TRUE(client.sendPack(sub));
    ASSERT_TRUE(waitUntil([&] { return confirmed(QStringLiteral("E2E")); }, 5000));
    EXPECT_EQ(PackTools::packToOrder(*YurnBoxes::getPack().get("E2E"))->billNumber, 1);
    EXPECT_EQ(YurnBoxes::getPack().get("E2E")->message, QStringLiteral("سفارش 1دریافت شد"));

    // The waiter edits the order and sends it again: accepted, same number, stock moved.
    o.items = {line(QStringLiteral("چای"), 1, 30000, {ingredient(QStringLiteral("W"), 2)})};
    const Pack resend = PackTools::submission(o, QStringLiteral("T1"), DateTimes::now());
    YurnBoxes::getPack().put("E2E", std::make_shared<Pack>(resend));
    ASSERT_FALSE(confirmed(QStringLiteral("E2E")));
    ASSERT_TRUE(client.sendPack(resend));
    ASSERT_TRUE(waitUntil([&] { return confirmed(QStringLiteral("E2E")); }, 5000));
    EXPECT_EQ(PackTools::packToOrder(*YurnBoxes::getPack().get("E2E"))->billNumber, 1);
    EXPECT_EQ(PackTools::packToOrder(*YurnBoxes::getPack().get("E2E"))->items.first().quantity, 1);

    // A wrong password: the order is refused by name, stays unconfirmed, and the
    // password is forgotten so the waiter is asked again.
    QStringList refusals;
    QObject::connect(&client, &ClientProvider::orderRefused, [&](const Order &order, const QString &reason) {
        refusals << order.orderId + QLatin1Char(' ') + reason;
    });
    client.setStaffPassword(QStringLiteral("4321"));
    Order second = o;
    second.orderId = QStringLiteral("E2F");
    const Pack refusedPack = PackTools::submission(second, QStringLiteral("T1"), DateTimes::now());
    YurnBoxes::getPack().put("E2F", std::make_shared<Pack>(refusedPack));
    ASSERT_TRUE(client.sendPack(refusedPack));
    ASSERT_TRUE(waitUntil([&] { return !refusals.isEmpty(); }, 5000));
    EXPECT_EQ(refusals, QStringList{QStringLiteral("E2F کاربر احراز نشد")});
    EXPECT_EQ(PackTools::orderState(*YurnBoxes::getPack().get("E2F")), PackTools::OrderState::refused);
    EXPECT_FALSE(client.hasStaffPassword());
    EXPECT_TRUE(client.log().last().refused());

    server.write("push\n");
    ASSERT_TRUE(waitUntil([&] { return YurnBoxes::getItem().length() == 1 && YurnBoxes::getRawWare().length() == 1; }, 5000));
    // The ware arrives with the server's stock after the order and its edit: 100 − 1 × 2.
    EXPECT_DOUBLE_EQ(YurnBoxes::getRawWare().get("W")->quantity, 98);

    server.write("stop\n");
    ASSERT_TRUE(waitUntil([&] { return !client.isConnected(); }, 5000));
    EXPECT_EQ(client.log().last().pack.message, LanMessages::serverClosed());
    // The stop notice did not put the pushed items again, and names no order: the refused
    // order keeps its reason, the confirmed one its confirmation.
    EXPECT_EQ(client.log().last().pack.type, QStringLiteral("respond"));
    EXPECT_EQ(YurnBoxes::getPack().get("E2F")->message, QStringLiteral("کاربر احراز نشد"));
    EXPECT_EQ(PackTools::orderState(*YurnBoxes::getPack().get("E2E")), PackTools::OrderState::confirmed);
    server.closeWriteChannel();
    if (!server.waitForFinished(5000))
        server.kill();
}
