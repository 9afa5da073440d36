// The streamed backup writer and reader against the whole-text forms they replace: the
// data entry holds, byte for byte, the text DB::toJson gives for the same records, the
// streamed reader gives the container DB::fromJson gives, and exit backups are thinned
// to the newest ten.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "../../services/test_store.h"
#include "backup_test_support.h"
#include "record_samples.h"
#include "screens/backup_screen/services/backup_json_reader.h"
#include "screens/backup_screen/services/backup_json_stream.h"
#include "screens/backup_screen/services/backup_tools.h"
#include "screens/backup_screen/services/load_backup_tools.h"
#include "services/yurn_boxes.h"
#include "zip_reader.h"

using namespace backup_test;

namespace {

// A container of `orders` orders (more than one piece's worth when large), a few records
// of every other kind, filled and bare, and customers that carry a credential.
DB container(int orders)
{
    DB db;
    for (int i = 0; i < orders; ++i) {
        Order o = i % 3 == 0 ? samples::order() : Order();
        o.orderId = QStringLiteral("order-%1").arg(i);
        o.billNumber = i;
        o.description = i % 2 ? std::optional<QString>(QStringLiteral("میز \"کنار\" پنجره\n%1").arg(i)) : std::nullopt;
        db.orders.append(o);
    }
    db.bills = {samples::bill(), Bill()};
    db.items = {samples::item(), Item()};
    db.wares = {samples::rawWare(), RawWare()};
    User customer = samples::user();
    customer.password = QStringLiteral("secret");
    db.customers = QList<User>{customer, User()};
    db.notes = QList<Note>{samples::note(), Note()};
    db.expenses = QList<Payment>{samples::payment(), Payment()};
    db.databaseId = QStringLiteral("db-\"۱\"");
    return db;
}

std::string streamed(const BackupSnapshot &snapshot, int threads)
{
    BackupJsonStream stream(std::make_shared<const BackupSnapshot>(snapshot), threads);
    std::string all;
    std::string piece;
    while (stream.next(piece))
        all += piece;
    EXPECT_EQ(stream.recordsDone(), snapshot.recordCount());
    return all;
}

std::optional<DB> readStreamed(const QByteArray &text, qint64 chunk)
{
    qint64 at = 0;
    return BackupJsonReader::read([&](char *buffer, qint64 size) -> qint64 {
        const qint64 n = std::min({size, chunk, text.size() - at});
        memcpy(buffer, text.constData() + at, size_t(n));
        at += n;
        return n;
    });
}

} // namespace

TEST(BackupJsonStream, SameTextAsTheWholeDocument)
{
    struct Case {
        int orders;
        int threads;
    };
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{127, 2}, Case{128, 3}, Case{129, 4}, Case{700, 0}}) {
        SCOPED_TRACE(c.orders);
        const DB db = container(c.orders);
        const BackupSnapshot snapshot = BackupSnapshot::of(db);
        const std::string text = streamed(snapshot, c.threads);
        EXPECT_EQ(text, db.toJson().toStdString());
        EXPECT_EQ(QByteArray::fromStdString(text).indexOf("secret"), -1);
        // The snapshot's container is the backup's (customers without a credential).
        EXPECT_EQ(snapshot.toContainer().toJson().toStdString(), text);
    }
    DB empty;
    empty.customers.reset();
    empty.notes.reset();
    empty.expenses.reset();
    EXPECT_EQ(streamed(BackupSnapshot::of(empty), 1), empty.toJson().toStdString());
}

// An archive of records taken from the store tells when they were taken, in its data
// entry's comment; one written from a ready text, and any other comment, tells none.
TEST(BackupJsonStream, AnArchiveOfTheStoresRecordsTellsWhenTheyWereTaken)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const DB db = container(3);
    BackupSnapshot taken = BackupSnapshot::of(db);
    EXPECT_FALSE(taken.takenAt.has_value()) << "a container's moment is not known";
    taken.takenAt = 1748766600123;
    const auto stamped = BackupTools(true, QStringLiteral("taken"), false)
                             .writeArchive(std::make_shared<const BackupSnapshot>(taken), dir.path());
    ASSERT_TRUE(stamped.path) << stamped.error.toStdString();
    EXPECT_EQ(LoadBackupTools::takenAtOf(*stamped.path), std::optional<qint64>(1748766600123));
    const auto read = LoadBackupTools::read(*stamped.path);
    ASSERT_TRUE(read.db) << read.detail.toStdString();
    EXPECT_EQ(read.db->toJson(), db.toJson());

    const auto text = BackupTools(true, QStringLiteral("text"), false).writeArchive(db.toJson().toUtf8(), dir.path());
    ASSERT_TRUE(text.path);
    EXPECT_FALSE(LoadBackupTools::takenAtOf(*text.path).has_value());
    EXPECT_FALSE(LoadBackupTools::takenAtOf(dir.filePath(QStringLiteral("none.vcqsv"))).has_value());
    for (const char *comment : {"", "vemko-cafe records taken at ms ", "vemko-cafe records taken at ms 12x",
                                "vemko-cafe records taken at ms -5", "records taken at ms 12"})
        EXPECT_FALSE(BackupTools::takenAtOf(comment).has_value()) << comment;
    EXPECT_EQ(BackupTools::takenAtOf(BackupTools::takenAtComment(42)), std::optional<qint64>(42));
}

TEST(BackupJsonStream, ArchiveHoldsTheSameTextAndReadsBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const DB db = container(300);
    auto snapshot = std::make_shared<const BackupSnapshot>(BackupSnapshot::of(db));
    qint64 lastDone = -1;
    qint64 lastTotal = -1;
    const BackupTools tools(true, QStringLiteral("stream"), false);
    const auto result = tools.writeArchive(snapshot, dir.path(), [&](qint64 done, qint64 total) {
        EXPECT_GE(done, lastDone);
        lastDone = done;
        lastTotal = total;
    });
    ASSERT_TRUE(result.path) << result.error.toStdString();
    EXPECT_EQ(lastDone, qint64(snapshot->recordCount()));
    EXPECT_EQ(lastTotal, qint64(snapshot->recordCount()));

    const BackupTools whole(true, QStringLiteral("whole"), false);
    const auto old = whole.writeArchive(db.toJson().toUtf8(), dir.path());
    ASSERT_TRUE(old.path);
    const ZipReader streamedZip(*result.path);
    const ZipReader wholeZip(*old.path);
    ASSERT_TRUE(streamedZip.ok);
    EXPECT_EQ(streamedZip.names, wholeZip.names);
    EXPECT_EQ(streamedZip.entry(QLatin1String(BackupTools::dataEntryName)),
              wholeZip.entry(QLatin1String(BackupTools::dataEntryName)));

    const auto read = LoadBackupTools::read(*result.path);
    ASSERT_TRUE(read.db) << read.detail.toStdString();
    EXPECT_EQ(read.db->toJson(), db.toJson());

    // The standard unzip command takes it too, its CRC-32 and sizes included.
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        GTEST_SKIP() << "no unzip command";
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), *result.path, QLatin1String(BackupTools::dataEntryName)});
    ASSERT_TRUE(unzip.waitForFinished(60000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardError().toStdString();
    EXPECT_EQ(unzip.readAllStandardOutput(), db.toJson().toUtf8());
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-tq"), *result.path});
    ASSERT_TRUE(unzip.waitForFinished(60000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardOutput().toStdString();
}

// A record that has no JSON text stops the backup: it fails as the whole-text writer did,
// and no archive is left.
TEST(BackupJsonStream, RecordWithoutTextFailsTheBackup)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    DB db = container(400);
    db.orders[350].items.append(Item());
    db.orders[350].items.last().sale = std::numeric_limits<double>::infinity();
    const auto result = BackupTools(true, QStringLiteral("bad"), false)
                            .writeArchive(std::make_shared<const BackupSnapshot>(BackupSnapshot::of(db)), dir.path());
    EXPECT_FALSE(result.path);
    EXPECT_TRUE(result.textFailed);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// A backup of a store opened from its files, as the program finds it after a start.
class StoredBackupTest : public testing_store::StoreTest {
protected:
    // Stores the container's records, each under its id or, lacking one, a made-up key.
    void store(const DB &db)
    {
        auto put = [](auto box, const auto &list, auto id) {
            using R = typename std::decay_t<decltype(list)>::value_type;
            std::vector<std::pair<yurn::Key, std::shared_ptr<R>>> entries;
            int n = 0;
            for (const R &r : list) {
                const QString key = id(r).isEmpty() ? QStringLiteral("made-%1").arg(n) : id(r);
                entries.emplace_back(key.toStdString(), std::make_shared<R>(r));
                ++n;
            }
            box.putAll(entries);
        };
        put(YurnBoxes::getOrders(), db.orders, [](const Order &r) { return r.orderId; });
        put(YurnBoxes::getBills(), db.bills, [](const Bill &r) { return r.billId; });
        put(YurnBoxes::getItem(), db.items, [](const Item &r) { return r.itemId; });
        put(YurnBoxes::getRawWare(), db.wares, [](const RawWare &r) { return r.wareId; });
        put(YurnBoxes::getCustomers(), *db.customers, [](const User &r) { return r.userId; });
        put(YurnBoxes::getNotes(), *db.notes, [](const Note &r) { return r.noteId.value_or(QString()); });
        put(YurnBoxes::getExpenses(), *db.expenses, [](const Payment &r) { return r.paymentId; });
    }
    void reopen()
    {
        testing_store::drainEvents();
        StartUp::shutdown();
        reopened = std::make_unique<StartUp>();
        reopened->setAdapterRegistration(&testing_store::registerAdapters);
        ASSERT_TRUE(reopened->run()) << reopened->stopMessageEnglish().toStdString();
    }
    // How many orders the box still holds in their stored bytes.
    static std::size_t ordersInBytes()
    {
        std::size_t n = 0;
        yurn::forEachHeld(YurnBoxes::getOrders().raw(), [&](const yurn::Key &, const yurn::HeldValue &held) {
            n += held.isStored();
            return true;
        });
        return n;
    }

    std::unique_ptr<StartUp> reopened;
};

// The records are written from their stored bytes, decoded one by one by the writer:
// the boxes keep them undecoded, the archive is the one decoded records give, and what
// changes after the snapshot is not in it.
TEST_F(StoredBackupTest, RecordsOfAReopenedStoreAreWrittenFromTheirBytes)
{
    const DB db = container(300);
    store(db);
    ASSERT_NO_FATAL_FAILURE(reopen());
    const std::size_t orders = YurnBoxes::getOrders().length();
    ASSERT_EQ(orders, 300u);
    ASSERT_EQ(ordersInBytes(), orders);

    const auto fromBytes = std::make_shared<const BackupSnapshot>(BackupTools::snapshot({}));
    ASSERT_EQ(fromBytes->orders.size(), orders);
    for (const auto &o : fromBytes->orders)
        ASSERT_TRUE(o.isStoredBytes());
    const std::string text = streamed(*fromBytes, 3);
    EXPECT_EQ(ordersInBytes(), orders); // written without decoding the box's records
    EXPECT_EQ(QByteArray::fromStdString(text).indexOf("secret"), -1);
    // The filters read the fields of records in bytes too.
    BackupFilterOptions filtered;
    filtered.useCategoryFilter = true;
    filtered.itemCategories = {samples::item().category};
    filtered.useDateFilter = true;
    filtered.fromDate = QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::LocalTime);
    const std::string filteredText = streamed(BackupTools::snapshot(filtered), 2);
    EXPECT_EQ(ordersInBytes(), orders);

    // The same records decoded by the box give the same text and the same archive.
    for (const auto &o : YurnBoxes::getOrders().values())
        ASSERT_TRUE(o);
    for (const auto &c : YurnBoxes::getCustomers().values())
        ASSERT_TRUE(c);
    EXPECT_EQ(ordersInBytes(), 0u);
    const auto decoded = std::make_shared<const BackupSnapshot>(BackupTools::snapshot({}));
    ASSERT_FALSE(decoded->orders.empty());
    EXPECT_FALSE(decoded->orders.front().isStoredBytes());
    EXPECT_EQ(streamed(*decoded, 1), text);
    EXPECT_EQ(streamed(BackupTools::snapshot(filtered), 2), filteredText);
    EXPECT_EQ(decoded->toContainer().toJson().toStdString(), text);

    // Records put, changed or deleted after the snapshot: it stays as it was taken.
    auto changed = std::make_shared<Order>(*YurnBoxes::getOrders().get("order-5"));
    changed->description = QStringLiteral("changed later");
    YurnBoxes::getOrders().put("order-5", changed);
    auto added = std::make_shared<Order>();
    added->orderId = QStringLiteral("order-later");
    YurnBoxes::getOrders().put("order-later", added);
    YurnBoxes::getOrders().deleteKey("order-7");
    YurnBoxes::getOrders().compact();
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const auto bytesArchive = BackupTools(true, QStringLiteral("bytes"), false).writeArchive(fromBytes, out.path());
    const auto decodedArchive = BackupTools(true, QStringLiteral("decoded"), false).writeArchive(decoded, out.path());
    ASSERT_TRUE(bytesArchive.path) << bytesArchive.error.toStdString();
    ASSERT_TRUE(decodedArchive.path) << decodedArchive.error.toStdString();
    const ZipReader bytesZip(*bytesArchive.path);
    const ZipReader decodedZip(*decodedArchive.path);
    ASSERT_TRUE(bytesZip.ok);
    EXPECT_EQ(bytesZip.names, decodedZip.names);
    const QByteArray entry = bytesZip.entry(QLatin1String(BackupTools::dataEntryName));
    EXPECT_EQ(entry.toStdString(), text);
    EXPECT_EQ(entry, decodedZip.entry(QLatin1String(BackupTools::dataEntryName)));
    EXPECT_EQ(entry.indexOf("order-later"), -1);
    EXPECT_EQ(entry.indexOf("changed later"), -1);
    EXPECT_NE(entry.indexOf("\"order-7\""), -1);
}

TEST(BackupJsonReader, SameContainerAsTheWholeText)
{
    const DB db = container(200);
    const QByteArray text = db.toJson().toUtf8();
    for (const qint64 chunk : {qint64(1), qint64(7), qint64(1 << 20)}) {
        const auto read = readStreamed(text, chunk);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->toJson(), DB::fromJson(QString::fromUtf8(text)).toJson());
    }
    // Lists may be null or missing; unknown keys are left to the thorough reader.
    struct Case {
        const char *text;
        bool streamed;
    };
    for (const Case c : {Case{R"({})", true}, Case{R"({"orders":null,"databaseId":null})", true},
                         Case{R"({"orders":[],"orders":[]})", false}, Case{R"({"other":1})", false},
                         Case{R"({"orders":[1]})", false}, Case{R"({"orders":{}})", false}, Case{R"([])", false},
                         Case{R"({"orders":[{"orderDate":5}]})", false}, Case{R"({"orders":[{}]} x)", false},
                         Case{R"({"orders":[{})", false}}) {
        SCOPED_TRACE(c.text);
        const auto read = readStreamed(QByteArray(c.text), 3);
        EXPECT_EQ(read.has_value(), c.streamed);
        if (read)
            EXPECT_EQ(read->toJson(), DB::fromJson(QString::fromUtf8(c.text)).toJson());
    }
}

// Whatever the streamed reader leaves, the file's refusal is the thorough reader's.
TEST(BackupJsonReader, RefusalsStayAsTheyWere)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        QByteArray text;
        QString error;
    };
    const QByteArray good = container(3).toJson().toUtf8();
    const QList<Case> cases{
        {good.left(good.size() / 2), LoadBackupTools::notAContainer},
        {R"({"orders":5})", LoadBackupTools::notAContainer},
        {R"({"orders":[{"orderDate":5}]})", LoadBackupTools::notAContainer},
        {"[1]", LoadBackupTools::notAContainer},
        {good + "x", LoadBackupTools::notAContainer},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.left(60).toStdString());
        const QString archive = dir.filePath(QStringLiteral("case.vcqsv"));
        writeArchive(archive, {{"data-file.qsv", c.text}});
        const auto fromArchive = LoadBackupTools::read(archive);
        EXPECT_FALSE(fromArchive.db);
        EXPECT_EQ(fromArchive.error, c.error);
        std::string expected;
        try {
            DB::fromJson(QString::fromUtf8(c.text));
        } catch (const std::exception &e) {
            expected = e.what();
        }
        EXPECT_EQ(fromArchive.detail, c.error + QStringLiteral(": ") + QString::fromStdString(expected));
        const QString plain = dir.filePath(QStringLiteral("case.json"));
        writeFile(plain, c.text);
        EXPECT_EQ(LoadBackupTools::read(plain).detail, fromArchive.detail);
    }
    // A data entry over the size cap is refused as too large, however well formed; the cap
    // of the streamed read is far above that of a text read whole.
    const QString archive = dir.filePath(QStringLiteral("large.vcqsv"));
    writeArchive(archive, {{"data-file.qsv", good}});
    LoadBackupTools::Limits limits;
    limits.maxData = limits.maxStreamedData = good.size() - 1;
    EXPECT_EQ(LoadBackupTools::read(archive, limits).error, LoadBackupTools::tooLarge);
    limits.maxStreamedData = good.size();
    EXPECT_TRUE(LoadBackupTools::read(archive, limits).db);
    // Broken and over the cap of a text read whole: too large, as before.
    writeArchive(archive, {{"data-file.qsv", good + "x"}});
    EXPECT_EQ(LoadBackupTools::read(archive, limits).error, LoadBackupTools::tooLarge);
}

TEST(ExitBackups, OnlyTheNewestTenAreKept)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList exits;
    for (int i = 0; i < 13; ++i) {
        const QDateTime when(QDate(2025, 1, 1 + i), QTime(23, 5, i));
        exits << BackupTools::exitBackup(when).zipFileName();
    }
    const QStringList others{QStringLiteral("vemko-cafe20250101-120000-database.vcqsv"), // made on the backup screen
                             QStringLiteral("vemko-cafe-20250101-120000-full.vcqsv"),
                             QStringLiteral("my-vemko-cafe-20250101-120000-database.vcqsv"),
                             QStringLiteral("vemko-cafe-20250101-120000-database.vcqsv.bak"),
                             QStringLiteral("vemko-cafe-2025-database.vcqsv")};
    for (const QString &name : exits + others)
        writeFile(dir.filePath(name), "x");
    for (const QString &name : exits)
        EXPECT_TRUE(BackupTools::isExitBackupName(name)) << name.toStdString();
    for (const QString &name : others)
        EXPECT_FALSE(BackupTools::isExitBackupName(name)) << name.toStdString();

    EXPECT_EQ(BackupTools::pruneExitBackups(dir.path()), 3);
    QStringList expected = exits.mid(3) + others;
    expected.sort();
    EXPECT_EQ(filesUnder(dir.path()), expected);
    EXPECT_EQ(BackupTools::pruneExitBackups(dir.path()), 0);
}

// Exit backups stamped later than now (written before the clock was set behind) count as
// older than every other: they make room first, the oldest of them first, and never push
// out those written since. The archive just written stays whatever its place among the
// ones pruned.
TEST(ExitBackups, StampsLaterThanNowGoFirstAndTheOneJustWrittenStays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto write = [&](const QDateTime &when) {
        const QString name = BackupTools::exitBackup(when).zipFileName();
        writeFile(dir.filePath(name), "x");
        return name;
    };
    QStringList stale;
    for (int day = 1; day <= 12; ++day)
        stale << write(QDateTime(QDate(2026, 12, day), QTime(20, 0)));
    QStringList since;
    for (int day = 1; day <= 4; ++day)
        since << write(QDateTime(QDate(2026, 1, day), QTime(9, 0)));
    const QDateTime now(QDate(2026, 1, 4), QTime(9, 0, 30));

    // Sixteen: the six oldest of the stale ones go.
    EXPECT_EQ(BackupTools::pruneExitBackups(dir.path(), 10, dir.filePath(since.last()), now), 6);
    QStringList expected = stale.mid(6) + since;
    expected.sort();
    EXPECT_EQ(filesUnder(dir.path()), expected);

    // Thirteen, the one named as just written the first of the three to go: it stays, the
    // two after it go.
    for (int day = 5; day <= 7; ++day)
        since << write(QDateTime(QDate(2026, 1, day), QTime(9, 0)));
    EXPECT_EQ(BackupTools::pruneExitBackups(dir.path(), 10, dir.filePath(stale[6]), now.addDays(3)), 2);
    expected = QStringList{stale[6]} + stale.mid(9) + since;
    expected.sort();
    EXPECT_EQ(filesUnder(dir.path()), expected);

    // With the clock right again none is stale: the oldest stamps go.
    EXPECT_EQ(BackupTools::pruneExitBackups(dir.path(), 4, QString(), QDateTime(QDate(2027, 1, 1), QTime(8, 0))), 7);
    expected = stale.mid(9) + QStringList{stale[6]};
    expected.sort();
    EXPECT_EQ(filesUnder(dir.path()), expected);
}

// An archive made on the backup screen under an exit backup's name and stamp is older
// than the ten exit backups kept: it stays, as every archive made there does.
TEST(ExitBackups, AnArchiveMadeOnTheScreenUnderTheirNameIsKept)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDateTime first(QDate(2025, 1, 1), QTime(8, 0));
    const auto screen = BackupTools(true, std::nullopt, true, first).writeArchive(QByteArray("{}"), dir.path());
    ASSERT_TRUE(screen.path.has_value()) << screen.error.toStdString();
    ASSERT_TRUE(BackupTools::isExitBackupName(QFileInfo(*screen.path).fileName()));
    QStringList exits;
    for (int i = 0; i < 11; ++i) {
        const auto exit = BackupTools::exitBackup(first.addDays(1 + i)).writeArchive(QByteArray("{}"), dir.path());
        ASSERT_TRUE(exit.path.has_value()) << exit.error.toStdString();
        EXPECT_FALSE(BackupTools::madeOnScreen(*exit.path));
        exits << QFileInfo(*exit.path).fileName();
    }
    EXPECT_TRUE(BackupTools::madeOnScreen(*screen.path));
    EXPECT_EQ(BackupTools::pruneExitBackups(dir.path()), 1);
    QStringList expected = exits.mid(1) << QFileInfo(*screen.path).fileName();
    expected.sort();
    EXPECT_EQ(filesUnder(dir.path()), expected);
}

namespace {

// Records with every optional field absent that their JSON form can leave absent. Flags
// written as 0 or 1 have no absent form and stay false; fields kept in the box only
// (an order's take-away mark, an item's places in the custom order) have no JSON key.
PriceHistory bareHistory()
{
    PriceHistory h = samples::priceHistory();
    h.sale2 = h.sale3 = h.sale4 = h.sale5 = std::nullopt;
    return h;
}

RawWare bareWare()
{
    RawWare w = samples::rawWare();
    w.imagePath = w.color = w.serial = w.weightUnit = w.size = w.model = w.subUnit = std::nullopt;
    w.warningQuantity = w.sale = w.sale2 = w.sale3 = w.sale4 = w.sale5 = w.discount = w.weight = w.subQuantity =
        std::nullopt;
    w.saleIndex.reset();
    w.saleHistory.reset();
    w.tags = w.images = std::nullopt;
    return w;
}

Item bareItem()
{
    Item i = samples::item();
    i.ingredients = {bareWare()};
    i.isChecked.reset();
    i.imagePath = i.color = i.serial = i.weightUnit = i.size = i.model = i.subUnit = std::nullopt;
    i.discount = i.sale2 = i.sale3 = i.sale4 = i.sale5 = i.weight = i.subQuantity = i.warningQuantity = i.tax =
        std::nullopt;
    i.images = i.tags = std::nullopt;
    i.saleIndex.reset();
    i.saleHistory = QList<PriceHistory>{bareHistory()};
    i.sortIndex = i.groupIndex = std::nullopt;
    return i;
}

User bareUser()
{
    User u = samples::user();
    u.userName = u.image = u.socialCode = u.email = u.phone = u.description = u.userDevice = u.lastName =
        u.nickName = u.address = std::nullopt;
    u.score = u.preDiscount = std::nullopt;
    u.phoneNumbers.reset();
    return u.withoutCredential();
}

Payment barePayment()
{
    Payment p = samples::payment();
    p.method = p.description = p.chequeSerial = p.ownerName = p.ownerPhone = p.type = std::nullopt;
    p.chequeDate.reset();
    return p;
}

Order bareOrder()
{
    Order o = samples::order();
    o.items = {bareItem()};
    o.payments = {barePayment()};
    o.tableNumber = o.billNumber = o.tax = std::nullopt;
    o.description = o.orderType = std::nullopt;
    o.dueDate.reset();
    o.user = o.customer = std::nullopt;
    o.takeaway.reset();
    return o;
}

Bill bareBill()
{
    Bill b = samples::bill();
    for (Purchase &line : b.purchases) {
        line.sale = line.cost = std::nullopt;
        line.serial = line.wareId = std::nullopt;
        line.deliveryDate = line.modifiedDate = std::nullopt;
    }
    for (ExpenseItem &charge : b.services)
        charge.description.reset();
    b.payments = {barePayment()};
    b.billNumber = b.tableNumber = std::nullopt;
    b.discount.reset();
    b.dueDate = b.deliveryDate = std::nullopt;
    b.user.reset();
    b.type = b.orderType = std::nullopt;
    b.preBill = b.isReturned = b.takeaway = std::nullopt;
    // The payable is written as the bill's own total, never as a stored figure.
    b.storedPayable = b.payable();
    return b;
}

Order filledOrder()
{
    Order o = samples::order();
    o.takeaway.reset();
    for (Item &line : o.items)
        line.sortIndex = line.groupIndex = std::nullopt;
    return o;
}

Bill filledBill()
{
    Bill b = samples::bill();
    b.storedPayable = b.payable();
    return b;
}

Item filledItem()
{
    Item i = samples::item();
    i.sortIndex = i.groupIndex = std::nullopt;
    return i;
}

} // namespace

// Every record of a backup comes back from it as it was written, its optional fields
// absent or present.
TEST(BackupRoundTrip, RecordsComeBackAsTheyWereWritten)
{
    DB db;
    db.orders = {filledOrder(), bareOrder()};
    db.bills = {filledBill(), bareBill()};
    db.items = {filledItem(), bareItem()};
    db.wares = {samples::rawWare(), bareWare()};
    db.customers = QList<User>{samples::user().withoutCredential(), bareUser()};
    Note bareNote = samples::note();
    bareNote.noteId.reset();
    db.notes = QList<Note>{samples::note(), bareNote};
    db.expenses = QList<Payment>{samples::payment(), barePayment()};
    db.databaseId = QStringLiteral("id");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto written = BackupTools(true, QStringLiteral("trip"), false)
                             .writeArchive(std::make_shared<const BackupSnapshot>(BackupSnapshot::of(db)), dir.path());
    ASSERT_TRUE(written.path);
    const auto read = LoadBackupTools::read(*written.path);
    ASSERT_TRUE(read.db) << read.detail.toStdString();
    const DB &back = *read.db;
    const auto expectEach = [](const auto &got, const auto &want, const char *kind) {
        ASSERT_EQ(got.size(), want.size()) << kind;
        for (qsizetype i = 0; i < got.size(); ++i)
            EXPECT_TRUE(got[i] == want[i]) << kind << " " << i << (i ? " (bare)" : " (filled)") << "\n"
                                           << got[i].toJson().toStdString() << "\n"
                                           << want[i].toJson().toStdString();
    };
    expectEach(back.orders, db.orders, "order");
    expectEach(back.bills, db.bills, "bill");
    expectEach(back.items, db.items, "item");
    expectEach(back.wares, db.wares, "ware");
    expectEach(*back.customers, *db.customers, "customer");
    expectEach(*back.notes, *db.notes, "note");
    expectEach(*back.expenses, *db.expenses, "expense");
    EXPECT_EQ(back.databaseId, db.databaseId);
    // The thorough reader agrees.
    EXPECT_EQ(DB::fromJson(db.toJson()).toJson(), back.toJson());
}
