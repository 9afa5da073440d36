#include <gtest/gtest.h>

#include <QFile>

#include "backend/deferred_sync.h"
#include "models/register_adapters.h"
#include "services/stocked_save/stocked_save.h"
#include "stocked_save_fixture.h"

using namespace order_fixture;

TEST_F(StockedSaveTest, AFailingWriteAtAnyStepChangesNothing)
{
    storeWare("A", 10);
    auto stored = order({line("x", 2, 0, {ingredient("A", 0.25)})}, 1);
    StockedSave::saveOrder(stored);
    ASSERT_DOUBLE_EQ(stock("A"), 9.5);

    for (const char *target : {"stocked_save.journal", "ware_db", "order_db"}) {
        SCOPED_TRACE(target);
        auto edited = std::make_shared<Order>(*stored);
        edited->items[0].quantity = 6;
        failWritesTo(target);
        EXPECT_ANY_THROW(StockedSave::saveOrder(edited));
        env->beforeWrite = nullptr;
        EXPECT_DOUBLE_EQ(stock("A"), 9.5);
        EXPECT_EQ(YurnBoxes::getOrders().get(stored->orderId.toStdString())->items[0].quantity, 2);
        EXPECT_TRUE(journal().isEmpty());
    }
    // The same holds after reopening: nothing half-written reached the files.
    close();
    open();
    EXPECT_EQ(StockedSave::replayPending(), StockedSave::Replay::none);
    EXPECT_DOUBLE_EQ(stock("A"), 9.5);
    EXPECT_EQ(YurnBoxes::getOrders().get(stored->orderId.toStdString())->items[0].quantity, 2);
}

namespace {

// Order 12, taking 2 of the ware A, is refused: its record's write fails and so does
// putting its wares back, even into the room the save held (a disk error on both boxes),
// so the undoing is owed.
std::shared_ptr<Order> refusedSaveOf(yurn::test::FaultyEnv &env)
{
    auto o = order({line("x", 4, 0, {ingredient("A", 0.5)})}, 12);
    env.beforeWrite = [count = 0](const std::string &path) mutable {
        if (path.find("order_db") != std::string::npos)
            yurn::test::injectedFault(path);
        if (path.find("ware_db") != std::string::npos && ++count > 1)
            yurn::test::injectedFault(path);
    };
    EXPECT_ANY_THROW(StockedSave::saveOrder(o));
    return o;
}

} // namespace

// The order's write fails and so does putting its wares back, even into the room the
// save held (a disk error on both boxes): the undoing is owed. While it cannot be done,
// the start names the order and says what happened (no sudden close); whatever does it
// puts the wares back and never stores the order.
TEST_F(StockedSaveTest, ARefusedSaveWhoseStockCannotGoBackIsUndoneNeverFinished)
{
    storeWare("A", 10);
    const auto o = refusedSaveOf(*env);
    EXPECT_FALSE(journal().isEmpty());

    // The fault lasts through the closing and the next start.
    env->beforeWrite = [](const std::string &path) {
        if (path.find("order_db") != std::string::npos || path.find("ware_db") != std::string::npos)
            yurn::test::injectedFault(path);
    };
    close();
    open();
    const QString told = startUp->journalMessage();
    EXPECT_TRUE(told.contains(QStringLiteral("«سفارش شمارهٔ ۱۲»"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("ذخیره نشده است"))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("ناگهانی"))) << told.toStdString();
    EXPECT_FALSE(YurnBoxes::getOrders().containsKey(o->orderId.toStdString()));

    env->beforeWrite = nullptr;
    close(); // the closing's checkpoint puts the wares back (or, after a crash, the next start)
    open();
    EXPECT_DOUBLE_EQ(stock("A"), 10);
    EXPECT_FALSE(YurnBoxes::getOrders().containsKey(o->orderId.toStdString()));
    EXPECT_TRUE(journal().isEmpty());
    EXPECT_TRUE(startUp->journalMessage().isEmpty()) << startUp->journalMessage().toStdString();
    // The same order saved again goes through, once.
    StockedSave::saveOrder(o);
    EXPECT_DOUBLE_EQ(stock("A"), 8);
    EXPECT_EQ(StockedSave::replayPending(), StockedSave::Replay::applied);
    EXPECT_DOUBLE_EQ(stock("A"), 8);
}

// A start that can put back the wares of a refused save does, and says so naming it;
// the save before it in the journal stands.
TEST_F(StockedSaveTest, AStartPutsBackTheStockOfARefusedSaveAndNamesIt)
{
    storeWare("A", 10);
    auto kept = order({line("x", 1, 0, {ingredient("A", 1)})}, 4);
    StockedSave::saveOrder(kept);
    const auto o = refusedSaveOf(*env);
    EXPECT_FALSE(journal().isEmpty());
    // Nothing can put them back before the program closes.
    env->beforeWrite = [](const std::string &path) {
        if (path.find("ware_db") != std::string::npos)
            yurn::test::injectedFault(path);
    };
    close();
    env->beforeWrite = nullptr;
    open();
    const QString told = startUp->journalMessage();
    EXPECT_TRUE(told.contains(QStringLiteral("«سفارش شمارهٔ ۱۲»"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("برگشت"))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("ناگهانی"))) << told.toStdString();
    EXPECT_DOUBLE_EQ(stock("A"), 9);
    EXPECT_TRUE(YurnBoxes::getOrders().containsKey(kept->orderId.toStdString()));
    EXPECT_FALSE(YurnBoxes::getOrders().containsKey(o->orderId.toStdString()));
    EXPECT_TRUE(journal().isEmpty());
}

TEST_F(StockedSaveTest, StaleOrTornJournalsAreDroppedUntouched)
{
    storeWare("A", 10);
    auto o = order({line("x", 2, 0, {ingredient("A", 1)})}, 1);
    StockedSave::saveOrder(o);
    // Another write on the wares first makes the journal's writes durable and empties it.
    storeWare("B", 1);
    EXPECT_TRUE(journal().isEmpty());

    // A journal that cannot be emptied keeps a finished save's intent, and a change of
    // the ware by another path is refused while it does: it would lie behind the save.
    env->beforeTruncate = [](const std::string &path) {
        if (path.find("stocked_save") != std::string::npos)
            yurn::test::injectedFault(path);
    };
    auto edited = std::make_shared<Order>(*o);
    edited->items[0].quantity = 3;
    StockedSave::saveOrder(edited);
    EXPECT_ANY_THROW(storeWare("A", 100));
    EXPECT_DOUBLE_EQ(stock("A"), 7);
    env->beforeTruncate = nullptr;
    const QByteArray left = journal();
    ASSERT_FALSE(left.isEmpty());
    storeWare("A", 100); // the journal is emptied first now
    EXPECT_TRUE(journal().isEmpty());

    // The same journal laid back by hand (a copy of the folder, say) finds its values
    // overtaken and leaves them.
    {
        QFile f(QString::fromStdString(StockedSave::journalPath()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(left);
    }
    EXPECT_EQ(StockedSave::replayPending(), StockedSave::Replay::stale);
    EXPECT_DOUBLE_EQ(stock("A"), 100);
    EXPECT_EQ(YurnBoxes::getOrders().get(o->orderId.toStdString())->items[0].quantity, 3);
    EXPECT_TRUE(journal().isEmpty());

    // A torn journal (cut in the middle of its save, before the room held behind it) is
    // refused.
    const qsizetype room = left.indexOf("room");
    ASSERT_GT(room, 0);
    QFile f(QString::fromStdString(StockedSave::journalPath()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(left.left(room / 2));
    f.close();
    EXPECT_EQ(StockedSave::replayPending(), StockedSave::Replay::unreadable);
    EXPECT_DOUBLE_EQ(stock("A"), 100);
    EXPECT_EQ(YurnBoxes::getOrders().get(o->orderId.toStdString())->items[0].quantity, 3);
}

// Saves in a row cost one sync each (the journal's); their box writes are synced together
// at the checkpoint, after which the journal is empty. Each save that is still in the
// journal is redone at the next start, whatever the box files kept of it.
TEST_F(StockedSaveTest, SavesShareTheBoxSyncsAndAreRedoneFromTheJournal)
{
    storeWare("A", 100);
    auto o = order({line("x", 1, 0, {ingredient("A", 1)})}, 1);
    StockedSave::saveOrder(o);
    EXPECT_TRUE(yurn::DeferredSync::anyPending());
    const int before = env->syncs;
    for (int i = 2; i <= 5; ++i) {
        auto next = std::make_shared<Order>(*o);
        next->items[0].quantity = i;
        StockedSave::saveOrder(next);
    }
    EXPECT_EQ(env->syncs - before, 4);
    EXPECT_DOUBLE_EQ(stock("A"), 95);
    const QByteArray five = journal();
    ASSERT_FALSE(five.isEmpty());

    // The box files lost the last writes (as after a power cut): the journal redoes them.
    YurnBoxes::getOrders().put(o->orderId.toStdString(), o); // back at the first save
    auto ware = std::make_shared<RawWare>(*YurnBoxes::getRawWare().get(std::string("A")));
    ware->quantity = 98; // the third save's after state
    YurnBoxes::getRawWare().raw().put(std::string("A"), yurn::Value::object(ware));
    EXPECT_TRUE(journal().isEmpty()); // those writes made everything durable first
    QFile f(QString::fromStdString(StockedSave::journalPath()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(five);
    f.close();
    EXPECT_EQ(StockedSave::replayPending(), StockedSave::Replay::applied);
    EXPECT_DOUBLE_EQ(stock("A"), 95);
    EXPECT_EQ(YurnBoxes::getOrders().get(o->orderId.toStdString())->items[0].quantity, 5);
    EXPECT_TRUE(journal().isEmpty());
    EXPECT_FALSE(yurn::DeferredSync::anyPending());

    // Sixteen saves make a checkpoint: the journal empties itself.
    for (int i = 0; i < 16; ++i) {
        auto next = std::make_shared<Order>(*o);
        next->items[0].quantity = 1 + i % 2;
        StockedSave::saveOrder(next);
    }
    EXPECT_TRUE(journal().isEmpty());
    EXPECT_FALSE(yurn::DeferredSync::anyPending());
}

// A journal emptied behind the save's back (a restore, say) gets the next intent at its
// end, never behind a gap that would make it unreadable.
TEST_F(StockedSaveTest, AJournalEmptiedElsewhereStaysReadable)
{
    storeWare("A", 10);
    auto o = order({line("x", 1, 0, {ingredient("A", 1)})}, 1);
    StockedSave::saveOrder(o);
    ASSERT_FALSE(journal().isEmpty());
    QFile::resize(QString::fromStdString(StockedSave::journalPath()), 0);
    auto edited = std::make_shared<Order>(*o);
    edited->items[0].quantity = 3;
    StockedSave::saveOrder(edited);
    EXPECT_DOUBLE_EQ(stock("A"), 7);
    EXPECT_EQ(StockedSave::replayPending(), StockedSave::Replay::applied);
    EXPECT_DOUBLE_EQ(stock("A"), 7);
}
