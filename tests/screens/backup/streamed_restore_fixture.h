#pragma once

// The store and the restore screen of the streamed restore tests: a store of a few
// thousand orders, its backups, and (for the fault tests) a file layer that fails on
// demand.

#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

#include "../../yurn/engine_test_support.h"
#include "../shell_fixture.h"
#include "backup_test_support.h"
#include "screens/backup_screen/load_backup_screen.h"
#include "screens/backup_screen/services/backup_tools.h"
#include "screens/backup_screen/services/load_backup_tools.h"
#include "screens/backup_screen/services/restore_selection.h"
#include "screens/backup_screen/widgets/newer_stored_question.h"
#include "common/widgets/action_button.h"
#include "services/yurn_boxes.h"
#include "window_input.h"

namespace streamed_restore {

using namespace backup_test;

// Sizes of the store: the orders fill several write batches.
constexpr int kOrders = 2600;
constexpr int kBills = 120;
constexpr int kItems = 40;

class StreamedRestoreTest : public shell_test::ShellTest {
protected:
    QString path(const QString &name) const { return dir.filePath(name); }

    void fillStore(const QString &label)
    {
        std::vector<std::pair<yurn::Key, std::shared_ptr<Item>>> items;
        for (int i = 0; i < kItems; ++i) {
            auto item = std::make_shared<Item>();
            item->itemId = QStringLiteral("item-%1").arg(i);
            item->itemName = label + QString::number(i);
            item->sale = 1000 * (i + 1);
            items.emplace_back(item->itemId.toStdString(), item);
        }
        YurnBoxes::getItem().putAll(items);
        std::vector<std::pair<yurn::Key, std::shared_ptr<Order>>> orders;
        for (int i = 0; i < kOrders; ++i) {
            auto order = std::make_shared<Order>();
            order->orderId = QStringLiteral("order-%1").arg(i);
            order->billNumber = i + 1;
            order->description = label;
            order->items = {*items[std::size_t(i % kItems)].second};
            orders.emplace_back(order->orderId.toStdString(), order);
        }
        YurnBoxes::getOrders().putAll(orders);
        std::vector<std::pair<yurn::Key, std::shared_ptr<Bill>>> bills;
        for (int i = 0; i < kBills; ++i) {
            auto bill = std::make_shared<Bill>();
            bill->billId = QStringLiteral("bill-%1").arg(i);
            bill->billNumber = i + 1;
            bill->description = label;
            bills.emplace_back(bill->billId.toStdString(), bill);
        }
        YurnBoxes::getBills().putAll(bills);
        auto expense = std::make_shared<Payment>();
        expense->paymentId = QStringLiteral("expense-1");
        expense->amount = 5000;
        expense->description = label;
        YurnBoxes::getExpenses().put("expense-1", expense);
    }

    // A data-only backup of the boxes as they are.
    QString backup(const QString &name)
    {
        const QString folder = path(name);
        QDir().mkpath(folder);
        const auto r = BackupTools(true, name, false)
                           .writeArchive(std::make_shared<const BackupSnapshot>(BackupTools::snapshot({})), folder);
        EXPECT_TRUE(r.path.has_value()) << r.error.toStdString();
        return r.path.value_or(QString());
    }

    static QString orderLabel(int i)
    {
        const auto o = YurnBoxes::getOrders().get(QStringLiteral("order-%1").arg(i).toStdString());
        return o ? o->description.value_or(QString()) : QString();
    }

    // Confirms the restore through the window. These stores were filled again after their
    // backups, so the restore asks about the newer stored records: the backup's copies are
    // put over them.
    static void confirm(LoadBackupScreen *screen)
    {
        walk::click(walk::find(QStringLiteral("confirmRestore"), screen));
        if (NewerStoredQuestion *q = screen->newerQuestion()) {
            walk::waitFor([&] { return walk::uncovered(q->replaceButton(), q->replaceButton()->rect()); });
            walk::click(q->replaceButton());
        }
    }

    QObject context;
};



// The same store on a file layer that fails on demand.
class StreamedRestoreFaultTest : public StreamedRestoreTest {
protected:
    void SetUp() override
    {
        yurn::Yurn::instance().setEnv(env);
        StreamedRestoreTest::SetUp();
    }
    void TearDown() override
    {
        env->beforeWrite = nullptr;
        StreamedRestoreTest::TearDown();
        yurn::Yurn::instance().setEnv(yurn::Env::posix());
    }

    // The restore screen on the file, read, then (after `beforeConfirm`) confirmed
    // through the window; true when the restore ran to its end.
    bool confirmRestoreOf(const QString &file, const std::function<void()> &beforeConfirm)
    {
        auto *screen = open<LoadBackupScreen>(QStringLiteral("load-backup-screen"), file);
        if (!screen || !walk::waitFor([&] { return !screen->isBusy(); }, 30000) || !screen->selection().hasBackup())
            return false;
        beforeConfirm();
        confirm(screen);
        return walk::waitFor([&] { return !screen->isBusy(); }, 30000);
    }

    std::shared_ptr<yurn::test::FaultyEnv> env = std::make_shared<yurn::test::FaultyEnv>();
};


} // namespace streamed_restore
