// One connection of the link receiving a long run of envelopes on 127.0.0.1: they are
// handed out a slice of the window's time at a time, the window's other work going on
// between the slices, in the order they arrived; what is told after them (a failure, the
// connection's end) comes after the last of them.

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "lan_fixture.h"
#include "models/server_models/pack.h"
#include "services/lan/lan_connection.h"
#include "services/lan/lan_timings.h"

namespace {

bool waitUntil(const std::function<bool()> &done) { return lan_fixture::waitUntil(done, 10000); }

QByteArray envelopeBytes(int n)
{
    Pack p;
    p.type = QStringLiteral("respond");
    p.packId = QStringLiteral("p%1").arg(n);
    p.message = QStringLiteral("پیام %1").arg(n);
    return p.toJson().toUtf8();
}

// What the receiving end told, in its order: "p<n>" for an envelope, "failure", "ended";
// and, for each envelope, how many of the run had been handed out when the window's next
// turn came after it.
class LanConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LanTimings::current().examineDelay = 20;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        sender = std::make_unique<QTcpSocket>();
        sender->connectToHost(QHostAddress::LocalHost, server.serverPort());
        ASSERT_TRUE(waitUntil([this] { return server.hasPendingConnections(); }));
        connection = std::make_unique<LanConnection>(server.nextPendingConnection(), 1 << 20, -1);
        QObject::connect(connection.get(), &LanConnection::envelope, [this](const Pack &p, const std::any &) {
            told << p.packId;
            ++envelopes;
            // The window's next turn: it sees how many were handed out before it.
            QMetaObject::invokeMethod(qApp, [this] { turns << envelopes; }, Qt::QueuedConnection);
            // Each envelope costs the window a moment.
            QThread::usleep(300);
        });
        QObject::connect(connection.get(), &LanConnection::failure, [this](const QString &) { told << QStringLiteral("failure"); });
        QObject::connect(connection.get(), &LanConnection::ended, [this] { told << QStringLiteral("ended"); });
        ASSERT_TRUE(waitUntil([this] { return sender->state() == QAbstractSocket::ConnectedState; }));
    }
    void TearDown() override { LanTimings::reset(); }

    void send(int count, const QByteArray &after = {})
    {
        QByteArray bytes;
        for (int n = 0; n < count; ++n)
            bytes += envelopeBytes(n);
        sender->write(bytes + after);
        sender->flush();
    }
    QStringList run(int count) const
    {
        QStringList ids;
        for (int n = 0; n < count; ++n)
            ids << QStringLiteral("p%1").arg(n);
        return ids;
    }

    QTcpServer server;
    std::unique_ptr<QTcpSocket> sender;
    std::unique_ptr<LanConnection> connection;
    QStringList told;
    int envelopes = 0;
    QList<int> turns;
};

TEST_F(LanConnectionTest, ALongRunIsHandedOutInSlicesInTheOrderItArrived)
{
    struct Case {
        int slice;  // ms
        int most;   // the most envelopes one turn may hand out
    };
    const int count = 200;
    // Each envelope costs 0.3 ms: a slice of 0 ms hands out one a turn, one of 10 ms no
    // more than about 34 (a loaded machine hands out fewer).
    for (const Case c : {Case{0, 1}, Case{10, 60}}) {
        SCOPED_TRACE(c.slice);
        told.clear();
        turns.clear();
        envelopes = 0;
        LanTimings::current().handOutSlice = c.slice;
        send(count);
        ASSERT_TRUE(waitUntil([&] { return envelopes == count; })) << envelopes;
        ASSERT_TRUE(waitUntil([&] { return !turns.isEmpty() && turns.last() == count; }));
        EXPECT_EQ(told, run(count));
        // The window turned between the slices: each turn came after at most a slice's worth.
        int before = 0, most = 0;
        for (const int at : std::as_const(turns)) {
            most = std::max(most, at - before);
            before = std::max(before, at);
        }
        EXPECT_LE(most, c.most);
    }
}

TEST_F(LanConnectionTest, AFailureAndTheEndAreToldAfterEveryEnvelopeBeforeThem)
{
    LanTimings::current().handOutSlice = 0;
    const int count = 40;
    // Bytes that are no envelope follow the run, then the peer goes.
    send(count, QByteArrayLiteral("not an object"));
    ASSERT_TRUE(waitUntil([&] { return told.contains(QStringLiteral("failure")); }));
    sender->disconnectFromHost();
    ASSERT_TRUE(waitUntil([&] { return told.contains(QStringLiteral("ended")); }));
    const QStringList expected = run(count) + QStringList{QStringLiteral("failure"), QStringLiteral("ended")};
    EXPECT_EQ(told, expected);
}

TEST_F(LanConnectionTest, TheEndIsToldAfterARunStillBeingHandedOut)
{
    LanTimings::current().handOutSlice = 0;
    const int count = 60;
    send(count);
    sender->disconnectFromHost();
    ASSERT_TRUE(waitUntil([&] { return told.contains(QStringLiteral("ended")); }));
    const QStringList expected = run(count) + QStringList{QStringLiteral("ended")};
    EXPECT_EQ(told, expected);
}

} // namespace
