// The program's boxes under a sync or backup tool that replaces or deletes their files
// while the program runs: when the program comes back to the front every open box looks
// at its file, writes what it holds back to its place, keeps the file found there beside
// it, and the person at the counter is told once, naming the box, in Persian, with the
// way out; the details go to the error list.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <cerrno>
#include <cstdio>

#include <gtest/gtest.h>

#include "constants/bidi_text.h"
#include "../yurn/engine_test_support.h"
#include "constants/error_reasons.h"
#include "constants/start_up.h"
#include "constants/user_messages.h"
#include "models/bug.h"
#include "models/item.h"
#include "models/note.h"
#include "models/register_adapters.h"
#include "services/yurn_boxes.h"
#include "test_store.h"
#include "util/errors.h"

namespace {

struct Shown {
    QString message;
    QString detail;
    SnackType type;
};

class BoxFileWatchTest : public testing_store::StoreTest {
protected:
    void SetUp() override
    {
        // The store's file layer, which can say the disk is full (boxes keep the layer
        // they were opened with).
        env = std::make_shared<yurn::test::FaultyEnv>();
        env->skipSync = true;
        env->beforeWrite = [this](const std::string &path) {
            if (full && path.ends_with(".yurnc"))
                throw yurn::FileError("write failed: " + path + ": No space left on device", ENOSPC);
        };
        yurn::Yurn::instance().setEnv(env);
        StoreTest::SetUp();
        UserMessages::setDetailedSnackSink([this](QObject *, const QString &m, const QString &d, SnackType t) {
            shown.append({m, d, t});
        });
    }
    void TearDown() override
    {
        UserMessages::setSnackSink({});
        StoreTest::TearDown();
        yurn::Yurn::instance().setEnv(yurn::Env::posix());
    }

    // The system tells the application it is at the front again.
    static void backToTheFront()
    {
        auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
        ASSERT_NE(gui, nullptr);
        emit gui->applicationStateChanged(Qt::ApplicationInactive);
        emit gui->applicationStateChanged(Qt::ApplicationActive);
        testing_store::drainEvents();
    }

    static void putItem(int i)
    {
        auto item = std::make_shared<Item>();
        item->itemId = QStringLiteral("item-%1").arg(i);
        item->itemName = QStringLiteral("قهوه %1").arg(i);
        YurnBoxes::getItem().put(item->itemId.toStdString(), item);
    }

    QString boxFile(const QString &name) const { return QDir(storeFolder()).filePath(name + QStringLiteral(".yurn")); }
    QStringList foundFiles(const QString &name) const
    {
        return QDir(storeFolder()).entryList({name + QStringLiteral(".yurn.found_*.bak")}, QDir::Files);
    }
    static QStringList bugTitles()
    {
        QStringList titles;
        for (const auto &bug : YurnBoxes::getBugs().values())
            titles.append(bug->title.value_or(QString()));
        return titles;
    }
    void restart()
    {
        testing_store::drainEvents();
        StartUp::shutdown();
        AppProviders::reset();
        ASSERT_TRUE(startUp.run()) << startUp.stopMessageEnglish().toStdString();
    }

    QList<Shown> shown;
    std::shared_ptr<yurn::test::FaultyEnv> env;
    bool full = false;
};

} // namespace

// A sync tool puts an older copy of the item box in its place (written elsewhere and
// renamed over it), and deletes the note box, while the person works in another
// program. Back at the front, both boxes are written back; one message names both and
// says what to do; the older copy lies beside the item box; the next start has every
// item and note.
TEST_F(BoxFileWatchTest, BoxFilesReplacedOrDeletedWhileAwayAreWrittenBackAndToldOnce)
{
    putItem(0);
    const QString older = dir.filePath(QStringLiteral("older-copy.yurn"));
    ASSERT_TRUE(QFile::copy(boxFile(QStringLiteral("item_db")), older));
    const QByteArray olderBytes = [&] {
        QFile f(older);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    putItem(1);
    putItem(2);
    auto note = std::make_shared<Note>();
    note->noteId = QStringLiteral("n1");
    note->title = QStringLiteral("یادداشت");
    YurnBoxes::getNotes().put("n1", note);

    ASSERT_EQ(std::rename(older.toLocal8Bit().constData(), boxFile(QStringLiteral("item_db")).toLocal8Bit().constData()), 0);
    ASSERT_TRUE(QFile::remove(boxFile(QStringLiteral("note_db"))));
    backToTheFront();

    ASSERT_EQ(shown.size(), 1) << "told once for both boxes";
    const Shown &s = shown.first();
    EXPECT_EQ(s.type, SnackType::warning);
    EXPECT_TRUE(s.message.contains(QStringLiteral("داده‌های «آیتم‌ها» (item_db)"))) << s.message.toStdString();
    EXPECT_TRUE(s.message.contains(QStringLiteral("داده‌های «یادداشت‌ها» (note_db)"))) << s.message.toStdString();
    EXPECT_TRUE(s.message.contains(QStringLiteral("جایگزین"))) << s.message.toStdString();
    EXPECT_TRUE(s.message.contains(QStringLiteral("پاک شد"))) << s.message.toStdString();
    EXPECT_TRUE(s.message.contains(QStringLiteral("چیزی از دست نرفت"))) << s.message.toStdString();
    EXPECT_TRUE(s.detail.contains(ErrorReasons::text(ErrorReasons::Cause::replacedOutside))) << s.detail.toStdString();
    const QStringList found = foundFiles(QStringLiteral("item_db"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(BidiText::withoutShownMarks(s.message).contains(found.first()))
        << "names where the file found in its place lies";
    QFile kept(QDir(storeFolder()).filePath(found.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), olderBytes);
    EXPECT_TRUE(bugTitles().contains(QStringLiteral("Box \"item_db\": its file was replaced from outside")))
        << bugTitles().join(u'|').toStdString();
    EXPECT_TRUE(bugTitles().contains(QStringLiteral("Box \"note_db\": its file was deleted from outside")));

    backToTheFront();
    EXPECT_EQ(shown.size(), 1) << "nothing new to tell";

    restart();
    EXPECT_EQ(YurnBoxes::getItem().length(), 3u);
    EXPECT_EQ(YurnBoxes::getItem().get("item-2")->itemName, QStringLiteral("قهوه 2"));
    ASSERT_EQ(YurnBoxes::getNotes().length(), 1u);
    EXPECT_EQ(YurnBoxes::getNotes().get("n1")->title, QStringLiteral("یادداشت"));
}

// A sync tool puts at the item box's place a copy in which another copy of the program
// saved an item this one does not hold. Back at the front the box is written back and the
// file kept beside it; the message says it holds a record the store does not. Every
// start after tells it again, naming the file and the way out, and keeps it in the error
// list, until the person removes the file.
TEST_F(BoxFileWatchTest, AKeptFileWithRecordsTheStoreDoesNotHoldIsToldAtEveryStartUntilRemoved)
{
    putItem(0);
    putItem(1);
    yurn::test::TempDir elsewhere;
    ASSERT_TRUE(QFile::copy(boxFile(QStringLiteral("item_db")), QString::fromStdString(elsewhere.file("item_db.yurn"))));
    {
        yurn::YurnImpl other;
        RecordAdapters::registerAllAdapters(other);
        auto box = other.openBox("item_db", elsewhere.path());
        box.put(std::string("item-9"), yurn::Value("saved by another copy of the program"));
        box.close();
    }
    ASSERT_EQ(std::rename(elsewhere.file("item_db.yurn").c_str(), boxFile(QStringLiteral("item_db")).toLocal8Bit().constData()), 0);
    backToTheFront();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().message.contains(QStringLiteral("۱ رکورد هست که در داده‌های برنامه نیست")))
        << shown.first().message.toStdString();
    const QStringList found = foundFiles(QStringLiteral("item_db"));
    ASSERT_EQ(found.size(), 1);

    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        restart();
        EXPECT_EQ(YurnBoxes::getItem().length(), 2u);
        const QString told = BidiText::withoutShownMarks(startUp.journalMessage());
        EXPECT_TRUE(told.contains(found.first())) << "the kept file is not named: " << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("داده‌های «آیتم‌ها» (item_db)"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("۱ رکورد دارد که در داده‌های برنامه نیست"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("فایل را پاک کنید"))) << "no way out: " << told.toStdString();
        EXPECT_TRUE(bugTitles().contains(QStringLiteral("Box \"item_db\": a file kept beside it holds records the box does not")))
            << bugTitles().join(u'|').toStdString();
    }
    ASSERT_TRUE(QFile::remove(QDir(storeFolder()).filePath(found.first())));
    restart();
    EXPECT_FALSE(BidiText::withoutShownMarks(startUp.journalMessage()).contains(QStringLiteral("item_db")))
        << startUp.journalMessage().toStdString();
}

// A box file deleted before the program ends, with no write since: the end of the run
// writes it back, so the next start has its records.
TEST_F(BoxFileWatchTest, ABoxFileDeletedBeforeTheProgramEndsIsWrittenBackAtTheEnd)
{
    putItem(0);
    putItem(1);
    ASSERT_TRUE(QFile::remove(boxFile(QStringLiteral("item_db"))));
    restart();
    EXPECT_EQ(YurnBoxes::getItem().length(), 2u);
}

// A box file deleted on a disk too full to write it back: the person is told that the
// box could not be written back, why, and what to do; once there is room the next look
// writes it back and says so.
TEST_F(BoxFileWatchTest, ABoxThatCannotBeWrittenBackSaysWhyAndTriesAgain)
{
    putItem(0);
    full = true;
    ASSERT_TRUE(QFile::remove(boxFile(QStringLiteral("item_db"))));
    backToTheFront();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].type, SnackType::error);
    EXPECT_TRUE(shown[0].message.contains(QStringLiteral("داده‌های «آیتم‌ها» (item_db)"))) << shown[0].message.toStdString();
    EXPECT_TRUE(shown[0].message.contains(QStringLiteral("نتوانست"))) << shown[0].message.toStdString();
    EXPECT_TRUE(shown[0].detail.contains(ErrorReasons::text(ErrorReasons::Cause::diskFull))) << shown[0].detail.toStdString();
    // A save meanwhile is refused with its reason, not acknowledged into a nameless file.
    EXPECT_THROW(putItem(1), yurn::YurnError);
    backToTheFront();
    EXPECT_EQ(shown.size(), 1) << "the failure is told once";

    full = false;
    backToTheFront();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1].type, SnackType::warning);
    EXPECT_TRUE(shown[1].message.contains(QStringLiteral("پاک شد"))) << shown[1].message.toStdString();
    restart();
    EXPECT_EQ(YurnBoxes::getItem().length(), 1u);
}

// What the person reads for each kind of change: the box, what happened, what was kept
// or lost and what to do, in Persian digits.
TEST(BoxFileWatchMessages, EachChangeSaysWhatHappenedAndWhatWasKept)
{
    using Change = yurn::FileChangeReport::Change;
    struct Case {
        const char *name;
        yurn::FileChangeReport report;
        QStringList says;
    };
    const auto report = [](Change change, std::size_t lost, const char *found, const char *error) {
        yurn::FileChangeReport r;
        r.boxName = "order_db";
        r.change = change;
        r.recordsLost = lost;
        r.recordsWritten = 1200;
        r.foundPath = found;
        r.error = error;
        return r;
    };
    const std::vector<Case> cases = {
        {"replaced", report(Change::replaced, 0, "/db/order_db.yurn.found_17.bak", ""),
         {QStringLiteral("جایگزین"), QStringLiteral("چیزی از دست نرفت"), QStringLiteral("order_db.yurn.found_17.bak")}},
        {"deleted", report(Change::deleted, 0, "", ""), {QStringLiteral("پاک شد"), QStringLiteral("چیزی از دست نرفت")}},
        {"cut", report(Change::cut, 1500, "", ""),
         {QStringLiteral("کوتاه شد"), QStringLiteral("۱,۵۰۰ رکورد"), QStringLiteral("فایل پشتیبان")}},
        {"not written back", report(Change::deleted, 0, "", "write failed: No space left on device"),
         {QStringLiteral("نتوانست"), QStringLiteral("ذخیره در این بخش انجام نمی‌شود")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = StartUp::fileChangeMessage(c.report);
        EXPECT_TRUE(text.contains(QStringLiteral("داده‌های «سفارش‌ها» (order_db)"))) << text.toStdString();
        for (const QString &part : c.says)
            EXPECT_TRUE(BidiText::withoutShownMarks(text).contains(part)) << part.toStdString() << " in " << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("No space"))) << "the system's text stays in the error list";
    }
}
