#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <filesystem>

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
#include "providers/user_provider.h"
#include "screens/splash_screen/splash_screen.h"
#include "registry/type_adapter.h"
#include "registry/yurn.h"
#include "services/yurn_boxes.h"
#include "util/errors.h"
#include "test_store.h"
#include "../yurn/engine_test_support.h"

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

    // The window's start: the boxes open on a thread of their own; true when finished()
    // said the program goes on.
    bool startBegun(StartUp &s)
    {
        s.setStoreFolder(folder);
        s.setAdapterRegistration(&registerAdapters);
        QSignalSpy done(&s, &StartUp::finished);
        s.begin();
        EXPECT_TRUE(StartUp::isStarting());
        if (!done.wait(60000))
            return false;
        EXPECT_EQ(done.size(), 1);
        EXPECT_FALSE(StartUp::isStarting());
        return done.first().first().toBool();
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

// The start as run() makes it and as the window begins it (begin(): the boxes opened on a
// thread of their own, a failure handed to the safe-open routine on the window's thread)
// keeps the same promises.
class StartUpPathTest : public StartUpTest, public ::testing::WithParamInterface<bool> {
protected:
    bool startOnPath(StartUp &s) { return GetParam() ? startBegun(s) : start(s); }
};

INSTANTIATE_TEST_SUITE_P(BothWays, StartUpPathTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Begun" : "Run"; });

TEST_P(StartUpPathTest, OpensTheEighteenBoxesInAnEmptyFolder)
{
    StartUp s;
    ASSERT_TRUE(startOnPath(s)) << s.stopMessageEnglish().toStdString();
    const QStringList names = YurnBoxes::boxNames();
    EXPECT_EQ(names.size(), 18);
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

// Quitting on a disk that refuses to remove the lock files (a disk error) closes every
// box all the same and lets the locks go: the next start opens the store.
TEST_F(StartUpTest, QuitWhenNoLockFileCanBeRemovedClosesEveryBox)
{
    auto env = std::make_shared<yurn::test::FaultyEnv>();
    yurn::Yurn::instance().setEnv(env);
    struct ResetEnv {
        ~ResetEnv() { yurn::Yurn::instance().setEnv(nullptr); }
    } reset;
    {
        StartUp s;
        ASSERT_TRUE(start(s));
        auto shop = std::make_shared<Shop>();
        shop->shopName = QStringLiteral("کافه");
        YurnBoxes::getShopInfo().put(std::int64_t(0), shop);
        int refused = 0;
        env->beforeRemove = [&](const std::string &path) {
            if (path.ends_with(".lock")) {
                ++refused;
                throw yurn::FileError("delete failed: " + path + ": Input/output error", EIO);
            }
        };
        EXPECT_NO_THROW(StartUp::shutdown());
        EXPECT_EQ(refused, YurnBoxes::boxNames().size());
        for (const QString &name : YurnBoxes::boxNames())
            EXPECT_FALSE(yurn::Yurn::isBoxOpen(name.toStdString())) << name.toStdString();
        EXPECT_FALSE(QDir(folder).entryList({QStringLiteral("*.lock")}, QDir::Files).isEmpty());
    }
    env->beforeRemove = {};
    StartUp again;
    ASSERT_TRUE(start(again));
    EXPECT_EQ(YurnBoxes::getShopInfo().getAt(0)->shopName, QStringLiteral("کافه"));
}

TEST_P(StartUpPathTest, DamagedFrameInTheMiddleKeepsACopyAndTheOtherBoxes)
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
    ASSERT_TRUE(startOnPath(s)) << s.stopMessageEnglish().toStdString();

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

TEST_P(StartUpPathTest, UnreadableBoxStopsTheStartAndIsNeverEmptied)
{
    fillStore(2);
    // 50 notes, then a record of a type this version does not register (a newer
    // version wrote it, say): every frame passes its checksum.
    {
        yurn::Yurn::instance().resetAdapters();
        registerAdapters();
        auto notes = yurn::Yurn::openBox<Note>("note_db", folder.toStdString());
        for (int i = 0; i < 50; ++i) {
            auto n = std::make_shared<Note>();
            n->title = QStringLiteral("note %1").arg(i);
            notes.put(std::int64_t(i), n);
        }
        notes.close();
        yurn::Yurn::registerAdapter(std::make_shared<StrangerAdapter>());
        auto box = yurn::Yurn::openBox("note_db", folder.toStdString());
        auto s = std::make_shared<Stranger>();
        s->x = 7;
        box.put("k", yurn::Value::object(s));
        box.close();
        yurn::Yurn::instance().resetAdapters();
    }
    QMap<QString, QByteArray> before;
    for (const QString &f : QDir(folder).entryList(QDir::Files))
        before.insert(f, readAll(QDir(folder).filePath(f)));

    StartUp s;
    // What waits for a begun start never runs when it fails.
    QObject waiter;
    bool ran = false;
    if (GetParam())
        StartUp::whenStarted(&waiter, [&] { ran = true; });
    EXPECT_FALSE(startOnPath(s));
    testing_store::drainEvents();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(s.stopMessage().contains(QStringLiteral("note_db"))) << s.stopMessage().toStdString();
    EXPECT_TRUE(s.stopMessageEnglish().contains(QStringLiteral("cannot read"))) << s.stopMessageEnglish().toStdString();
    EXPECT_TRUE(s.stopMessageEnglish().contains(QStringLiteral("unknown typeId: 182")))
        << s.stopMessageEnglish().toStdString();
    EXPECT_TRUE(bugTitles().contains(QStringLiteral("Error opening Yurn box 'note_db'")));
    StartUp::shutdown();
    EXPECT_TRUE(backupsOf(QStringLiteral("note_db")).isEmpty());
    // Only the error list ("bug_db") and the lock files may differ.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!it.key().endsWith(QStringLiteral(".lock")) && !it.key().startsWith(QStringLiteral("bug_db")))
            EXPECT_EQ(readAll(QDir(folder).filePath(it.key())), it.value()) << it.key().toStdString();
    }
}

TEST_F(StartUpTest, RefusedOrReadOnlyBoxStopsWithItsRealCause)
{
    registerAdapters();
    struct Case {
        int error;
        const char *english;
    };
    for (const Case &c : {Case{EACCES, "permission denied"}, Case{EPERM, "permission denied"},
                          Case{EROFS, "read-only"}, Case{ENOSPC, "disk is full"}, Case{EIO, "file error"}}) {
        QFile f(boxFile(QStringLiteral("note_db")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("data");
        f.close();
        try {
            SafeBoxOpen::openWith(QStringLiteral("note_db"), folder, [&] {
                throw yurn::FileError("open failed: note_db.yurn: " + std::string(std::strerror(c.error)), c.error);
            }, nullptr);
            FAIL() << c.english;
        } catch (const StartUpError &e) {
            EXPECT_TRUE(e.english().contains(QLatin1String(c.english))) << e.english().toStdString();
            EXPECT_FALSE(e.english().contains(QStringLiteral("already running"))) << e.english().toStdString();
            EXPECT_TRUE(e.persian().contains(QStringLiteral("note_db")));
        }
        EXPECT_EQ(slept, 0) << c.english;
        EXPECT_EQ(readAll(boxFile(QStringLiteral("note_db"))), QByteArray("data")) << c.english;
        EXPECT_TRUE(backupsOf(QStringLiteral("note_db")).isEmpty()) << c.english;
    }
}

TEST_F(StartUpTest, ReadOnlyStoreFolderIsNotReportedAsARunningCopy)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    fillStore(2);
    QFile::remove(QDir(folder).filePath(QStringLiteral("shop_db.lock")));
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    StartUp s;
    const bool started = start(s);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(started);
    EXPECT_FALSE(s.stopMessageEnglish().contains(QStringLiteral("already running"))) << s.stopMessageEnglish().toStdString();
    EXPECT_TRUE(s.stopMessageEnglish().contains(QStringLiteral("permission denied"))) << s.stopMessageEnglish().toStdString();
}

TEST_P(StartUpPathTest, BoxLockedByAnotherProcessStopsWithoutTouchingFiles)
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
    const bool started = startOnPath(s);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);

    EXPECT_FALSE(started);
    EXPECT_EQ(slept, 300);
    EXPECT_TRUE(s.stopMessageEnglish().contains(QStringLiteral("already running")));
    EXPECT_TRUE(s.stopMessage().contains(QStringLiteral("در حال اجراست")));
    // The person reads the refusal in Persian alone; the English goes to the log.
    EXPECT_EQ(s.stopNotice(), s.stopMessage());
    EXPECT_FALSE(s.stopNotice().contains(QStringLiteral("already running"))) << s.stopNotice().toStdString();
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

// A running copy holds the store; the folder above it (which holds the store's lock file)
// is then replaced by a copy of itself, as `cp -a` and two renames do. A second start
// stops with the running-copy message and changes no file of the store.
TEST_F(StartUpTest, ASecondCopyStopsWhenTheFolderAboveTheStoreWasReplacedByACopy)
{
    const QString top = dir.filePath(QStringLiteral("cafe"));
    folder = top + QStringLiteral("/db");
    QDir().mkpath(folder);
    fillStore(2);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The running copy: a box of the store open.
        char ok = 'n';
        try {
            yurn::YurnImpl engine;
            auto box = engine.openBox("running_copy", folder.toStdString());
            ok = 'y';
            (void)!write(ready[1], &ok, 1);
            pause();
        } catch (...) {
        }
        (void)!write(ready[1], &ok, 1);
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    std::filesystem::copy(top.toStdString(), (top + QStringLiteral(".copy")).toStdString(),
                          std::filesystem::copy_options::recursive);
    std::filesystem::rename(top.toStdString(), (top + QStringLiteral(".moved")).toStdString());
    std::filesystem::rename((top + QStringLiteral(".copy")).toStdString(), top.toStdString());

    QMap<QString, QByteArray> before;
    for (const QString &f : QDir(folder).entryList(QDir::Files))
        before.insert(f, readAll(QDir(folder).filePath(f)));
    StartUp s;
    const bool started = start(s);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);

    EXPECT_FALSE(started) << "a second copy started on the store another copy holds";
    EXPECT_TRUE(s.stopMessageEnglish().contains(QStringLiteral("already running"))) << s.stopMessageEnglish().toStdString();
    EXPECT_TRUE(s.stopMessage().contains(QStringLiteral("در حال اجراست")));
    StartUp::shutdown();
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!it.key().endsWith(QStringLiteral(".lock")))
            EXPECT_EQ(readAll(QDir(folder).filePath(it.key())), it.value()) << it.key().toStdString();
    }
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

TEST_F(StartUpTest, SafeOpenCopiesDurablyBeforeDeleting)
{
    registerAdapters();
    const QString file = boxFile(QStringLiteral("note_db"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("damaged box");
    }
    auto env = std::make_shared<yurn::test::FaultyEnv>();
    yurn::Yurn::instance().setEnv(env);
    struct ResetEnv {
        ~ResetEnv() { yurn::Yurn::instance().setEnv(nullptr); }
    } reset;
    auto failingOpen = [] { throw std::runtime_error("bad frame"); };

    // The copy's sync fails (a full disk): nothing is deleted, no partial copy is left.
    env->beforeSync = [](const std::string &path) {
        if (path.ends_with(".part"))
            throw yurn::FileError("sync failed: " + path + ": No space left on device", ENOSPC);
    };
    SafeBoxOpen::Report report;
    EXPECT_THROW(SafeBoxOpen::openWith(QStringLiteral("note_db"), folder, failingOpen, &report), StartUpError);
    EXPECT_EQ(readAll(file), QByteArray("damaged box"));
    EXPECT_TRUE(backupsOf(QStringLiteral("note_db")).isEmpty());
    for (const QString &f : QDir(folder).entryList(QDir::Files))
        EXPECT_FALSE(f.endsWith(QStringLiteral(".part"))) << f.toStdString();
    EXPECT_FALSE(report.recovered);

    // With the copy synced, the box is deleted and opened again empty.
    env->beforeSync = {};
    env->syncs = 0;
    int calls = 0;
    SafeBoxOpen::openWith(QStringLiteral("note_db"), folder, [&] {
        if (++calls == 1)
            throw std::runtime_error("bad frame");
        yurn::Yurn::openBox<Note>("note_db", folder.toStdString());
    }, &report);
    EXPECT_TRUE(report.recovered);
    ASSERT_TRUE(report.backupPath.has_value());
    EXPECT_EQ(readAll(*report.backupPath), QByteArray("damaged box"));
    EXPECT_GE(env->syncs, 1);
    EXPECT_EQ(YurnBoxes::getNotes().length(), 0u);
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

    // A text that merely names a kept copy is no recovery.
    yurn::Yurn::instance().reportError("Recovering corrupted box.", "copy kept at /x/db/bill_db.yurn.corrupted_17.bak");
    EXPECT_TRUE(s.recoveredBoxes().isEmpty());

    // A box the engine repairs later is reported by name with its real copy.
    const QString extra = boxFile(QStringLiteral("extra_db"));
    {
        auto box = yurn::Yurn::openBox("extra_db", folder.toStdString());
        box.put(1, yurn::Value("one"));
        box.put(2, yurn::Value("two"));
        box.close();
        QFile f(extra);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("\x20\x00");
    }
    auto box = yurn::Yurn::openBox("extra_db", folder.toStdString());
    EXPECT_EQ(box.length(), 2u);
    ASSERT_EQ(s.recoveredBoxes().size(), 1);
    const StartUp::RecoveredBox &r = s.recoveredBoxes().first();
    EXPECT_EQ(r.boxName, QStringLiteral("extra_db"));
    EXPECT_TRUE(QFileInfo::exists(r.backupPath)) << r.backupPath.toStdString();
    EXPECT_TRUE(r.backupPath.startsWith(extra + QStringLiteral(".corrupted_")));
    EXPECT_EQ(r.recordsKept, 2);
    EXPECT_EQ(r.recordsCut, 1);
    EXPECT_TRUE(StartUp::recoveryMessage(r).contains(r.backupPath));
    // What a record left unread can mean is said.
    EXPECT_TRUE(StartUp::recoveryMessage(r).contains(QStringLiteral("نسخهٔ پیشین")));
}

// What waits for the window's start runs once every box is open and the state objects
// are made, after finished(); asked for later, it runs on the next turn.
TEST_F(StartUpTest, BegunStartRunsItsWaitersOnceTheBoxesAreOpen)
{
    fillStore(3);
    StartUp s;
    QObject waiter;
    bool finishedFirst = false, ran = false, everythingOpen = false;
    QObject::connect(&s, &StartUp::finished, &waiter, [&] { finishedFirst = !ran; });
    s.setStoreFolder(folder);
    s.setAdapterRegistration(&registerAdapters);
    // The window begins the start with the opening deferred until its first frame: nothing
    // opens, and nothing that waits runs, before openBoxes().
    s.begin(true);
    StartUp::whenStarted(&waiter, [&] {
        ran = true;
        everythingOpen = YurnBoxes::boxNames().size() == 18 && YurnBoxes::getItem().length() == 3;
        for (const QString &name : YurnBoxes::boxNames())
            everythingOpen = everythingOpen && yurn::Yurn::isBoxOpen(name.toStdString());
    });
    testing_store::drainEvents();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(StartUp::isStarting());
    EXPECT_FALSE(yurn::Yurn::isBoxOpen(YurnBoxes::wareDb));
    s.openBoxes();
    s.openBoxes(); // once
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran; }, 60000)) << "ran";
    EXPECT_TRUE(finishedFirst);
    EXPECT_TRUE(everythingOpen);
    EXPECT_FALSE(StartUp::isStarting());

    bool later = false;
    StartUp::whenStarted(&waiter, [&] { later = true; });
    EXPECT_FALSE(later);
    testing_store::drainEvents();
    EXPECT_TRUE(later);
}

// The splash is up before the boxes open; it reads the shop record only once they are.
TEST_F(StartUpTest, SplashShownWhileTheBoxesOpenLoadsTheStartDataAfterThem)
{
    fillStore(2);
    AppProviders::reset();
    StartUp s;
    s.setStoreFolder(folder);
    s.setAdapterRegistration(&registerAdapters);
    SplashScreen::setDelayMs(60000);
    auto splash = std::make_unique<SplashScreen>();
    QSignalSpy loaded(splash.get(), &SplashScreen::startDataLoaded);
    s.begin();
    ASSERT_TRUE(loaded.wait(60000));
    SplashScreen::setDelayMs(1100);
    // The stored shop record was read, not a first default one stored beside it.
    EXPECT_EQ(AppProviders::user().shopName, QStringLiteral("کافه"));
    EXPECT_EQ(YurnBoxes::getShopInfo().length(), 1u);
    splash.reset();
}

TEST_F(StartUpTest, LockTestRecognisesLockFailures)
{
    EXPECT_TRUE(SafeBoxOpen::isLockConflict(std::runtime_error("lock failed: x.lock: busy")));
    EXPECT_TRUE(SafeBoxOpen::isLockConflict(std::runtime_error("it is used by another process")));
    EXPECT_TRUE(SafeBoxOpen::isLockConflict(yurn::FileError("lock failed: x.lock: Resource temporarily unavailable", EWOULDBLOCK)));
    // Refused access and a read-only disk are their own causes, not a running copy.
    EXPECT_FALSE(SafeBoxOpen::isLockConflict(yurn::FileError("lock failed: x.lock: Permission denied", EACCES)));
    EXPECT_FALSE(SafeBoxOpen::isLockConflict(yurn::FileError("lock failed: x.lock: Read-only file system", EROFS)));
    EXPECT_FALSE(SafeBoxOpen::isLockConflict(yurn::FileError("read failed: x", EIO)));
    EXPECT_FALSE(SafeBoxOpen::isLockConflict(std::runtime_error("YurnError: unknown type id 150")));
}

} // namespace
