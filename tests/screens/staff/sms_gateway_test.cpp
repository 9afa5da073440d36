#include <gtest/gtest.h>

#include <QDirIterator>
#include <QNetworkReply>

#include <QRegularExpression>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <iostream>
#include <thread>
#include <QFileInfo>
#include <QFile>
#include <QNetworkAccessManager>
#include <QUrlQuery>

#include "../local_http_server.h"
#include "../shell_fixture.h"
#include "../zip_reader.h"
#include "models/bug.h"
#include "screens/backup_screen/services/backup_tools.h"
#include "services/sms/sms_gateway.h"
#include "services/yurn_boxes.h"

namespace {

const QString kPassword = QStringLiteral("a1b2+&=c3-secret-0000-000000000000");

QMap<QString, QString> formFields(const QByteArray &body)
{
    QMap<QString, QString> fields;
    for (const QByteArray &pair : body.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        fields.insert(QUrl::fromPercentEncoding(pair.left(eq)), QUrl::fromPercentEncoding(pair.mid(eq + 1)));
    }
    return fields;
}

class SmsGatewayTest : public shell_test::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SmsGatewayConfig::setFolder(dir.filePath(QStringLiteral("config")));
        config.baseUrl = server.baseUrl();
        config.userName = QStringLiteral("9876543210");
        config.password = kPassword;
    }
    void TearDown() override
    {
        SmsGatewayConfig::setFolder(std::nullopt);
        ShellTest::TearDown();
    }
    SmsGateway::Result send(int waitMs = 20000)
    {
        SmsGateway gateway(config, &network);
        bool finished = false;
        SmsGateway::Result result;
        gateway.sentMessage(nullptr, QStringLiteral("9123456789"), QStringLiteral("789888"),
                            [&](const SmsGateway::Result &r) {
                                result = r;
                                finished = true;
                            });
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, waitMs));
        return result;
    }

    LocalHttpServer server;
    QNetworkAccessManager network;
    SmsGatewayConfig config;
};

TEST_F(SmsGatewayTest, PostsTheFormAndAnswersTheCode)
{
    server.answer(SmsGateway::sendPath, {200, R"({"RetStatus":1})"});
    const auto result = send();
    ASSERT_TRUE(result);
    ASSERT_EQ(server.requests.size(), 1);
    const auto &request = server.requests.first();
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.path, QByteArray("/api/SendSMS/BaseServiceNumber"));
    EXPECT_TRUE(request.header("Content-Type").startsWith("application/x-www-form-urlencoded"));
    const auto fields = formFields(request.body);
    EXPECT_EQ(fields.value("username"), config.userName);
    EXPECT_EQ(fields.value("password"), kPassword);
    EXPECT_EQ(fields.value("to"), QStringLiteral("9123456789"));
    EXPECT_EQ(fields.value("bodyId"), QStringLiteral("789888"));
    const QString code = result->value("authCode").toString();
    EXPECT_EQ(fields.value("text"), code + QLatin1Char(';'));
    EXPECT_TRUE(result->value("isRight").toBool());
    EXPECT_GE(code.toInt(), 1001);
    EXPECT_LE(code.toInt(), 9998);
}

TEST_F(SmsGatewayTest, RefusalsAndOtherStatusesGiveNothing)
{
    server.answer(SmsGateway::sendPath, {200, R"({"RetStatus":0})"});
    EXPECT_EQ(send(), std::nullopt);
    server.answer(SmsGateway::sendPath, {500, R"({"RetStatus":1})"});
    EXPECT_EQ(send(), std::nullopt);
    server.answer(SmsGateway::sendPath, {200, "not json"});
    EXPECT_EQ(send(), std::nullopt);
}

TEST_F(SmsGatewayTest, SilentPeerTimesOutAndLeaksNoPassword)
{
    server.answer(SmsGateway::sendPath, {200, {}, true});
    ASSERT_TRUE(SmsGatewayConfig::save(config));
    EXPECT_EQ(send(SmsGateway::timeoutMs + 10000), std::nullopt);
    testing_store::drainEvents();
    auto bugs = YurnBoxes::getBugs().values();
    ASSERT_FALSE(bugs.empty());
    bool titled = false;
    for (const auto &bug : bugs) {
        titled = titled || bug->title == QString::fromLatin1(SmsGateway::errorTitle);
        EXPECT_FALSE(bug->toJson().contains(kPassword));
    }
    EXPECT_TRUE(titled);

    // An exit backup, then every file the program wrote is searched.
    const QString backups = dir.filePath(QStringLiteral("backups"));
    QDir().mkpath(backups);
    const auto archive = BackupTools::exitBackup().createBackup(nullptr, backups);
    ASSERT_TRUE(archive);
    const ZipReader zip(*archive);
    ASSERT_TRUE(zip.ok);
    for (const QByteArray &entry : zip.contents)
        EXPECT_FALSE(entry.contains(kPassword.toUtf8()));
    const QByteArray encoded = QUrl::toPercentEncoding(kPassword);
    QDirIterator it(dir.filePath(QStringLiteral("documents")), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_FALSE(bytes.contains(kPassword.toUtf8()) || bytes.contains(encoded)) << f.fileName().toStdString();
    }
}

TEST_F(SmsGatewayTest, ConfigIsPrivateAndKeepsThePasswordWhenLeftEmpty)
{
    EXPECT_FALSE(PayamitoApi::isConfigured());
    ASSERT_TRUE(SmsGatewayConfig::save(config));
    const QFileInfo info(SmsGatewayConfig::filePath());
    EXPECT_EQ(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                    | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    EXPECT_TRUE(PayamitoApi::isConfigured());
    SmsGatewayConfig changed = config;
    changed.password.clear();
    changed.userName = QStringLiteral("1111111111");
    ASSERT_TRUE(SmsGatewayConfig::save(changed));
    const auto loaded = SmsGatewayConfig::load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->password, kPassword);
    EXPECT_EQ(loaded->userName, QStringLiteral("1111111111"));

    SmsGatewayConfig plain = config;
    plain.baseUrl = QUrl(QStringLiteral("http://example.com"));
    EXPECT_FALSE(plain.isUsable());
    plain.baseUrl = QUrl(QStringLiteral("https://example.com"));
    EXPECT_TRUE(plain.isUsable());
}

// The gateway's reply is read through the guarded parser with a size cap: a reply too
// large or nested too deep gives nothing and a clear error, and the program goes on.
TEST_F(SmsGatewayTest, AHugeOrDeepReplyIsRefusedWithAClearError)
{
    struct Row {
        const char *name;
        QByteArray body;
        QString said; // in the error kept
    };
    const QList<Row> table = {
        {"two megabytes", R"({"RetStatus":1,"pad":")" + QByteArray(2 * 1024 * 1024, 'x') + R"("})", QStringLiteral("larger than")},
        {"nested 300 deep", R"({"RetStatus":1,"x":)" + QByteArray(300, '[') + QByteArray(300, ']') + "}", QStringLiteral("nested")},
        {"nested 100,000 deep", R"({"RetStatus":1,"x":)" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}",
         QStringLiteral("nested")},
    };
    for (const Row &row : table) {
        SCOPED_TRACE(row.name);
        server.answer(SmsGateway::sendPath, {200, row.body});
        EXPECT_EQ(send(), std::nullopt);
        testing_store::drainEvents();
        bool told = false;
        for (const auto &bug : YurnBoxes::getBugs().values())
            told = told || (bug->title == QString::fromLatin1(SmsGateway::errorTitle) && bug->errorText
                            && bug->errorText->contains(row.said));
        EXPECT_TRUE(told);
    }
    // A right reply still counts.
    server.answer(SmsGateway::sendPath, {200, R"({"RetStatus":1})"});
    EXPECT_TRUE(send());
}

// A gateway stand-in on a thread of its own, so that it streams as fast as the connection
// takes the bytes however slow the program's event loop is: after the headers (no length
// given) it sends `total` bytes of "x" and notes how many went before the client closed
// the connection.
class StreamingPeer {
public:
    explicit StreamingPeer(qint64 total) : m_total(total)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0
            || ::listen(m_listener, 1) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~StreamingPeer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listener >= 0)
            ::close(m_listener);
    }

    QUrl baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }
    qint64 sent() const { return m_sent; }
    // The client closed the connection before everything was sent.
    bool closedByClient() const { return m_closed; }

private:
    // Waits for `events` on `fd` while the peer is not being stopped.
    bool ready(int fd, short events)
    {
        pollfd p{fd, events, 0};
        while (!m_stop) {
            const int n = ::poll(&p, 1, 100);
            if (n > 0)
                return true;
            if (n < 0 && errno != EINTR)
                return false;
        }
        return false;
    }

    void serve()
    {
        if (!ready(m_listener, POLLIN))
            return;
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            return;
        // The request: its headers and the body its length names.
        QByteArray request;
        char buffer[4096];
        qsizetype needed = -1;
        while (needed < 0 || request.size() < needed) {
            if (!ready(client, POLLIN))
                break;
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.append(buffer, n);
            const qsizetype end = request.indexOf("\r\n\r\n");
            if (needed < 0 && end >= 0) {
                static const QRegularExpression lengthLine(QStringLiteral("(?i)\r\ncontent-length:\\s*(\\d+)"));
                const auto m = lengthLine.match(QString::fromLatin1(request.left(end)));
                needed = end + 4 + (m.hasMatch() ? m.captured(1).toLongLong() : 0);
            }
        }
        QByteArray out = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n";
        const QByteArray chunk(64 * 1024, 'x');
        qint64 left = m_total;
        qsizetype at = 0;
        while (!m_stop) {
            if (at == out.size()) {
                if (left == 0)
                    break;
                out = chunk.left(qsizetype(std::min<qint64>(left, chunk.size())));
                left -= out.size();
                at = 0;
            }
            if (!ready(client, POLLOUT))
                break;
            const ssize_t n = ::send(client, out.constData() + at, size_t(out.size() - at), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                continue;
            if (n <= 0) {
                m_closed = true; // the client reset or closed the connection
                break;
            }
            at += n;
            m_sent += n;
        }
        ::close(client);
    }

    qint64 m_total;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_closed{false};
    std::atomic<qint64> m_sent{0};
    std::thread m_thread;
};

// The network as the gateway sees it, with the program's event loop slow: each part of
// the reply waits a while before it is handled, as on a busy machine, while the network's
// own thread goes on reading. It notes the most bytes the reply ever held in its buffer.
// The transfer timeout is stretched: only the gateway's own cut ends the request here.
class SlowLoopNetwork : public QNetworkAccessManager {
public:
    qint64 mostReceived = 0;
    qint64 mostBuffered = 0;
    int parts = 0;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        QNetworkRequest stretched(request);
        stretched.setTransferTimeout(10 * 60 * 1000);
        QNetworkReply *reply = QNetworkAccessManager::createRequest(op, stretched, data);
        // Before the gateway's own handlers: each part is measured as it arrives, before it
        // is taken out, and then the loop is held up.
        connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64) {
            mostReceived = std::max(mostReceived, received);
            mostBuffered = std::max(mostBuffered, reply->bytesAvailable());
        });
        connect(reply, &QIODevice::readyRead, this, [this, reply] {
            mostBuffered = std::max(mostBuffered, reply->bytesAvailable());
            ++parts;
            QThread::msleep(20);
        });
        return reply;
    }
};

// A gateway that streams a reply without end (no length given, 1 GB of it) is cut off at
// the cap as the bytes arrive, however slow the program's loop: the reply's buffer never
// holds more than the cap, and the request is ended there, so the stand-in sees the
// connection closed long before it sent everything.
TEST_F(SmsGatewayTest, AStreamedHugeReplyIsCutAsItArrives)
{
    const qint64 total = qint64(1) << 30;
    StreamingPeer peer(total);
    config.baseUrl = peer.baseUrl();
    SlowLoopNetwork slow;
    SmsGateway gateway(config, &slow);
    bool finished = false;
    SmsGateway::Result result;
    gateway.sentMessage(nullptr, QStringLiteral("9123456789"), QStringLiteral("789888"), [&](const SmsGateway::Result &r) {
        result = r;
        finished = true;
    });
    // Bounds a hang only: the cut comes within a few parts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 60000))
        << "the request was not ended at the cap; the stand-in sent " << peer.sent() << " bytes";
    EXPECT_EQ(result, std::nullopt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return peer.closedByClient(); }, 60000))
        << "the connection stayed open after the cut; the stand-in sent " << peer.sent() << " bytes";
    std::cout << "the reply took at most " << slow.mostReceived << " bytes in " << slow.parts << " parts, held at most "
              << slow.mostBuffered << "; the stand-in sent " << peer.sent() << std::endl;
    EXPECT_GT(slow.mostReceived, SmsGateway::maxReplyBytes) << "the stream reached the client";
    EXPECT_LE(slow.mostBuffered, SmsGateway::maxReplyBytes + 1);
    // What the two sockets' buffers hold, at most, and the cap; nowhere near the whole.
    EXPECT_LT(peer.sent(), total / 16);
    testing_store::drainEvents();
    bool told = false;
    for (const auto &bug : YurnBoxes::getBugs().values())
        told = told || (bug->title == QString::fromLatin1(SmsGateway::errorTitle) && bug->errorText
                        && bug->errorText->contains(QStringLiteral("larger than")));
    EXPECT_TRUE(told);
}

// The settings file is read through the same parser with a cap: a file too large or
// nested too deep is not taken, and says why.
TEST_F(SmsGatewayTest, AHugeOrDeepSettingsFileIsRefusedAndSaysWhy)
{
    const QByteArray fields = R"("baseUrl":"https://sms.example.com","userName":"9876543210","password":"p")";
    struct Row {
        const char *name;
        QByteArray text;
        bool taken;
    };
    const QList<Row> table = {
        {"plain", "{" + fields + "}", true},
        {"nested 300 deep", "{" + fields + R"(,"x":)" + QByteArray(300, '[') + QByteArray(300, ']') + "}", false},
        {"nested 100,000 deep", "{" + fields + R"(,"x":)" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}", false},
        {"a megabyte", "{" + fields + R"(,"pad":")" + QByteArray(1024 * 1024, 'x') + R"("})", false},
    };
    QDir().mkpath(QFileInfo(SmsGatewayConfig::filePath()).absolutePath());
    for (const Row &row : table) {
        SCOPED_TRACE(row.name);
        QFile file(SmsGatewayConfig::filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(row.text);
        file.close();
        QString why;
        const auto loaded = SmsGatewayConfig::load(&why);
        EXPECT_EQ(bool(loaded), row.taken);
        EXPECT_EQ(why.isEmpty(), row.taken) << why.toStdString();
        EXPECT_EQ(PayamitoApi::isConfigured(), row.taken);
        if (loaded)
            EXPECT_EQ(loaded->userName, QStringLiteral("9876543210"));
    }
}

TEST(SmsCode, StaysWithinItsRange)
{
    for (int i = 0; i < 2000; ++i) {
        const int code = SmsGateway::drawCode().toInt();
        ASSERT_GE(code, 1001);
        ASSERT_LE(code, 9998);
    }
    SmsGatewayConfig c;
    c.userName = QStringLiteral("u");
    c.password = QStringLiteral("+&=");
    EXPECT_EQ(SmsGateway::formBody(c, QStringLiteral("12;"), QStringLiteral("9"), QStringLiteral("7")),
              QByteArray("username=u&password=%2B%26%3D&text=12%3B&to=9&bodyId=7"));
}

} // namespace
