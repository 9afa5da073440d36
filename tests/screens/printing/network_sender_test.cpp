/*
 * Checks how printer addresses are parsed and how NetworkPrintSender delivers a job or reports why
 * it could not. Each sender test starts a job through send(), which returns at once, and then runs
 * the event loop with waitFor until the shared result is marked as reported. The peers live on the
 * same thread as the sender, so nothing is accepted, read or closed unless that loop runs.
 */
#include <QTimer>
#include <gtest/gtest.h>

#include "constants/bidi_text.h"
#include "print_test_util.h"
#include "screens/side_bar/setting/print_services/esc_pos_job.h"
#include "screens/side_bar/setting/print_services/network_print_sender.h"
#include "screens/side_bar/setting/print_services/printer_address.h"

using print_test::PrinterStandIn;
using print_test::waitFor;

namespace {

// An empty error means success, so reported is needed to tell a finished job from one that has not
// called back yet.
struct SendResult {
    bool reported = false;
    std::optional<QString> error;
};

// The callback holds its own reference to the result, so a report that comes after the test has
// returned still writes to live memory.
std::shared_ptr<SendResult> send(const QString &address, const QByteArray &job)
{
    auto result = std::make_shared<SendResult>();
    NetworkPrintSender::send(address, job, [result](std::optional<QString> error) {
        result->reported = true;
        result->error = error;
    });
    return result;
}

} // namespace

TEST(PrinterAddress, ParsesHostAndPort)
{
    struct Case {
        QString text;
        bool valid;
        QString host;
        quint16 port;
    };
    // Without a port the result is 9100, outer spaces are dropped, Persian digits become Latin
    // ones and the brackets of an IPv6 host are removed. A text of digits and dots must be a full
    // IPv4 address: 192.168.1 is refused though printer.local is accepted. Port 70000 is above the
    // 16-bit limit of 65535, and port 0 is refused too.
    const Case cases[] = {
        {"192.168.1.1", true, "192.168.1.1", 9100},
        {" 192.168.1.1 ", true, "192.168.1.1", 9100},
        {"127.0.0.1:9101", true, "127.0.0.1", 9101},
        {"۱۹۲.۱۶۸.۱.۱۰:۹۱۰۰", true, "192.168.1.10", 9100},
        {"printer.local", true, "printer.local", 9100},
        {"[::1]:9100", true, "::1", 9100},
        {"", false, "", 0},
        {"   ", false, "", 0},
        {"192.168.1.300", false, "", 0},
        {"192.168.1", false, "", 0},
        {"127.0.0.1:", false, "", 0},
        {"127.0.0.1:0", false, "", 0},
        {"127.0.0.1:70000", false, "", 0},
        {"127.0.0.1:91a", false, "", 0},
        {"host name", false, "", 0},
        {"a;rm -rf", false, "", 0},
        {"-x", false, "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto parsed = PrinterAddress::parse(c.text);
        // Stops here on a mismatch, since the checks below dereference parsed.
        ASSERT_EQ(parsed.has_value(), c.valid);
        if (c.valid) {
            EXPECT_EQ(parsed->host, c.host);
            EXPECT_EQ(parsed->port, c.port);
        }
    }
}

TEST(NetworkPrintSender, StandInGetsExactlyTheJobThenTheClose)
{
    PrinterStandIn printer;
    QImage image(576, 24, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so it is filled before the single black dot is set.
    image.fill(Qt::white);
    image.setPixel(0, 0, qRgb(0, 0, 0));
    const QByteArray job = EscPosJob::fromImage(image);

    auto result = send(printer.address(), job);
    ASSERT_TRUE(waitFor([&] { return result->reported && printer.closes == 1; }));
    EXPECT_FALSE(result->error.has_value());
    EXPECT_EQ(printer.connections, 1);
    EXPECT_EQ(printer.received, job);
}

TEST(NetworkPrintSender, LargeJobArrivesWhole)
{
    PrinterStandIn printer;
    QByteArray job(8 * 1024 * 1024, '\0');
    // 31 is odd, so the pattern runs through all 256 byte values before it repeats; a lost or
    // shifted piece shows up in the comparison, which a constant fill would reveal only by length.
    for (int i = 0; i < job.size(); ++i)
        job[i] = char(i * 31);
    auto result = send(printer.address(), job);
    ASSERT_TRUE(waitFor([&] { return result->reported && printer.closes == 1; }, 30000));
    EXPECT_FALSE(result->error.has_value());
    EXPECT_EQ(printer.received, job);
}

TEST(NetworkPrintSender, FailuresNameTheAddressAndSendNothing)
{
    const QString refused = QStringLiteral("127.0.0.1:%1").arg(print_test::closedPort());
    // The first address is well formed but refuses the connection; the others fail to parse. All
    // of them must end in the same message, with the address as it was given.
    for (const QString &address : {refused, QString(), QStringLiteral("127.0.0.1:abc"), QStringLiteral("1.2.3")}) {
        SCOPED_TRACE(address.toStdString());
        auto result = send(address, QByteArray("job"));
        ASSERT_TRUE(waitFor([&] { return result->reported; }));
        ASSERT_TRUE(result->error.has_value());
        EXPECT_EQ(*result->error, QStringLiteral("اتصال به پرینتر ") + BidiText::path(address) + QStringLiteral(" برقرار نشد"));
    }
}

TEST(NetworkPrintSender, PeerThatStopsReadingTimesOut)
{
    PrinterStandIn printer(/*reads=*/false);
    const int saved = NetworkPrintSender::sendTimeoutMs;
    // The timeout is static and shared by every test in the process. It is put back before the
    // first ASSERT, because a failing ASSERT returns from the test and would leave 800 ms behind.
    NetworkPrintSender::sendTimeoutMs = 800;
    // Far more than the socket buffers of both ends hold.
    auto result = send(printer.address(), QByteArray(64 * 1024 * 1024, '\x55'));
    const bool reported = waitFor([&] { return result->reported; }, 20000);
    NetworkPrintSender::sendTimeoutMs = saved;
    ASSERT_TRUE(reported);
    ASSERT_TRUE(result->error.has_value());
    EXPECT_TRUE(result->error->contains(printer.address())) << result->error->toStdString();
}

TEST(NetworkPrintSender, PeerThatClosesEarlyIsAFailure)
{
    QTcpServer server;
    server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        QTcpSocket *socket = server.nextPendingConnection();
        socket->setReadBufferSize(1);
        // Aborting after 100 ms cuts the connection while most of the 64 MiB is still unsent. The
        // socket is the timer's context, so the timer does not fire if the socket is deleted
        // first.
        QTimer::singleShot(100, socket, [socket] { socket->abort(); });
    });
    const QString address = QStringLiteral("127.0.0.1:%1").arg(server.serverPort());
    auto result = send(address, QByteArray(64 * 1024 * 1024, '\x55'));
    ASSERT_TRUE(waitFor([&] { return result->reported; }, 20000));
    ASSERT_TRUE(result->error.has_value());
    EXPECT_TRUE(result->error->contains(address)) << result->error->toStdString();
}

