/*
 * Runs the calls of BackendServices against a local HTTP server and checks both sides: what the
 * caller gets back and what was sent. The fixture makes the server's address the current
 * configuration and collects the error handler's lines, so a test first sets the answer for a
 * path, then makes the call, then looks at the result, the recorded requests and the printed
 * lines. The calls report through callbacks, so the tests that expect an answer keep the event
 * loop running until the callback has come. The last test needs no server and checks only which
 * base addresses are accepted.
 */
#include <QCoreApplication>
#include <QUrlQuery>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "constants/error_handler.h"
#include "local_http_server.h"
#include "services/backend_services.h"

namespace {

// Each path is both the key an answer is set under and the value the recorded request is compared
// with, so it has to match what the service appends to the base address.
const QByteArray kNoticePath = "/db/notification/read_notice.php";
const QByteArray kUsagePath = "/db/user/create_user_fetch.php";

// The notice travels as JSON text inside a JSON string, so dump() escapes its quotes: {"a":1}
// becomes {"notice_object":"{\"a\":1}"}.
QByteArray noticeElement(const QString &noticeJson)
{
    JsonMap element = JsonMap::object();
    element["notice_object"] = noticeJson.toStdString();
    return QByteArray::fromStdString(element.dump());
}

// Joined by hand, since each element is already serialized JSON. With no notices the list is "[]",
// which serves both the refused reply and the successful empty one.
QByteArray noticeReply(const QStringList &noticeJsons, bool success = true)
{
    QByteArray list = "[";
    for (qsizetype i = 0; i < noticeJsons.size(); ++i)
        list += (i ? "," : "") + noticeElement(noticeJsons[i]);
    list += "]";
    return "{\"success\":" + QByteArray(success ? "true" : "false") + ",\"notification-list\":" + list + "}";
}

// Points the web service at a local server and captures the error handler's lines.
struct BackendFixture : ::testing::Test {
    LocalHttpServer server;
    QStringList printed;

    void SetUp() override
    {
        BackendConfig config;
        config.baseUrl = server.baseUrl();
        BackendConfig::setCurrent(config);
        ErrorHandler::setLineSink([this](const QString &line) { printed << line; });
    }
    // The sink captures this fixture, so it is taken out before the fixture and its list are
    // destroyed.
    void TearDown() override
    {
        BackendConfig::setCurrent(std::nullopt);
        ErrorHandler::setLineSink({});
    }

    // Turns the callback into a return value. The callback writes to locals by reference, so it
    // has to come before this returns: the 15 s wait stays well above the timeouts used here, 1
    // and 5 s. A callback made during the call itself ends the wait at once.
    BackendServices::NoticeResult download(int timeoutSeconds = 5)
    {
        bool finished = false;
        BackendServices::NoticeResult result;
        BackendServices::readNotice(nullptr, timeoutSeconds, QStringLiteral("1.2.3"),
                                    [&](BackendServices::NoticeResult r) {
                                        result = std::move(r);
                                        finished = true;
                                    });
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, 15000));
        return result;
    }
};

} // namespace

TEST_F(BackendFixture, NoticesAreDownloadedInTheServicesOrder)
{
    server.answer(kNoticePath,
                  {200, noticeReply({QStringLiteral(R"({"title":"اول","noticeId":"7","seen":1})"),
                                     QStringLiteral(R"({"title":"دوم","content":"متن","link":"https://a.b"})")})});
    const auto result = download();
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->size(), 2);
    EXPECT_EQ(result->at(0).title, QStringLiteral("اول"));
    EXPECT_EQ(result->at(0).noticeId, QStringLiteral("7"));
    EXPECT_EQ(result->at(1).noticeId, QStringLiteral("0")); // none given
    EXPECT_EQ(result->at(1).content, QStringLiteral("متن"));

    ASSERT_EQ(server.requests.size(), 1);
    const auto &request = server.requests[0];
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.path, kNoticePath);
    // Only the start is compared, so a charset parameter may follow.
    EXPECT_TRUE(request.header("content-type").startsWith("application/x-www-form-urlencoded"));
    // Three fields in order; the platform is the executable's name, never its path.
    const QUrlQuery form(QString::fromUtf8(request.body));
    const auto items = form.queryItems(QUrl::FullyDecoded);
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0], qMakePair(QStringLiteral("app-name"), QStringLiteral("vemko-cafe")));
    EXPECT_EQ(items[1].first, QStringLiteral("platform"));
    // This is the name of the test's own executable, so renaming the build target breaks the
    // check.
    EXPECT_EQ(items[1].second, QStringLiteral("backend_services_test"));
    EXPECT_FALSE(items[1].second.contains(QLatin1Char('/')));
    EXPECT_EQ(items[2], qMakePair(QStringLiteral("version"), QStringLiteral("1.2.3")));
}

TEST_F(BackendFixture, RefusedOrFailedDownloadsGiveNone)
{
    struct Case {
        const char *what;
        LocalHttpServer::Reply reply;
        int timeout;
        bool logged; // reported through the error handler
    };
    // The first two are replies that arrive whole but grant nothing, and print no error; the other
    // four are reported. The time-out case allows 1 s to keep the run short.
    const QList<Case> cases = {
        {"success false", {200, noticeReply({}, false)}, 5, false},
        {"status 500", {500, "{}"}, 5, false},
        {"not JSON", {200, "<html>"}, 5, true},
        {"element without text", {200, R"({"success":true,"notification-list":[{"x":1}]})"}, 5, true},
        {"time-out", {200, "", true}, 1, true},
        {"larger than 1 MB", {200, QByteArray(2 * 1024 * 1024, ' ')}, 5, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a title printed by an earlier case would count for the next one.
        printed.clear();
        server.answer(kNoticePath, c.reply);
        EXPECT_FALSE(download(c.timeout).has_value());
        EXPECT_EQ(printed.contains(QStringLiteral("title: BackendServices-readNotice error")), c.logged);
    }
    // A successful empty list is a list, not a failure.
    server.answer(kNoticePath, {200, noticeReply({})});
    const auto empty = download();
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());
}

TEST_F(BackendFixture, UsageReportBody)
{
    server.answer(kUsagePath, {200, R"({"success":true,"message":"ok"})"});
    bool finished = false;
    const Device device(QStringLiteral("Linux"), QStringLiteral("cafe-pc"), QStringLiteral("Debian"),
                        QStringLiteral("abc"));
    BackendServices::fetchUserData(nullptr, device, [&] { finished = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 15000));
    ASSERT_EQ(server.requests.size(), 1);
    const auto &request = server.requests[0];
    EXPECT_EQ(request.path, kUsagePath);
    EXPECT_EQ(request.header("content-type"), QByteArray("application/json"));
    const JsonMap body = JsonMap::parse(request.body.toStdString());
    std::vector<std::string> keys;
    for (auto it = body.begin(); it != body.end(); ++it)
        keys.push_back(it.key());
    // The order counts as well as the names: sorted keys would begin with "app_name".
    EXPECT_EQ(keys, (std::vector<std::string>{"gateway", "start_date", "device", "description", "platform",
                                              "app_name", "fetch_date"}));
    EXPECT_EQ(body["gateway"], "qsvdarek");
    EXPECT_EQ(body["description"], "");
    EXPECT_EQ(body["platform"], "Linux");
    EXPECT_EQ(body["app_name"], "vemko-cafe");
    EXPECT_EQ(body["device"]["name"], "cafe-pc");
    // Local date-times without a zone.
    const std::string start = body["start_date"];
    EXPECT_EQ(start.find('Z'), std::string::npos);
    EXPECT_TRUE(DateTimes::parseIso(QString::fromStdString(start)).has_value());
}

TEST_F(BackendFixture, NoBaseAddressMeansNoOnlineWork)
{
    // Replaces the address given in SetUp with an empty one; the server still listens, so its
    // empty request list shows that nothing was sent.
    BackendConfig::setCurrent(BackendConfig{});
    EXPECT_FALSE(download().has_value());
    bool finished = false;
    BackendServices::fetchUserData(nullptr, Device(), [&] { finished = true; });
    // Checked without waiting: the callback has to run before fetchUserData returns.
    EXPECT_TRUE(finished);
    // Gives a request sent by mistake time to arrive before the list is checked.
    QTest::qWait(50);
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST(BackendConfigTest, OnlyHttpsOrLoopbackAddresses)
{
    const QList<QPair<QString, bool>> cases = {
        {QString(), false},
        {QStringLiteral("https://service.example"), true},
        {QStringLiteral("HTTPS://service.example/base"), true},
        {QStringLiteral("http://service.example"), false},
        {QStringLiteral("http://127.0.0.1:8080"), true},
        {QStringLiteral("http://localhost"), true},
        {QStringLiteral("http://[::1]:9000"), true},
        {QStringLiteral("http://10.0.0.5"), false},
        {QStringLiteral("ftp://service.example"), false},
        {QStringLiteral("service.example"), false},
    };
    for (const auto &[url, allowed] : cases) {
        SCOPED_TRACE(url.toStdString());
        EXPECT_EQ(BackendConfig::isAllowedBaseUrl(QUrl(url)), allowed);
    }
}
