// Devices and tills of the earlier release on the link with those of this one. What the
// earlier release puts on the wire is kept here as it is, byte for byte: its device's
// question and order, and its till's answers. Its device reads every answer without an
// order other than "deleted" as the till having stored the order once and holding it no
// more; its till tells nothing of another waiter's order.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QSet>
#include <QTcpServer>

#include "constants/error_handler.h"
#include "lan_fixture.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "services/lan/server_order_desk.h"
#include "services/stocked_save/stocked_save.h"

using namespace lan_fixture;
using namespace order_fixture;

namespace {

using Json = nlohmann::ordered_json;

// The earlier release's device, its waiter ali (password 1234), asks where four orders
// stand: r-12 (reza's at the till), a-13 (ali's), d-14 (deleted at the till) and n-15
// (never stored).
const char *const oldQuestion = 
    R"({"type":"ask","message":"وضعیت سفارش‌های این دستگاه","device":"T1","object":["{\"user\":{\"name\":\"علی\",\"userName\":\"ali\",\"password\":\"1234\",\"accessList\":[],\"userType\":\"waiter\",\"image\":null,\"socialCode\":null,\"email\":null,\"phone\":null,\"description\":null,\"score\":null,\"createDate\":\"2026-03-01T09:00:00.000\",\"modifiedDate\":\"2026-03-01T09:00:00.000\",\"userId\":\"device-ali\",\"userDevice\":null,\"lastName\":null,\"nickName\":null,\"phoneNumbers\":null,\"preDiscount\":null,\"address\":null,\"isChecked\":false},\"orderIds\":[\"r-12\",\"a-13\",\"d-14\",\"n-15\"]}"],"date":"2026-03-01T10:30:00.000","packId":"ask-1772346600000000"})";

// The same device sends an edit of r-12, reza's order, with ali's right password.
const char *const oldEditOfAnothersOrder = 
    R"({"type":"order","message":"سفارش ارسال شد","device":"T1","object":["{\"items\":[{\"itemName\":\"چای\",\"unit\":\"\",\"category\":\"\",\"description\":\"\",\"sale\":30000.0,\"ingredients\":[],\"modifiedDate\":\"2026-03-01T09:00:00.000\",\"createDate\":\"2026-03-01T09:00:00.000\",\"itemId\":\"item-چای\",\"isChecked\":false,\"imagePath\":null,\"color\":null,\"quantity\":2.0,\"discount\":0.0,\"tax\":0.0,\"images\":null,\"serial\":null,\"sale2\":null,\"sale3\":null,\"sale4\":null,\"sale5\":null,\"saleIndex\":0,\"weight\":null,\"weightUnit\":null,\"size\":null,\"model\":null,\"subUnit\":null,\"subQuantity\":null,\"saleHistory\":null,\"tags\":null,\"warningQuantity\":null}],\"tableNumber\":1,\"payments\":[],\"orderDate\":\"2026-03-01T10:30:00.000\",\"orderId\":\"r-12\",\"orderType\":null,\"modifiedDate\":\"2026-03-01T10:31:00.000\",\"dueDate\":null,\"isChecked\":0,\"isDone\":0,\"description\":null,\"billNumber\":12,\"tax\":null,\"user\":{\"name\":\"علی\",\"userName\":\"ali\",\"password\":\"1234\",\"accessList\":[],\"userType\":\"waiter\",\"image\":null,\"socialCode\":null,\"email\":null,\"phone\":null,\"description\":null,\"score\":null,\"createDate\":\"2026-03-01T09:00:00.000\",\"modifiedDate\":\"2026-03-01T09:00:00.000\",\"userId\":\"device-ali\",\"userDevice\":null,\"lastName\":null,\"nickName\":null,\"phoneNumbers\":null,\"preDiscount\":null,\"address\":null,\"isChecked\":false},\"customer\":null,\"baseModifiedDate\":\"2026-03-01T10:00:00.000\"}"],"date":"2026-03-01T10:31:00.000","packId":"r-12"})";

// The earlier release's till: its answers without an order (%1 the question's date as
// the question carried it, %2 the order's id), and its refusal of a question's password
// (%1 its server envelope's date, %2 the question's id).
const char *const oldDeletedAnswer =
    R"({"type":"state","message":"این سفارش در صندوق حذف شده است؛ چیزی از آن ذخیره نشد. اگر هنوز لازم است، آن را سفارش تازه ثبت کنید","device":"Server","object":null,"date":"%1","packId":"%2"})";
const char *const oldNotStoredAnswer =
    R"({"type":"state","message":"این سفارش در صندوق نیست","device":"Server","object":null,"date":"%1","packId":"%2"})";
const char *const oldRejection =
    R"({"type":"respond","message":"کاربر احراز نشد","device":"Server","object":null,"date":"%1","packId":"%2"})";

QByteArray filled(const char *fixture, const QString &date, const QString &id)
{
    return QString::fromUtf8(fixture).arg(date, id).toUtf8();
}

class LanReleasesTest : public LanTest {
protected:
    void SetUp() override
    {
        LanTest::SetUp();
        ErrorHandler::setLineSink([](const QString &) {});
        ali = storeStaff(QStringLiteral("ali"), QStringLiteral("1234"));
        reza = storeStaff(QStringLiteral("reza"), QStringLiteral("9999"));
    }
    void TearDown() override
    {
        LanTest::TearDown();
        ErrorHandler::setLineSink(nullptr);
    }
    std::shared_ptr<Order> storeOrderOf(const QString &id, const User &staff, std::int64_t number)
    {
        auto o = std::make_shared<Order>();
        o->orderId = id;
        o->billNumber = number;
        o->tableNumber = 1;
        o->items = {line(QStringLiteral("چای"), 1, 30000)};
        o->user = staff.withoutCredential();
        YurnBoxes::getOrders().put(id.toStdString(), o);
        return o;
    }
    std::shared_ptr<User> ali;
    std::shared_ptr<User> reza;
};

// A stand-in for the earlier release's till: it answers a device's questions with that
// till's bytes, and says nothing of an order it holds under another waiter than the one
// asking.
class OldTill {
public:
    OldTill()
    {
        server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            link = server.nextPendingConnection();
            QObject::connect(link, &QTcpSocket::readyRead, [this] {
                framer.append(link->readAll());
                for (const QByteArray &object : framer.examine().objects)
                    take(object);
            });
        });
    }
    quint16 port() const { return server.serverPort(); }

    QString password = QStringLiteral("1234");
    QSet<QString> others;  // held under another waiter: not answered
    QSet<QString> deleted; // deleted at the till
    QStringList asked;     // every id asked, in order
    int questions = 0;

private:
    void take(const QByteArray &object)
    {
        const Json envelope = Json::parse(object.toStdString());
        if (envelope["type"] != "ask")
            return;
        ++questions;
        const Json question = Json::parse(envelope["object"][0].get<std::string>());
        const QString date = QString::fromStdString(envelope["date"].get<std::string>());
        const QString id = QString::fromStdString(envelope["packId"].get<std::string>());
        if (question["user"]["password"] != password.toStdString()) {
            link->write(filled(oldRejection, QStringLiteral("2026-03-01T08:00:00.000"), id));
            return;
        }
        for (const Json &asking : question["orderIds"]) {
            const QString orderId = QString::fromStdString(asking.get<std::string>());
            asked << orderId;
            if (others.contains(orderId))
                continue;
            link->write(filled(deleted.contains(orderId) ? oldDeletedAnswer : oldNotStoredAnswer, date, orderId));
        }
    }

    QTcpServer server;
    QTcpSocket *link = nullptr;
    PackFramer framer;
};

} // namespace

// The earlier release's device asks this till, as ali, where reza's order, his own, a
// deleted one and one never stored stand: it is answered as that release's till answered
// it, nothing of reza's order (which that device would read as deleted), and its edit
// of reza's order is refused as that till refused it. Nothing stored changes.
TEST_F(LanReleasesTest, ADeviceOfTheEarlierReleaseIsAnsweredAsItsTillAnsweredIt)
{
    const auto theirs = storeOrderOf(QStringLiteral("r-12"), *reza, 12);
    storeOrderOf(QStringLiteral("a-13"), *ali, 13);
    storeOrderOf(QStringLiteral("d-14"), *ali, 14);
    StockedSave::deleteOrder(QStringLiteral("d-14"), true);
    const QString theirsBefore = theirs->toJson();

    const quint16 port = startServer();
    auto device = peer(port);
    device->send(QByteArray(oldQuestion));

    const QString date = QString::fromStdString(Json::parse(oldQuestion)["date"].get<std::string>());
    struct Row {
        const char *id;
        const char *answer; // the earlier till's answer without an order; nullptr: see `stored`
        bool stored;        // answered with the order as stored
    };
    const QList<Row> table = {
        {"r-12", nullptr, false}, // reza's: nothing
        {"a-13", nullptr, true},
        {"d-14", oldDeletedAnswer, false},
        {"n-15", oldNotStoredAnswer, false},
    };
    ASSERT_TRUE(waitUntil([&] { return device->received.size() >= 3; }, 8000)) << device->received.size();
    pump(200);
    QHash<QString, QByteArray> answers;
    for (const QByteArray &bytes : device->received) {
        const Pack p = PackFramer::decode(bytes);
        EXPECT_EQ(p.type, PackTools::stateType()) << bytes.toStdString();
        EXPECT_FALSE(answers.contains(p.packId)) << "answered twice: " << p.packId.toStdString();
        answers.insert(p.packId, bytes);
    }
    for (const Row &row : table) {
        SCOPED_TRACE(row.id);
        const QString id = QString::fromUtf8(row.id);
        if (row.answer) {
            EXPECT_EQ(answers.value(id), filled(row.answer, date, id));
        } else if (row.stored) {
            ASSERT_TRUE(answers.contains(id));
            const Pack p = PackFramer::decode(answers.value(id));
            EXPECT_EQ(p.message, PackTools::storedStateText());
            ASSERT_TRUE(p.object && p.object->size() == 1);
            EXPECT_EQ(Order::fromJson(p.object->first().toString()).orderId, id);
        } else {
            EXPECT_FALSE(answers.contains(id)) << answers.value(id).toStdString();
        }
    }
    EXPECT_EQ(answers.size(), 3);

    // Its edit of reza's order, with ali's right password.
    device->received.clear();
    device->send(QByteArray(oldEditOfAnothersOrder));
    ASSERT_TRUE(waitUntil([&] { return !device->received.isEmpty(); }, 8000));
    pump(100);
    ASSERT_EQ(device->received.size(), 1);
    Json refusal = Json::parse(device->received.first().toStdString());
    Json expected = Json::parse(filled(oldRejection, QString(), QStringLiteral("r-12")).toStdString());
    refusal.erase("date"); // the till's envelope's own
    expected.erase("date");
    EXPECT_EQ(refusal, expected);
    EXPECT_EQ(YurnBoxes::getOrders().get("r-12")->toJson(), theirsBefore);
}

// A device of this release keeps 500 orders of reza's and 20 the till deleted; asked as
// ali, a till of the earlier release says nothing of reza's and tells each deletion. Every
// batch is asked, every deleted card is told, and reza's cards stay as they were.
TEST_F(LanReleasesTest, ADeviceAsksEveryBatchOfATillOfTheEarlierRelease)
{
    OldTill till;
    QStringList theirs, gone;
    std::vector<std::pair<yurn::Key, std::shared_ptr<Pack>>> kept;
    const auto keep = [&](const QString &id, std::int64_t number) {
        Order o;
        o.orderId = id;
        o.billNumber = number;
        o.tableNumber = 2;
        o.items = {line(QStringLiteral("چای"), 1, 30000)};
        o.user = deviceCopy(*reza);
        o.isChecked = true;
        Pack envelope = PackTools::submission(o, QStringLiteral("T1"), DateTimes::now());
        envelope.message = ServerOrderDesk::confirmationText(number);
        kept.emplace_back(id.toStdString(), std::make_shared<Pack>(envelope));
    };
    // Kept in id order: reza's come first, more than one question's worth.
    for (int i = 0; i < 500; ++i) {
        theirs << QStringLiteral("a-%1").arg(i, 3, 10, QLatin1Char('0'));
        keep(theirs.last(), i + 1);
    }
    for (int i = 0; i < 20; ++i) {
        gone << QStringLiteral("z-%1").arg(i, 2, 10, QLatin1Char('0'));
        keep(gone.last(), 1000 + i);
    }
    YurnBoxes::getPack().putAll(kept);
    till.others = QSet<QString>(theirs.begin(), theirs.end());
    till.deleted = QSet<QString>(gone.begin(), gone.end());

    AppProviders::user().setUser(deviceCopy(*ali));
    ClientProvider &client = ClientProvider::instance();
    client.setStaffPassword(QStringLiteral("1234"));
    bool done = false;
    client.connectOrDisconnectClient(QStringLiteral("127.0.0.1"), till.port(), [&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }) && client.isConnected());

    const auto told = [&] {
        int n = 0;
        for (const QString &id : gone)
            n += PackTools::orderState(*YurnBoxes::getPack().get(id.toStdString())) == PackTools::OrderState::deleted;
        return n;
    };
    EXPECT_TRUE(waitUntil([&] { return told() == gone.size(); }, 15000)) << told() << " of " << gone.size() << " deleted cards told";
    pump(100);
    for (const QString &id : theirs + gone)
        EXPECT_EQ(till.asked.count(id), 1) << id.toStdString();
    // Only kept orders are named: that till answers every order of the waiter whose
    // password it takes, so nothing more is needed to prove it.
    EXPECT_EQ(till.asked.size(), theirs.size() + gone.size()) << till.asked.mid(0, 3).join(u',').toStdString();
    for (const QString &id : theirs) {
        const Pack card = *YurnBoxes::getPack().get(id.toStdString());
        ASSERT_EQ(PackTools::orderState(card), PackTools::OrderState::confirmed) << id.toStdString();
        ASSERT_FALSE(client.passedOver(id)) << id.toStdString();
    }
    EXPECT_TRUE(client.hasStaffPassword());
}

