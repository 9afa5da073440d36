// Backup files from outside that are built to hurt: records nested past the limit, a
// record of hundreds of megabytes, an order of hundreds of thousands of lines. The deep
// one is refused whole with the reader's message and the store is left as it was; the
// huge ones are skipped and counted, the rest restored, none of them read whole.
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include "../shell_fixture.h"
#include "backup_test_support.h"
#include "../../yurn/engine_test_support.h"
#include "constants/user_messages.h"
#include "models/json_guard.h"
#include "screens/backup_screen/load_backup_screen.h"
#include "screens/backup_screen/services/backup_tools.h"
#include "screens/home_screen/services/exit_backup.h"
#include "screens/backup_screen/services/load_backup_tools.h"
#include "screens/backup_screen/services/restore_selection.h"
#include "services/yurn_boxes.h"
#include "window_input.h"

using namespace backup_test;

namespace {

// A data entry of `head`, `count` copies of `unit`, then `tail`, made while libzip
// deflates it: a text of hundreds of megabytes packs into a small archive without ever
// being held.
struct Generated {
    QByteArray head;
    QByteArray unit;
    qint64 count = 0;
    QByteArray tail;
    qint64 at = 0;

    qint64 size() const { return head.size() + unit.size() * count + tail.size(); }
    qint64 read(char *out, qint64 room)
    {
        qint64 n = 0;
        while (n < room && at < size()) {
            const qint64 units = unit.size() * count;
            const char *from;
            qint64 left;
            if (at < head.size()) {
                from = head.constData() + at;
                left = head.size() - at;
            } else if (at < head.size() + units) {
                const qint64 inUnit = (at - head.size()) % unit.size();
                from = unit.constData() + inUnit;
                left = unit.size() - inUnit;
            } else {
                const qint64 inTail = at - head.size() - units;
                from = tail.constData() + inTail;
                left = tail.size() - inTail;
            }
            const qint64 take = std::min(left, room - n);
            std::memcpy(out + n, from, std::size_t(take));
            n += take;
            at += take;
        }
        return n;
    }
};

zip_int64_t generatedSource(void *state, void *data, zip_uint64_t length, zip_source_cmd_t cmd)
{
    auto *g = static_cast<Generated *>(state);
    switch (cmd) {
    case ZIP_SOURCE_OPEN: g->at = 0; return 0;
    case ZIP_SOURCE_READ: return g->read(static_cast<char *>(data), qint64(length));
    case ZIP_SOURCE_CLOSE: return 0;
    case ZIP_SOURCE_STAT: {
        auto *st = static_cast<zip_stat_t *>(data);
        zip_stat_init(st);
        st->size = zip_uint64_t(g->size());
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR: return 2 * sizeof(int);
    case ZIP_SOURCE_FREE: return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default: return -1;
    }
}

void writeGeneratedArchive(const QString &path, Generated text)
{
    int code = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(zip, nullptr);
    zip_source_t *src = zip_source_function(zip, &generatedSource, &text);
    ASSERT_NE(src, nullptr);
    ASSERT_GE(zip_file_add(zip, "data-file.qsv", src, ZIP_FL_ENC_UTF_8), 0) << zip_strerror(zip);
    ASSERT_EQ(zip_close(zip), 0) << zip_strerror(zip);
}

class BackupGuardTest : public shell_test::ShellTest {
protected:
    QString path(const QString &name) const { return dir.filePath(name); }

    void storeOrder(const QString &id, const QString &description)
    {
        auto order = std::make_shared<Order>();
        order->orderId = id;
        order->description = description;
        YurnBoxes::getOrders().put(id.toStdString(), order);
    }
    QString description(const QString &id) const
    {
        const auto o = YurnBoxes::getOrders().get(id.toStdString());
        return o ? o->description.value_or(QString()) : QStringLiteral("(none)");
    }
    QObject context;
};

} // namespace

// A 1 KB archive whose order (or customer) holds 100,000 nested lists, and a plain
// container nested 60,000 deep: the restore screen's reader refuses them as not a
// backup's content, the screen says so, and nothing is stored.
TEST_F(BackupGuardTest, ADeepFileIsRefusedAsNotABackupAndNothingIsStored)
{
    storeOrder(QStringLiteral("kept"), QStringLiteral("stored"));
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    writeArchive(path("deep.vcqsv"), {{"data-file.qsv", R"({"orders":[{"orderId":"kept","description":)" + deep
                                                            + R"(},{"orderId":"other"}]})"}});
    EXPECT_LT(QFileInfo(path("deep.vcqsv")).size(), 2048);
    writeFile(path("deep.json"), "{\"orders\":" + QByteArray(60000, '[') + QByteArray(60000, ']') + "}");
    writeFile(path("deep-order.json"), R"({"orders":[{"orderId":"kept","items":)" + deep + "}]}");
    // A list the record's reader walks into (a customer's permissions).
    writeArchive(path("deep-customer.vcqsv"), {{"data-file.qsv", R"({"customers":[{"userId":"c1","accessList":)" + deep + "}]}"}});

    for (const char *name : {"deep.vcqsv", "deep.json", "deep-order.json", "deep-customer.vcqsv"}) {
        SCOPED_TRACE(name);
        const auto preview = RestoreSelection::readPreview(path(name));
        EXPECT_FALSE(preview->ok);
        EXPECT_EQ(preview->error, LoadBackupTools::notAContainer);
        EXPECT_TRUE(preview->detail.contains(QLatin1String("nested more than 256"))) << preview->detail.toStdString();
        const auto whole = LoadBackupTools::read(path(name));
        EXPECT_FALSE(whole.db);
        EXPECT_EQ(whole.error, LoadBackupTools::notAContainer);
    }

    // Through the screen: the file is named as unreadable, the message says why in
    // Persian, and the store keeps its order.
    QStringList details;
    UserMessages::setDetailedSnackSink([&](QObject *, const QString &m, const QString &detail, SnackType t) {
        snacks.append({m, t});
        details << detail;
    });
    auto *screen = open<LoadBackupScreen>(QStringLiteral("load-backup-screen"), path("deep.vcqsv"));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(walk::waitFor([&] { return !screen->isBusy(); }, 30000));
    EXPECT_FALSE(screen->selection().hasBackup());
    const auto *error = screen->findChild<QLabel *>(QStringLiteral("readError"));
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->text().contains(LoadBackupTools::notAContainer)) << error->text().toStdString();
    EXPECT_TRUE(snackTexts().contains(LoadBackupTools::readErrorTitle));
    EXPECT_TRUE(details.contains(JsonGuard::LimitError(JsonGuard::LimitError::Kind::depth, {}).reason()))
        << details.join(u'|').toStdString();
    EXPECT_EQ(YurnBoxes::getOrders().length(), 1u);
    EXPECT_EQ(YurnBoxes::getCustomers().length(), 0u);
    EXPECT_EQ(description(QStringLiteral("kept")), QStringLiteral("stored"));
}

namespace {

// What a restore of an archive did in a process of its own with a store of its own
// (restore_memory_peer): its records, and the peak of its resident memory above the
// opened store, in MB.
struct MeasuredRestore {
    bool ran = false;
    QString output;
    double peakMb = 0;
    int records = -1;
    int oversized = -1;
    bool sanitized = false;
};

MeasuredRestore measureRestore(const QString &archive, const QString &folder)
{
    MeasuredRestore m;
    QProcess peer;
    peer.start(QStringLiteral(RESTORE_MEMORY_PEER), {archive, folder});
    if (!peer.waitForStarted(5000) || !peer.waitForFinished(300000)) {
        peer.kill();
        peer.waitForFinished(5000);
        m.output = QStringLiteral("the restore process did not end");
        return m;
    }
    m.output = QString::fromUtf8(peer.readAllStandardOutput() + peer.readAllStandardError());
    for (const QString &line : m.output.split(QLatin1Char('\n'))) {
        const QStringList w = line.split(QLatin1Char(' '));
        if (w.size() == 9 && w[0] == QLatin1String("restore") && w[1] == QLatin1String("peak")) {
            m.peakMb = w[2].toDouble();
            m.records = w[4].toInt();
            m.oversized = w[6].toInt();
            m.sanitized = w[8] == QLatin1String("1");
            m.ran = peer.exitStatus() == QProcess::NormalExit && peer.exitCode() == 0;
        }
    }
    return m;
}

} // namespace

// One order with a 300 MB description (an archive of a few hundred kilobytes) and one
// with 200,000 lines: each is skipped and counted, the records around them come back,
// and the text is never read whole: the restore's memory, measured in a process of its
// own, peaks at less than 100 MB above the opened store.
TEST_F(BackupGuardTest, AnOversizedRecordIsSkippedAndCountedAndTheRestRestored)
{
    struct Case {
        const char *name;
        Generated text;
    };
    const QByteArray tail = R"(},{"orderId":"fine","description":"ok"}],"items":[{"itemId":"i1","itemName":"tea"}]})";
    const QList<Case> cases = {
        {"a 300 MB string", {R"({"orders":[{"orderId":"huge","description":")", "a", qint64(300) << 20, "\"" + tail}},
        {"an order of 200,000 lines",
         {R"({"orders":[{"orderId":"huge","items":[{"itemName":"x"})", R"(,{"itemName":"x"})", 199999, "]" + tail}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        storeOrder(QStringLiteral("huge"), QStringLiteral("stored"));
        storeOrder(QStringLiteral("fine"), QStringLiteral("stored"));
        const QString file = path(QStringLiteral("huge.vcqsv"));
        writeGeneratedArchive(file, c.text);
        EXPECT_LT(QFileInfo(file).size(), qint64(2) << 20);

        const QString measuredStore = path(QStringLiteral("measured-") + QString::fromLatin1(c.name).left(5));
        const MeasuredRestore measured = measureRestore(file, measuredStore);
        ASSERT_TRUE(measured.ran) << measured.output.toStdString();
        EXPECT_EQ(measured.records, 2);
        EXPECT_EQ(measured.oversized, 1);
        if (!measured.sanitized)
            EXPECT_LT(measured.peakMb, 100.0) << "the restore's peak memory above the opened store, in MB";
        std::printf("%s: the restore's peak memory above the opened store: %.1f MB\n", c.name, measured.peakMb);

        const auto preview = RestoreSelection::readPreview(file);
        ASSERT_TRUE(preview->ok) << preview->detail.toStdString();
        EXPECT_FALSE(preview->held.has_value()) << "read whole";
        ASSERT_TRUE(preview->source.has_value());
        EXPECT_EQ(preview->skipped, 1);
        ASSERT_EQ(preview->rows[RestoreSelection::orders].size(), 1);
        EXPECT_EQ(preview->rows[RestoreSelection::orders].at(0).id, QStringLiteral("fine"));
        EXPECT_EQ(preview->rows[RestoreSelection::items].size(), 1);

        snacks.clear();
        const auto report = LoadBackupTools::finishRestore(
            &context, *preview->source, [](BackupJsonReader::Section, const QString &) { return true; }, {});
        ASSERT_TRUE(report.ok) << report.error.toStdString();
        EXPECT_EQ(report.records, 2);
        EXPECT_EQ(report.oversizedRecords, 1);
        EXPECT_EQ(snackTexts(), QStringList{LoadBackupTools::restoredWithOversized(1)});
        EXPECT_TRUE(snackTexts().first().contains(QStringLiteral("۱ رکورد")));
        EXPECT_EQ(description(QStringLiteral("fine")), QStringLiteral("ok"));
        EXPECT_EQ(description(QStringLiteral("huge")), QStringLiteral("stored"));
        EXPECT_EQ(YurnBoxes::getItem().get("i1")->itemName, QStringLiteral("tea"));

        // The reader of a whole container leaves it out too, without the read-whole way.
        const auto whole = LoadBackupTools::read(file);
        ASSERT_TRUE(whole.db.has_value()) << whole.detail.toStdString();
        EXPECT_EQ(whole.db->orders.size(), 1);
    }
}

namespace {

// The store's file layer, keeping the calls made on the files of one folder in order.
class WatchedEnv : public yurn::test::FaultyEnv {
public:
    explicit WatchedEnv(QString folder) : m_folder(std::move(folder)) {}
    void syncDirectory(const std::string &p) override
    {
        if (QString::fromStdString(p) == m_folder)
            calls << QStringLiteral("sync folder");
        FaultyEnv::syncDirectory(p);
    }
    bool watched(const std::string &p) const { return QString::fromStdString(p).startsWith(m_folder + QLatin1Char('/')); }
    static QString name(const std::string &p) { return QFileInfo(QString::fromStdString(p)).fileName(); }

    QStringList calls;

private:
    QString m_folder;
};

} // namespace

// An archive takes its name only once it is on the disk: its file synced, renamed, the
// folder synced; a failed sync leaves the earlier archive of that name as it was, and
// the exit backups are thinned only after a new one is durable.
TEST_F(BackupGuardTest, AnArchiveIsDurableBeforeItIsNamedAndOldOnesGoOnlyAfter)
{
    const QString folder = path(QStringLiteral("backups"));
    QDir().mkpath(folder);
    auto env = std::make_shared<WatchedEnv>(folder);
    env->beforeSync = [&](const std::string &p) {
        if (env->watched(p))
            env->calls << QStringLiteral("sync ") + WatchedEnv::name(p);
    };
    env->beforeRename = [&](const std::string &p) {
        if (env->watched(p))
            env->calls << QStringLiteral("rename ") + WatchedEnv::name(p);
    };
    yurn::Yurn::instance().setEnv(env);
    const auto restoreEnv = qScopeGuard([] { yurn::Yurn::instance().setEnv(yurn::Env::posix()); });

    const BackupTools tools(true, QStringLiteral("shop"), false);
    const auto written = tools.writeArchive(QByteArray(R"({"notes":[]})"), folder);
    ASSERT_TRUE(written.path.has_value()) << written.error.toStdString();
    EXPECT_EQ(env->calls, (QStringList{QStringLiteral("sync shop-database.vcqsv.part"),
                                       QStringLiteral("rename shop-database.vcqsv.part"), QStringLiteral("sync folder")}));
    const QByteArray first = readFile(*written.path);

    // The sync fails: no archive is reported, the earlier one keeps its bytes, and no
    // temporary file is left.
    env->beforeSync = [&](const std::string &p) {
        if (env->watched(p))
            yurn::test::injectedFault(p);
    };
    const auto failed = tools.writeArchive(QByteArray(R"({"notes":[{"noteId":"n"}]})"), folder);
    EXPECT_FALSE(failed.path.has_value());
    EXPECT_EQ(readFile(*written.path), first);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("shop-database.vcqsv")});

    // An exit backup that fails at its sync thins nothing.
    QStringList exits;
    for (int i = 1; i <= BackupTools::keptExitBackups; ++i) {
        const QString name = QStringLiteral("vemko-cafe-202501%1-120000-database.vcqsv").arg(i, 2, 10, QLatin1Char('0'));
        writeFile(folder + QLatin1Char('/') + name, "old");
        exits << name;
    }
    ExitBackup exit;
    std::optional<QString> exitPath = QStringLiteral("unset");
    QObject::connect(&exit, &ExitBackup::finished, [&](const BackupTools::ArchiveResult &r) { exitPath = r.path; });
    ASSERT_TRUE(exit.start(folder, QDateTime(QDate(2025, 2, 1), QTime(9, 0))));
    exit.waitForFinished();
    ASSERT_TRUE(walk::waitFor([&] { return exitPath != QStringLiteral("unset"); }));
    EXPECT_FALSE(exitPath.has_value());
    for (const QString &name : exits)
        EXPECT_TRUE(QFileInfo::exists(folder + QLatin1Char('/') + name)) << name.toStdString();
}

// A backup killed while it writes leaves its temporary file; the next backup into that
// folder removes it (once it is old enough not to be another run's), and nothing else: a
// person's files beside the archives stay, however much their names look like one.
TEST_F(BackupGuardTest, TheTemporaryFileOfAKilledBackupIsRemovedByTheNextOne)
{
    const QString folder = path(QStringLiteral("killed"));
    QDir().mkpath(folder);
    QProcess writer;
    writer.start(QStringLiteral(BACKUP_WRITER_PEER), {folder});
    ASSERT_TRUE(writer.waitForStarted(5000));
    ASSERT_TRUE(walk::waitFor([&] { return writer.canReadLine(); }, 20000)) << writer.readAllStandardError().toStdString();
    writer.kill();
    ASSERT_TRUE(writer.waitForFinished(5000));
    const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    ASSERT_FALSE(left.isEmpty()) << "the killed run left nothing to clean";
    for (const QString &name : left)
        EXPECT_TRUE(BackupTools::isLeftoverName(name)) << name.toStdString();

    // Leftovers of this writer, a file of another run still being written, and files that
    // are no leftovers: a person's copies of archives kept beside them, whatever their
    // names resemble (a name and six letters or digits after ".vcqsv" is what libzip
    // gives its own file, but only after the writer's ".part").
    const QStringList old = {QStringLiteral("shop-full.vcqsv.part"), QStringLiteral("shop-full.vcqsv.part.Qw12Er"),
                             QStringLiteral("vemko-cafe-20250101-101010-database.vcqsv.part.aB3xY9")};
    const QStringList kept = {QStringLiteral("shop-full.vcqsv"),
                              QStringLiteral("notes.txt"),
                              QStringLiteral("shop-full.vcqsv.backup1"),
                              QStringLiteral("shop.vcqsv.p"),
                              QStringLiteral("vemko-cafe-20261201-210000-database.vcqsv.backup"),
                              QStringLiteral("menu-final.vcqsv.copy01"),
                              QStringLiteral("vemko-cafe-20250101-101010-database.vcqsv.aB3xY9"),
                              QStringLiteral("menu.vcqsv.part"),
                              QStringLiteral("shop-full.vcqsv.part.copy1"),
                              QStringLiteral("shop-full.vcqsv.partial")};
    for (const QString &name : old)
        EXPECT_TRUE(BackupTools::isLeftoverName(name)) << name.toStdString();
    for (const QString &name : kept)
        EXPECT_FALSE(BackupTools::isLeftoverName(name)) << name.toStdString();
    for (const QString &name : old + kept)
        writeFile(folder + QLatin1Char('/') + name, "x");
    writeFile(folder + QLatin1Char('/') + QStringLiteral("running-database.vcqsv.part"), "x");
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    for (const QString &name : left + old + kept) {
        QFile f(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(hourAgo, QFileDevice::FileModificationTime));
    }

    const auto next = BackupTools(true, QStringLiteral("next"), false).writeArchive(QByteArray("{}"), folder);
    ASSERT_TRUE(next.path.has_value()) << next.error.toStdString();
    QStringList expected = kept;
    expected << QStringLiteral("running-database.vcqsv.part") << QStringLiteral("next-database.vcqsv");
    expected.sort();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
}
