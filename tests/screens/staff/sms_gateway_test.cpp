#include <gtest/gtest.h>

#include <QDirIterator>
#include <QNetworkReply>

#include <iostream>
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

// The network as the gateway sees it, noting the most bytes its reply ever held: the
// bytes the reply took from the connection and the bytes waiting in its buffer.
class MeasuredNetwork : public QNetworkAccessManager {
public:
    qint64 mostReceived = 0;
    qint64 mostBuffered = 0;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        QNetworkReply *reply = QNetworkAccessManager::createRequest(op, request, data);
        // Before the gateway's own handlers: each part is measured as it arrives, before it
        // is taken out.
        connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64) {
            mostReceived = std::max(mostReceived, received);
            mostBuffered = std::max(mostBuffered, reply->bytesAvailable());
        });
        connect(reply, &QIODevice::readyRead, this, [this, reply] { mostBuffered = std::max(mostBuffered, reply->bytesAvailable()); });
        return reply;
    }
};

// A gateway that streams a reply without end (no length given, 1 GB of it) is cut off
// at the cap as the bytes arrive: the reply never takes more than a few times the cap
// from the connection, however fast the stream comes.
TEST_F(SmsGatewayTest, AStreamedHugeReplyIsCutAsItArrives)
{
    MeasuredNetwork measured;
    server.answer(SmsGateway::sendPath, {200, {}, false, qint64(1) << 30});
    SmsGateway gateway(config, &measured);
    bool finished = false;
    SmsGateway::Result result;
    gateway.sentMessage(nullptr, QStringLiteral("9123456789"), QStringLiteral("789888"), [&](const SmsGateway::Result &r) {
        result = r;
        finished = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 60000)) << server.streamed << " bytes streamed";
    EXPECT_EQ(result, std::nullopt);
    std::cout << "the reply took at most " << measured.mostReceived << " bytes, held at most " << measured.mostBuffered
              << "; the server's socket took " << server.streamed << std::endl;
    EXPECT_GT(measured.mostReceived, SmsGateway::maxReplyBytes) << "the stream reached the client";
    EXPECT_LE(measured.mostReceived, 4 * SmsGateway::maxReplyBytes);
    EXPECT_LE(measured.mostBuffered, SmsGateway::maxReplyBytes + 1);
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
