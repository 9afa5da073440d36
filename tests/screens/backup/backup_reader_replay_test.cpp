// Replays truncated and mutated backup files through the reader and the image
// unpacker: whatever the bytes, nothing crashes, a failure comes back as a failure and
// nothing is written outside the target folder.

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "backup_test_support.h"
#include "screens/backup_screen/services/load_backup_tools.h"

using namespace backup_test;

namespace {

// Builds a small but filled container: one item, an order repeating that item, a customer and a
// payment. Both tests damage this text, so the cuts and changed bytes fall among nested lists,
// numbers and strings.
QByteArray sampleJson()
{
    DB db;
    Item item;
    item.itemId = QStringLiteral("i1");
    item.itemName = QStringLiteral("چای");
    item.imagePath = QStringLiteral("items/images/tea.jpg");
    item.tags = QStringList{QStringLiteral("گرم")};
    db.items = {item};
    Order order;
    order.orderId = QStringLiteral("o1");
    order.items = {item};
    order.billNumber = 7;
    db.orders = {order};
    User customer;
    customer.userId = QStringLiteral("c1");
    customer.phoneNumbers = QStringList{QStringLiteral("0912")};
    db.customers = QList<User>{customer};
    Payment p;
    p.paymentId = QStringLiteral("p1");
    p.amount = 1500;
    db.expenses = QList<Payment>{p};
    return db.toJson().toUtf8();
}

class ReplayTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    // Reads the bytes as each kind of backup file and unpacks them as an archive.
    void replay(const QByteArray &bytes, const QString &tag)
    {
        for (const char *ext : {"vcqsv", "json"}) {
            const QString file = dir.filePath(QStringLiteral("case.") + QLatin1String(ext));
            writeFile(file, bytes);
            // Only a result without a db must carry an error. Damaged bytes may still parse, so a
            // db with odd contents is accepted here.
            const auto r = LoadBackupTools::read(file);
            if (!r.db)
                EXPECT_FALSE(r.error.isEmpty()) << tag.toStdString();
        }
        // Nothing here empties app between replays, so a stray file keeps failing the later ones
        // too; the first tag reported is the case that wrote it.
        const QString app = dir.filePath(QStringLiteral("app"));
        const QString archive = dir.filePath(QStringLiteral("case.vcqsv"));
        LoadBackupTools::Limits limits;
        limits.maxEntry = 1 << 20;
        limits.maxTotal = 4 << 20;
        LoadBackupTools::unpackImages(archive, app, limits);
        // Lists the whole temporary folder rather than app alone, so an entry that climbs out of
        // app with ".." is seen as well.
        for (const QString &f : filesUnder(dir.path())) {
            const bool ok = f.startsWith(QLatin1String("app/items/")) || f.startsWith(QLatin1String("app/customers/"))
                            || f == QLatin1String("case.vcqsv") || f == QLatin1String("case.json");
            EXPECT_TRUE(ok) << tag.toStdString() << " wrote " << f.toStdString();
        }
    }
};

} // namespace

TEST_F(ReplayTest, TruncatedAndMutatedArchives)
{
    ASSERT_TRUE(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("source.zip"));
    writeArchive(source, {{"items/", {}, true},
                          {"items/images/", {}, true},
                          {"items/images/tea.jpg", pictureBytes(30)},
                          {"customers/images/c.png", pictureBytes(4, 2)},
                          {"data-file.qsv", sampleJson()}});
    const QByteArray good = readFile(source);
    // replay accepts only the two case files and the image folders, so a source.zip left here
    // would fail every replay.
    QFile::remove(source);
    ASSERT_FALSE(good.isEmpty());

    // The step is at least 1, or an archive under 97 bytes would never advance. With 970 bytes it
    // is 10: cuts at 0, 10, up to 960, never the whole file.
    for (qsizetype n = 0; n < good.size(); n += qMax<qsizetype>(1, good.size() / 97))
        replay(good.left(n), QStringLiteral("cut %1").arg(n));

    // The fixed seed repeats the same positions and values on each run, so a mutant's number is
    // enough to find it again.
    QRandomGenerator random(20240229);
    for (int i = 0; i < 250; ++i) {
        QByteArray mutant = good;
        // One to eight writes. Two may hit the same position or put back the value already there,
        // so a mutant can equal the good archive.
        const int flips = 1 + int(random.bounded(8));
        for (int f = 0; f < flips; ++f)
            mutant[qsizetype(random.bounded(quint32(mutant.size())))] = char(random.bounded(256));
        replay(mutant, QStringLiteral("mutant %1").arg(i));
    }
}

TEST_F(ReplayTest, MalformedContainers)
{
    ASSERT_TRUE(dir.isValid());
    const QByteArray json = sampleJson();
    // Valid JSON of the wrong shape, a number beyond double's range, a byte order mark, and deep
    // nesting both closed and unclosed. The last entry gives its length because it contains a zero
    // byte.
    QList<QByteArray> cases = {
        {},
        "{}",
        "null",
        "\"text\"",
        "{\"items\":null,\"customers\":null}",
        "{\"items\":{}}",
        "{\"items\":[1,2,3]}",
        "{\"items\":[{\"itemId\":5}]}",
        "{\"orders\":[{\"items\":\"x\"}]}",
        "{\"expenses\":[{\"amount\":1e999}]}",
        "{\"notes\":[{\"registrationDate\":\"not a date\"}]}",
        "{\"databaseId\":[]}",
        QByteArray("\xEF\xBB\xBF") + json,
        QByteArray(4096, '['),
        QByteArray(100000, '[') + QByteArray(100000, ']'),
        "{\"items\":[" + QByteArray(20000, '{'),
        QByteArray("\xff\xfe\x00\x01", 4),
    };
    for (qsizetype n = 0; n < json.size(); n += qMax<qsizetype>(1, json.size() / 61))
        cases << json.left(n);
    QRandomGenerator random(7);
    for (int i = 0; i < 200; ++i) {
        QByteArray mutant = json;
        mutant[qsizetype(random.bounded(quint32(mutant.size())))] = char(random.bounded(256));
        cases << mutant;
    }
    // In the tags, 0 to 16 are the fixed cases above, the cuts start at 17, and the last 200 are
    // mutants.
    for (int i = 0; i < cases.size(); ++i) {
        replay(cases[i], QStringLiteral("json %1").arg(i));
        // The same text as the data entry of an archive.
        const QString archive = dir.filePath(QStringLiteral("wrapped.zip"));
        // replay stores the bare text under the archive extension, so only this wrapping carries
        // it inside a well-formed archive.
        writeArchive(archive, {{"data-file.qsv", cases[i]}});
        const auto r = LoadBackupTools::read(archive);
        if (!r.db)
            EXPECT_FALSE(r.error.isEmpty());
        // Must go before the next replay, which does not accept this name.
        QFile::remove(archive);
    }
}
