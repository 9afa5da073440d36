// A device's orders at a till whose disk is full, over the real server on 127.0.0.1:
// each order is confirmed stored or refused with the reason its device shows, the link's
// log names each refused order with the reason, the till's screen tells the cashier, and
// a resend once there is room stores each order once.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QHash>
#include <QSet>

#include "../../yurn/full_disk_env.h"
#include "constants/error_handler.h"
#include "constants/user_notices.h"
#include "lan_fixture.h"
#include "services/lan/server_order_desk.h"

using namespace lan_fixture;
using namespace order_fixture;

namespace {

using Json = nlohmann::ordered_json;

// An order of the earlier release's device, its waiter ali (password 1234): a new order,
// n-16, in the bytes that device puts on the wire (those of its edit in LanReleasesTest,
// as a new order names no copy and carries no number).
const char *const oldNewOrder =
    R"({"type":"order","message":"سفارش ارسال شد","device":"T1","object":["{\"items\":[{\"itemName\":\"چای\",\"unit\":\"\",\"category\":\"\",\"description\":\"\",\"sale\":30000.0,\"ingredients\":[],\"modifiedDate\":\"2026-03-01T09:00:00.000\",\"createDate\":\"2026-03-01T09:00:00.000\",\"itemId\":\"item-چای\",\"isChecked\":false,\"imagePath\":null,\"color\":null,\"quantity\":2.0,\"discount\":0.0,\"tax\":0.0,\"images\":null,\"serial\":null,\"sale2\":null,\"sale3\":null,\"sale4\":null,\"sale5\":null,\"saleIndex\":0,\"weight\":null,\"weightUnit\":null,\"size\":null,\"model\":null,\"subUnit\":null,\"subQuantity\":null,\"saleHistory\":null,\"tags\":null,\"warningQuantity\":null}],\"tableNumber\":4,\"payments\":[],\"orderDate\":\"2026-03-01T10:30:00.000\",\"orderId\":\"n-16\",\"orderType\":null,\"modifiedDate\":\"2026-03-01T10:31:00.000\",\"dueDate\":null,\"isChecked\":0,\"isDone\":0,\"description\":null,\"billNumber\":null,\"tax\":null,\"user\":{\"name\":\"علی\",\"userName\":\"ali\",\"password\":\"1234\",\"accessList\":[],\"userType\":\"waiter\",\"image\":null,\"socialCode\":null,\"email\":null,\"phone\":null,\"description\":null,\"score\":null,\"createDate\":\"2026-03-01T09:00:00.000\",\"modifiedDate\":\"2026-03-01T09:00:00.000\",\"userId\":\"device-ali\",\"userDevice\":null,\"lastName\":null,\"nickName\":null,\"phoneNumbers\":null,\"preDiscount\":null,\"address\":null,\"isChecked\":false},\"customer\":null}"],"date":"2026-03-01T10:31:00.000","packId":"n-16"})";

// The earlier release's till refusing an order of that device (its password): the shape
// of a refusal that device reads as naming its order (%1 the till's date, %2 the order).
const char *const oldRefusal =
    R"({"type":"respond","message":"کاربر احراز نشد","device":"Server","object":null,"date":"%1","packId":"%2"})";

class LanFullTillTest : public LanTest {
protected:
    void SetUp() override
    {
        disk->skipSync = true;
        yurn::Yurn::instance().setEnv(disk);
        LanTest::SetUp();
        ErrorHandler::setLineSink([](const QString &) {});
        UserMessages::setNoticeSink([this](QObject *, const QString &kind, const QString &message, SnackType) {
            notices << kind + QLatin1Char(':') + message;
        });
        staff = storeStaff(QStringLiteral("ali"), QStringLiteral("1234"));
        storeWare(QStringLiteral("M"), 1000000);
    }
    void TearDown() override
    {
        disk->setRoom(std::nullopt);
        UserMessages::setNoticeSink(nullptr);
        LanTest::TearDown();
        ErrorHandler::setLineSink(nullptr);
        yurn::Yurn::instance().setEnv(yurn::Env::posix());
    }
    Order newOrder(int table) const
    {
        Order o = *order({line(QStringLiteral("شیر"), 1, 50000, {ingredient(QStringLiteral("M"), 2)})});
        o.user = deviceCopy(*staff);
        o.tableNumber = table;
        return o;
    }
    // The device's answers to its sends by order id: a confirmation or a refusal.
    QHash<QString, Pack> answersTo(const Peer &device, const QSet<QString> &ids) const
    {
        QHash<QString, Pack> out;
        for (const QByteArray &bytes : device.received) {
            const Pack p = PackFramer::decode(bytes);
            if (ids.contains(p.packId) && (p.type == QStringLiteral("order") || p.type == QStringLiteral("respond")))
                out.insert(p.packId, p);
        }
        return out;
    }
    bool stored(const QString &id) const { return YurnBoxes::getOrders().containsKey(id.toStdString()); }

    std::shared_ptr<yurn::test::FullDiskEnv> disk = std::make_shared<yurn::test::FullDiskEnv>();
    std::shared_ptr<User> staff;
    QStringList notices;
};

} // namespace

// Twenty orders sent in one write to a till with room for a few: every one is answered,
// confirmed exactly when stored, or refused with the till's full disk as the reason and
// nothing of it stored (no stock moved); the log names each refused order with that
// reason and the till's screen tells it. Sent again once there is room, each is stored once.
TEST_F(LanFullTillTest, EveryOrderSentToAFullTillIsConfirmedOrRefusedWithTheReason)
{
    const quint16 port = startServer();
    auto device = peer(port);

    // What one order takes of the disk, measured on one like them.
    const Order first = newOrder(99);
    disk->takeUsed();
    device->send(orderWire(first, QStringLiteral("1234")));
    ASSERT_TRUE(waitUntil([&] { return answersTo(*device, {first.orderId}).size() == 1; }, 15000));
    const std::int64_t need = disk->takeUsed();
    ASSERT_TRUE(stored(first.orderId));
    device->received.clear();

    QList<Order> sent;
    QSet<QString> ids;
    QByteArray wire;
    for (int i = 1; i <= 20; ++i) {
        sent << newOrder(i);
        ids.insert(sent.last().orderId);
        wire += orderWire(sent.last(), QStringLiteral("1234"));
    }
    disk->setRoom(need * 4 + need / 2);
    device->send(wire);
    QHash<QString, Pack> answers;
    ASSERT_TRUE(waitUntil([&] { return (answers = answersTo(*device, ids)).size() == ids.size(); }, 30000))
        << answers.size() << " of " << ids.size() << " answered";

    int confirmed = 0;
    QSet<QString> refused;
    for (const Order &o : sent) {
        SCOPED_TRACE(o.orderId.toStdString());
        const Pack &answer = answers.value(o.orderId);
        if (answer.type == QStringLiteral("order")) {
            ++confirmed;
            EXPECT_TRUE(stored(o.orderId)) << "confirmed, not stored";
            continue;
        }
        refused.insert(o.orderId);
        EXPECT_FALSE(stored(o.orderId)) << "refused, yet stored";
        EXPECT_EQ(answer.message, ServerOrderDesk::unstoredText(yurn::FileError("write failed: x: No space left on device", ENOSPC)));
        EXPECT_TRUE(answer.message->contains(QStringLiteral("دیسک صندوق پر است"))) << answer.message->toStdString();
        EXPECT_TRUE(answer.message->contains(QStringLiteral("دوباره ارسال"))) << answer.message->toStdString();
    }
    EXPECT_GT(confirmed, 0);
    ASSERT_FALSE(refused.isEmpty()) << "the disk never filled";
    // Only the confirmed ones moved stock.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("M")), 1000000 - 2 * (1 + confirmed));

    // The log names each refused order (its id, its table) with the reason.
    QSet<QString> logged;
    for (const LanLogLine &line : ServerProvider::instance().log()) {
        if (!refused.contains(line.pack.packId) || !line.refused())
            continue;
        logged.insert(line.pack.packId);
        EXPECT_TRUE(line.refusal.contains(QStringLiteral("دیسک صندوق پر است"))) << line.refusal.toStdString();
        EXPECT_TRUE(line.pack.message->contains(QStringLiteral("میز"))) << line.pack.message->toStdString();
    }
    EXPECT_EQ(logged, refused);
    // The till's screen tells the cashier of the full disk.
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_TRUE(notices.last().contains(QStringLiteral("ذخیره نشد"))) << notices.last().toStdString();
    EXPECT_TRUE(notices.last().contains(QStringLiteral("فضای دیسک پر است"))) << notices.last().toStdString();

    // Room made: the same write again stores each order once.
    disk->setRoom(std::nullopt);
    device->received.clear();
    device->send(wire);
    ASSERT_TRUE(waitUntil([&] { return (answers = answersTo(*device, ids)).size() == ids.size(); }, 30000))
        << answers.size() << " of " << ids.size() << " answered";
    for (const Order &o : sent) {
        EXPECT_EQ(answers.value(o.orderId).type, QStringLiteral("order")) << o.orderId.toStdString();
        EXPECT_TRUE(stored(o.orderId));
    }
    EXPECT_EQ(YurnBoxes::getOrders().length(), 21u);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("M")), 1000000 - 2 * 21);
}

// The earlier release's device sends an order to a full till: it is refused in the shape
// that device reads as a refusal of its order (an answer without an order, naming it), with
// the till's full disk as the reason; nothing is stored.
TEST_F(LanFullTillTest, TheEarlierReleasesDeviceReadsTheRefusalOfAFullTill)
{
    const quint16 port = startServer();
    auto device = peer(port);
    disk->setRoom(0);
    device->send(QByteArray(oldNewOrder));
    ASSERT_TRUE(waitUntil([&] { return !device->received.isEmpty(); }, 15000));
    pump(100);
    ASSERT_EQ(device->received.size(), 1);
    Json refusal = Json::parse(device->received.first().toStdString());
    Json expected = Json::parse(QString::fromUtf8(oldRefusal).arg(QString(), QStringLiteral("n-16")).toUtf8().toStdString());
    const std::string said = refusal["message"].get<std::string>();
    EXPECT_NE(said.find("دیسک صندوق پر است"), std::string::npos) << said;
    EXPECT_EQ(refusal["date"], "2026-03-01T10:31:00.000"); // the send's own, as the device names it
    for (Json *j : {&refusal, &expected}) {
        j->erase("message");
        j->erase("date");
    }
    EXPECT_EQ(refusal, expected);
    EXPECT_FALSE(stored(QStringLiteral("n-16")));
}
