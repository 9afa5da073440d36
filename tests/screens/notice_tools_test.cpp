/*
 * Checks how notices are downloaded, stored, marked read and shown. A local HTTP server stands in
 * for the service: a test sets its answer, runs a download and compares the notice box with the
 * expected rows. Further tests open the list screen, the detail panels and the panels shown at a
 * start, where closing a panel is what marks its notice read. The last ones cover link and picture
 * rules, plain text display and the picture cache without the shared fixture.
 */
#include <QBuffer>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest/QTest>
#include <QLabel>
#include <gtest/gtest.h>

#include "constants/error_reasons.h"
#include "constants/utils.h"
#include "screens/backup_screen/services/load_backup_tools.h"

#include "local_http_server.h"
#include "screens/side_bar/notification_screen/notice_detail_panel.h"
#include "screens/side_bar/notification_screen/notice_tile.h"
#include "screens/side_bar/notification_screen/notice_screen.h"
#include "screens/side_bar/notification_screen/start_notices_view.h"
#include "services/backend_services.h"
#include "services/start_notices.h"
#include "services/yurn_boxes.h"
#include "shell_fixture.h"

namespace {

// Answers are registered under this path, so it must match the one the download requests.
const QByteArray kNoticePath = "/db/notification/read_notice.php";

// Each notice is nested as JSON text inside its list element, not as an object, so it is dumped
// once by itself and again with the body. No ids still gives an empty array, which differs from a
// reply without a list.
QByteArray reply(const QStringList &ids, bool success = true)
{
    JsonMap body = JsonMap::object();
    body["success"] = success;
    body["notification-list"] = JsonMap::array();
    for (const QString &id : ids) {
        JsonMap notice = JsonMap::object();
        notice["title"] = ("notice " + id).toStdString();
        notice["noticeId"] = id.toStdString();
        JsonMap element = JsonMap::object();
        element["notice_object"] = notice.dump();
        body["notification-list"].push_back(element);
    }
    return QByteArray::fromStdString(body.dump());
}

// Points the backend configuration at a local server for the length of one test. The helpers fill
// the box directly or through a real download, and read it back as rows that can be compared.
class NoticeTest : public shell_test::ShellTest {
protected:
    void SetUp() override
    {
        // The shell is set up first. The server is a member and so already exists here, which lets
        // its address go into the configuration.
        ShellTest::SetUp();
        BackendConfig config;
        config.baseUrl = server.baseUrl();
        BackendConfig::setCurrent(config);
    }
    void TearDown() override
    {
        // The configuration is cleared while the server member still exists, so it does not go on
        // naming an address whose server is gone.
        BackendConfig::setCurrent(std::nullopt);
        ShellTest::TearDown();
    }

    // Returns once the finished callback has run, which the tests rely on for failed downloads
    // too. The wait of 15 seconds is a ceiling for the test, apart from the timeout handed to the
    // download. A failed ASSERT leaves only this helper, and the calling test goes on.
    void download(int timeout = 5)
    {
        bool finished = false;
        NoticeTools::readNotifications(nullptr, [&] { finished = true; }, timeout);
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 15000));
    }

    // The title starts with "stored", while downloaded ones start with "notice", so a row shows
    // whether a download replaced the entry or left it alone.
    void store(const QString &id, bool seen)
    {
        auto n = std::make_shared<Notice>();
        n->title = QStringLiteral("stored ") + id;
        n->noticeId = id;
        n->seen = seen;
        YurnBoxes::getNotice().put(id.toStdString(), n);
    }

    // id -> (title, seen) of what the box holds, in key order.
    QList<std::tuple<QString, QString, bool>> stored() const
    {
        QList<std::tuple<QString, QString, bool>> out;
        for (const auto &n : YurnBoxes::getNotice().values())
            out.append({n->noticeId, n->title, n->seen});
        return out;
    }

    // GoogleTest builds a new fixture for each test, so answers set in one test do not reach
    // another.
    LocalHttpServer server;
};

using Row = std::tuple<QString, QString, bool>;

} // namespace

TEST_F(NoticeTest, DownloadedNoticesAreStoredUnderTheirIds)
{
    server.answer(kNoticePath, {200, reply({"a", "b", "c"})});
    download();
    EXPECT_EQ(stored(), (QList<Row>{{"a", "notice a", false}, {"b", "notice b", false}, {"c", "notice c", false}}));
    EXPECT_TRUE(NoticeTools::checkNewNotifications());
}

TEST_F(NoticeTest, StoredNoticesKeepTheirReadMarkAndVanishWhenNoLongerListed)
{
    store(QStringLiteral("1"), true);
    store(QStringLiteral("2"), true);
    // The list drops 1, repeats 2 and adds 3. So 1 is removed, 2 keeps its stored title and read
    // mark, and 3 arrives unread.
    server.answer(kNoticePath, {200, reply({"2", "3"})});
    download();
    EXPECT_EQ(stored(), (QList<Row>{{"2", "stored 2", true}, {"3", "notice 3", false}}));
}

TEST_F(NoticeTest, AFailedDownloadKeepsWhatIsStored)
{
    // The refused reply still lists id 9, so a download that ignored the success flag would both
    // add 9 and drop the two stored notices. The time-out row sets the third field of the reply.
    const QList<std::pair<const char *, LocalHttpServer::Reply>> failures = {
        {"refused", {200, reply({"9"}, false)}},
        {"server error", {500, "{}"}},
        {"not JSON", {200, "oops"}},
        {"time-out", {200, "", true}},
    };
    store(QStringLiteral("1"), true);
    store(QStringLiteral("2"), false);
    // One notice is read and one unread, so the comparison also catches a failure that changes the
    // marks.
    const auto before = stored();
    for (const auto &[what, answer] : failures) {
        SCOPED_TRACE(what);
        server.answer(kNoticePath, answer);
        // A limit below the default of 5 keeps the time-out case short.
        download(1);
        EXPECT_EQ(stored(), before);
    }
    // Only a successful, empty list clears the box.
    server.answer(kNoticePath, {200, reply({})});
    download();
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_FALSE(NoticeTools::checkNewNotifications());
}

TEST_F(NoticeTest, ClosingTheDetailsMarksTheNoticeRead)
{
    store(QStringLiteral("1"), true);
    store(QStringLiteral("2"), false);
    EXPECT_TRUE(NoticeTools::checkNewNotifications());
    auto *screen = open<NoticeScreen>(QStringLiteral("/notification-screen"));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->tileCount(), 2);
    // Opening alone is not what the test checks: the unread state is read again only after the
    // panel has been closed and the events drained.
    screen->openNotice(QStringLiteral("2"));
    ASSERT_NE(screen->openPanel(), nullptr);
    screen->openPanel()->close();
    testing_store::drainEvents();
    EXPECT_FALSE(NoticeTools::checkNewNotifications());
    // Rows come in key order, so index 1 is notice 2, the one that was just closed.
    EXPECT_EQ(std::get<2>(stored().at(1)), true);

    // The refresh button downloads again; an empty successful list empties the screen.
    server.answer(kNoticePath, {200, reply({})});
    // The spy is connected before the refresh starts, so the signal cannot be missed. The loading
    // state is checked before the event loop runs again.
    QSignalSpy refreshed(screen, &NoticeScreen::refreshed);
    screen->refresh();
    EXPECT_TRUE(screen->isLoading());
    ASSERT_TRUE(refreshed.wait(15000));
    EXPECT_FALSE(screen->isLoading());
    testing_store::drainEvents();
    EXPECT_EQ(screen->tileCount(), 0);
    EXPECT_NE(screen->findChild<QWidget *>(QStringLiteral("noNotices")), nullptr);
}

// What a start told of a change it finished stays over the window until the person
// closes it, then stays read in the notices list, whatever the maker's service lists;
// a message that could not be kept stays over the window all the same.
TEST_F(NoticeTest, WhatAStartToldStaysUntilClosedAndIsReadAgainAmongTheNotices)
{
    const QString finished = QStringLiteral("تغییر نام دسته «الف» به «ب» که پیش‌تر نیمه‌کاره مانده بود، اکنون کامل شد.");
    const QString unkept = QStringLiteral("پیامی که نگه داشته نشد");
    // This text is not passed to StartNotices::keep, so it exists only in its panel. That is why
    // one unseen notice is expected below although two panels are open.
    StartNotices::keep("large_write_1_1.json", finished);
    store(QStringLiteral("a"), true);
    host.resize(1280, 800);
    host.show();
    const auto panels = StartNoticesView::show(&host, {finished, unkept});
    ASSERT_EQ(panels.size(), 2);
    // The panels are deleted some time after they are closed. QPointer turns null at that moment,
    // which the waits below use as the sign that a panel is gone.
    QPointer<NoticeDetailPanel> kept = panels[0], other = panels[1];
    testing_store::drainEvents();
    ASSERT_TRUE(kept->isVisible());
    ASSERT_TRUE(other->isVisible());
    EXPECT_EQ(kept->findChild<QLabel *>(QStringLiteral("noticeContent"))->text(), finished);
    EXPECT_EQ(StartNotices::unseen().size(), 1);

    QTest::mouseClick(kept->closeButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return kept.isNull(); }, 15000)) << "kept.isNull()";
    EXPECT_TRUE(StartNotices::unseen().isEmpty());
    EXPECT_TRUE(other && other->isVisible()) << "the other message stays until it is closed";
    QTest::mouseClick(other->closeButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.isNull(); }, 15000)) << "other.isNull()";

    // The service lists nothing, then another notice: the start's notice stays, read.
    const Row startRow{QStringLiteral("start:large_write_1_1.json"), QStringLiteral("کار بزرگی که پیش‌تر نیمه‌کاره مانده بود"),
                       true};
    server.answer(kNoticePath, {200, reply({})});
    download();
    // The empty list removes the downloaded notice "a" but not the start's own, so the clearing of
    // the box applies to notices from the service.
    EXPECT_EQ(stored(), (QList<Row>{startRow}));
    server.answer(kNoticePath, {200, reply({"b"})});
    download();
    // "b" sorts before "start:", hence this order.
    EXPECT_EQ(stored(), (QList<Row>{{"b", "notice b", false}, startRow}));
    auto *screen = open<NoticeScreen>(QStringLiteral("/notification-screen"));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->tileCount(), 2);
}

namespace {

// Whether the whole of the panel's message shows: its label as high as its text wrapped
// at its width, none of it cut off by the card or the window.
void expectWholeMessage(NoticeDetailPanel *panel, const QString &message)
{
    auto *content = panel->findChild<QLabel *>(QStringLiteral("noticeContent"));
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->text(), message);
    // The height the wrapped text needs at its present width is compared with the visible region,
    // which Qt clips to the parents and the window. A label that is tall enough but partly covered
    // by its card's edge would therefore still fail.
    const int needed = content->heightForWidth(content->width());
    EXPECT_GT(needed, content->fontMetrics().lineSpacing() * 3) << "a message of several lines";
    // Laid out once shown; QTRY_* would only return from this helper on a failure.
    QTest::qWaitFor([&] { return content->visibleRegion().boundingRect().height() >= needed; }, 10000);
    // Checked again after the wait, because the wait's result is not used and this line reports
    // the real height on a failure.
    EXPECT_GE(content->visibleRegion().boundingRect().height(), needed);
    EXPECT_GE(content->height(), needed);
    EXPECT_EQ(content->visibleRegion().boundingRect().width(), content->width());
}

} // namespace

// A change a crash or a full disk cut is told whole: the panel the start opens shows every
// line of it (the archive, the counts, the way out), in a wide window and a small one; in
// the notices list its tile marks that more follows, and opening the tile shows it whole.
TEST_F(NoticeTest, TheWholeMessageOfACutChangeShowsInItsPanelAndFromTheNoticesList)
{
    const QString message =
        LoadBackupTools::cutRestore(QStringLiteral("/home/cafe/Documents/vemko-cafe/backups/vemko-cafe-2026-12-16-23-40-12.zip"),
                                    24060)
        + QLatin1Char('\n') + ErrorReasons::text(ErrorReasons::Cause::diskFull);
    StartNotices::keep("large_write_1_1.json", message);
    // Closing the first panel marks the kept notice read, yet the second round still gets one,
    // since show is handed the message itself.
    for (const QSize size : {QSize(1280, 800), QSize(800, 600)}) {
        SCOPED_TRACE(std::to_string(size.width()));
        host.resize(size);
        host.show();
        const auto panels = StartNoticesView::show(&host, {message});
        ASSERT_EQ(panels.size(), 1);
        QPointer<NoticeDetailPanel> panel = panels[0];
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isVisible(); }, 15000));
        expectWholeMessage(panel, message);
        QTest::mouseClick(panel->closeButton(), Qt::LeftButton);
        // The old panel must be gone before the next size is tried, so that its card is not in the
        // way of the new one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel.isNull(); }, 15000));
    }

    auto *screen = open<NoticeScreen>(QStringLiteral("/notification-screen"));
    ASSERT_NE(screen, nullptr);
    auto *tile = screen->findChild<NoticeTile *>(QStringLiteral("noticeTile"));
    ASSERT_NE(tile, nullptr);
    // At 300 pixels and two lines the long message is cut and ends in an ellipsis, while a text
    // that fits comes back unchanged.
    const QString shown = NoticeTile::shownContent(message, tile->font(), 300, 2);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("…"))) << shown.toStdString();
    EXPECT_EQ(NoticeTile::shownContent(QStringLiteral("کوتاه"), tile->font(), 300, 2), QStringLiteral("کوتاه"));
    QTest::mouseClick(tile, Qt::LeftButton);
    // The panel pointer is tested first, as it may be null until the click has been handled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->openPanel() && screen->openPanel()->isVisible(); }, 15000));
    expectWholeMessage(screen->openPanel(), message);
}

TEST(NoticeDetailPanelTest, PictureAndLinkRules)
{
    Notice n;
    EXPECT_TRUE(NoticeDetailPanel::pictureAddress(n).isEmpty());
    n.image = QStringLiteral("null"); // an address to the details, the asset to the tile
    EXPECT_EQ(NoticeDetailPanel::pictureAddress(n), QStringLiteral("null"));
    EXPECT_FALSE(NoticeDetailPanel::hasLink(n));
    // A link that is set but empty counts the same as one that was never set.
    n.link = QString();
    EXPECT_FALSE(NoticeDetailPanel::hasLink(n));
    n.link = QStringLiteral("https://a.b");
    EXPECT_TRUE(NoticeDetailPanel::hasLink(n));
    // Links and pictures from outside follow the rule of the service's own address.
    n.link = QStringLiteral("http://a.b");
    EXPECT_FALSE(NoticeDetailPanel::hasLink(n));
    n.link = QStringLiteral("file:///etc/passwd");
    EXPECT_FALSE(NoticeDetailPanel::hasLink(n));
    // Plain http passes for the local machine, by number or by name, and fails for another host.
    // The https scheme alone is not enough either: an address without a host is refused.
    const QList<std::pair<const char *, bool>> addresses = {
        {"https://example.com/p.png", true}, {"http://example.com/p.png", false}, {"http://127.0.0.1:8080/p.png", true},
        {"http://localhost/p.png", true},    {"ftp://example.com/p.png", false},  {"file:///tmp/p.png", false},
        {"javascript:alert(1)", false},      {"https:///nohost", false}};
    for (const auto &[address, allowed] : addresses)
        EXPECT_EQ(utils::isSafeWebAddress(QUrl(QString::fromLatin1(address))), allowed) << address;
}

TEST(NoticeDetailPanelTest, TitlesAreShownAsPlainText)
{
    Notice n;
    // QLabel would by default render such text as rich text. The plain format makes the tags
    // appear as letters, which matters because notice texts come from the service.
    n.title = QStringLiteral("<b>خبر</b><img src=x>");
    n.content = QStringLiteral("<a href='x'>متن</a>");
    NoticeDetailPanel panel(n);
    auto *title = panel.findChild<QLabel *>(QStringLiteral("noticeTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(title->text(), n.title);
    auto *content = panel.findChild<QLabel *>(QStringLiteral("noticeContent"));
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->textFormat(), Qt::PlainText);
}

TEST(NoticeTileTest, LoadsItsPictureFromTheWebOnce)
{
    LocalHttpServer server;
    // A small picture with unequal sides, encoded in memory, lets the size check below prove that
    // the cache holds this very image with width and height in place.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    server.answer("/pic.png", {200, png});

    Notice notice;
    notice.image = server.baseUrl().toString() + QStringLiteral("/pic.png");
    NoticeTile tile(notice, {});
    // The tile fetches its picture while events run, so the cache is polled. It is static and
    // looked up by address, which lets the second tile share it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !NoticeTile::cachedPicture(*notice.image).isNull(); }, 10000));
    EXPECT_EQ(NoticeTile::cachedPicture(*notice.image).size(), QSize(4, 3));
    NoticeTile again(notice, {});
    // A second request would need a moment to reach the server. The pause gives it that time, so
    // the count of one means that the second tile used the cache.
    QTest::qWait(50);
    EXPECT_EQ(server.requests.size(), 1);

    // An empty address and the word "null" both lead the tile to its built-in picture, so neither
    // is treated as something to download.
    for (const QString &none : {QString(), QStringLiteral("null")}) {
        Notice plain;
        plain.image = none;
        EXPECT_TRUE(NoticeTile::usesAssetPicture(plain));
    }
}
