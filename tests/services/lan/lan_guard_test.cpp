// Messages from a hostile device: a message nested past the JSON limits, bare or inside
// the order text it carries, is refused and its connection closed; the cashier's program
// keeps serving. The server runs in a process of its own, as the real one does.
#include <QProcess>
#include <QTemporaryDir>

#include <iostream>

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
    // Writes a command line and returns its answer: the next line that starts with
    // `answer` (the server also writes the errors it meets).
    QByteArray ask(const QByteArray &command, const QByteArray &answer)
    {
        process.write(command + '\n');
        while (waitUntil([&] { return process.canReadLine() || !alive(); }, 20000) && process.canReadLine()) {
            const QByteArray line = process.readLine().trimmed();
            if (line.startsWith(answer))
                return line;
        }
        return QByteArray();
    }
    // The server process's peak memory in kB.
    long peakKb()
    {
        const QByteArray answer = ask("peak", "peak ");
        return answer.startsWith("peak ") ? answer.mid(5).toLong() : -1;
    }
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

// An order envelope of at least `bytes` bytes from a device that gives no password: the
// order's user is named, its lines are many and long.
QByteArray hugeOrder(qsizetype bytes)
{
    Order o;
    o.orderId = QStringLiteral("stranger");
    User copy;
    copy.userId = QStringLiteral("device-copy");
    copy.userName = QStringLiteral("ali");
    o.user = copy;
    Item line;
    line.itemId = QStringLiteral("line");
    line.itemName = QStringLiteral("پیتزا مخصوص سرآشپز با پنیر موتزارلا و قارچ");
    line.sale = 385000;
    const qsizetype one = line.toJson().toUtf8().size() + 1;
    for (qsizetype n = 0; n * one < bytes; ++n)
        o.items.append(line);
    Pack p = PackTools::submission(o, QStringLiteral("X"), DateTimes::now());
    return p.toJson().toUtf8();
}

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

// A message far larger than any order, from a device that gave no password, while a waiter
// sends a right order: the server refuses the message as its bytes pass what an order can
// be and closes that connection, its memory grows by a bounded amount, not by the message,
// its window's thread never stops for long, and the waiter's order is answered soon. The
// bounds on time are far above what a loaded machine takes (well under a second) and far
// below a pause a person would notice as a hang.
TEST(LanGuard, AnOversizeMessageIsRefusedEarlyWhileARightOrderIsAnswered)
{
    QTemporaryDir folder;
    ServerProcess server;
    ASSERT_TRUE(server.start(folder.path())) << server.process.readAllStandardError().toStdString();
    Peer waiter;
    ASSERT_TRUE(waiter.connectTo(server.port));
    auto rightOrder = [](const QString &id) {
        Order o;
        o.orderId = id;
        o.tableNumber = 2;
        o.items = {order_fixture::line(QStringLiteral("چای"), 1, 30000, {order_fixture::ingredient(QStringLiteral("W"), 2)})};
        User copy;
        copy.userId = QStringLiteral("device-copy");
        copy.userName = QStringLiteral("ali");
        o.user = copy;
        return orderWire(o, QStringLiteral("1234"));
    };
    // The server has done its first work before its peak is taken.
    waiter.send(rightOrder(QStringLiteral("first")));
    ASSERT_TRUE(waitUntil([&] { return waiter.ofType(QStringLiteral("order")).size() == 1; }, 20000));
    ASSERT_EQ(server.ask("reset-peak", "ok"), QByteArray("ok"));
    const long before = server.peakKb();
    ASSERT_GT(before, 0);

    const QByteArray message = hugeOrder(40 * 1000 * 1000);
    ASSERT_LT(message.size(), qsizetype(64) * 1024 * 1024);
    Peer hostile;
    ASSERT_TRUE(hostile.connectTo(server.port));
    ASSERT_EQ(server.ask("reset-gap", "ok"), QByteArray("ok"));
    hostile.send(message);
    QElapsedTimer answered;
    answered.start();
    waiter.send(rightOrder(QStringLiteral("second")));

    EXPECT_TRUE(waitUntil([&] { return waiter.ofType(QStringLiteral("order")).size() == 2; }, 60000));
    const qint64 answerMs = answered.elapsed();
    EXPECT_TRUE(waitUntil([&] { return hostile.socket->state() == QAbstractSocket::UnconnectedState; }, 60000));
    pump(300);
    ASSERT_TRUE(server.alive());
    const QByteArray gap = server.ask("gap", "gap ");
    ASSERT_TRUE(gap.startsWith("gap ")) << gap.toStdString();
    const qint64 longestPauseMs = gap.mid(4).toLongLong();
    std::cout << "the right order was answered in " << answerMs << " ms; the server's longest pause was " << longestPauseMs
              << " ms" << std::endl;
    EXPECT_LT(answerMs, 5000) << "the right order waited behind the message";
    EXPECT_LT(longestPauseMs, 2000) << "the server's window thread stopped for " << longestPauseMs << " ms";
    EXPECT_TRUE(waiter.ofType(QStringLiteral("respond")).isEmpty()) << "the message was taken and answered";
    const long after = server.peakKb();
    ASSERT_GT(after, 0);
    const long grown = after - before;
    EXPECT_LT(grown, 32 * 1024) << "the server's peak grew by " << grown << " kB for one message";
}
