#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "constants/safe_box_open.h"
#include "constants/start_up.h"
#include "models/bug.h"
#include "models/item.h"
#include "models/note.h"
#include "models/register_adapters.h"
#include "models/shop.h"
#include "providers/app_providers.h"
#include "registry/type_adapter.h"
#include "registry/yurn.h"
#include "services/yurn_boxes.h"
#include "util/errors.h"
#include "test_store.h"

using testing_store::registerAdapters;

namespace {

// A record type the program does not know, to leave a box the program cannot read.
struct Stranger : yurn::YurnObject {
    std::int64_t x = 0;
};
class StrangerAdapter : public yurn::TypeAdapter<Stranger> {
public:
    int typeId() const override { return 150; }
    std::shared_ptr<Stranger> read(yurn::BinaryReader &r) override
    {
        auto s = std::make_shared<Stranger>();
        s->x = r.read().asInt();
        return s;
    }
    void write(yurn::BinaryWriter &w, const Stranger &s) override { w.write(yurn::Value(s.x)); }
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList bugTitles()
{
    QStringList titles;
    for (const auto &bug : YurnBoxes::getBugs().values())
        titles.append(bug->title.value_or(QString()));
    return titles;
}

class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.filePath(QStringLiteral("db"));
        QDir().mkpath(folder);
        SafeBoxOpen::setSleep([this](int ms) { slept += ms; });
    }
    void TearDown() override
    {
        testing_store::drainEvents();
        StartUp::shutdown();
        AppProviders::reset();
        SafeBoxOpen::setSleep({});
    }

    bool start(StartUp &s)
    {
        s.setStoreFolder(folder);
        s.setAdapterRegistration(&registerAdapters);
        return s.run();
    }

    // Starts, stores a shop record and some items, and quits.
    void fillStore(int items)
    {
        StartUp s;
        ASSERT_TRUE(start(s));
        auto shop = std::make_shared<Shop>();
        shop->shopName = QStringLiteral("کافه");
        YurnBoxes::getShopInfo().put(std::int64_t(0), shop);
        for (int i = 0; i < items; ++i) {
            auto item = std::make_shared<Item>();
            item->itemName = QStringLiteral("item %1").arg(i);
            item->itemId = QStringLiteral("id-%1").arg(i, 3, 10, QLatin1Char('0'));
            YurnBoxes::getItem().put(item->itemId.toStdString(), item);
        }
        StartUp::shutdown();
    }

    QString boxFile(const QString &name) const { return QDir(folder).filePath(name + QStringLiteral(".yurn")); }
    QStringList backupsOf(const QString &name) const
    {
        // The engine's own repair keeps "<box>.yurn.corrupted_<ms>.bak", the start-up's
        // recovery "<box>.corrupted_<ms>.bak".
        return QDir(folder).entryList({name + QStringLiteral(".corrupted_*.bak"),
                                       name + QStringLiteral(".yurn.corrupted_*.bak")},
                                      QDir::Files);
    }

    QTemporaryDir dir;
    QString folder;
    int slept = 0;
};

TEST_F(StartUpTest, OpensTheSeventeenBoxesInAnEmptyFolder)
{
    StartUp s;
    ASSERT_TRUE(start(s)) << s.stopMessageEnglish().toStdString();
    const QStringList names = YurnBoxes::boxNames();
    EXPECT_EQ(names.size(), 17);
    for (const QString &name : names) {
        EXPECT_TRUE(yurn::Yurn::isBoxOpen(name.toStdString())) << name.toStdString();
        EXPECT_TRUE(QFileInfo::exists(boxFile(name))) << name.toStdString();
    }
    EXPECT_TRUE(s.recoveredBoxes().isEmpty());
    EXPECT_EQ(slept, 0);
    EXPECT_EQ(StartUp::initialRoute(), QStringLiteral("/splash-screen"));
}

TEST_F(StartUpTest, QuitClosesEveryBoxAndReleasesTheLocks)
{
    fillStore(3);
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.lock")}, QDir::Files).isEmpty());
    for (const QString &name : YurnBoxes::boxNames())
        EXPECT_FALSE(yurn::Yurn::isBoxOpen(name.toStdString()));

    StartUp again;
    ASSERT_TRUE(start(again));
    EXPECT_EQ(YurnBoxes::getItem().length(), 3u);
    EXPECT_EQ(YurnBoxes::getShopInfo().getAt(0)->shopName, QStringLiteral("کافه"));
}

TEST_F(StartUpTest, DamagedFrameInTheMiddleKeepsACopyAndTheOtherBoxes)
{
    fillStore(40);
    const QString file = boxFile(QStringLiteral("item_db"));
    QByteArray bytes = readAll(file);
    ASSERT_GT(bytes.size(), 200);
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x5A);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    StartUp s;
    ASSERT_TRUE(start(s)) << s.stopMessageEnglish().toStdString();

    // The damaged file survives byte for byte beside the box.
    const QStringList copies = backupsOf(QStringLiteral("item_db"));
    ASSERT_EQ(copies.size(), 1) << QDir(folder).entryList(QDir::Files).join(' ').toStdString();
    EXPECT_EQ(readAll(QDir(folder).filePath(copies.first())), bytes);

    // The box opens with what could be read; the other boxes are intact.
    EXPECT_LT(YurnBoxes::getItem().length(), 40u);
    EXPECT_EQ(YurnBoxes::getShopInfo().getAt(0)->shopName, QStringLiteral("کافه"));

    // The user is told which box and where its copy lies, and an error record is kept.
    ASSERT_FALSE(s.recoveredBoxes().isEmpty());
    EXPECT_EQ(s.recoveredBoxes().first().boxName, QStringLiteral("item_db"));
    EXPECT_TRUE(s.recoveredBoxes().first().backupPath.endsWith(copies.first()));
    const QString notice = StartUp::recoveryMessage(s.recoveredBoxes().first());
    EXPECT_TRUE(notice.contains(QStringLiteral("item_db")));
    EXPECT_TRUE(notice.contains(copies.first()));
    EXPECT_GE(YurnBoxes::getBugs().length(), 1u);
}

TEST_F(StartUpTest, UnreadableBoxIsCopiedAsideAndStartsEmpty)
{
    fillStore(2);
    // Leave a record of a type the program does not register in "note_db" and "item_db".
    for (const char *name : {"note_db", "item_db"}) {
        QFile::remove(boxFile(QString::fromLatin1(name)));
        yurn::Yurn::instance().resetAdapters();
        yurn::Yurn::registerAdapter(std::make_shared<StrangerAdapter>());
        auto box = yurn::Yurn::openBox(name, folder.toStdString());
        auto s = std::make_shared<Stranger>();
        s->x = 7;
        box.put("k", yurn::Value::object(s));
        box.close();
    }
    const QByteArray noteBytes = readAll(boxFile(QStringLiteral("note_db")));

    StartUp s;
    ASSERT_TRUE(start(s)) << s.stopMessageEnglish().toStdString();
    EXPECT_EQ(YurnBoxes::getNotes().length(), 0u);
    EXPECT_EQ(YurnBoxes::getItem().length(), 0u);
    EXPECT_EQ(YurnBoxes::getShopInfo().getAt(0)->shopName, QStringLiteral("کافه"));

    const QStringList copies = backupsOf(QStringLiteral("note_db"));
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(readAll(QDir(folder).filePath(copies.first())), noteBytes);
    EXPECT_EQ(backupsOf(QStringLiteral("item_db")).size(), 1);

    // Both failures are in the error list: "item_db" (opened before "bug_db") once
    // "bug_db" was open, "note_db" at once.
    const QStringList titles = bugTitles();
    EXPECT_TRUE(titles.contains(QStringLiteral("Error opening Yurn box 'note_db'"))) << titles.join('|').toStdString();
    EXPECT_TRUE(titles.contains(QStringLiteral("Error opening Yurn box 'item_db'"))) << titles.join('|').toStdString();
    EXPECT_EQ(s.recoveredBoxes().size(), 2);
}

TEST_F(StartUpTest, BoxLockedByAnotherProcessStopsWithoutTouchingFiles)
{
    fillStore(2);
    const QString lockPath = QDir(folder).filePath(QStringLiteral("shop_db.lock"));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Another running copy of the program holds the box.
        const int fd = ::open(lockPath.toLocal8Bit().constData(), O_RDWR | O_CREAT, 0644);
        const char ok = (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) ? 'y' : 'n';
        (void)!write(ready[1], &ok, 1);
        pause();
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');

    QMap<QString, QByteArray> before;
    for (const QString &f : QDir(folder).entryList(QDir::Files))
        before.insert(f, readAll(QDir(folder).filePath(f)));

    StartUp s;
    const bool started = start(s);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);

    EXPECT_FALSE(started);
    EXPECT_EQ(slept, 300);
    EXPECT_TRUE(s.stopMessageEnglish().contains(QStringLiteral("already running")));
    EXPECT_TRUE(s.stopMessage().contains(QStringLiteral("در حال اجراست")));
    EXPECT_TRUE(backupsOf(QStringLiteral("shop_db")).isEmpty());
    StartUp::shutdown();
    QMap<QString, QByteArray> after;
    for (const QString &f : QDir(folder).entryList(QDir::Files))
        after.insert(f, readAll(QDir(folder).filePath(f)));
    // Only the lock files of the boxes opened before it may differ.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!it.key().endsWith(QStringLiteral(".lock")))
            EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(boxFile(QStringLiteral("shop_db"))));
}

TEST_F(StartUpTest, SafeOpenRetriesALockOnceAndThenSucceeds)
{
    registerAdapters();
    int calls = 0;
    SafeBoxOpen::openWith(QStringLiteral("note_db"), folder, [&] {
        if (++calls == 1)
            throw std::runtime_error("The process cannot access the file because it is used by another process");
        yurn::Yurn::openBox<Note>("note_db", folder.toStdString());
    }, nullptr);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(slept, 300);
    EXPECT_TRUE(backupsOf(QStringLiteral("note_db")).isEmpty());
    EXPECT_TRUE(yurn::Yurn::isBoxOpen("note_db"));

    // An open box is handed back without touching anything.
    SafeBoxOpen::openWith(QStringLiteral("note_db"), folder, [&] { ++calls; }, nullptr);
    EXPECT_EQ(calls, 2);
}

TEST_F(StartUpTest, SafeOpenDeletesNothingWhenTheCopyFails)
{
    registerAdapters();
    // A "box file" that cannot be copied: a folder of that name with a file inside.
    const QString bogus = boxFile(QStringLiteral("note_db"));
    ASSERT_TRUE(QDir().mkpath(bogus));
    QFile inner(QDir(bogus).filePath(QStringLiteral("keep")));
    ASSERT_TRUE(inner.open(QIODevice::WriteOnly));
    inner.write("data");
    inner.close();

    SafeBoxOpen::Report report;
    try {
        SafeBoxOpen::openWith(QStringLiteral("note_db"), folder,
                              [&] { throw std::runtime_error("bad frame"); }, &report);
        FAIL() << "expected the start to stop";
    } catch (const StartUpError &e) {
        EXPECT_TRUE(e.english().contains(QStringLiteral("nothing was deleted")));
        EXPECT_FALSE(e.persian().isEmpty());
    }
    EXPECT_TRUE(QFileInfo::exists(QDir(bogus).filePath(QStringLiteral("keep"))));
    EXPECT_FALSE(report.recovered);
}

TEST_F(StartUpTest, EngineProblemsAfterStartGoToTheErrorList)
{
    StartUp s;
    ASSERT_TRUE(start(s));
    QList<QString> seen;
    QObject::connect(&s, &StartUp::engineProblem, [&](const QString &title, const QString &) { seen.append(title); });
    yurn::Yurn::instance().reportError("Compaction failed", "box order_db: disk full");
    EXPECT_EQ(seen, QList<QString>{QStringLiteral("Compaction failed")});
    EXPECT_TRUE(bugTitles().contains(QStringLiteral("Compaction failed")));
    EXPECT_TRUE(s.recoveredBoxes().isEmpty());

    yurn::Yurn::instance().reportError("Recovering corrupted box.", "copy kept at /x/db/bill_db.yurn.corrupted_17.bak");
    ASSERT_EQ(s.recoveredBoxes().size(), 1);
    EXPECT_EQ(s.recoveredBoxes().first().boxName, QStringLiteral("bill_db"));
    EXPECT_EQ(s.recoveredBoxes().first().backupPath, QStringLiteral("/x/db/bill_db.yurn.corrupted_17.bak"));
}

TEST_F(StartUpTest, LockTestRecognisesLockFailures)
{
    EXPECT_TRUE(SafeBoxOpen::isLockConflict(std::runtime_error("lock failed: x.lock: busy")));
    EXPECT_TRUE(SafeBoxOpen::isLockConflict(std::runtime_error("it is used by another process")));
    EXPECT_TRUE(SafeBoxOpen::isLockConflict(yurn::FileError("open failed: x", EACCES)));
    EXPECT_FALSE(SafeBoxOpen::isLockConflict(yurn::FileError("read failed: x", EIO)));
    EXPECT_FALSE(SafeBoxOpen::isLockConflict(std::runtime_error("YurnError: unknown type id 150")));
}

} // namespace
