// A restore stopped part-way by a full disk: what the user is told, and that the same
// restore run again finishes it.
#include <cerrno>

#include "constants/error_reasons.h"
#include "constants/user_messages.h"
#include "constants/utils.h"
#include "common/time/clock.h"
#include "screens/orders_screen/order_screen.h"
#include "screens/orders_screen/widgets/order_list_model.h"
#include "screens/present_orders/present_order_screen.h"
#include <QPushButton>
#include <QLabel>
#include "screens/backup_screen/services/store_marks.h"
#include "streamed_restore_fixture.h"

using namespace streamed_restore;

// The disk fills up part-way through the orders: the message keeps its title, says the
// disk is full, how many records were merged, that the store now holds part of the
// backup and that restoring again finishes it; and restoring again does.
TEST_F(StreamedRestoreFaultTest, ARestoreStoppedByAFullDiskSaysWhatItMergedAndAgainFinishesIt)
{
    fillStore(QStringLiteral("backed-up"));
    const QString archive = backup(QStringLiteral("original"));
    ASSERT_FALSE(archive.isEmpty());
    fillStore(QStringLiteral("current"));
    QStringList details;
    UserMessages::setDetailedSnackSink([&](QObject *, const QString &m, const QString &detail, SnackType t) {
        snacks.append({m, t});
        details << detail;
    });

    // The first write of orders goes through, the disk is full from the next one on.
    int orderWrites = 0;
    ASSERT_TRUE(confirmRestoreOf(archive, [&] {
        env->beforeWrite = [&](const std::string &path) {
            if (path.find("order_db") != std::string::npos && ++orderWrites > 1)
                throw yurn::FileError("write failed: " + path + ": No space left on device", ENOSPC);
        };
    }));
    env->beforeWrite = nullptr;
    ASSERT_EQ(snacks.size(), details.size());
    const qsizetype at = snackTexts().indexOf(LoadBackupTools::restoreErrorTitle);
    ASSERT_GE(at, 0) << snackTexts().join(u'|').toStdString();
    EXPECT_EQ(LoadBackupTools::restoreErrorTitle, QStringLiteral("خطا در بازگرداندن داده\u200Cها"));
    int merged = 0;
    for (int i = 0; i < kOrders; ++i)
        merged += orderLabel(i) == QStringLiteral("backed-up");
    ASSERT_GT(merged, 0);
    ASSERT_LT(merged, kOrders);
    const QString detail = details[at];
    EXPECT_TRUE(detail.contains(ErrorReasons::text(ErrorReasons::Cause::diskFull))) << detail.toStdString();
    // Every record merged is counted: the orders and whatever the file held before them.
    EXPECT_TRUE(detail.contains(LoadBackupTools::partlyRestored(merged))) << merged << ": " << detail.toStdString();
    EXPECT_TRUE(detail.contains(QStringLiteral("دوباره اجرا کنید"))) << detail.toStdString();
    EXPECT_FALSE(snackTexts().contains(LoadBackupTools::restoreSuccess));
    EXPECT_TRUE(host.close());
    nav.reset();
    testing_store::drainEvents();

    // Once there is room again, the same restore finishes the job.
    snacks.clear();
    ASSERT_TRUE(confirmRestoreOf(archive, [] {}));
    EXPECT_TRUE(snackTexts().contains(LoadBackupTools::restoreSuccess)) << snackTexts().join(u'|').toStdString();
    for (int i : {0, 1500, 2599})
        EXPECT_EQ(orderLabel(i), QStringLiteral("backed-up")) << i;
}

// The board and the history, open before a restore, list every stored order after it:
// after a restore cut part way by a full disk, and after the same restore run to its end.
TEST_F(StreamedRestoreFaultTest, BoardAndHistoryListEveryStoredOrderAfterACutRestoreAndAWholeOne)
{
    Clock::setSource([] { return QDateTime(QDate(2026, 5, 2), QTime(12, 0)); });
    fillStore(QStringLiteral("backed-up"));
    const QString archive = backup(QStringLiteral("original"));
    ASSERT_FALSE(archive.isEmpty());
    // Half the orders are gone from the store since: the restore brings them back.
    std::vector<yurn::Key> gone;
    for (int i = kOrders / 2; i < kOrders; ++i)
        gone.emplace_back(QStringLiteral("order-%1").arg(i).toStdString());
    YurnBoxes::getOrders().deleteAll(gone);
    testing_store::drainEvents();

    // A count as the screens write it: grouped by thousands, in Persian digits.
    const auto persian = [](qsizetype n) {
        QString digits = QString::number(n);
        for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
            digits.insert(at, QLatin1Char(','));
        return utils::toPersianDigits(digits);
    };
    // What the board and the history show, opened through the window, against the store.
    const auto expectEveryOrderListed = [&](const char *when) {
        SCOPED_TRACE(when);
        const qsizetype stored = qsizetype(YurnBoxes::getOrders().length());
        auto *board = open<PresentOrderScreen>(QStringLiteral("/present-order-screen"));
        ASSERT_NE(board, nullptr);
        walk::click(board->tabButtons()[2]);
        EXPECT_EQ(board->allCount()->text(), persian(stored) + QStringLiteral(" سفارش"));
        EXPECT_EQ(board->model()->rowCount(), stored);
        auto *history = open<OrderScreen>(QStringLiteral("/order-screen"));
        ASSERT_NE(history, nullptr);
        EXPECT_EQ(history->model()->rowCount(), stored);
        EXPECT_EQ(history->countLabel()->text(), QStringLiteral("تعداد سفارشات: ") + persian(stored));
        nav.reset();
        testing_store::drainEvents();
    };
    expectEveryOrderListed("before the restore");

    snacks.clear();
    int orderWrites = 0;
    ASSERT_TRUE(confirmRestoreOf(archive, [&] {
        env->beforeWrite = [&](const std::string &path) {
            if (path.find("order_db") != std::string::npos && ++orderWrites > 1)
                throw yurn::FileError("write failed: " + path + ": No space left on device", ENOSPC);
        };
    }));
    env->beforeWrite = nullptr;
    ASSERT_TRUE(snackTexts().contains(LoadBackupTools::restoreErrorTitle)) << snackTexts().join(u'|').toStdString();
    ASSERT_GT(YurnBoxes::getOrders().length(), std::size_t(kOrders / 2));
    ASSERT_LT(YurnBoxes::getOrders().length(), std::size_t(kOrders));
    nav.reset();
    testing_store::drainEvents();
    expectEveryOrderListed("after the cut restore");

    snacks.clear();
    ASSERT_TRUE(confirmRestoreOf(archive, [] {}));
    ASSERT_TRUE(snackTexts().contains(LoadBackupTools::restoreSuccess)) << snackTexts().join(u'|').toStdString();
    ASSERT_EQ(YurnBoxes::getOrders().length(), std::size_t(kOrders));
    nav.reset();
    testing_store::drainEvents();
    expectEveryOrderListed("after the whole restore");
}

// The store cannot record an archive's mark (the disk is full as its file is written): the
// archive is written all the same, without a mark, says so, and leaves no part of the
// marks' file behind; its restore goes by the dates. With room again, the next archive
// carries one.
TEST_F(StreamedRestoreFaultTest, AnArchiveWhoseMarkCannotBeRecordedIsWrittenWithoutOne)
{
    fillStore(QStringLiteral("backed-up"));
    const std::string marks = StoreMarks::folder() + "/" + StoreMarks::fileName;
    for (const bool atRename : {false, true}) {
        SCOPED_TRACE(atRename ? "the rename" : "the write");
        const auto full = [&marks](const std::string &p) {
            if (p.rfind(marks, 0) == 0)
                throw yurn::FileError("write failed: " + p + ": No space left on device", ENOSPC);
        };
        (atRename ? env->beforeRename : env->beforeWrite) = full;
        const QString folder = path(QStringLiteral("unmarked"));
        QDir().mkpath(folder);
        const auto written = BackupTools(true, QStringLiteral("unmarked"), false)
                                 .writeArchive(std::make_shared<const BackupSnapshot>(BackupTools::snapshot({})), folder);
        env->beforeRename = nullptr;
        env->beforeWrite = nullptr;
        ASSERT_TRUE(written.path.has_value()) << written.error.toStdString();
        EXPECT_TRUE(written.markError.contains(QStringLiteral("No space left"))) << written.markError.toStdString();
        EXPECT_TRUE(LoadBackupTools::takenAtOf(*written.path).has_value());
        EXPECT_FALSE(LoadBackupTools::markOf(*written.path).has_value());
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(marks)));
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(marks) + QStringLiteral(".writing")));
    }
    const QString archive = backup(QStringLiteral("marked"));
    ASSERT_FALSE(archive.isEmpty());
    EXPECT_TRUE(LoadBackupTools::markOf(archive).has_value());
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(marks)));
}

// A store without marks of its own restores an archive, and the disk is full as the store
// takes the archive's mark (its marks' file written, or renamed into place): the records are
// restored all the same, the success is told with the failure under it, and no part of the
// marks' file is left. Restored again with room, the store goes on from the archive's mark.
TEST_F(StreamedRestoreFaultTest, AMarkThatCannotBeTakenAfterARestoreIsToldUnderItsSuccess)
{
    fillStore(QStringLiteral("backed-up"));
    const QString archive = backup(QStringLiteral("original"));
    ASSERT_FALSE(archive.isEmpty());
    const auto mark = LoadBackupTools::markOf(archive);
    ASSERT_TRUE(mark.has_value());
    fillStore(QStringLiteral("current"));
    const std::string marks = StoreMarks::folder() + "/" + StoreMarks::fileName;
    ASSERT_TRUE(QFile::remove(QString::fromStdString(marks)));
    QStringList details;
    UserMessages::setDetailedSnackSink([&](QObject *, const QString &m, const QString &detail, SnackType t) {
        snacks.append({m, t});
        details << detail;
    });
    for (const bool atRename : {false, true}) {
        SCOPED_TRACE(atRename ? "the rename" : "the write");
        snacks.clear();
        details.clear();
        ASSERT_TRUE(confirmRestoreOf(archive, [&] {
            const auto full = [&marks](const std::string &p) {
                if (p.rfind(marks, 0) == 0)
                    throw yurn::FileError("write failed: " + p + ": No space left on device", ENOSPC);
            };
            (atRename ? env->beforeRename : env->beforeWrite) = full;
        }));
        env->beforeRename = nullptr;
        env->beforeWrite = nullptr;
        const qsizetype at = snackTexts().indexOf(LoadBackupTools::restoreSuccess);
        ASSERT_GE(at, 0) << snackTexts().join(u'|').toStdString();
        EXPECT_TRUE(details[at].contains(QStringLiteral("نشانه این فایل پشتیبان در برنامه ثبت نشد"))) << details[at].toStdString();
        EXPECT_TRUE(details[at].contains(ErrorReasons::text(ErrorReasons::Cause::diskFull))) << details[at].toStdString();
        EXPECT_EQ(orderLabel(0), QStringLiteral("backed-up"));
        EXPECT_EQ(orderLabel(kOrders - 1), QStringLiteral("backed-up"));
        EXPECT_FALSE(StoreMarks::read().has_value());
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(marks)));
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(marks) + QStringLiteral(".writing")));
        fillStore(QStringLiteral("current"));
        EXPECT_TRUE(host.close());
        nav.reset();
        testing_store::drainEvents();
    }
    snacks.clear();
    details.clear();
    ASSERT_TRUE(confirmRestoreOf(archive, [] {}));
    const qsizetype at = snackTexts().indexOf(LoadBackupTools::restoreSuccess);
    ASSERT_GE(at, 0) << snackTexts().join(u'|').toStdString();
    EXPECT_TRUE(details[at].isEmpty()) << details[at].toStdString();
    ASSERT_TRUE(StoreMarks::read().has_value());
    EXPECT_EQ(StoreMarks::read()->store, mark->store);
    EXPECT_EQ(StoreMarks::read()->archives.last(), mark->archive);
}
