#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QSet>
#include <QTimer>

#include "../../yurn/engine_test_support.h"
#include "common/time/clock.h"
#include "constants/error_handler.h"
#include "constants/money_rule.h"
#include "lan_fixture.h"
#include "models/bug.h"
#include "services/lan/pack_log_model.h"
#include "screens/side_bar/setting/storage_manage_screen/storage_tools.h"
#include "services/lan/server_order_desk.h"
#include "services/large_write/large_write.h"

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
        device = deviceCopy(*staff);
        storeWare(QStringLiteral("W"), 100);
    }
    void TearDown() override
    {
        LanTest::TearDown();
        ErrorHandler::setLineSink(nullptr);
    }
    // An order of `quantity` units of an item whose recipe takes 2 of ware W each, made
    // on a device: its user is the device's own copy (its own id, no credential).
    Order makeOrder(double quantity, const QString &id = QStringLiteral("X"), std::optional<User> user = std::nullopt)
    {
        Order o;
        o.orderId = id;
        o.tableNumber = 4;
        o.items = {line(QStringLiteral("قهوه"), quantity, 50000, {ingredient(QStringLiteral("W"), 2)})};
        o.user = user ? user : std::optional<User>(device);
        return o;
    }
    std::shared_ptr<Order> stored(const QString &id = QStringLiteral("X"))
    {
        return YurnBoxes::getOrders().get(id.toStdString());
    }
    // The wire of makeOrder(quantity, id) from this device, its order's JSON changed by
    // `change` as a hostile device would send it.
    static QByteArray editedWire(const Order &order, const std::function<void(nlohmann::ordered_json &)> &change)
    {
        using Json = nlohmann::ordered_json;
        Json wire = Json::parse(orderWire(order, QStringLiteral("1234")).toStdString());
        Json json = Json::parse(wire["object"][0].get<std::string>());
        change(json);
        wire["object"][0] = json.dump();
        return QByteArray::fromStdString(wire.dump());
    }
    std::shared_ptr<User> staff;
    User device; // the staff user as the device keeps it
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
    const QList<LanLogLine> &log = ServerProvider::instance().log();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.last().pack.message, QStringLiteral("سفارش 1دریافت شد"));
    for (const LanLogLine &l : log)
        EXPECT_FALSE(l.pack.toJson().contains(QStringLiteral("\"1234\"")));
}

TEST_F(LanServerTest, AcceptRejectAndResendRules)
{
    const User other = deviceCopy(*storeStaff(QStringLiteral("sara"), QStringLiteral("abcd")));
    User unknown = deviceCopy(*staff);
    unknown.userName = QStringLiteral("nobody");
    const QString storedHash = staff->password;

    struct Row {
        const char *name;
        std::function<QByteArray()> wire;
        bool accepted;
        std::int64_t number;  // the stored number afterwards (0: nothing stored)
        double stockAfter;
        QString refusal = QStringLiteral("کاربر احراز نشد"); // told to every device
        bool everyDevice = true;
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
        // The password is right: the order is another's, said to its device alone.
        {"resend by another staff user", [&] { return orderWire(makeOrder(5, QStringLiteral("X"), other), QStringLiteral("abcd")); }, false, 1, 98,
         PackTools::otherOwnerText(), false},
        {"second order by the other user", [&] { return orderWire(makeOrder(2, QStringLiteral("Y"), other), QStringLiteral("abcd")); }, true, 1, 94},
    };
    const quint16 port = startServer();
    auto sender = peer(port);
    auto idle = peer(port);
    for (const Row &row : table) {
        SCOPED_TRACE(row.name);
        const qsizetype before = idle->received.size();
        const qsizetype sent = sender->received.size();
        sender->send(row.wire());
        ASSERT_TRUE(waitUntil([&] { return sender->received.size() == sent + 1; }));
        if (row.everyDevice)
            ASSERT_TRUE(waitUntil([&] { return idle->received.size() == before + 1; }));
        pump(30);
        EXPECT_EQ(idle->received.size(), before + (row.everyDevice ? 1 : 0));
        const Pack reply = sender->pack(int(sent));
        if (row.accepted) {
            EXPECT_EQ(reply.type, QStringLiteral("order"));
        } else {
            EXPECT_EQ(reply.type, QStringLiteral("respond"));
            EXPECT_EQ(reply.message, row.refusal);
            EXPECT_EQ(reply.device, QStringLiteral("Server"));
            EXPECT_EQ(reply.packId, QStringLiteral("X")); // the refused order, for its device
            EXPECT_FALSE(reply.object.has_value());
        }
        EXPECT_EQ(stored() ? stored()->billNumber.value_or(-1) : 0, row.number);
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("W")), row.stockAfter);
    }
    ASSERT_TRUE(stored(QStringLiteral("Y")));
    EXPECT_EQ(stored(QStringLiteral("Y"))->billNumber, 2);
    // Each order belongs to the server's own staff record, not to the device's copy.
    EXPECT_EQ(stored()->user->userId, staff->userId);
    EXPECT_EQ(stored(QStringLiteral("Y"))->user->userName, QStringLiteral("sara"));
    EXPECT_NE(stored(QStringLiteral("Y"))->user->userId, other.userId);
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
        EXPECT_NE(ServerProvider::instance().log().at(i).pack.type, QStringLiteral("order"));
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
    // The pause is the server's, between its two broadcasts (what arrives may bunch up
    // on a busy machine).
    QObject::connect(&ServerProvider::instance(), &ServerProvider::changed, [&] {
        const QString type = ServerProvider::instance().serverPack().type.value_or(QString());
        if (type == QStringLiteral("wareList") && wareAt < 0)
            wareAt = clock.elapsed();
        if (type == QStringLiteral("itemList") && itemAt < 0)
            itemAt = clock.elapsed();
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
    EXPECT_TRUE(server.log().first().pack.message->startsWith(QStringLiteral("serverSocket is listening in port ")));

    // A list push first: the stop notice must not carry the list again.
    storeItem(QStringLiteral("چای"), 30000);
    bool pushed = false;
    server.pushLists([&](const QString &) { pushed = true; });
    ASSERT_TRUE(waitUntil([&] { return pushed && a->received.size() == 2; }));

    // Stop through the main button: the stop notice to every device, then the log empties.
    bool stopped = false;
    server.startOrCloseServer([&] { stopped = true; });
    ASSERT_TRUE(waitUntil([&] { return stopped; }));
    EXPECT_FALSE(server.isRunning());
    EXPECT_TRUE(server.log().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return a->socket->state() == QAbstractSocket::UnconnectedState; }));
    ASSERT_EQ(a->received.size(), 3);
    EXPECT_EQ(a->pack(2).message, LanMessages::serverClosed());
    EXPECT_EQ(a->pack(2).type, QStringLiteral("respond"));
    EXPECT_FALSE(a->pack(2).object.has_value());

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

TEST_F(LanServerTest, AnOrderStoredWithTheDevicesCopyIsStillAcceptedOnResend)
{
    // Orders kept before the server stored its own staff record carry the device's copy.
    auto first = std::make_shared<Order>(makeOrder(1));
    first->billNumber = 3;
    YurnBoxes::getOrders().put("X", first);
    const quint16 port = startServer();
    auto sender = peer(port);
    sender->send(orderWire(makeOrder(2), QStringLiteral("1234")));
    ASSERT_TRUE(waitUntil([&] { return sender->received.size() == 1; }));
    EXPECT_EQ(sender->pack(0).message, QStringLiteral("سفارش 3دریافت شد"));
    EXPECT_EQ(stored()->user->userId, staff->userId);
}

// The device sends its order and closes at once, as an order-taker that is switched off
// or leaves the network does: the order is still taken, with the real examination delay.
TEST_F(LanServerTest, AnOrderIsTakenWhenItsSenderClosesAtOnce)
{
    LanTimings::current().examineDelay = 500;
    const quint16 port = startServer();
    auto witness = peer(port);
    std::vector<std::unique_ptr<Peer>> senders;
    for (int i = 0; i < 10; ++i)
        senders.push_back(peer(port));
    for (int i = 0; i < 10; ++i) {
        senders[size_t(i)]->send(orderWire(makeOrder(1, QStringLiteral("Q%1").arg(i)), QStringLiteral("1234")));
        senders[size_t(i)]->socket->disconnectFromHost();
    }
    ASSERT_TRUE(waitUntil([] { return YurnBoxes::getOrders().length() == 10; }, 8000)) << YurnBoxes::getOrders().length();
    ASSERT_TRUE(waitUntil([&] { return witness->ofType(QStringLiteral("order")).size() == 10; }));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("W")), 80);
    QSet<std::int64_t> numbers;
    for (int i = 0; i < 10; ++i)
        numbers.insert(stored(QStringLiteral("Q%1").arg(i))->billNumber.value_or(0));
    EXPECT_EQ(numbers.size(), 10);
}

// Devices behind one address send a burst of orders: every one is taken, in turn.
TEST_F(LanServerTest, ABurstOfOrdersFromOneAddressIsTakenWhole)
{
    const quint16 port = startServer();
    std::vector<std::unique_ptr<Peer>> devices;
    for (int i = 0; i < 3; ++i)
        devices.push_back(peer(port));
    QByteArray burst[3];
    for (int n = 0; n < 210; ++n)
        burst[n % 3] += orderWire(makeOrder(0.1, QStringLiteral("burst-%1").arg(n)), QStringLiteral("1234"));
    for (int i = 0; i < 3; ++i)
        devices[size_t(i)]->send(burst[i]);
    ASSERT_TRUE(waitUntil([] { return YurnBoxes::getOrders().length() == 210; }, 60000)) << YurnBoxes::getOrders().length();
    ASSERT_TRUE(waitUntil([&] { return devices[0]->ofType(QStringLiteral("order")).size() == 210; }));
    EXPECT_EQ(ServerProvider::instance().pendingCount(), 0);
}

TEST_F(LanServerTest, StrayConnectionsGiveWayToRealDevices)
{
    // As many idle sockets as the server holds, on the program's own bounds.
    const quint16 port = startServer();
    const LanTimings &t = LanTimings::current();
    std::vector<std::unique_ptr<Peer>> strays;
    for (int i = 0; i < t.maxDevices; ++i) {
        strays.push_back(std::make_unique<Peer>());
        ASSERT_TRUE(strays.back()->connectTo(port));
    }
    pump(100);
    EXPECT_LE(ServerProvider::instance().services()->deviceCount(), t.maxDevices);

    // A real order-taker still gets in, is answered, and keeps its place while further
    // strays arrive.
    Peer device;
    ASSERT_TRUE(device.connectTo(port));
    Pack hello;
    hello.message = QStringLiteral("user got connected");
    device.send(hello);
    device.send(orderWire(makeOrder(1), QStringLiteral("1234")));
    ASSERT_TRUE(waitUntil([&] { return device.ofType(QStringLiteral("order")).size() == 1; }));
    for (int i = 0; i < t.maxDevices; ++i) {
        strays.push_back(std::make_unique<Peer>());
        ASSERT_TRUE(strays.back()->connectTo(port));
    }
    pump(200);
    EXPECT_EQ(device.socket->state(), QAbstractSocket::ConnectedState);
    EXPECT_LE(ServerProvider::instance().services()->deviceCount(), t.maxDevices);
    device.send(orderWire(makeOrder(1, QStringLiteral("X2")), QStringLiteral("1234")));
    ASSERT_TRUE(waitUntil([&] { return device.ofType(QStringLiteral("order")).size() == 2; }));
}

TEST_F(LanServerTest, WhenEveryPlaceIsHeldByARealDeviceTheNewcomerIsRefused)
{
    LanTimings::current().maxDevices = 2;
    const quint16 port = startServer();
    Pack hello;
    hello.message = QStringLiteral("user got connected");
    auto a = peer(port);
    auto b = peer(port);
    a->send(hello);
    b->send(hello);
    ASSERT_TRUE(waitUntil([] { return ServerProvider::instance().log().size() >= 3; }));
    Peer third;
    third.connectTo(port); // accepted by the system, then closed by the server at once
    ASSERT_TRUE(waitUntil([&] { return third.socket->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(ServerProvider::instance().services()->deviceCount(), 2);
    EXPECT_EQ(a->socket->state(), QAbstractSocket::ConnectedState);

    // A device leaves the set when its connection ends, so another may join.
    b->socket->disconnectFromHost();
    ASSERT_TRUE(waitUntil([] { return ServerProvider::instance().services()->deviceCount() == 1; }));
    auto d = peer(port);
    EXPECT_EQ(ServerProvider::instance().services()->deviceCount(), 2);
}

TEST_F(LanServerTest, BytesWaitingAreBoundedPerConnectionAndInAll)
{
    LanTimings::current().maxBuffer = 64 * 1024;
    LanTimings::current().maxTotalBuffer = 100 * 1024;
    const quint16 port = startServer();
    auto a = peer(port);
    auto b = peer(port);
    auto c = peer(port);
    auto d = peer(port);
    ServerServices *services = ServerProvider::instance().services();

    // One object that never ends, beyond the bound of a connection: that one is closed.
    a->send(QByteArray("{\"type\":\"") + QByteArray(70 * 1024, 'x'));
    ASSERT_TRUE(waitUntil([&] { return a->socket->state() == QAbstractSocket::UnconnectedState; }));

    // Three unfinished objects, each within its own bound but beyond the bound of all:
    // the connection holding the most gives way, the others stay.
    b->send(QByteArray("{\"type\":\"") + QByteArray(30 * 1024, 'x'));
    ASSERT_TRUE(waitUntil([&] { return services->bufferedBytes() >= 30 * 1024; }));
    c->send(QByteArray("{\"type\":\"") + QByteArray(50 * 1024, 'x'));
    ASSERT_TRUE(waitUntil([&] { return services->bufferedBytes() >= 80 * 1024; }));
    d->send(QByteArray("{\"type\":\"") + QByteArray(40 * 1024, 'x'));
    ASSERT_TRUE(waitUntil([&] { return c->socket->state() == QAbstractSocket::UnconnectedState; }));
    pump(100);
    EXPECT_EQ(b->socket->state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(d->socket->state(), QAbstractSocket::ConnectedState);
    EXPECT_LE(services->bufferedBytes(), 100 * 1024);

    // The devices that stayed finish their envelopes and are answered.
    Order o = makeOrder(1, QStringLiteral("B1"));
    b->send(QByteArray("\"}") + orderWire(o, QStringLiteral("1234")));
    ASSERT_TRUE(waitUntil([&] { return b->ofType(QStringLiteral("order")).size() == 1; }));
}

// Ten devices pour bytes that never end an envelope while an order-taker sends an order:
// the bytes held stay under the bound of all connections and the order is answered.
TEST_F(LanServerTest, AnOrderIsAnsweredDuringAFlood)
{
    const quint16 port = startServer();
    ServerServices *services = ServerProvider::instance().services();
    std::vector<std::unique_ptr<Peer>> flood;
    for (int i = 0; i < 10; ++i)
        flood.push_back(peer(port));
    auto device = peer(port);
    qsizetype most = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { most = std::max(most, services->bufferedBytes()); });
    watch.start(5);
    const QByteArray block(1024 * 1024, 'x');
    for (auto &p : flood)
        p->send(QByteArray("{\"type\":\""));
    for (int round = 0; round < 12; ++round) {
        for (auto &p : flood)
            if (p->socket->state() == QAbstractSocket::ConnectedState)
                p->socket->write(block);
        if (round == 3)
            device->send(orderWire(makeOrder(1), QStringLiteral("1234")));
        pump(20);
    }
    ASSERT_TRUE(waitUntil([&] { return device->ofType(QStringLiteral("order")).size() == 1; }, 10000));
    EXPECT_LE(most, LanTimings::current().maxTotalBuffer);
    EXPECT_EQ(device->socket->state(), QAbstractSocket::ConnectedState);
}

TEST_F(LanServerTest, WrongPasswordsFromOneAddressAreSlowedAndARightOneClearsThat)
{
    LanTimings &t = LanTimings::current();
    t.guessDelay = 150;
    const quint16 port = startServer();
    auto guesser = peer(port);
    // The answers, without the notices that a check waits.
    auto answers = [&] {
        QList<Pack> out;
        for (int i = 0; i < guesser->received.size(); ++i)
            if (guesser->pack(i).type != PackTools::waitType())
                out.append(guesser->pack(i));
        return out;
    };
    QElapsedTimer clock;
    QList<qint64> answeredAfter;
    for (int i = 0; i < t.freeGuesses + 2; ++i) {
        clock.restart();
        guesser->send(orderWire(makeOrder(1, QStringLiteral("G%1").arg(i)), QStringLiteral("guess%1").arg(i)));
        ASSERT_TRUE(waitUntil([&] { return answers().size() == i + 1; }, 5000));
        answeredAfter.append(clock.elapsed());
        EXPECT_EQ(answers().at(i).message, QStringLiteral("کاربر احراز نشد"));
    }
    // After the free guesses each check waits, the wait doubling; the device hears of
    // each wait, naming its order.
    EXPECT_GE(answeredAfter[t.freeGuesses], t.guessDelay);
    EXPECT_GE(answeredAfter[t.freeGuesses + 1], 2 * t.guessDelay);
    const QList<Pack> waits = guesser->ofType(PackTools::waitType());
    ASSERT_EQ(waits.size(), 2);
    EXPECT_EQ(waits[0].packId, QStringLiteral("G%1").arg(t.freeGuesses));
    EXPECT_EQ(PackTools::waitMillis(waits[0]), t.guessDelay);
    EXPECT_EQ(PackTools::waitMillis(waits[1]), 2 * t.guessDelay);
    EXPECT_EQ(ServerProvider::instance().checkDelay(QStringLiteral("127.0.0.1")), 4 * t.guessDelay);
    EXPECT_EQ(YurnBoxes::getOrders().length(), 0u);
    // The last wrong password again (as each question one typing of it asks carries it)
    // is refused after the wait in force, and is no new guess.
    guesser->send(orderWire(makeOrder(1, QStringLiteral("again")), QStringLiteral("guess%1").arg(t.freeGuesses + 1)));
    ASSERT_TRUE(waitUntil([&] { return answers().size() == t.freeGuesses + 3; }, 5000));
    EXPECT_EQ(answers().last().message, QStringLiteral("کاربر احراز نشد"));
    EXPECT_EQ(ServerProvider::instance().checkDelay(QStringLiteral("127.0.0.1")), 4 * t.guessDelay);

    // The right password is still accepted (after its wait) and clears the count.
    guesser->send(orderWire(makeOrder(1), QStringLiteral("1234")));
    ASSERT_TRUE(waitUntil([&] { return guesser->ofType(QStringLiteral("order")).size() == 1; }, 5000));
    EXPECT_EQ(ServerProvider::instance().checkDelay(QStringLiteral("127.0.0.1")), 0);
    // An order without any user is no guess.
    Order anonymous = makeOrder(1, QStringLiteral("anon"));
    anonymous.user.reset();
    guesser->send(orderWire(anonymous, QString()));
    ASSERT_TRUE(waitUntil([&] { return answers().size() == t.freeGuesses + 5; }, 5000));
    EXPECT_EQ(ServerProvider::instance().checkDelay(QStringLiteral("127.0.0.1")), 0);
}

// One typing of a wrong password sends its orders and questions together: those that
// reached the till before the first was refused are refused as it was, at once, and
// count one guess; none waits the delay that guess set, but one that crossed the
// refusal on the way.
TEST_F(LanServerTest, AWrongPasswordsOrdersSentTogetherAreRefusedTogetherWithoutAWaitEach)
{
    LanTimings &t = LanTimings::current();
    t.freeGuesses = 1;
    t.guessDelay = 400;
    const quint16 port = startServer();
    auto device = peer(port);
    const int count = 8;
    QByteArray typed;
    for (int i = 0; i < count; ++i)
        typed += orderWire(makeOrder(1, QStringLiteral("T%1").arg(i)), QStringLiteral("typo"));
    device->send(typed);
    const auto refusals = [&] {
        int n = 0;
        for (int i = 0; i < device->received.size(); ++i)
            n += device->pack(i).message == QStringLiteral("کاربر احراز نشد") ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(waitUntil([&] { return refusals() == count; }, 2 * count * t.guessDelay));
    EXPECT_LE(device->ofType(PackTools::waitType()).size(), 1) << "each order waited the delay its own typing set";
    EXPECT_EQ(ServerProvider::instance().checkDelay(QStringLiteral("127.0.0.1")), t.guessDelay) << "counted more than one guess";
    EXPECT_EQ(YurnBoxes::getOrders().length(), 0u);
}

// A stranger behind the waiter's address queues wrong passwords: the waiter's own device
// is not queued behind them. Its check waits the delay in force, no more; and when the
// stranger leaves, its checks that would still have to wait are given up.
TEST_F(LanServerTest, AnotherDevicesGuessesDoNotHoldARightPasswordBack)
{
    LanTimings &t = LanTimings::current();
    t.guessDelay = 300;
    const quint16 port = startServer();
    auto stranger = peer(port);
    QByteArray guesses;
    for (int i = 0; i < 15; ++i)
        guesses += orderWire(makeOrder(1, QStringLiteral("S%1").arg(i)), QStringLiteral("wrong%1").arg(i));
    stranger->send(guesses);
    // The free guesses are answered; the next one waits its delay.
    ASSERT_TRUE(waitUntil([&] { return stranger->ofType(PackTools::waitType()).size() == 1; }, 5000));
    const int inForce = ServerProvider::instance().checkDelay(QStringLiteral("127.0.0.1"));
    EXPECT_EQ(inForce, t.guessDelay);

    // The waiter, still beside the stranger: answered within the delay in force.
    auto waiter = peer(port);
    QElapsedTimer clock;
    clock.start();
    waiter->send(orderWire(makeOrder(1, QStringLiteral("W1")), QStringLiteral("1234")));
    ASSERT_TRUE(waitUntil([&] { return waiter->ofType(QStringLiteral("order")).size() == 1; }, 5000));
    EXPECT_LT(clock.elapsed(), inForce + 1000);
    ASSERT_EQ(waiter->ofType(PackTools::waitType()).size(), 1);
    EXPECT_EQ(waiter->ofType(PackTools::waitType())[0].packId, QStringLiteral("W1"));

    // The stranger leaves with guesses still queued: they are given up, not checked.
    const int answered = int(stranger->ofType(QStringLiteral("respond")).size());
    stranger->socket->disconnectFromHost();
    ASSERT_TRUE(waitUntil([] { return ServerProvider::instance().pendingCount() == 0; }, 5000));
    EXPECT_GT(ServerProvider::instance().droppedChecks(), 0);
    lan_fixture::pump(2 * t.guessDelay);
    EXPECT_LE(int(waiter->ofType(QStringLiteral("respond")).size()), answered + 2);
    EXPECT_EQ(YurnBoxes::getOrders().length(), 1u);
}

TEST_F(LanServerTest, ThePasswordCheckLeavesTheWindowThreadFree)
{
    // A staff password hashed with many rounds: its check takes a while.
    auto slow = std::make_shared<User>(*staff);
    slow->userId = QStringLiteral("slow");
    slow->userName = QStringLiteral("slow");
    slow->setPassword(QStringLiteral("pw"), 400000);
    YurnBoxes::getUsers().put("slow", slow);
    const quint16 port = startServer();
    auto sender = peer(port);
    int ticksWhileChecking = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (ServerProvider::instance().pendingCount() > 0)
            ++ticksWhileChecking;
    });
    tick.start(2);
    sender->send(orderWire(makeOrder(1, QStringLiteral("S"), deviceCopy(*slow)), QStringLiteral("pw")));
    ASSERT_TRUE(waitUntil([&] { return sender->received.size() == 1; }, 20000));
    EXPECT_EQ(sender->pack(0).type, QStringLiteral("order"));
    // The event loop kept turning while the check ran elsewhere.
    EXPECT_GE(ticksWhileChecking, 3);
}

TEST_F(LanServerTest, TheLogMarksRefusalsAndKeepsEachLinesOwnTime)
{
    const QDateTime first(QDate(2026, 3, 1), QTime(10, 0, 0));
    QDateTime now = first;
    Clock::setSource([&] { return now; });
    const quint16 port = startServer();
    auto a = peer(port);
    ASSERT_TRUE(waitUntil([] { return ServerProvider::instance().log().size() == 1; })); // the announcement
    now = first.addSecs(65);
    a->send(orderWire(makeOrder(1), QStringLiteral("wrong")));
    ASSERT_TRUE(waitUntil([&] { return a->received.size() == 1; }));
    now = first.addSecs(130);
    a->send(orderWire(makeOrder(1), QStringLiteral("1234")));
    ASSERT_TRUE(waitUntil([&] { return a->received.size() == 2; }));
    Clock::reset();

    const QList<LanLogLine> log = ServerProvider::instance().log();
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[0].at, first);
    EXPECT_EQ(log[1].at, first.addSecs(65));
    EXPECT_EQ(log[2].at, first.addSecs(130));
    EXPECT_TRUE(log[1].refused());
    EXPECT_EQ(log[1].refusal, QStringLiteral("کاربر احراز نشد"));
    EXPECT_FALSE(log[2].refused());

    PackLogModel model;
    model.setLines(PackLogModel::shown(log));
    ASSERT_EQ(model.rowCount(), 3);
    const QModelIndex refused = model.index(1);
    EXPECT_TRUE(model.data(refused, PackLogModel::RefusedRole).toBool());
    EXPECT_TRUE(model.data(refused, PackLogModel::MessageRole).toString().contains(QStringLiteral("رد شد: کاربر احراز نشد")));
    EXPECT_TRUE(model.data(refused, PackLogModel::DateRole).toString().endsWith(QStringLiteral("۱۰:۰۱:۰۵")));
    EXPECT_TRUE(model.data(model.index(0), PackLogModel::DateRole).toString().endsWith(QStringLiteral("۱۰:۰۲:۱۰")));
    // The filter finds the refusals.
    EXPECT_EQ(PackLogModel::shown(log, QStringLiteral("رد شد")).size(), 1);
}

// What a stranger sends never piles up in the log of a long run: a line keeps the
// envelope without its payload, with its texts cut, and the log keeps its newest lines.
TEST_F(LanServerTest, TheLogKeepsNoPayloadAndStaysBounded)
{
    const quint16 port = startServer();
    auto stranger = peer(port);
    ASSERT_TRUE(waitUntil([] { return ServerProvider::instance().log().size() == 1; })); // the announcement
    Order big = makeOrder(1, QStringLiteral("big"));
    big.description = QString(300 * 1024, QLatin1Char('x'));
    stranger->send(orderWire(big, QStringLiteral("wrong")));
    Pack text;
    text.type = QStringLiteral("respond");
    text.message = QString(300 * 1024, QLatin1Char('y'));
    text.device = QString(5000, QLatin1Char('d'));
    text.object = QVariantList{QString(300 * 1024, QLatin1Char('z'))};
    stranger->send(text);
    ASSERT_TRUE(waitUntil([] { return ServerProvider::instance().log().size() == 3; }));
    for (const LanLogLine &l : ServerProvider::instance().log()) {
        EXPECT_FALSE(l.pack.object);
        EXPECT_LE(l.pack.message.value_or(QString()).size(), LanLogLine::maxText + 1);
        EXPECT_LE(l.pack.device.value_or(QString()).size(), LanLogLine::maxText + 1);
    }
    EXPECT_TRUE(ServerProvider::instance().log()[1].refused());
    EXPECT_TRUE(ServerProvider::instance().log()[2].pack.message->startsWith(QStringLiteral("yyy")));

    QList<LanLogLine> log;
    for (int i = 0; i < LanLogLine::maxLines + 10; ++i) {
        Pack p;
        p.message = QString::number(i);
        LanLogLine::append(log, LanLogLine::now(p));
    }
    ASSERT_EQ(log.size(), LanLogLine::maxLines);
    EXPECT_EQ(log.first().pack.message, QStringLiteral("10"));
    EXPECT_EQ(log.last().pack.message, QString::number(LanLogLine::maxLines + 9));
}

TEST_F(LanServerTest, TheAddressTheServerStartedOnComesBackAfterARestart)
{
    startServer();
    ServerProvider::reset();
    EXPECT_EQ(ServerProvider::instance().address(), QStringLiteral("127.0.0.1"));
}

// A device's order is held to the bounds of the till's own fields: an amount beyond them,
// below zero where the till's field takes no minus sign, missing where one is required or
// no number at all is refused with a reply, to the sending device only, that names the
// field; nothing is stored and no stock moves. The bounds themselves are taken.
TEST_F(LanServerTest, AmountsBeyondTheTillsOwnBoundsAreRefusedByName)
{
    using Json = nlohmann::ordered_json;
    struct Row {
        const char *name;
        std::function<void(Json &order)> change;
        const char *field; // nullptr: taken
    };
    const auto onLine = [](const char *key, Json value) { return [key, value](Json &o) { o["items"][0][key] = value; }; };
    const auto paid = [](Json amount) {
        return [amount](Json &o) {
            Payment p;
            p.paymentId = QStringLiteral("p1");
            p.method = PayMethod::cash;
            Json row = p.toMap();
            row["amount"] = amount;
            o["payments"] = Json::array({row});
        };
    };
    const QList<Row> table = {
        {"sale and quantity of 1e300", [](Json &o) { o["items"][0]["sale"] = 1e300; o["items"][0]["quantity"] = 1e300; }, "قیمت فروش"},
        {"negative price", onLine("sale", -50000), "قیمت فروش"},
        {"price past 1e15", onLine("sale", 1.5e15), "قیمت فروش"},
        {"null price", onLine("sale", nullptr), "قیمت فروش"},
        {"price as text", onLine("sale", "50000"), "قیمت فروش"},
        {"negative quantity", onLine("quantity", -3), "مقدار"},
        {"no quantity", onLine("quantity", 0), "مقدار"},
        {"quantity past a million", onLine("quantity", 1000001), "مقدار"},
        {"discount of 1e300", onLine("discount", 1e300), "تخفیف"},
        {"negative tax", onLine("tax", -1), "مالیات"},
        {"second price level below zero", onLine("sale2", -1), "قیمت فروش ۲"},
        {"payment of 1e300", paid(1e300), "مبلغ پرداخت"},
        {"payment of -1e300", paid(-1e300), "مبلغ پرداخت"},
        {"null payment", paid(nullptr), "مبلغ پرداخت"},
        {"every bound itself", [](Json &o) {
             o["items"][0]["sale"] = 1e15;
             o["items"][0]["quantity"] = 1;
             o["items"][0]["discount"] = 100;
             o["items"][0]["tax"] = 0;
         }, nullptr},
    };
    const quint16 port = startServer();
    auto sender = peer(port);
    auto idle = peer(port);
    int n = 0;
    for (const Row &row : table) {
        SCOPED_TRACE(row.name);
        const QString id = QStringLiteral("B%1").arg(++n);
        const qsizetype before = sender->received.size();
        const qsizetype idleBefore = idle->received.size();
        sender->send(editedWire(makeOrder(3, id), row.change));
        ASSERT_TRUE(waitUntil([&] { return sender->received.size() == before + 1; }));
        const Pack reply = sender->pack(int(before));
        if (!row.field) {
            EXPECT_EQ(reply.type, QStringLiteral("order")) << reply.message.value_or(QString()).toStdString();
            ASSERT_TRUE(stored(id));
            EXPECT_DOUBLE_EQ(stored(id)->items[0].sale, 1e15);
            continue;
        }
        EXPECT_EQ(reply.type, QStringLiteral("respond"));
        EXPECT_EQ(reply.packId, id);
        const QString message = reply.message.value_or(QString());
        EXPECT_TRUE(message.contains(QStringLiteral("«") + QString::fromUtf8(row.field) + QStringLiteral("»"))) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("دریافت شد"))) << message.toStdString();
        EXPECT_FALSE(reply.object.has_value());
        EXPECT_FALSE(stored(id)) << "stored: " << message.toStdString();
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("W")), 100);
        pump(30);
        EXPECT_EQ(idle->received.size(), idleBefore) << "another device heard of it";
        ASSERT_FALSE(ServerProvider::instance().log().isEmpty());
        EXPECT_TRUE(ServerProvider::instance().log().last().refused());
    }
}

// The recipe a device sends with a line moves the till's stock: each ingredient's demand
// is held to what the till's own ingredient field takes (0 to a million), and what the
// line takes of it (demand × quantity) to the largest stock a ware holds. An order beyond
// them is refused by the field's name, nothing stored and no ware moved, not even by the
// line's other ingredient; small and zero demands are taken and move the stock by
// demand × quantity.
TEST_F(LanServerTest, AnIngredientDemandBeyondTheTillsBoundsIsRefusedAndMovesNoStock)
{
    using Json = nlohmann::ordered_json;
    storeWare(QStringLiteral("M"), 100);
    struct Row {
        const char *name;
        Json demand;     // of ware M, beside the line's 2 of ware W each
        double quantity; // of the line
        bool taken;
        double milkAfter; // taken: the milk left (rows run in order on one store)
    };
    const QList<Row> table = {
        {"negative", -1000, 3, false, 100},
        {"1e15", 1e15, 3, false, 100},
        {"1e300", 1e300, 3, false, 100},
        {"1e308 by a quantity of 2", 1e308, 2, false, 100},
        {"past a million", 1000001, 1, false, 100},
        {"as text", "2", 3, false, 100},
        {"a line taking past the largest stock", 1000, 100000, false, 100},
        {"a quarter", 0.25, 3, true, 99.25},
        {"none", 0, 3, true, 99.25},
        {"null", nullptr, 3, true, 99.25},
        {"a million, the bound itself", 1000000, 1, true, 99.25 - 1000000},
    };
    const quint16 port = startServer();
    auto sender = peer(port);
    int n = 0;
    double wareLeft = 100;
    for (const Row &row : table) {
        SCOPED_TRACE(row.name);
        const QString id = QStringLiteral("R%1").arg(++n);
        Order order = makeOrder(row.quantity, id);
        RawWare milk = ingredient(QStringLiteral("M"), 0);
        milk.wareName = QStringLiteral("شیر");
        order.items[0].ingredients.append(milk);
        const auto ordersBefore = YurnBoxes::getOrders().length();
        const qsizetype before = sender->received.size();
        sender->send(editedWire(order, [&](Json &o) { o["items"][0]["ingredients"][1]["demand"] = row.demand; }));
        ASSERT_TRUE(waitUntil([&] { return sender->received.size() == before + 1; }));
        const Pack reply = sender->pack(int(before));
        const QString message = reply.message.value_or(QString());
        if (row.taken) {
            EXPECT_EQ(reply.type, QStringLiteral("order")) << message.toStdString();
            EXPECT_TRUE(stored(id));
            wareLeft -= 2 * row.quantity;
        } else {
            EXPECT_EQ(reply.type, QStringLiteral("respond"));
            EXPECT_EQ(reply.packId, id);
            EXPECT_TRUE(message.contains(QStringLiteral("«مقدار مورد استفاده» سطر ۱"))) << message.toStdString();
            EXPECT_TRUE(message.contains(QStringLiteral("شیر"))) << message.toStdString();
            EXPECT_TRUE(message.contains(QStringLiteral("پذیرفته نیست"))) << message.toStdString();
            EXPECT_FALSE(stored(id)) << "stored: " << message.toStdString();
            EXPECT_EQ(YurnBoxes::getOrders().length(), ordersBefore);
        }
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("M")), row.milkAfter);
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("W")), wareLeft);
    }
}

// Stock moves by what the whole order takes of each ware: every line and every entry of a
// ware added are held to the largest stock a ware holds, and so is the stock the order
// leaves. Beyond either, the order is refused by the field's name, nothing stored and no
// ware moved; at the bound itself it is taken. The rows run in order on one store.
TEST_F(LanServerTest, AnOrdersWholeUseOfAWareAndTheStockItLeavesKeepTheWaresBound)
{
    storeWare(QStringLiteral("M"), 100);
    const auto milk = [](double demand) {
        RawWare r = ingredient(QStringLiteral("M"), demand);
        r.wareName = QStringLiteral("شیر");
        return r;
    };
    const auto latte = [&](double quantity, QList<RawWare> recipe) {
        return line(QStringLiteral("لاته"), quantity, 50000, std::move(recipe));
    };
    struct Row {
        const char *name;
        QList<Item> lines;
        const char *field; // nullptr: taken
        double milkAfter;
    };
    QList<RawWare> thousand;
    for (int i = 0; i < 1000; ++i)
        thousand.append(milk(1000000));
    QList<Item> thirty;
    for (int i = 0; i < 30; ++i)
        thirty.append(latte(99, {milk(1000000)}));
    const QList<Row> table = {
        {"one line naming milk twice", {latte(99, {milk(1000000), milk(1000000)})}, "مقدار مورد استفاده", 100},
        {"one line naming milk a thousand times", {latte(99, thousand)}, "مقدار مورد استفاده", 100},
        {"thirty lines of one entry", thirty, "مقدار مورد استفاده", 100},
        {"three lattes of a thousand each at 99,999", {latte(99999, {milk(1000)}), latte(99999, {milk(1000)}), latte(99999, {milk(1000)})},
         "مقدار مورد استفاده", 100},
        {"two lines taking the bound itself", {latte(99, {milk(1000000)}), latte(1, {milk(999999)})}, nullptr, 100 - 99999999.0},
        {"a stock left past the bound", {latte(1, {milk(200)})}, "موجودی", 100 - 99999999.0},
        {"a stock left at the bound", {latte(1, {milk(100)})}, nullptr, -99999999.0},
        {"any more", {latte(1, {milk(0.5)})}, "موجودی", -99999999.0},
    };
    const quint16 port = startServer();
    auto sender = peer(port);
    int n = 0;
    for (const Row &row : table) {
        SCOPED_TRACE(row.name);
        const QString id = QStringLiteral("U%1").arg(++n);
        Order order = makeOrder(1, id);
        order.items = row.lines;
        const auto ordersBefore = YurnBoxes::getOrders().length();
        const qsizetype before = sender->received.size();
        sender->send(orderWire(order, QStringLiteral("1234")));
        ASSERT_TRUE(waitUntil([&] { return sender->received.size() == before + 1; }, 10000));
        const Pack reply = sender->pack(int(before));
        const QString message = reply.message.value_or(QString());
        if (!row.field) {
            EXPECT_EQ(reply.type, QStringLiteral("order")) << message.toStdString();
            EXPECT_TRUE(stored(id));
        } else {
            EXPECT_EQ(reply.type, QStringLiteral("respond"));
            EXPECT_EQ(reply.packId, id);
            EXPECT_TRUE(message.contains(QStringLiteral("«") + QString::fromUtf8(row.field) + QStringLiteral("»"))) << message.toStdString();
            // The ware by the name the till keeps, else by the one the order gave it.
            const QString ware = row.field == std::string_view("موجودی") ? QStringLiteral("ware M") : QStringLiteral("شیر");
            EXPECT_TRUE(message.contains(ware)) << message.toStdString();
            EXPECT_FALSE(stored(id)) << "stored: " << message.toStdString();
            EXPECT_EQ(YurnBoxes::getOrders().length(), ordersBefore);
        }
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("M")), row.milkAfter);
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("W")), 100);
    }
}

// Each field within its bound still multiplies and adds past the amount bound: a line's
// total (price × quantity with its tax), the order's (its lines') and its payments' are
// each held to it and refused by name, nothing stored; at the bound the order is taken and
// its figures read exactly.
TEST_F(LanServerTest, AnOrdersLineAndWholeTotalsKeepTheAmountBound)
{
    struct Row {
        const char *name;
        QList<Item> lines;
        QList<Payment> payments;
        const char *field; // nullptr: taken
    };
    const auto cake = [](double sale, double quantity, double tax = 0) {
        Item l = line(QStringLiteral("کیک"), quantity, sale);
        l.tax = tax;
        return l;
    };
    const QList<Row> table = {
        {"a price at the bound twice", {cake(1e15, 2)}, {}, "جمع نهایی آیتم"},
        {"the largest price at 200,000", {cake(999999999999999, 200000)}, {}, "جمع نهایی آیتم"},
        {"a price at the bound with a tax", {cake(1e15, 1, 1)}, {}, "جمع نهایی آیتم"},
        {"a million at a billion and one", {cake(1000000001, 1000000)}, {}, "جمع نهایی آیتم"},
        {"three lines of 400 trillion", {cake(4e14, 1), cake(4e14, 1), cake(4e14, 1)}, {}, "جمع کل فاکتور"},
        {"payments adding past the bound", {cake(50000, 1)}, {payment(6e14, PayMethod::cash), payment(6e14, PayMethod::card)},
         "جمع پرداختی‌ها"},
        {"a million at a billion", {cake(1e9, 1000000)}, {}, nullptr},
        {"the largest price", {cake(999999999999999, 1)}, {payment(1, PayMethod::cash)}, nullptr},
    };
    const quint16 port = startServer();
    auto sender = peer(port);
    int n = 0;
    for (const Row &row : table) {
        SCOPED_TRACE(row.name);
        const QString id = QStringLiteral("T%1").arg(++n);
        Order order = makeOrder(1, id);
        order.items = row.lines;
        order.payments = row.payments;
        for (qsizetype i = 0; i < order.payments.size(); ++i)
            order.payments[i].paymentId = QStringLiteral("p%1").arg(i);
        const qsizetype before = sender->received.size();
        sender->send(orderWire(order, QStringLiteral("1234")));
        ASSERT_TRUE(waitUntil([&] { return sender->received.size() == before + 1; }));
        const Pack reply = sender->pack(int(before));
        const QString message = reply.message.value_or(QString());
        if (!row.field) {
            EXPECT_EQ(reply.type, QStringLiteral("order")) << message.toStdString();
            ASSERT_TRUE(stored(id));
            const Order &kept = *stored(id);
            const double sale = row.lines[0].sale * row.lines[0].quantity;
            EXPECT_EQ(MoneyRule::line(kept.items[0].sale, kept.items[0].quantity, 0, 0, MoneyRule::Unit::whole).due, sale);
            EXPECT_EQ(MoneyRule::owed(kept.payable() + kept.paymentSum(), kept.paymentSum(), MoneyRule::Unit::whole),
                      sale - paymentsTotal(row.payments));
            continue;
        }
        EXPECT_EQ(reply.type, QStringLiteral("respond"));
        EXPECT_EQ(reply.packId, id);
        EXPECT_TRUE(message.contains(QStringLiteral("«") + QString::fromUtf8(row.field) + QStringLiteral("»"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("۱,۰۰۰,۰۰۰,۰۰۰,۰۰۰,۰۰۰"))) << message.toStdString();
        EXPECT_FALSE(stored(id)) << "stored: " << message.toStdString();
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("W")), 100);
    }
}

namespace {

// The till's store on a file layer whose writes can fail for want of room.
class LanFullDiskTest : public LanServerTest {
protected:
    void SetUp() override
    {
        env->skipSync = true;
        yurn::Yurn::instance().setEnv(env);
        LanServerTest::SetUp();
    }
    void TearDown() override
    {
        env->beforeWrite = nullptr;
        LanServerTest::TearDown();
        yurn::Yurn::instance().setEnv(yurn::Env::posix());
    }
    std::shared_ptr<yurn::test::FaultyEnv> env = std::make_shared<yurn::test::FaultyEnv>();
};

} // namespace

// A deletion of a date range that a full disk cuts after its first batch: the connected
// devices hear of each order it did delete (as of one deleted alone), and of none it left.
TEST_F(LanFullDiskTest, ARangeDeletionCutPartWayTellsTheDevicesWhatItDeleted)
{
    constexpr int inRange = 1500; // more than one batch of the store's large writes
    const QDateTime day(QDate(2026, 3, 1), QTime(12, 0));
    std::vector<std::pair<yurn::Key, std::shared_ptr<Order>>> orders;
    for (int i = 0; i < inRange + 1; ++i) {
        auto o = std::make_shared<Order>(makeOrder(1, QStringLiteral("r-%1").arg(i, 4, 10, QLatin1Char('0'))));
        o->orderDate = DateTimes::fromQDateTime(i < inRange ? day : day.addDays(-10));
        orders.emplace_back(o->orderId.toStdString(), o);
    }
    YurnBoxes::getOrders().putAll(orders);
    const quint16 port = startServer();
    auto device = peer(port);

    // Box writes into the orders' file fail after the first.
    env->beforeWrite = [writes = std::make_shared<int>(0)](const std::string &path) {
        if (path.find("/order_db.yurn") != std::string::npos && ++*writes > 1)
            throw yurn::FileError("write failed: " + path + ": No space left on device", ENOSPC);
    };
    EXPECT_THROW(StorageTools::deleteInRange(StorageTools::Kind::orders, day.addDays(-1), day.addDays(1)), LargeWrite::PartlyDone);
    env->beforeWrite = nullptr;

    QSet<QString> gone;
    for (const auto &[key, order] : orders)
        if (!YurnBoxes::getOrders().containsKey(key))
            gone.insert(order->orderId);
    ASSERT_FALSE(gone.isEmpty());
    ASSERT_LT(gone.size(), inRange) << "not cut part way";
    // Each message is decoded once, as it comes.
    QSet<QString> told;
    int read = 0;
    const auto hear = [&] {
        for (; read < device->received.size(); ++read)
            if (const Pack p = device->pack(read); p.type == PackTools::deletedType())
                told.insert(p.packId);
        return told.size() >= gone.size();
    };
    ASSERT_TRUE(waitUntil(hear, 15000)) << told.size() << " of " << gone.size() << " told";
    pump(100);
    hear();
    EXPECT_EQ(told, gone);
}
