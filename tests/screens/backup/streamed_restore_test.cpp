// A restore as the restore screen does it: the file is read once for the preview, which
// keeps rows and no record, and read again for the merge, which writes the chosen records
// a batch at a time; a file that is no longer the one previewed writes nothing.
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "../shell_fixture.h"
#include "streamed_restore_fixture.h"
#include "backup_test_support.h"
#include "screens/backup_screen/services/backup_tools.h"
#include "screens/backup_screen/services/load_backup_tools.h"
#include "screens/backup_screen/load_backup_screen.h"
#include "screens/backup_screen/services/restore_selection.h"
#include "services/yurn_boxes.h"
#include "window_input.h"
#include "../../yurn/engine_test_support.h"

#include <QProgressDialog>

using namespace backup_test;

using namespace streamed_restore;

TEST_F(StreamedRestoreTest, ALargeArchiveComesBackThroughThePreviewAndTheMerge)
{
    fillStore(QStringLiteral("backed-up"));
    const QString archive = backup(QStringLiteral("large"));
    ASSERT_FALSE(archive.isEmpty());
    // The record as the box keeps it (whole milliseconds), which is what a restore gives
    // back: put once more in the way the merge puts, then read.
    YurnBoxes::getOrders().putAllKeepEncoded(
        {{yurn::Key("order-7"), std::make_shared<Order>(*YurnBoxes::getOrders().get("order-7"))}});
    const auto written = YurnBoxes::getOrders().get("order-7");
    // The store moves on: other versions of the same records, and one the backup lacks.
    fillStore(QStringLiteral("later"));
    auto extra = std::make_shared<Order>();
    extra->orderId = QStringLiteral("not-in-backup");
    YurnBoxes::getOrders().put("not-in-backup", extra);

    const auto preview = RestoreSelection::readPreview(archive);
    ASSERT_TRUE(preview->ok) << preview->detail.toStdString();
    ASSERT_TRUE(preview->source.has_value());
    EXPECT_FALSE(preview->held.has_value()); // rows only, no record
    EXPECT_EQ(preview->rows[RestoreSelection::orders].size(), kOrders);
    EXPECT_EQ(preview->rows[RestoreSelection::bills].size(), kBills);
    EXPECT_EQ(preview->rows[RestoreSelection::items].size(), kItems);
    EXPECT_EQ(preview->rows[RestoreSelection::expenses].size(), 1);
    const auto &orderRows = preview->rows[RestoreSelection::orders];
    const auto row41 = std::find_if(orderRows.begin(), orderRows.end(),
                                    [](const RestoreSelection::Row &r) { return r.id == QStringLiteral("order-41"); });
    ASSERT_NE(row41, orderRows.end());
    EXPECT_EQ(row41->title, QStringLiteral("شماره سفارش ۴۲"));

    RestoreSelection selection;
    selection.setPreview(std::move(*preview));
    ASSERT_TRUE(selection.hasBackup());
    EXPECT_TRUE(selection.rows(RestoreSelection::orders).at(0).exists);
    // Two orders and every bill left out.
    selection.setChosen(RestoreSelection::orders, QStringLiteral("order-3"), false);
    selection.setChosen(RestoreSelection::orders, QStringLiteral("order-2500"), false);
    selection.setAllChosen(RestoreSelection::bills, false);

    const auto report = LoadBackupTools::finishRestore(&context, *selection.source(), selection.chooser(), {});
    ASSERT_TRUE(report.ok) << report.error.toStdString();
    EXPECT_EQ(report.records, kItems + kOrders - 2 + 1);
    EXPECT_EQ(snackTexts(), QStringList{LoadBackupTools::restoreSuccess});

    for (int i : {0, 7, 999, 1000, 1001, 2599})
        EXPECT_EQ(orderLabel(i), QStringLiteral("backed-up")) << i;
    for (int i : {3, 2500})
        EXPECT_EQ(orderLabel(i), QStringLiteral("later")) << i;
    EXPECT_EQ(*YurnBoxes::getOrders().get("order-7"), *written);
    EXPECT_TRUE(YurnBoxes::getOrders().containsKey("not-in-backup")); // a restore never deletes
    EXPECT_EQ(YurnBoxes::getBills().get("bill-5")->description, QStringLiteral("later"));
    EXPECT_EQ(YurnBoxes::getItem().get("item-5")->itemName, QStringLiteral("backed-up5"));
    EXPECT_EQ(YurnBoxes::getExpenses().get("expense-1")->description, QStringLiteral("backed-up"));

    // The same chosen records as one container, read again from the file.
    const DB chosen = selection.chosenContainer();
    EXPECT_EQ(chosen.orders.size(), kOrders - 2);
    EXPECT_TRUE(chosen.bills.isEmpty());
}

TEST_F(StreamedRestoreTest, AFileChangedAfterThePreviewWritesNothing)
{
    fillStore(QStringLiteral("backed-up"));
    const QString original = backup(QStringLiteral("original"));
    fillStore(QStringLiteral("other"));
    const QString other = backup(QStringLiteral("other"));
    ASSERT_FALSE(original.isEmpty());
    ASSERT_FALSE(other.isEmpty());
    const QByteArray bytes = readFile(original);

    struct Case {
        const char *name;
        std::function<QByteArray()> replacement;
        bool keepTime; // the file's time set back to the previewed one
    };
    const QList<Case> cases = {
        {"cut short", [&] { return bytes.left(bytes.size() / 2); }, false},
        {"another backup in its place", [&] { return readFile(other); }, false},
        {"bytes changed in place, size and time kept",
         [&] {
             QByteArray b = bytes;
             for (qsizetype at = b.size() / 3; at < b.size() / 3 + 64; ++at)
                 b[at] = char(b[at] ^ 0x5a);
             return b;
         },
         true},
        {"deleted", [] { return QByteArray(); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("restore.vcqsv"));
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(original, file));
        const auto preview = RestoreSelection::readPreview(file);
        ASSERT_TRUE(preview->ok && preview->source);
        const LoadBackupTools::Source source = *preview->source;

        const QByteArray changed = c.replacement();
        if (changed.isEmpty()) {
            QFile::remove(file);
        } else {
            writeFile(file, changed);
            if (c.keepTime) {
                QFile f(file);
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                ASSERT_TRUE(f.setFileTime(source.modified, QFileDevice::FileModificationTime));
            }
        }
        snacks.clear();
        const auto report = LoadBackupTools::finishRestore(
            &context, source, [](BackupJsonReader::Section, const QString &) { return true; }, {});
        EXPECT_FALSE(report.ok);
        EXPECT_EQ(report.error, LoadBackupTools::fileChanged);
        EXPECT_EQ(report.records, 0);
        EXPECT_EQ(snackTexts(), QStringList{LoadBackupTools::restoreErrorTitle});
        for (int i : {0, 1500, 2599})
            EXPECT_EQ(orderLabel(i), QStringLiteral("other")) << i;
        EXPECT_EQ(YurnBoxes::getItem().get("item-1")->itemName, QStringLiteral("other1"));
    }
}

TEST_F(StreamedRestoreTest, AnUnusualTextIsHeldWholeAndRestoresTheSame)
{
    // Read fine only the thorough way (a key of no list, which the streamed reader does
    // not take): the preview holds its container, and the chosen records come from it.
    writeFile(path("odd.json"), "{\"items\":[{\"itemId\":\"odd\",\"itemName\":\"x\"}],\"note\":1}");
    const auto preview = RestoreSelection::readPreview(path("odd.json"));
    ASSERT_TRUE(preview->ok) << preview->detail.toStdString();
    EXPECT_TRUE(preview->held.has_value());
    RestoreSelection selection;
    selection.setPreview(std::move(*preview));
    EXPECT_FALSE(selection.source().has_value());
    EXPECT_EQ(selection.rows(RestoreSelection::items).size(), 1);
    EXPECT_EQ(selection.chosenContainer().items.size(), 1);
}

namespace {

// A container's JSON form without its dates: a record read without a date gets the
// moment it is read.
JsonMap undated(const DB &db)
{
    JsonMap tree = JsonMap::parse(db.toJson().toStdString());
    std::function<void(JsonMap &)> strip = [&](JsonMap &j) {
        if (j.is_object()) {
            for (auto it = j.begin(); it != j.end();) {
                if (it.key().size() >= 4 && it.key().ends_with("Date"))
                    it = j.erase(it);
                else
                    strip(*it++);
            }
        } else if (j.is_array()) {
            for (JsonMap &e : j)
                strip(e);
        }
    };
    strip(tree);
    return tree;
}

} // namespace

// The streamed reader cuts the text into records by braces and quotes; whatever sits in
// the texts and however the frame is spaced, it gives what the text read whole gives, and
// what it does not take it leaves to the thorough reader (none).
TEST(BackupRecordTexts, StreamedReadGivesWhatTheWholeTextGives)
{
    const QList<QByteArray> taken = {
        R"({"items":[{"itemId":"a","itemName":"brace } and [ quote \" back \\ end"}]})",
        R"({"items":[{"itemId":"b","itemName":"\\\"}"},{"itemId":"c","tags":["}","{"]}]})",
        " \r\n\t{ \"items\" : [ { \"itemId\" : \"d\" } , {\"itemId\":\"e\"} ] , \"orders\" : null , \"databaseId\" : \"id \\u0645\" } \n",
        R"({"orders":[],"bills":[],"items":[],"wares":[],"customers":null,"notes":null,"expenses":[]})",
        R"({})",
        R"({"databaseId":null,"orders":[{"orderId":"o","items":[{"itemId":"x","itemName":"]}"}]}]})",
    };
    for (const QByteArray &text : taken) {
        SCOPED_TRACE(text.toStdString());
        qint64 at = 0;
        // Pulled a few bytes at a time, so records cross the buffer's edges.
        const auto db = BackupJsonReader::read([&](char *buffer, qint64 size) {
            const qint64 n = std::min<qint64>({size, 3, qint64(text.size()) - at});
            std::memcpy(buffer, text.constData() + at, std::size_t(n));
            at += n;
            return n;
        });
        ASSERT_TRUE(db.has_value());
        const DB whole = DB::fromJson(QString::fromUtf8(text));
        EXPECT_EQ(undated(*db).dump(), undated(whole).dump());
        EXPECT_EQ(db->databaseId, whole.databaseId);
    }
    const QList<QByteArray> leftToTheThoroughReader = {
        R"({"items":[{"itemId":"a"}],"other":1})",
        R"({"items":[{"itemId":"a"}]} x)",
        R"({"items":[{"itemId":"a"},]})",
        R"({"items":[{"itemId":"a"}{"itemId":"b"}]})",
        R"({"items":[{"itemId":"a"]})",
        R"({"items":[5]})",
        R"({"items":[{"itemId":"a"}],"items":[]})",
        R"({"databaseId":5})",
        R"({"ite\u006ds":[]})",
        R"([])",
        "",
    };
    for (const QByteArray &text : leftToTheThoroughReader) {
        SCOPED_TRACE(text.toStdString());
        qint64 at = 0;
        const auto db = BackupJsonReader::read([&](char *buffer, qint64 size) {
            const qint64 n = std::min<qint64>(size, qint64(text.size()) - at);
            std::memcpy(buffer, text.constData() + at, std::size_t(n));
            at += n;
            return n;
        });
        EXPECT_FALSE(db.has_value());
    }
}

TEST_F(StreamedRestoreTest, TheWindowStaysAliveAndShowsHowFarALongMergeIs)
{
    fillStore(QStringLiteral("backed-up"));
    const QString archive = backup(QStringLiteral("long"));
    ASSERT_FALSE(archive.isEmpty());
    fillStore(QStringLiteral("later"));
    auto *screen = open<LoadBackupScreen>(QStringLiteral("load-backup-screen"), archive);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(walk::waitFor([&] { return !screen->isBusy(); }, 30000));
    const qint64 total = kOrders + kBills + kItems + 1;

    confirm(screen);
    ASSERT_TRUE(screen->isBusy());
    QPointer<QProgressDialog> dialog = host.findChild<QProgressDialog *>(QStringLiteral("restoreProgress"));
    ASSERT_FALSE(dialog.isNull());
    // Between the merge's slices the window's events run: the dialog is seen part way,
    // the window refuses to close, and the dialog stays up against Escape.
    QList<int> seen;
    bool refusedClose = false;
    while (screen->isBusy()) {
        // One pass over the events waiting: one slice of the merge at most.
        QCoreApplication::processEvents();
        if (!screen->isBusy())
            break;
        if (dialog && dialog->isVisible() && dialog->value() >= 0
            && dialog->labelText().startsWith(QStringLiteral("در حال بازیابی… "))) {
            if (seen.isEmpty() || seen.last() != dialog->value())
                seen << dialog->value();
            if (!refusedClose) {
                EXPECT_FALSE(host.close());
                EXPECT_TRUE(host.isVisible());
                walk::key(dialog, Qt::Key_Escape);
                // (unless the merge ended meanwhile)
                EXPECT_TRUE(!screen->isBusy() || (dialog && dialog->isVisible()));
                refusedClose = true;
            }
        }
    }
    EXPECT_TRUE(refusedClose);
    EXPECT_TRUE(snackTexts().contains(LoadBackupScreen::restoreRunning));
    ASSERT_GE(seen.size(), 2) << "the merge ran in one piece";
    EXPECT_TRUE(walk::waitFor([&] { return dialog.isNull(); })) << "the dialog closes at the end";
    for (int i = 1; i < seen.size(); ++i)
        EXPECT_LT(seen[i - 1], seen[i]);
    EXPECT_LT(seen.first(), total);
    EXPECT_EQ(LoadBackupScreen::mergingText(1234, total), QStringLiteral("در حال بازیابی… ۱,۲۳۴ از ۲,۷۶۱ رکورد"));

    // The same result as a merge in one piece: every record of the backup.
    EXPECT_TRUE(snackTexts().contains(LoadBackupTools::restoreSuccess));
    for (int i : {0, 3, 999, 1000, 2500, 2599})
        EXPECT_EQ(orderLabel(i), QStringLiteral("backed-up")) << i;
    EXPECT_EQ(YurnBoxes::getBills().get("bill-5")->description, QStringLiteral("backed-up"));
    EXPECT_EQ(YurnBoxes::getItem().get("item-5")->itemName, QStringLiteral("backed-up5"));
    EXPECT_TRUE(walk::waitFor(
        [&] { return nav->currentPage() && nav->currentPage()->settings().name == QStringLiteral("/splash-screen"); }));
}

TEST_F(StreamedRestoreFaultTest, AFailedWriteOrAChangedFileEndsTheScreensRestoreWithTheError)
{
    fillStore(QStringLiteral("backed-up"));
    const QString archive = backup(QStringLiteral("original"));
    fillStore(QStringLiteral("other"));
    const QString other = backup(QStringLiteral("other"));
    ASSERT_FALSE(archive.isEmpty());
    ASSERT_FALSE(other.isEmpty());
    const QByteArray otherBytes = readFile(other);
    fillStore(QStringLiteral("current"));

    struct Case {
        const char *name;
        std::function<void(const QString &file)> beforeConfirm;
    };
    const QList<Case> cases = {
        {"the orders' box cannot be written",
         [&](const QString &) {
             env->beforeWrite = [](const std::string &path) {
                 if (path.find("order_db") != std::string::npos)
                     yurn::test::injectedFault(path);
             };
         }},
        {"another backup put in the file's place", [&](const QString &file) { writeFile(file, otherBytes); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("restore.vcqsv"));
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(archive, file));
        snacks.clear();
        ASSERT_TRUE(confirmRestoreOf(file, [&] { c.beforeConfirm(file); }));
        env->beforeWrite = nullptr;
        EXPECT_TRUE(snackTexts().contains(LoadBackupTools::restoreErrorTitle)) << snackTexts().join(u'|').toStdString();
        EXPECT_FALSE(snackTexts().contains(LoadBackupTools::restoreSuccess));
        // Nothing of the orders' box was written, and the window was let go.
        for (int i : {0, 1500, 2599})
            EXPECT_EQ(orderLabel(i), QStringLiteral("current")) << i;
        EXPECT_TRUE(host.close());
        nav.reset();
        testing_store::drainEvents();
    }
}
