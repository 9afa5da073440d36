#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "constants/user_messages.h"
#include "models/bill.h"
#include "models/item.h"
#include "models/record_id.h"
#include "models/server_models/db.h"
#include "screens/backup_screen/services/backup_tools.h"
#include "services/yurn_boxes.h"
#include "shell_fixture.h"
#include "zip_reader.h"

namespace {

struct Snack {
    QString message;
    SnackType type;
};

// Captures the messages the writer shows.
struct BackupFixture : ::testing::Test {
    QTemporaryDir dir;
    QList<Snack> snacks;
    QObject context; // the reporting view: errors are shown only with one

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        UserMessages::setSnackSink([this](QObject *, const QString &m, SnackType t) { snacks.append({m, t}); });
    }
    void TearDown() override { UserMessages::setSnackSink({}); }

    void writeFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

QDateTime local(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

} // namespace

TEST(BackupToolsNames, StampAndArchiveNames)
{
    struct Case {
        bool quick;
        std::optional<QString> name;
        bool stamp;
        QDateTime when;
        QString expected;
    };
    const QList<Case> cases = {
        {true, std::nullopt, false, local(2024, 3, 1, 10, 5, 9), QStringLiteral("vemko-cafe-database.vcqsv")},
        {false, std::nullopt, false, local(2024, 3, 1, 10, 5, 9), QStringLiteral("vemko-cafe-full.vcqsv")},
        {false, QStringLiteral("shop"), true, local(2024, 3, 1, 10, 5, 9),
         QStringLiteral("shop-20240301-100509-full.vcqsv")},
        // Hours run from 00 to 23, so a night's archive sorts after the evening's.
        {true, QStringLiteral("b"), true, local(2024, 3, 1, 0, 15, 0), QStringLiteral("b-20240301-001500-database.vcqsv")},
        {true, QStringLiteral("b"), true, local(2024, 2, 29, 23, 59, 59), QStringLiteral("b-20240229-235959-database.vcqsv")},
        // The name the backup screen offers, stamped: as an exit backup is named.
        {true, QStringLiteral("vemko-cafe"), true, local(2025, 12, 31, 23, 59, 58),
         QStringLiteral("vemko-cafe-20251231-235958-database.vcqsv")},
    };
    for (const Case &c : cases) {
        BackupTools tools(c.quick, c.name, c.stamp, c.when);
        EXPECT_EQ(tools.zipFileName(), c.expected);
    }
    // The exit backup always carries its date and time.
    EXPECT_EQ(BackupTools::exitBackup(local(2025, 12, 31, 23, 59, 58)).zipFileName(),
              QStringLiteral("vemko-cafe-20251231-235958-database.vcqsv"));
    EXPECT_TRUE(BackupTools::exitBackup().quickBackup());
}

TEST_F(BackupFixture, QuickArchiveHoldsOnlyTheDataEntry)
{
    BackupTools tools(true, std::nullopt, false);
    const QByteArray json = R"({"orders":[],"databaseId":""})";
    const auto path = tools.createZipFile(json, &context, dir.path());
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, dir.path() + QStringLiteral("/vemko-cafe-database.vcqsv"));
    ZipReader zip(*path);
    ASSERT_TRUE(zip.ok);
    EXPECT_EQ(zip.names, QStringList{QStringLiteral("data-file.qsv")});
    EXPECT_EQ(zip.entry(QStringLiteral("data-file.qsv")), json);
    ASSERT_EQ(snacks.size(), 1);
    EXPECT_EQ(snacks[0].message, QStringLiteral("فایل پشتیبان با موفقیت ذخیره شد !"));
    EXPECT_EQ(snacks[0].type, SnackType::success);
    // Nothing but the archive is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("vemko-cafe-database.vcqsv")});
}

TEST_F(BackupFixture, FullArchiveHoldsTheImageTreesFirst)
{
    const QString items = dir.filePath(QStringLiteral("app/items"));
    const QString customers = dir.filePath(QStringLiteral("app/customers"));
    writeFile(items + QStringLiteral("/images/b.jpg"), "BB");
    writeFile(items + QStringLiteral("/images/a.jpg"), "A");
    QDir().mkpath(customers + QStringLiteral("/images"));
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);

    BackupTools tools(false, QStringLiteral("full"), false);
    tools.setImageFolders(items, customers);
    const auto path = tools.createZipFile("{}", &context, out);
    ASSERT_TRUE(path.has_value());
    ZipReader zip(*path);
    EXPECT_EQ(zip.names, (QStringList{QStringLiteral("items/images/"), QStringLiteral("items/images/a.jpg"),
                                      QStringLiteral("items/images/b.jpg"), QStringLiteral("customers/images/"),
                                      QStringLiteral("data-file.qsv")}));
    EXPECT_EQ(zip.entry(QStringLiteral("items/images/b.jpg")), QByteArray("BB"));
}

TEST_F(BackupFixture, FailedWriteReturnsNoPathAndKeepsTheEarlierArchive)
{
    // A folder that does not exist: nothing written, no path, the error message shown.
    BackupTools tools(true, std::nullopt, false);
    EXPECT_FALSE(tools.createZipFile("{}", &context, dir.filePath(QStringLiteral("gone"))).has_value());
    ASSERT_EQ(snacks.size(), 1);
    EXPECT_EQ(snacks[0].message, QStringLiteral("فایل پشتیبان ساخته نشد"));
    EXPECT_EQ(snacks[0].type, SnackType::error);

    // A good full archive, then a run of the same name that fails while reading an
    // image: the good archive stays as it was and no path is returned.
    const QString items = dir.filePath(QStringLiteral("items"));
    const QString customers = dir.filePath(QStringLiteral("customers"));
    writeFile(items + QStringLiteral("/images/x.jpg"), "X");
    QDir().mkpath(customers);
    BackupTools full(false, QStringLiteral("same"), false);
    full.setImageFolders(items, customers);
    const auto good = full.createZipFile("good", &context, dir.path());
    ASSERT_TRUE(good.has_value());
    // The image goes away after it was listed, before the archive is finished.
    full.setBeforeFinish([&] { QFile::remove(items + QStringLiteral("/images/x.jpg")); });
    EXPECT_FALSE(full.createZipFile("bad", &context, dir.path()).has_value());
    ZipReader kept(*good);
    ASSERT_TRUE(kept.ok);
    EXPECT_EQ(kept.entry(QStringLiteral("data-file.qsv")), QByteArray("good"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              QStringList{QStringLiteral("same-full.vcqsv")});
}

// ---------------------------------------------------------------- collecting from the boxes

namespace {

class BackupCollectTest : public shell_test::ShellTest {
protected:
    void putItem(const QString &category, const QDateTime &created, const QDateTime &modified)
    {
        auto item = std::make_shared<Item>();
        item->itemId = newRecordId();
        item->itemName = category + QStringLiteral(" item");
        item->category = category;
        item->createDate = DateTimes::fromQDateTime(created);
        item->modifiedDate = DateTimes::fromQDateTime(modified);
        YurnBoxes::getItem().put(item->itemId.toStdString(), item);
    }
    void putBill(const QDateTime &modified)
    {
        auto bill = std::make_shared<Bill>();
        bill->billId = newRecordId();
        bill->modifiedDate = DateTimes::fromQDateTime(modified);
        YurnBoxes::getBills().put(bill->billId.toStdString(), bill);
    }
    static QStringList itemCategories(const DB &db)
    {
        QStringList out;
        for (const Item &i : db.items)
            out << i.category;
        out.sort();
        return out;
    }
};

QDateTime day(int d, int h = 12, int m = 0, int s = 0) { return QDateTime(QDate(2025, 5, d), QTime(h, m, s), Qt::LocalTime); }

} // namespace

TEST_F(BackupCollectTest, CategoryFilter)
{
    putItem(QStringLiteral("drinks"), day(1), day(1));
    putItem(QStringLiteral("cakes"), day(1), day(1));
    putItem(QString(), day(1), day(1));
    BackupFilterOptions options;
    options.useCategoryFilter = true;
    // Nothing chosen filters nothing.
    EXPECT_EQ(itemCategories(BackupTools::collect(options)), (QStringList{"", "cakes", "drinks"}));
    options.itemCategories = {QStringLiteral("drinks")};
    EXPECT_EQ(itemCategories(BackupTools::collect(options)), QStringList{"drinks"});
}

TEST_F(BackupCollectTest, DateFilterKeepsWhatChangedFromTheDaysMidnight)
{
    putBill(day(10, 0, 0, 0));
    putBill(day(9, 23, 59, 59));
    putItem(QStringLiteral("created on the day"), day(10, 8), day(9, 8));
    putItem(QStringLiteral("old"), day(1), day(9, 8));
    BackupFilterOptions options;
    options.useDateFilter = true;
    options.fromDate = day(10, 17); // any time of the chosen day
    const DB db = BackupTools::collect(options);
    ASSERT_EQ(db.bills.size(), 1);
    EXPECT_EQ(DateTimes::toQDateTime(*db.bills[0].modifiedDate), day(10, 0, 0, 0));
    EXPECT_EQ(itemCategories(db), QStringList{"created on the day"});
}

TEST_F(BackupCollectTest, SectionsOffGiveEmptyListsAndNoFolderWritesNothing)
{
    putItem(QStringLiteral("drinks"), day(1), day(1));
    BackupFilterOptions options;
    options.toggleSelectAll(false);
    const JsonMap map = BackupTools::collect(options).toMap();
    for (const char *key : {"orders", "bills", "items", "wares", "customers", "notes", "expenses"})
        EXPECT_TRUE(map[key].is_array() && map[key].empty()) << key;

    QObject context;
    BackupTools tools(true);
    EXPECT_FALSE(tools.createBackup(&context, QString()).has_value());
    EXPECT_FALSE(tools.createBackup(&context, std::nullopt).has_value());
    EXPECT_EQ(snackTexts(), (QStringList{QStringLiteral("مسیر ذخیره‌سازی انتخاب نشده است!"),
                                         QStringLiteral("مسیر ذخیره‌سازی انتخاب نشده است!")}));
}
