#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "../shell_fixture.h"
#include "backup_test_support.h"
#include "models/bug.h"
#include "models/category.h"
#include "models/item.h"
#include "models/order.h"
#include "providers/app_providers.h"
#include "providers/ware_provider.h"
#include "screens/backup_screen/services/backup_jobs.h"
#include "screens/backup_screen/services/backup_tools.h"
#include "screens/backup_screen/services/load_backup_tools.h"
#include "services/address.h"
#include "services/yurn_boxes.h"

using namespace backup_test;

namespace {

class LoadBackupTest : public shell_test::ShellTest {
protected:
    QString appFolder() const { return *Address::appDirectory(); }
    QString path(const QString &name) const { return dir.filePath(name); }
    QObject context;
};

// One kind of record as the merge sees it: store one, put one into a container, and
// read back the field that tells the versions apart.
struct Kind {
    const char *name;
    std::function<void(const QString &id, const QString &label)> store;
    std::function<void(DB &db, const QString &id, const QString &label)> add;
    std::function<QString(const QString &id)> label; // "" when absent
    std::function<int()> count;
};

template <class R, class F>
QString labelIn(yurn::Box<R> box, const QString &id, QString F::*field)
{
    const auto r = box.get(id.toStdString());
    return r ? (*r).*field : QString();
}

QList<Kind> kinds()
{
    return {
        {"wares",
         [](const QString &id, const QString &l) {
             auto r = std::make_shared<RawWare>();
             r->wareId = id;
             r->wareName = l;
             YurnBoxes::getRawWare().put(id.toStdString(), r);
         },
         [](DB &db, const QString &id, const QString &l) {
             RawWare r;
             r.wareId = id;
             r.wareName = l;
             db.wares.append(r);
         },
         [](const QString &id) { return labelIn(YurnBoxes::getRawWare(), id, &RawWare::wareName); },
         [] { return int(YurnBoxes::getRawWare().length()); }},
        {"items",
         [](const QString &id, const QString &l) {
             auto r = std::make_shared<Item>();
             r->itemId = id;
             r->itemName = l;
             YurnBoxes::getItem().put(id.toStdString(), r);
         },
         [](DB &db, const QString &id, const QString &l) {
             Item r;
             r.itemId = id;
             r.itemName = l;
             db.items.append(r);
         },
         [](const QString &id) { return labelIn(YurnBoxes::getItem(), id, &Item::itemName); },
         [] { return int(YurnBoxes::getItem().length()); }},
        {"customers",
         [](const QString &id, const QString &l) {
             auto r = std::make_shared<User>();
             r->userId = id;
             r->userType = l;
             YurnBoxes::getCustomers().put(id.toStdString(), r);
         },
         [](DB &db, const QString &id, const QString &l) {
             User r;
             r.userId = id;
             r.userType = l;
             db.customers->append(r);
         },
         [](const QString &id) { return labelIn(YurnBoxes::getCustomers(), id, &User::userType); },
         [] { return int(YurnBoxes::getCustomers().length()); }},
        {"bills",
         [](const QString &id, const QString &l) {
             auto r = std::make_shared<Bill>();
             r->billId = id;
             r->description = l;
             YurnBoxes::getBills().put(id.toStdString(), r);
         },
         [](DB &db, const QString &id, const QString &l) {
             Bill r;
             r.billId = id;
             r.description = l;
             db.bills.append(r);
         },
         [](const QString &id) { return labelIn(YurnBoxes::getBills(), id, &Bill::description); },
         [] { return int(YurnBoxes::getBills().length()); }},
        {"orders",
         [](const QString &id, const QString &l) {
             auto r = std::make_shared<Order>();
             r->orderId = id;
             r->description = l;
             Item line;
             line.itemName = l + QStringLiteral(" line");
             r->items = {line};
             YurnBoxes::getOrders().put(id.toStdString(), r);
         },
         [](DB &db, const QString &id, const QString &l) {
             Order r;
             r.orderId = id;
             r.description = l;
             db.orders.append(r);
         },
         [](const QString &id) {
             const auto r = YurnBoxes::getOrders().get(id.toStdString());
             // The whole record is replaced: an old line would show here.
             return r ? r->description.value_or(QString()) + QString::number(r->items.size()) : QString();
         },
         [] { return int(YurnBoxes::getOrders().length()); }},
        {"notes",
         [](const QString &id, const QString &l) {
             auto r = std::make_shared<Note>();
             r->noteId = id;
             r->title = l;
             YurnBoxes::getNotes().put(id.toStdString(), r);
         },
         [](DB &db, const QString &id, const QString &l) {
             Note r;
             r.noteId = id;
             r.title = l;
             db.notes->append(r);
         },
         [](const QString &id) { return labelIn(YurnBoxes::getNotes(), id, &Note::title); },
         [] { return int(YurnBoxes::getNotes().length()); }},
        {"expenses",
         [](const QString &id, const QString &l) {
             auto r = std::make_shared<Payment>();
             r->paymentId = id;
             r->method = l;
             YurnBoxes::getExpenses().put(id.toStdString(), r);
         },
         [](DB &db, const QString &id, const QString &l) {
             Payment r;
             r.paymentId = id;
             r.method = l;
             db.expenses->append(r);
         },
         [](const QString &id) {
             const auto r = YurnBoxes::getExpenses().get(id.toStdString());
             return r ? r->method.value_or(QString()) : QString();
         },
         [] { return int(YurnBoxes::getExpenses().length()); }},
    };
}

} // namespace

// ------------------------------------------------------------------------------ merge

TEST_F(LoadBackupTest, MergeReplacesAddsAndKeepsForEveryKind)
{
    DB db;
    for (const Kind &k : kinds()) {
        k.store(QStringLiteral("A"), QStringLiteral("old"));
        k.store(QStringLiteral("C"), QStringLiteral("kept"));
        k.add(db, QStringLiteral("A"), QStringLiteral("new"));
        k.add(db, QStringLiteral("B"), QStringLiteral("added"));
    }
    // Written as the plain JSON container, read back and restored twice.
    writeFile(path("backup.json"), db.toJson().toUtf8());
    for (int round = 0; round < 2; ++round) {
        const auto read = LoadBackupTools::readBackupFile(&context, path("backup.json"));
        ASSERT_TRUE(read.has_value());
        const auto report = LoadBackupTools::restoreSelectedItems(&context, *read, path("backup.json"));
        EXPECT_TRUE(report.ok) << report.error.toStdString();
        EXPECT_EQ(report.records, 14);
        for (const Kind &k : kinds()) {
            SCOPED_TRACE(k.name);
            const bool orders = QByteArray(k.name) == "orders";
            EXPECT_EQ(k.label(QStringLiteral("A")), orders ? QStringLiteral("new0") : QStringLiteral("new"));
            EXPECT_EQ(k.label(QStringLiteral("B")), orders ? QStringLiteral("added0") : QStringLiteral("added"));
            EXPECT_EQ(k.label(QStringLiteral("C")), orders ? QStringLiteral("kept1") : QStringLiteral("kept"));
            EXPECT_EQ(k.count(), 3);
        }
    }
    EXPECT_EQ(snackTexts(), QStringList(2, LoadBackupTools::restoreSuccess));
}

TEST_F(LoadBackupTest, MergeSkipsRecordsWhoseIdCannotBeAKey)
{
    DB db;
    Item empty;
    Item longId;
    longId.itemId = QString(300, QLatin1Char('x'));
    Item good;
    good.itemId = QStringLiteral("good");
    db.items = {empty, longId, good};
    const auto report = LoadBackupTools::mergeRecords(db);
    EXPECT_EQ(report.records, 1);
    EXPECT_EQ(report.skippedRecords, 2);
    EXPECT_EQ(YurnBoxes::getItem().length(), 1u);
}

TEST_F(LoadBackupTest, RestoreNotifiesEachBoxOnceAndReloadsCategories)
{
    DB db;
    for (int i = 0; i < 50; ++i) {
        Item item;
        item.itemId = QStringLiteral("i%1").arg(i);
        item.category = QStringLiteral("نوشیدنی");
        db.items.append(item);
    }
    int itemEvents = 0;
    auto listenable = YurnBoxes::getItem().listenable();
    const int id = listenable.addListener([&] { ++itemEvents; });
    LoadBackupTools::restoreSelectedItems(&context, db, std::nullopt);
    testing_store::drainEvents();
    listenable.removeListener(id);
    EXPECT_EQ(YurnBoxes::getItem().length(), 50u);
    EXPECT_EQ(itemEvents, 1);
    EXPECT_TRUE(AppProviders::ware().findCategory(QStringLiteral("نوشیدنی"), false).has_value());
}

// A restore of 2,500 orders goes a bounded batch at a time: its box file cut from outside
// inside the last batch costs that batch alone at the next start, not the restore.
TEST_F(LoadBackupTest, ARestoreCutFromOutsideLosesAtMostOneBatch)
{
    DB db;
    for (int i = 0; i < 2500; ++i) {
        Order order;
        order.orderId = QStringLiteral("o%1").arg(i, 4, 10, QLatin1Char('0'));
        order.description = QStringLiteral("سفارش %1").arg(i);
        db.orders.append(order);
    }
    EXPECT_EQ(LoadBackupTools::mergeRecords(db).records, 2500);
    testing_store::drainEvents();
    StartUp::shutdown();
    AppProviders::reset();
    QFile file(QDir(storeFolder()).filePath(QStringLiteral("order_db.yurn")));
    ASSERT_TRUE(file.resize(file.size() - 100));
    ASSERT_TRUE(startUp.run()) << startUp.stopMessageEnglish().toStdString();
    ASSERT_EQ(YurnBoxes::getOrders().length(), 2000u);
    EXPECT_EQ(YurnBoxes::getOrders().get("o1999")->description, QStringLiteral("سفارش 1999"));
}

// ------------------------------------------------------------------------------ reading

TEST_F(LoadBackupTest, ReadRefusesWhatIsNoBackupWithItsReason)
{
    DB db;
    Item item;
    item.itemId = QStringLiteral("x");
    db.items = {item};
    const QByteArray json = db.toJson().toUtf8();
    writeArchive(path("good.vcqsv"), {{"items/", {}, true}, {"data-file.qsv", json}});
    writeArchive(path("nested.vcqsv"), {{"x/data-file.qsv", json}});
    writeArchive(path("archive.qsv"), {{"data-file.qsv", json}});
    writeFile(path("plain.json"), json);
    writeFile(path("notzip.vcqsv"), json);
    writeFile(path("notes.txt"), json);
    writeFile(path("array.json"), "[1,2]");
    writeFile(path("broken.json"), "{\"items\":[");
    writeFile(path("badrecord.json"), "{\"items\":[{\"sale\":\"cheap\"}]}");
    QByteArray cut = readFile(path("good.vcqsv"));
    cut.chop(cut.size() / 2);
    writeFile(path("cut.vcqsv"), cut);
    QDir().mkpath(path("folder.zip"));

    struct Case {
        const char *file;
        bool ok;
        QString error;
    };
    const QList<Case> cases = {
        {"good.vcqsv", true, {}},
        {"archive.qsv", true, {}}, // the signature wins over a data-file extension
        {"plain.json", true, {}},
        {"nested.vcqsv", false, LoadBackupTools::dataEntryMissing},
        {"notzip.vcqsv", false, LoadBackupTools::notAnArchive},
        {"notes.txt", false, LoadBackupTools::unknownFormat},
        {"array.json", false, LoadBackupTools::notAContainer},
        {"broken.json", false, LoadBackupTools::notAContainer},
        {"badrecord.json", false, LoadBackupTools::notAContainer},
        {"cut.vcqsv", false, LoadBackupTools::damagedArchive},
        {"missing.vcqsv", false, LoadBackupTools::unreadableFile},
        {"folder.zip", false, LoadBackupTools::unreadableFile},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const auto r = LoadBackupTools::read(path(QString::fromLatin1(c.file)));
        EXPECT_EQ(r.db.has_value(), c.ok) << r.detail.toStdString();
        EXPECT_EQ(r.error, c.error);
        if (c.ok) {
            ASSERT_EQ(r.db->items.size(), 1);
            EXPECT_EQ(r.db->items[0].itemId, QStringLiteral("x"));
        }
    }

    // The screen's entry point reports a failure as one, never as a success.
    snacks.clear();
    EXPECT_FALSE(LoadBackupTools::readBackupFile(&context, path("nested.vcqsv")).has_value());
    EXPECT_EQ(snackTexts(), QStringList{LoadBackupTools::readErrorTitle});
    bool found = false;
    for (const auto &bug : YurnBoxes::getBugs().values())
        found = found || bug->errorText.value_or(QString()).contains(LoadBackupTools::dataEntryMissing);
    EXPECT_TRUE(found);
}

TEST_F(LoadBackupTest, ContainerWithoutLaterKeysRestoresTheRest)
{
    writeFile(path("old.json"), R"({"items":[{"itemId":"i1","itemName":"چای"}],"orders":[]})");
    const auto db = LoadBackupTools::readBackupFile(&context, path("old.json"));
    ASSERT_TRUE(db.has_value());
    EXPECT_TRUE(LoadBackupTools::restoreSelectedItems(&context, *db, path("old.json")).ok);
    ASSERT_TRUE(YurnBoxes::getItem().get("i1"));
    EXPECT_EQ(YurnBoxes::getItem().get("i1")->itemName, QStringLiteral("چای"));
}

// ------------------------------------------------------------------------------ hostile archives

TEST(LoadBackupEntryNames, OnlyEntriesUnderTheImageFoldersAreUnpacked)
{
    const QList<QPair<QString, QString>> cases = {
        {"items/images/a.jpg", "items/images/a.jpg"},
        {"customers/images/c.png", "customers/images/c.png"},
        {"items\\images\\w.jpg", "items/images/w.jpg"},
        {"items/../../evil", ""},
        {"items\\..\\evil", ""},
        {"items/./a.jpg", ""},
        {"items//a.jpg", ""},
        {"/etc/x", ""},
        {"\\etc\\x", ""},
        {"C:\\x", ""},
        {"c:/items/x", ""},
        {"items/a.jpg:stream", ""},
        {"db/shop_db.yurn", ""},
        {"itemsx/a.jpg", ""},
        {"items", ""},
        {"data-file.qsv", ""},
        {"items/a\nb.jpg", ""},
        {"", ""},
    };
    for (const auto &[name, expected] : cases) {
        const auto got = LoadBackupTools::safeImageEntry(name);
        EXPECT_EQ(got.value_or(QString()), expected) << name.toStdString();
    }
}

TEST_F(LoadBackupTest, HostileArchiveWritesNothingOutsideTheProgramFolders)
{
    DB db;
    Item item;
    item.itemId = QStringLiteral("i1");
    item.imagePath = QStringLiteral("C:\\Users\\someone\\Documents\\vemko-cafe\\items\\images\\a.jpg");
    db.items = {item};
    const QByteArray picture = pictureBytes(4);
    writeArchive(path("hostile.vcqsv"),
                 {{"items/", {}, true},
                  {"items/images/", {}, true},
                  {"items/images/a.jpg", picture},
                  {"items/../../evil", "evil"},
                  {"items/../../../evil2", "evil"},
                  {"/tmp/evil-absolute", "evil"},
                  {"C:\\evil", "evil"},
                  {"items/images/link", "/etc/passwd", false, true},
                  {"../evil3", "evil"},
                  {"db/item_db.yurn", "evil"},
                  {"customers/images/c.png", pictureBytes(3, 2)},
                  {"data-file.qsv", db.toJson().toUtf8()}});
    const QStringList before = filesUnder(dir.path());

    const auto read = LoadBackupTools::readBackupFile(&context, path("hostile.vcqsv"));
    ASSERT_TRUE(read.has_value());
    const auto report = LoadBackupTools::restoreSelectedItems(&context, *read, path("hostile.vcqsv"));
    EXPECT_TRUE(report.ok) << report.error.toStdString();
    EXPECT_EQ(report.images.written, 2);
    EXPECT_EQ(report.images.skipped, 7) << report.images.skippedNames.join(QLatin1Char('|')).toStdString();

    // The new files are the two images, inside the program's folder.
    QStringList added;
    for (const QString &f : filesUnder(dir.path()))
        if (!before.contains(f))
            added << f;
    const QString app = QDir(dir.path()).relativeFilePath(appFolder());
    for (const QString &f : added) {
        if (f.endsWith(QLatin1String(".lock")) || f.contains(QLatin1String("/db/")))
            continue; // the store's own files
        EXPECT_TRUE(f == app + "/items/images/a.jpg" || f == app + "/customers/images/c.png") << f.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(appFolder() + "/items/images/link"));
    EXPECT_FALSE(QFileInfo::exists(QDir(appFolder()).filePath("../evil")));
    EXPECT_FALSE(QFileInfo::exists("/tmp/evil-absolute"));
    EXPECT_EQ(readFile(appFolder() + "/items/images/a.jpg"), picture);
    // The restored item's foreign path points at the unpacked picture.
    EXPECT_EQ(YurnBoxes::getItem().get("i1")->imagePath, *Address::itemsImage() + "/a.jpg");
}

TEST_F(LoadBackupTest, OversizedEntriesAreSkipped)
{
    const QByteArray small = pictureBytes(3), big = pictureBytes(40), fits = pictureBytes(15, 2),
                     overTotal = pictureBytes(16, 3);
    ASSERT_LT(small.size() + fits.size(), 1000);
    ASSERT_GT(big.size(), 1000);
    ASSERT_LT(overTotal.size(), 1000);
    ASSERT_GT(small.size() + fits.size() + overTotal.size(), 1500);
    writeArchive(path("bomb.zip"), {{"items/images/small.jpg", small},
                                    {"items/images/big.jpg", big},
                                    {"items/images/fits.jpg", fits},
                                    {"items/images/over-total.jpg", overTotal},
                                    {"data-file.qsv", "{}"}});
    LoadBackupTools::Limits limits;
    limits.maxEntry = 1000;
    limits.maxTotal = 1500;
    const QString app = path("app");
    const auto report = LoadBackupTools::unpackImages(path("bomb.zip"), app, limits);
    EXPECT_FALSE(report.error.has_value());
    EXPECT_EQ(report.written, 2);
    EXPECT_EQ(report.skipped, 2);
    EXPECT_EQ(filesUnder(app), (QStringList{"items/images/fits.jpg", "items/images/small.jpg"}));
}

TEST_F(LoadBackupTest, AnEntryIsNeverWrittenThroughALinkInTheProgramFolder)
{
    const QString outside = path("outside");
    QDir().mkpath(outside);
    const QString app = path("app");
    QDir().mkpath(app + "/items");
    ASSERT_TRUE(QFile::link(outside, app + "/items/images"));
    writeArchive(path("x.zip"), {{"items/images/a.jpg", pictureBytes(2)}, {"data-file.qsv", "{}"}});
    const auto report = LoadBackupTools::unpackImages(path("x.zip"), app);
    EXPECT_EQ(report.written, 0);
    EXPECT_EQ(report.skipped, 1);
    EXPECT_TRUE(filesUnder(outside).isEmpty());
}

// ------------------------------------------------------------------------------ image paths

TEST_F(LoadBackupTest, ImagePathsOfRestoredRecordsOnly)
{
    const QString images = *Address::itemsImage();
    writeFile(images + "/here.jpg", "H");
    writeFile(path("elsewhere/own.jpg"), "O");
    auto untouched = std::make_shared<Item>();
    untouched->itemId = QStringLiteral("stored");
    untouched->imagePath = QStringLiteral("/nowhere/stored.jpg");
    YurnBoxes::getItem().put("stored", untouched);

    struct Case {
        const char *id;
        std::optional<QString> path;
        std::optional<QString> expected;
    };
    const QList<Case> cases = {
        {"existing", path("elsewhere/own.jpg"), path("elsewhere/own.jpg")},
        {"foreign", QStringLiteral("D:\\shop\\items\\images\\here.jpg"), images + "/here.jpg"},
        {"lost", QStringLiteral("/old/machine/lost.jpg"), std::nullopt},
        {"none", std::nullopt, std::nullopt},
        {"empty", QString(), std::nullopt},
    };
    DB db;
    for (const Case &c : cases) {
        Item item;
        item.itemId = QString::fromLatin1(c.id);
        item.imagePath = c.path;
        db.items.append(item);
    }
    User customer;
    customer.userId = QStringLiteral("cu");
    customer.image = QStringLiteral("c:/x/customers/images/face.png");
    writeFile(*Address::customersImage() + "/face.png", "F");
    db.customers = QList<User>{customer};

    ASSERT_TRUE(LoadBackupTools::restoreSelectedItems(&context, db, std::nullopt).ok);
    for (const Case &c : cases)
        EXPECT_EQ(YurnBoxes::getItem().get(c.id)->imagePath, c.expected) << c.id;
    EXPECT_EQ(YurnBoxes::getItem().get("stored")->imagePath, QStringLiteral("/nowhere/stored.jpg"));
    // A customer's picture points at the restored file by its name (as the program keeps it).
    EXPECT_EQ(YurnBoxes::getCustomers().get("cu")->image, QStringLiteral("face.png"));
    EXPECT_EQ(LoadBackupTools::extractFileName(QStringLiteral("a\\b/c.jpg")), QStringLiteral("c.jpg"));
    EXPECT_EQ(LoadBackupTools::extractFileName(QStringLiteral("a/b/")), QStringLiteral("b"));
    EXPECT_EQ(LoadBackupTools::extractFileName(QString()), QString());
}

// ------------------------------------------------------------------------------ round trip

namespace {

// The records of a box, each by its JSON text (readable when a test fails) and whole.
template <class R>
struct Snapshot {
    std::vector<std::string> json;
    std::vector<R> records;
    bool operator==(const Snapshot &) const = default;
};

template <class R>
Snapshot<R> snapshot(yurn::Box<R> box)
{
    Snapshot<R> out;
    for (const auto &r : box.values()) {
        out.json.push_back(r->toJson().toStdString());
        out.records.push_back(*r);
    }
    return out;
}

// The records as the backup's JSON carries them (a record's reader gives its own
// defaults for what its JSON leaves out).
template <class R>
Snapshot<R> asCarried(yurn::Box<R> box)
{
    Snapshot<R> out;
    for (const auto &r : box.values()) {
        const R copy = R::fromJson(r->toJson());
        out.json.push_back(copy.toJson().toStdString());
        out.records.push_back(copy);
    }
    return out;
}

// Puts every record of the box again the way a restore puts them, so the records in memory
// are those the box keeps (whole milliseconds), as a restore gives them back.
template <class R>
void keptByTheBox(yurn::Box<R> box)
{
    std::vector<std::pair<yurn::Key, std::shared_ptr<R>>> entries;
    for (const yurn::Key &k : box.keys())
        entries.emplace_back(k, std::make_shared<R>(*box.get(k)));
    box.putAllKeepEncoded(entries);
}

template <class R>
void PrintTo(const Snapshot<R> &s, std::ostream *os)
{
    for (const std::string &j : s.json)
        *os << j << "\n";
}

void clearBoxes()
{
    YurnBoxes::getRawWare().clear();
    YurnBoxes::getItem().clear();
    YurnBoxes::getCustomers().clear();
    YurnBoxes::getBills().clear();
    YurnBoxes::getOrders().clear();
    YurnBoxes::getNotes().clear();
    YurnBoxes::getExpenses().clear();
}

} // namespace

TEST_F(LoadBackupTest, FullBackupRestoredIntoAnEmptyStoreGivesEqualRecordsAndImages)
{
    const QString itemImages = *Address::itemsImage();
    const QString customerImages = *Address::customersImage();
    const QByteArray tea = pictureBytes(5), ali = pictureBytes(6, 2);
    writeFile(itemImages + "/tea.jpg", tea);
    writeFile(customerImages + "/ali.png", ali);
    for (const Kind &k : kinds())
        k.store(QStringLiteral("id-") + k.name, QStringLiteral("v"));
    auto item = YurnBoxes::getItem().get("id-items");
    item->imagePath = itemImages + "/tea.jpg";
    item->category = QStringLiteral("گرم");
    YurnBoxes::getItem().put("id-items", std::make_shared<Item>(*item));
    auto customer = YurnBoxes::getCustomers().get("id-customers");
    customer->image = QStringLiteral("ali.png"); // kept by its file name
    YurnBoxes::getCustomers().put("id-customers", std::make_shared<User>(*customer));
    auto expense = YurnBoxes::getExpenses().get("id-expenses");
    expense->chequeDate = DateTimes::fromQDateTime(at(3));
    YurnBoxes::getExpenses().put("id-expenses", std::make_shared<Payment>(*expense));

    keptByTheBox(YurnBoxes::getRawWare());
    keptByTheBox(YurnBoxes::getItem());
    keptByTheBox(YurnBoxes::getCustomers());
    keptByTheBox(YurnBoxes::getBills());
    keptByTheBox(YurnBoxes::getOrders());
    keptByTheBox(YurnBoxes::getNotes());
    keptByTheBox(YurnBoxes::getExpenses());
    const auto wares = asCarried(YurnBoxes::getRawWare());
    const auto items = asCarried(YurnBoxes::getItem());
    const auto customers = asCarried(YurnBoxes::getCustomers());
    const auto bills = asCarried(YurnBoxes::getBills());
    const auto orders = asCarried(YurnBoxes::getOrders());
    const auto notes = asCarried(YurnBoxes::getNotes());
    const auto expenses = asCarried(YurnBoxes::getExpenses());

    const QString out = path("out");
    QDir().mkpath(out);
    const auto archive = BackupTools(false, QStringLiteral("round"), false).createBackup(&context, out);
    ASSERT_TRUE(archive.has_value());

    clearBoxes();
    QDir(*Address::itemsDirectory()).removeRecursively();
    QDir(*Address::customersDirectory()).removeRecursively();

    const auto read = LoadBackupTools::readBackupFile(&context, *archive);
    ASSERT_TRUE(read.has_value());
    const auto report = LoadBackupTools::restoreSelectedItems(&context, *read, *archive);
    ASSERT_TRUE(report.ok) << report.error.toStdString();
    EXPECT_EQ(report.images.written, 2);
    EXPECT_EQ(report.images.skipped, 0);

    EXPECT_EQ(snapshot(YurnBoxes::getRawWare()), wares);
    EXPECT_EQ(snapshot(YurnBoxes::getItem()), items);
    EXPECT_EQ(snapshot(YurnBoxes::getCustomers()), customers);
    EXPECT_EQ(snapshot(YurnBoxes::getBills()), bills);
    EXPECT_EQ(snapshot(YurnBoxes::getOrders()), orders);
    EXPECT_EQ(snapshot(YurnBoxes::getNotes()), notes);
    EXPECT_EQ(snapshot(YurnBoxes::getExpenses()), expenses);
    EXPECT_EQ(readFile(itemImages + "/tea.jpg"), tea);
    EXPECT_EQ(readFile(customerImages + "/ali.png"), ali);
}

// A take-away order that still carries a table number comes back take-away, beside one
// served at its table: the backup carries the mark, and the restore reads it.
TEST_F(LoadBackupTest, ATakeAwayOrderWithATableNumberComesBackTakeAway)
{
    for (const auto &[id, takeaway] : std::vector<std::pair<const char *, bool>>{{"away", true}, {"seated", false}}) {
        auto o = std::make_shared<Order>();
        o->orderId = QString::fromLatin1(id);
        o->tableNumber = 6;
        o->takeaway = takeaway;
        Item line;
        line.itemName = QStringLiteral("چای");
        line.quantity = 1;
        o->items = {line};
        YurnBoxes::getOrders().put(std::string(id), o);
    }
    keptByTheBox(YurnBoxes::getOrders()); // held as stored, as after a start
    const QString out = path("out");
    QDir().mkpath(out);
    const auto archive = BackupTools(false, QStringLiteral("away"), false).createBackup(&context, out);
    ASSERT_TRUE(archive.has_value());
    clearBoxes();
    const auto read = LoadBackupTools::readBackupFile(&context, *archive);
    ASSERT_TRUE(read.has_value());
    const auto report = LoadBackupTools::restoreSelectedItems(&context, *read, *archive);
    ASSERT_TRUE(report.ok) << report.error.toStdString();
    const auto away = YurnBoxes::getOrders().get("away");
    const auto seated = YurnBoxes::getOrders().get("seated");
    ASSERT_TRUE(away && seated);
    EXPECT_TRUE(away->takeaway.value_or(false));
    EXPECT_EQ(away->tableNumber, 6);
    EXPECT_FALSE(seated->takeaway.value_or(false));
    EXPECT_EQ(seated->tableNumber, 6);
}

// ------------------------------------------------------------------------------ jobs off the window's thread

TEST_F(LoadBackupTest, JobsWriteReadAndRestoreOffTheWindowThread)
{
    const QByteArray picture = pictureBytes(4);
    writeFile(*Address::itemsImage() + "/j.jpg", picture);
    for (const Kind &k : kinds())
        k.store(QStringLiteral("job"), QStringLiteral("v"));
    const QString out = path("jobs");
    QDir().mkpath(out);

    BackupJob backup;
    QSignalSpy written(&backup, &BackupJob::finished);
    ASSERT_TRUE(backup.start(BackupTools(false, QStringLiteral("job"), false), out));
    ASSERT_TRUE(written.wait(20000));
    const auto archive = written.at(0).at(0).value<std::optional<QString>>();
    ASSERT_TRUE(archive.has_value());
    EXPECT_TRUE(snackTexts().contains(QStringLiteral("فایل پشتیبان با موفقیت ذخیره شد !")));

    clearBoxes();
    ReadBackupJob reader;
    QSignalSpy readDone(&reader, &ReadBackupJob::finished);
    reader.start(*archive);
    ASSERT_TRUE(readDone.wait(20000));
    const auto result = readDone.at(0).at(0).value<std::shared_ptr<LoadBackupTools::ReadResult>>();
    ASSERT_TRUE(result && result->db);

    RestoreJob restore;
    QSignalSpy restored(&restore, &RestoreJob::finished);
    restore.start(*result->db, *archive);
    ASSERT_TRUE(restored.wait(20000));
    for (const Kind &k : kinds())
        EXPECT_EQ(k.label(QStringLiteral("job")), QByteArray(k.name) == "orders" ? "v1" : "v") << k.name;
    EXPECT_EQ(readFile(*Address::itemsImage() + "/j.jpg"), picture);

    // No folder: nothing starts, the writer's warning shows.
    BackupJob none;
    EXPECT_FALSE(none.start(BackupTools(true), std::nullopt));
    EXPECT_EQ(snacks.last().message, QStringLiteral("مسیر ذخیره‌سازی انتخاب نشده است!"));
}

// ------------------------------------------------------------------------------ names

TEST(BackupNames, TypedNamesThatCannotNameAFileAreRefused)
{
    const QList<QPair<QString, bool>> cases = {
        {QStringLiteral("vemko-cafe"), true},
        {QStringLiteral("پشتیبان شب"), true},
        {QStringLiteral(" blanks kept "), true},
        {QString(), true},
        {QStringLiteral("a/b"), false},
        {QStringLiteral("a\\b"), false},
        {QStringLiteral("..") , false},
        {QStringLiteral("x:y"), false},
        {QStringLiteral("what?"), false},
        {QStringLiteral("tab\there"), false},
        {QStringLiteral("a*b"), false},
        {QStringLiteral("<a>"), false},
        {QStringLiteral("a|b"), false},
        {QStringLiteral("a\"b"), false},
    };
    for (const auto &[name, ok] : cases)
        EXPECT_EQ(!BackupTools::nameError(name).has_value(), ok) << name.toStdString();
}

// ------------------------------------------------------------------------------ the exit backup

TEST_F(LoadBackupTest, ExitBackupHoldsOneDataEntryWithTheContainerKeys)
{
    const QString out = path("exit");
    QDir().mkpath(out);
    const QDateTime when(QDate(2025, 1, 2), QTime(0, 30, 5), Qt::LocalTime);
    const auto archive = BackupTools::exitBackup(when).createBackup(&context, out);
    ASSERT_TRUE(archive.has_value());
    EXPECT_EQ(QFileInfo(*archive).fileName(), QStringLiteral("vemko-cafe-20250102-003005-database.vcqsv"));
    int code = 0;
    zip_t *zip = zip_open(QFile::encodeName(*archive).constData(), ZIP_RDONLY, &code);
    ASSERT_NE(zip, nullptr);
    ASSERT_EQ(zip_get_num_entries(zip, 0), 1);
    EXPECT_STREQ(zip_get_name(zip, 0, 0), "data-file.qsv");
    zip_stat_t st;
    ASSERT_EQ(zip_stat_index(zip, 0, 0, &st), 0);
    QByteArray bytes(qsizetype(st.size), '\0');
    zip_file_t *f = zip_fopen_index(zip, 0, 0);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(zip_fread(f, bytes.data(), st.size), zip_int64_t(st.size));
    zip_fclose(f);
    zip_discard(zip);
    const JsonMap map = JsonMap::parse(bytes.toStdString());
    QStringList keys;
    for (auto it = map.begin(); it != map.end(); ++it)
        keys << QString::fromStdString(it.key());
    EXPECT_EQ(keys, (QStringList{"orders", "bills", "items", "wares", "customers", "notes", "expenses", "databaseId"}));
}
