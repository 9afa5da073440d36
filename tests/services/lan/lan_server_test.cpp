#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "constants/error_handler.h"
#include "lan_fixture.h"
#include "models/bug.h"
#include "services/lan/server_order_desk.h"

using namespace lan_fixture;
using namespace order_fixture;

namespace {

class LanServerTest : public LanTest {
protected:
    void SetUp() override
    {
        LanTest::SetUp();
        ErrorHandler::setLineSink([](const QString &) {});
        staff = storeStaff(QStringLiteral("ali"), QStringLiteral("1234"));
        storeWare(QStringLiteral("W"), 100);
    }
    void TearDown() override
    {
        LanTest::TearDown();
        ErrorHandler::setLineSink(nullptr);
    }
    // An order of `quantity` units of an item whose recipe takes 2 of ware W each.
    Order makeOrder(double quantity, const QString &id = QStringLiteral("X"), std::optional<User> user = std::nullopt)
    {
        Order o;
        o.orderId = id;
        o.tableNumber = 4;
        o.items = {line(QStringLiteral("قهوه"), quantity, 50000, {ingredient(QStringLiteral("W"), 2)})};
        o.user = user ? user : std::optional<User>(*staff);
        return o;
    }
    std::shared_ptr<Order> stored(const QString &id = QStringLiteral("X"))
    {
        return YurnBoxes::getOrders().get(id.toStdString());
    }
    std::shared_ptr<User> staff;
};

} // namespace

TEST_F(LanServerTest, AnAcceptedOrderIsNumberedStoredAndConfirmedToEveryDevice)
{
    const quint16 port = startServer();
    auto sender = peer(port);
    auto idle = peer(port);
    const QByteArray wire = orderWire(makeOrder(3), QStringLiteral("1234"));
    ASSERT_TRUE(wire.contains("1234"));
    sender->send(wire);
    ASSERT_TRUE(waitUntil([&] { return sender->received.size() == 1 && idle->received.size() == 1; }));
    pump(100);
    ASSERT_EQ(sender->received.size(), 1);
    ASSERT_EQ(idle->received.size(), 1);
    EXPECT_EQ(sender->received[0], idle->received[0]);

    const auto json = nlohmann::ordered_json::parse(sender->received[0].toStdString());
    std::vector<std::string> keys;
    for (auto it = json.begin(); it != json.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"type", "message", "device", "object", "date", "packId"}));
    EXPECT_EQ(json["type"], "order");
    EXPECT_EQ(json["message"], "سفارش 1دریافت شد");
    EXPECT_EQ(json["device"], "T1");
    EXPECT_EQ(json["packId"], "X");
    EXPECT_EQ(QString::fromStdString(json["date"].get<std::string>()), DateTimes::toIso(DateTimes::local(2026, 3, 1, 10, 30)));
    ASSERT_EQ(json["object"].size(), 1u);
    const Order confirmed = Order::fromJson(QString::fromStdString(json["object"][0].get<std::string>()));
    EXPECT_EQ(confirmed.billNumber, 1);
    ASSERT_TRUE(confirmed.user);
    EXPECT_EQ(confirmed.user->password, QString());

    ASSERT_TRUE(stored());
    EXPECT_EQ(stored()->billNumber, 1);
    EXPECT_EQ(stored()->user->password, QString());
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("W")), 94);

    // Neither the broadcast nor the log carries the typed password.
    EXPECT_FALSE(sender->received[0].contains("1234\""));
    const QList<Pack> &log = ServerProvider::instance().log();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.last().message, QStringLiteral("سفارش 1دریافت شد"));
    for (const Pack &p : log)
        EXPECT_FALSE(p.toJson().contains(QStringLiteral("\"1234\"")));
}

TEST_F(LanServerTest, AcceptRejectAndResendRules)
{
    auto other = storeStaff(QStringLiteral("sara"), QStringLiteral("abcd"));
    User unknown = *staff;
    unknown.userName = QStringLiteral("nobody");
    const QString storedHash = staff->password;

    struct Row {
        const char *name;
        std::function<QByteArray()> wire;
        bool accepted;
        std::int64_t number;  // the stored number afterwards (0: nothing stored)
        double stockAfter;
    };
    // Rows run in order on one store: the later ones see what the earlier ones stored.
    const QList<Row> table = {
        {"unknown user", [&] { return orderWire(makeOrder(3, QStringLiteral("X"), unknown), QStringLiteral("1234")); }, false, 0, 100},
        {"wrong password", [&] { return orderWire(makeOrder(3), QStringLiteral("4321")); }, false, 0, 100},
        {"stored hash as password", [&] { return orderWire(makeOrder(3), storedHash); }, false, 0, 100},
        {"no user", [&] {
             Order o = makeOrder(3);
             o.user.reset();
             return orderWire(o, QStringLiteral("1234"));
         }, false, 0, 100},
        {"new order", [&] { return orderWire(makeOrder(3), QStringLiteral("1234")); }, true, 1, 94},
        {"resend with fewer", [&] { return orderWire(makeOrder(1), QStringLiteral("1234")); }, true, 1, 98},
        {"resend by another staff user", [&] { return orderWire(makeOrder(5, QStringLiteral("X"), *other), QStringLiteral("abcd")); }, false, 1, 98},
        {"second order by the other user", [&] { return orderWire(makeOrder(2, QStringLiteral("Y"), *other), QStringLiteral("abcd")); }, true, 1, 94},
    };
    const quint16 port = startServer();
    auto sender = peer(port);
    auto idle = peer(port);
    for (const Row &row : table) {
        SCOPED_TRACE(row.name);
        const qsizetype before = idle->received.size();
        sender->send(row.wire());
        ASSERT_TRUE(waitUntil([&] { return idle->received.size() == before + 1 && sender->received.size() == before + 1; }));
        const Pack reply = idle->pack(int(before));
        if (row.accepted) {
            EXPECT_EQ(reply.type, QStringLiteral("order"));
        } else {
            EXPECT_EQ(reply.type, QStringLiteral("respond"));
            EXPECT_EQ(reply.message, QStringLiteral("کاربر احراز نشد"));
            EXPECT_EQ(reply.device, QStringLiteral("Server"));
            EXPECT_EQ(reply.packId, QStringLiteral("145"));
            EXPECT_FALSE(reply.object.has_value());
        }
        EXPECT_EQ(stored() ? stored()->billNumber.value_or(-1) : 0, row.number);
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("W")), row.stockAfter);
    }
    ASSERT_TRUE(stored(QStringLiteral("Y")));
    EXPECT_EQ(stored(QStringLiteral("Y"))->billNumber, 2);
}

TEST_F(LanServerTest, AResendKeepsWhatTheWaiterCannotEdit)
{
    auto first = std::make_shared<Order>(makeOrder(1));
    first->billNumber = 7;
    first->payments = {payment(20000, QStringLiteral("cash"))};
    User customer;
    customer.userId = QStringLiteral("c1");
    customer.name = QStringLiteral("مشتری");
    first->customer = customer;
    first->user = staff->withoutCredential();
    YurnBoxes::getOrders().put("X", first);

    const quint16 port = startServer();
    auto sender = peer(port);
    Order resend = makeOrder(2);
    resend.tableNumber = 9;
    resend.description = QStringLiteral("بدون شکر");
    resend.billNumber = 99;
    resend.payments = {};
    sender->send(orderWire(resend, QStringLiteral("1234")));
    ASSERT_TRUE(waitUntil([&] { return sender->received.size() == 1; }));
    EXPECT_EQ(sender->pack(0).message, QStringLiteral("سفارش 7دریافت شد"));
    const auto s = stored();
    EXPECT_EQ(s->billNumber, 7);
    EXPECT_EQ(s->payments.size(), 1);
    ASSERT_TRUE(s->customer);
    EXPECT_EQ(s->customer->userId, QStringLiteral("c1"));
    EXPECT_EQ(s->tableNumber, 9);
    EXPECT_EQ(s->description, QStringLiteral("بدون شکر"));
    EXPECT_DOUBLE_EQ(s->items.first().quantity, 2);
    // The first version was stored without moving stock: its 1 × 2 comes back and the
    // new lines take 2 × 2.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("W")), 98);
}

TEST_F(LanServerTest, FramingOverTheConnection)
{
    const quint16 port = startServer();
    auto a = peer(port);
    auto b = peer(port);

    // Two envelopes in one write: two replies, in order.
    a->send(orderWire(makeOrder(1, QStringLiteral("A1")), QStringLiteral("1234")) + orderWire(makeOrder(1, QStringLiteral("A2")), QStringLiteral("1234")));
    ASSERT_TRUE(waitUntil([&] { return a->received.size() == 2; }));
    EXPECT_EQ(a->pack(0).packId, QStringLiteral("A1"));
    EXPECT_EQ(a->pack(1).packId, QStringLiteral("A2"));
    EXPECT_EQ(a->pack(0).message, QStringLiteral("سفارش 1دریافت شد"));
    EXPECT_EQ(a->pack(1).message, QStringLiteral("سفارش 2دریافت شد"));

    // Two devices sending together: distinct consecutive numbers.
    a->send(orderWire(makeOrder(1, QStringLiteral("B1")), QStringLiteral("1234")));
    b->send(orderWire(makeOrder(1, QStringLiteral("B2")), QStringLiteral("1234")));
    ASSERT_TRUE(waitUntil([&] { return a->received.size() == 4; }));
    QSet<std::int64_t> numbers{*stored(QStringLiteral("B1"))->billNumber, *stored(QStringLiteral("B2"))->billNumber};
    EXPECT_EQ(numbers, (QSet<std::int64_t>{3, 4}));

    // Names holding "{", "]" and "\"" do not cut the envelope.
    Order tricky = makeOrder(1, QStringLiteral("C1"));
    tricky.items.first().itemName = QStringLiteral("کیک {ویژه] \"نو\" \\");
    tricky.description = QStringLiteral("}}]]\"");
    a->send(orderWire(tricky, QStringLiteral("1234")));
    ASSERT_TRUE(waitUntil([&] { return a->received.size() == 5; }));
    EXPECT_EQ(stored(QStringLiteral("C1"))->items.first().itemName, QStringLiteral("کیک {ویژه] \"نو\" \\"));
}

TEST_F(LanServerTest, AnEnvelopeSplitOverTwoWritesIsHandledOnce)
{
    LanTimings::current().examineDelay = 500;
    const quint16 port = startServer();
    auto a = peer(port);
    const QByteArray wire = orderWire(makeOrder(1), QStringLiteral("1234"));
    a->send(wire.left(wire.size() / 2));
    pump(700);
    EXPECT_TRUE(a->received.isEmpty());
    a->send(wire.mid(wire.size() / 2));
    ASSERT_TRUE(waitUntil([&] { return a->received.size() == 1; }));
    pump(600);
    EXPECT_EQ(a->received.size(), 1);
    EXPECT_EQ(YurnBoxes::getOrders().length(), 1u);
}

TEST_F(LanServerTest, BadEnvelopesStoreNothingAndAnswerNothing)
{
    const quint16 port = startServer();
    auto a = peer(port);
    Pack two = PackTools::submission(makeOrder(1), QStringLiteral("T1"), DateTimes::now());
    two.object = QVariantList{makeOrder(1).toJson(), makeOrder(1).toJson()};
    Pack notText = two;
    notText.object = QVariantList{QVariant(5)};
    Pack notOrder = two;
    notOrder.object = QVariantList{QStringLiteral("{\"items\": 3}")};
    Pack notJson = two;
    notJson.object = QVariantList{QStringLiteral("{{{")};
    const qsizetype bugsBefore = qsizetype(YurnBoxes::getBugs().length());
    const qsizetype logBefore = ServerProvider::instance().log().size();
    for (const Pack &p : {two, notText, notOrder, notJson})
        a->send(p);
    a->send(QByteArray("{\"type\": \"order\", \"object\": [\"\xff\"]}"));
    a->send(QByteArray("not json at all"));
    pump(300);
    EXPECT_TRUE(a->received.isEmpty());
    EXPECT_EQ(YurnBoxes::getOrders().length(), 0u);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("W")), 100);
    EXPECT_GT(qsizetype(YurnBoxes::getBugs().length()), bugsBefore);
    // Only the start announcement may have entered the log meanwhile.
    for (qsizetype i = logBefore; i < ServerProvider::instance().log().size(); ++i)
        EXPECT_NE(ServerProvider::instance().log().at(i).type, QStringLiteral("order"));
}

TEST_F(LanServerTest, ListPushThenFreeTextAndRejectionCarryNoList)
{
    storeItem(QStringLiteral("چای"), 30000);
    storeItem(QStringLiteral("کیک"), 80000);
    const quint16 port = startServer();
    auto a = peer(port);
    QElapsedTimer clock;
    clock.start();
    qint64 wareAt = -1, itemAt = -1;
    QObject::connect(a->socket.get(), &QTcpSocket::readyRead, [&] {
        for (const QByteArray &o : a->received) {
            const Pack p = PackFramer::decode(o);
            if (p.type == QStringLiteral("wareList") && wareAt < 0)
                wareAt = clock.elapsed();
            if (p.type == QStringLiteral("itemList") && itemAt < 0)
                itemAt = clock.elapsed();
        }
    });
    bool done = false;
    ServerProvider::instance().pushLists([&](const QString &error) {
        EXPECT_TRUE(error.isEmpty());
        done = true;
    });
    ASSERT_TRUE(waitUntil([&] { return done && a->received.size() == 2; }));
    const Pack wares = a->pack(0);
    const Pack items = a->pack(1);
    EXPECT_EQ(wares.type, QStringLiteral("wareList"));
    EXPECT_EQ(wares.message, QStringLiteral("لیست پیش نیاز های ارسال شده از سمت سرور"));
    EXPECT_EQ(items.type, QStringLiteral("itemList"));
    EXPECT_EQ(items.message, QStringLiteral("لیست آیتم های ارسال شده از سمت سرور"));
    for (const Pack &p : {wares, items}) {
        EXPECT_EQ(p.device, QStringLiteral("Server"));
        EXPECT_EQ(p.packId, QStringLiteral("145"));
    }
    ASSERT_EQ(wares.object->size(), 1);
    EXPECT_EQ(RawWare::fromJson(wares.object->first().toString()).wareId, QStringLiteral("W"));
    ASSERT_EQ(items.object->size(), 2);
    EXPECT_GE(itemAt - wareAt, LanTimings::current().pushPause - 10);

    ServerProvider::instance().sendText(QStringLiteral("  سلام  "));
    ASSERT_TRUE(waitUntil([&] { return a->received.size() == 3; }));
    EXPECT_EQ(a->pack(2).type, QStringLiteral("respond"));
    EXPECT_EQ(a->pack(2).message, QStringLiteral("سلام"));
    EXPECT_FALSE(a->pack(2).object.has_value());

    ServerProvider::instance().sendText(QStringLiteral("   "));
    a->send(orderWire(makeOrder(1, QStringLiteral("Z"), std::nullopt), QStringLiteral("bad")));
    ASSERT_TRUE(waitUntil([&] { return a->received.size() == 4; }));
    EXPECT_EQ(a->pack(3).message, QStringLiteral("کاربر احراز نشد"));
    EXPECT_FALSE(a->pack(3).object.has_value());
}

TEST_F(LanServerTest, StoppingAndRestarting)
{
    ServerProvider &server = ServerProvider::instance();
    const quint16 port = startServer();
    auto a = peer(port);
    ASSERT_TRUE(waitUntil([&] { return !server.log().isEmpty(); })); // the start announcement
    EXPECT_TRUE(server.log().first().message->startsWith(QStringLiteral("serverSocket is listening in port ")));

    // Stop through the main button: "server closed" to every device, then the log empties.
    bool stopped = false;
    server.startOrCloseServer([&] { stopped = true; });
    ASSERT_TRUE(waitUntil([&] { return stopped; }));
    EXPECT_FALSE(server.isRunning());
    EXPECT_TRUE(server.log().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return a->socket->state() == QAbstractSocket::UnconnectedState; }));
    ASSERT_FALSE(a->received.isEmpty());
    EXPECT_EQ(a->pack(0).message, QStringLiteral("server closed"));

    // closeServer keeps the log; a server started right after it is not closed by the
    // old socket's stop procedure.
    const quint16 port2 = startServer();
    auto b = peer(port2);
    ASSERT_TRUE(waitUntil([&] { return !server.log().isEmpty(); }));
    server.closeServer();
    EXPECT_FALSE(server.isRunning());
    EXPECT_FALSE(server.log().isEmpty());
    const quint16 port3 = startServer();
    auto c = peer(port3);
    pump(LanTimings::current().stopWait * 3);
    EXPECT_TRUE(server.isRunning());
    EXPECT_EQ(c->socket->state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(b->socket->state(), QAbstractSocket::UnconnectedState);
    c->send(orderWire(makeOrder(1), QStringLiteral("1234")));
    ASSERT_TRUE(waitUntil([&] { return c->received.size() == 1; }));
}

TEST_F(LanServerTest, BoundsOnDevicesAndBuffers)
{
    LanTimings::current().maxDevices = 2;
    LanTimings::current().maxBuffer = 1024;
    const quint16 port = startServer();
    auto a = peer(port);
    auto b = peer(port);
    Peer third;
    third.connectTo(port); // accepted by the system, then closed by the server at once
    ASSERT_TRUE(waitUntil([&] { return third.socket->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(ServerProvider::instance().services()->deviceCount(), 2);

    // A device leaves the set when its connection ends, so another may join.
    b->socket->disconnectFromHost();
    ASSERT_TRUE(waitUntil([] { return ServerProvider::instance().services()->deviceCount() == 1; }));
    auto d = peer(port);
    EXPECT_EQ(ServerProvider::instance().services()->deviceCount(), 2);

    // An object that never ends, beyond the bound: that connection is closed, the other stays.
    a->send(QByteArray("{\"type\":\"") + QByteArray(2000, 'x'));
    ASSERT_TRUE(waitUntil([&] { return a->socket->state() == QAbstractSocket::UnconnectedState; }));
    ASSERT_TRUE(waitUntil([] { return ServerProvider::instance().services()->deviceCount() == 1; }));
    EXPECT_EQ(d->socket->state(), QAbstractSocket::ConnectedState);
}
