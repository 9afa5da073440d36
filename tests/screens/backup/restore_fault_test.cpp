// A restore stopped part-way by a full disk: what the user is told, and that the same
// restore run again finishes it.
#include <cerrno>

#include "constants/error_reasons.h"
#include "constants/user_messages.h"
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
