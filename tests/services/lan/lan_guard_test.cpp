// Messages from a hostile device: a message nested past the JSON limits, bare or inside
// the order text it carries, is refused and its connection closed; the cashier's program
// keeps serving. The server runs in a process of its own, as the real one does.
#include <QProcess>
#include <QTemporaryDir>

#include "lan_fixture.h"
#include "models/json_guard.h"

using namespace lan_fixture;

namespace {

// `{"type":"order","object":` and `levels` nested lists: the 120 KB message of the fault.
QByteArray deepMessage(int levels)
{
    return QByteArray(R"({"type":"order","object":)") + QByteArray(levels, '[') + QByteArray(levels, ']') + "}";
}

// A well-formed envelope whose one order text is nested `levels` deep inside its string.
QByteArray deepOrderInside(int levels)
{
    Pack p;
    p.type = QStringLiteral("order");
    p.message = QStringLiteral("سفارش ارسال شد");
    p.device = QStringLiteral("T1");
    p.packId = QStringLiteral("X");
    p.object = QVariantList{QString::fromLatin1(QByteArray(R"({"items":)") + QByteArray(levels, '[')
                                                + QByteArray(levels, ']') + "}")};
    return p.toJson().toUtf8();
}

class ServerProcess {
public:
    bool start(const QString &folder)
    {
        process.start(QStringLiteral(LAN_SERVER_PEER), {folder});
        if (!process.waitForStarted(5000) || !waitUntil([&] { return process.canReadLine(); }, 10000))
            return false;
        const QString line = QString::fromUtf8(process.readLine()).trimmed();
        port = quint16(line.mid(5).toInt());
        return line.startsWith(QStringLiteral("port ")) && port > 0;
    }
    bool alive() const { return process.state() == QProcess::Running; }
    ~ServerProcess()
    {
        process.closeWriteChannel();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    QProcess process;
    quint16 port = 0;
};

} // namespace

TEST(LanGuard, ADeepMessageIsRefusedAndItsConnectionClosedWhileTheServerServesOn)
{
    QTemporaryDir folder;
    ServerProcess server;
    ASSERT_TRUE(server.start(folder.path())) << server.process.readAllStandardError().toStdString();

    struct Case {
        const char *name;
        QByteArray message;
    };
    const QList<Case> cases = {
        {"60,000 nested lists in the envelope", deepMessage(60000)},
        {"an order text nested 60,000 deep inside its string", deepOrderInside(60000)},
        {"one level past the limit", deepMessage(int(JsonGuard::maxDepth))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Peer hostile;
        ASSERT_TRUE(hostile.connectTo(server.port));
        hostile.send(c.message);
        // The server drops the connection of the device that sent it...
        EXPECT_TRUE(waitUntil([&] { return hostile.socket->state() == QAbstractSocket::UnconnectedState; }, 10000));
        pump(100);
        // ... and is still there, serving the other devices.
        ASSERT_TRUE(server.alive()) << "exit code " << server.process.exitCode();
        Peer device;
        ASSERT_TRUE(device.connectTo(server.port));
        pump(100);
        server.process.write("push\n");
        EXPECT_TRUE(waitUntil([&] { return !device.ofType(QStringLiteral("itemList")).isEmpty(); }, 5000));
        EXPECT_EQ(device.socket->state(), QAbstractSocket::ConnectedState);
    }
}

// The envelope right at the limit still comes through the framing and decodes.
TEST(LanGuard, TheFramingRefusesPastTheLimitAndKeepsWhatCameBefore)
{
    Pack plain;
    plain.type = QStringLiteral("respond");
    plain.message = QStringLiteral("سلام");
    const QByteArray before = plain.toJson().toUtf8();
    // 256 levels in all: the envelope and 255 lists.
    const QByteArray atLimit = R"({"type":"x","message":)" + QByteArray(255, '[') + QByteArray(255, ']') + "}";
    PackFramer framer;
    ASSERT_TRUE(framer.append(before + atLimit));
    PackFramer::Examination found = framer.examine();
    EXPECT_FALSE(found.refused);
    ASSERT_EQ(found.objects.size(), 2);
    EXPECT_EQ(PackFramer::decode(found.objects[0]).message, QStringLiteral("سلام"));
    EXPECT_THROW(PackFramer::decode(found.objects[1]), RecordTypeError); // not an envelope, but parsed

    ASSERT_TRUE(framer.append(before + deepMessage(int(JsonGuard::maxDepth))));
    found = framer.examine();
    EXPECT_TRUE(found.refused);
    ASSERT_EQ(found.objects.size(), 1);
    EXPECT_EQ(framer.buffered(), 0);
    // An envelope that carries a text over the limits is refused by name.
    EXPECT_THROW(PackFramer::decode(deepOrderInside(300)), JsonGuard::LimitError);
    EXPECT_NO_THROW(PackFramer::decode(deepOrderInside(100)));
}
