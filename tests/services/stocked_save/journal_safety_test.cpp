// The save journal never brings back a value that a later write replaced: whatever
// writes a box by another path (the storage manager, a restore, the raw-ware editor, a
// clearing), whatever compacts or closes it, and whether the program closes, is killed
// or loses its power.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <csignal>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "backend/deferred_sync.h"
#include "models/register_adapters.h"
#include "models/server_models/db.h"
#include "../../yurn/power_cut_env.h"
#include "screens/backup_screen/services/load_backup_tools.h"
#include "screens/orders_screen/services/order_tools.h"
#include "screens/side_bar/setting/storage_manage_screen/storage_tools.h"
#include "stocked_save_fixture.h"

using namespace order_fixture;

namespace {

std::shared_ptr<Order> withQuantity(const std::shared_ptr<Order> &o, double quantity)
{
    auto copy = std::make_shared<Order>(*o);
    copy->items[0].quantity = quantity;
    return copy;
}

std::uint64_t fileSize(const std::string &path) { return static_cast<std::uint64_t>(QFile(QString::fromStdString(path)).size()); }

} // namespace

// An order edited often brings its box close to a compaction; a new order is saved
// through the journal and edited twice, which compacts the box while the journal holds
// those saves. A later write by another path must stand after the program is killed
// and started again.
TEST_F(StockedSaveTest, ALaterWriteStandsAfterACompactionAndARestart)
{
    struct Case {
        const char *what;
        std::function<void(const std::shared_ptr<Order> &fresh, double stockBefore)> write;
        std::function<void(const std::shared_ptr<Order> &fresh, double stockBefore)> check;
    };
    const std::vector<Case> cases = {
        {"storage manager deletes today's orders",
         [](const auto &, double) {
             const QDateTime now = QDateTime::currentDateTime();
             EXPECT_EQ(StorageTools::deleteInRange(StorageTools::Kind::orders, now.addDays(-1), now.addDays(1)), 2);
         },
         [](const auto &fresh, double) {
             EXPECT_FALSE(YurnBoxes::getOrders().containsKey(fresh->orderId.toStdString()));
             EXPECT_EQ(YurnBoxes::getOrders().length(), 0u);
         }},
        {"restore merges the order's first version",
         [](const auto &fresh, double) {
             DB db;
             db.orders = {*withQuantity(fresh, 1)};
             db.customers = std::nullopt;
             db.notes = std::nullopt;
             db.expenses = std::nullopt;
             EXPECT_EQ(LoadBackupTools::mergeRecords(db).records, 1);
         },
         [](const auto &fresh, double) {
             auto stored = YurnBoxes::getOrders().get(fresh->orderId.toStdString());
             ASSERT_TRUE(stored);
             EXPECT_EQ(stored->items[0].quantity, 1);
         }},
        {"raw-ware editor sets the stock back to its count before the order",
         [](const auto &, double stockBefore) {
             auto ware = std::make_shared<RawWare>(*YurnBoxes::getRawWare().get(std::string("A")));
             ware->quantity = stockBefore;
             YurnBoxes::getRawWare().put(std::string("A"), ware);
         },
         [](const auto &, double stockBefore) { EXPECT_DOUBLE_EQ(stock("A"), stockBefore); }},
        {"the orders are cleared",
         [](const auto &, double) { YurnBoxes::getOrders().clear(); },
         [](const auto &fresh, double) { EXPECT_FALSE(YurnBoxes::getOrders().containsKey(fresh->orderId.toStdString())); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        YurnBoxes::getOrders().clear(); // no superseded frames left: the count below starts from none
        storeWare("A", 1000);
        auto regular = order({line("x", 1, 0, {ingredient("A", 1)})}, 1);
        const std::string orderFile = YurnBoxes::getOrders().raw().path();
        // About sixty edits: the next few writes compact the box.
        for (int i = 0; i < 60; ++i)
            StockedSave::saveOrder(withQuantity(regular, 1 + i % 2));
        const double stockBefore = stock("A");
        auto fresh = order({line("y", 1, 0, {ingredient("A", 0.5)})}, 2);
        StockedSave::saveOrder(fresh);
        StockedSave::saveOrder(withQuantity(fresh, 2));
        const std::uint64_t beforeCompaction = fileSize(orderFile);
        StockedSave::saveOrder(withQuantity(fresh, 3));
        ASSERT_LT(fileSize(orderFile), beforeCompaction) << "the box was not compacted";
        EXPECT_TRUE(journal().isEmpty()) << "the compaction made the saves durable and emptied the journal";

        c.write(fresh, stockBefore);
        // The journal as a kill right after the write would leave it (a normal close
        // empties it anyway).
        const QByteArray left = journal();
        EXPECT_TRUE(left.isEmpty());
        const QString journalFile = QString::fromStdString(StockedSave::journalPath());
        close();
        {
            QFile f(journalFile);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(left);
        }
        open();
        EXPECT_TRUE(journal().isEmpty());
        c.check(fresh, stockBefore);
        EXPECT_EQ(StockedSave::replayPending(), StockedSave::Replay::none);
    }
}

// Every way a journalled box is written, compacted, cleared or closed by another path
// first empties the journal, so the next start has nothing to redo over it.
TEST_F(StockedSaveTest, AnyOtherWriteToAJournalledBoxEmptiesTheJournalFirst)
{
    storeWare("A", 100);
    storeWare("B", 100);
    auto o = order({line("x", 1, 0, {ingredient("A", 1)})}, 1);
    const std::vector<std::pair<const char *, std::function<void()>>> writes = {
        {"order put", [&] { YurnBoxes::getOrders().put(std::string("other"), order({line("z", 1)}, 9)); }},
        {"order delete", [&] { YurnBoxes::getOrders().deleteKey(std::string("other")); }},
        {"ware put", [&] { storeWare("B", 50); }},
        {"order compaction", [&] { YurnBoxes::getOrders().compact(); }},
        {"ware compaction", [&] { YurnBoxes::getRawWare().compact(); }},
        {"program closes", [&] { StartUp::shutdown(); }},
    };
    for (const auto &[what, write] : writes) {
        SCOPED_TRACE(what);
        if (!YurnBoxes::isOpen(YurnBoxes::orderDb)) {
            close();
            open();
        }
        StockedSave::saveOrder(withQuantity(o, 1));
        StockedSave::saveOrder(withQuantity(o, 2));
        const std::string path = StockedSave::journalPath();
        ASSERT_FALSE(journal().isEmpty());
        write();
        EXPECT_EQ(QFile(QString::fromStdString(path)).size(), 0);
        EXPECT_FALSE(yurn::DeferredSync::anyNamed());
        EXPECT_FALSE(yurn::DeferredSync::anyPending());
    }
    close();
    open();
    EXPECT_DOUBLE_EQ(stock("A"), 98);
    EXPECT_DOUBLE_EQ(stock("B"), 50);
}

// A journal that a start could not replay is owed: nothing else may write its boxes
// before it is replayed, which is tried again soon after each refusal (and before the
// next save).
TEST_F(StockedSaveTest, AnOwedReplayComesBeforeAnyOtherWrite)
{
    storeWare("A", 10);
    auto o = order({line("x", 4, 0, {ingredient("A", 0.5)})}, 1);
    StockedSave::saveOrder(o);
    const QByteArray saved = journal();
    ASSERT_FALSE(saved.isEmpty());
    const QString journalFile = QString::fromStdString(StockedSave::journalPath());
    // As after a crash in which the box files lost the save's writes but the journal
    // kept it.
    YurnBoxes::getOrders().deleteKey(o->orderId.toStdString());
    storeWare("A", 10);
    close();
    {
        QFile f(journalFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(saved);
    }
    // The replay at start fails (the ware box cannot be synced); the journal stays.
    env->beforeSync = [](const std::string &path) {
        if (path.find("ware_db") != std::string::npos)
            yurn::test::injectedFault(path);
    };
    open();
    EXPECT_FALSE(journal().isEmpty());
    // Another write to its boxes is refused while the replay still fails ...
    EXPECT_ANY_THROW(YurnBoxes::getOrders().deleteKey(o->orderId.toStdString()));
    EXPECT_ANY_THROW(storeWare("A", 3));
    testing_store::drainEvents(); // the replay is tried again, and still fails
    EXPECT_FALSE(journal().isEmpty());
    EXPECT_ANY_THROW(storeWare("A", 3));
    // ... and goes through once the replay has, after it.
    env->beforeSync = nullptr;
    testing_store::drainEvents();
    EXPECT_TRUE(journal().isEmpty());
    storeWare("A", 3);
    EXPECT_TRUE(YurnBoxes::getOrders().containsKey(o->orderId.toStdString()));
    EXPECT_DOUBLE_EQ(stock("A"), 3);
    close();
    open();
    EXPECT_DOUBLE_EQ(stock("A"), 3);
    EXPECT_TRUE(YurnBoxes::getOrders().containsKey(o->orderId.toStdString()));
}

// The data folder is renamed away while the program runs (a person tidying up, a sync
// tool): the boxes make it again at their next write, and so does the save journal, so
// the counter's saves go on; at the next start every one of them is there.
TEST_F(StockedSaveTest, SavesGoOnAfterTheDataFolderIsRenamedAway)
{
    storeWare("A", 100);
    auto first = order({line("x", 1, 0, {ingredient("A", 1)})}, 1);
    StockedSave::saveOrder(first);
    const QString folder = QString::fromStdString(yurn::parentFolder(StockedSave::journalPath()));
    ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral(".away")));
    std::vector<std::shared_ptr<Order>> later;
    for (int i = 0; i < 20; ++i) {
        later.push_back(order({line("y", 1, 0, {ingredient("A", 2)})}, 2 + i));
        EXPECT_NO_THROW(StockedSave::saveOrder(later.back())) << "save " << i;
    }
    close();
    open();
    EXPECT_DOUBLE_EQ(stock("A"), 59);
    EXPECT_TRUE(YurnBoxes::getOrders().containsKey(first->orderId.toStdString()));
    for (const auto &o : later)
        EXPECT_TRUE(YurnBoxes::getOrders().containsKey(o->orderId.toStdString())) << o->orderId.toStdString();
}

namespace {

class DropExecutor : public yurn::Executor {
public:
    void post(std::function<void()>) override {}
};

constexpr int kOrders = 4; // few, so that the writers meet on the same orders often
constexpr double kStart = 1000;
constexpr double kPerUnitA = 0.25; // the recipe: A 0.25, B 0.5 twice
constexpr double kPerUnitB = 1.0;

QString slotId(std::int64_t i) { return QStringLiteral("o%1").arg(i % kOrders); }
double unitsOf(std::int64_t i) { return double(i % 5 + 1); }
// The stock counted again: back at the start, a value the journal's saves have seen.
double stockEditOf(std::int64_t) { return kStart; }

std::shared_ptr<Order> orderOf(std::int64_t i)
{
    auto o = std::make_shared<Order>();
    o->orderId = slotId(i);
    o->billNumber = i;
    o->items = {line("x", unitsOf(i), 1000, {ingredient("A", 0.25), ingredient("B", 0.5), ingredient("B", 0.5)})};
    return o;
}

enum class Op { journalDelete, managerDelete, stockEdit, restoreMerge, journalSave };

// Op i acts on order "o<i % kOrders>" (or on ware A): through the journal (a save, or a
// deletion that returns the stock) or by another path the program has (the storage
// manager's deletion, the raw-ware editor's stock edit, a restore's merge).
Op opOf(std::int64_t i)
{
    switch (i % 10) {
    case 0: return Op::journalDelete;
    case 3: return Op::managerDelete;
    case 6: return Op::stockEdit;
    case 8: return Op::restoreMerge;
    default: return Op::journalSave;
    }
}

void applyOp(std::int64_t i)
{
    switch (opOf(i)) {
    case Op::journalDelete: StockedSave::deleteOrder(slotId(i), true); break;
    case Op::managerDelete: YurnBoxes::getOrders().deleteAll({yurn::Key(slotId(i).toStdString())}); break;
    case Op::stockEdit: {
        auto ware = std::make_shared<RawWare>(*YurnBoxes::getRawWare().get(std::string("A")));
        ware->quantity = stockEditOf(i);
        YurnBoxes::getRawWare().put(std::string("A"), ware);
        break;
    }
    case Op::restoreMerge: {
        DB db;
        db.orders = {*orderOf(i)};
        db.customers = std::nullopt;
        db.notes = std::nullopt;
        db.expenses = std::nullopt;
        LoadBackupTools::mergeRecords(db);
        break;
    }
    case Op::journalSave: StockedSave::saveOrder(orderOf(i)); break;
    }
}

// What the store must hold after a run of ops: each slot's bill number and units, and
// the stock of A and B.
struct Model {
    std::map<int, std::pair<std::int64_t, double>> orders;
    double a = kStart, b = kStart;

    void apply(std::int64_t i)
    {
        const int slot = int(i % kOrders);
        const auto held = orders.find(slot);
        const double heldUnits = held == orders.end() ? 0 : held->second.second;
        switch (opOf(i)) {
        case Op::journalDelete:
            a += kPerUnitA * heldUnits;
            b += kPerUnitB * heldUnits;
            orders.erase(slot);
            break;
        case Op::managerDelete: orders.erase(slot); break;
        case Op::stockEdit: a = stockEditOf(i); break;
        case Op::restoreMerge: orders[slot] = {i, unitsOf(i)}; break;
        case Op::journalSave:
            a -= kPerUnitA * (unitsOf(i) - heldUnits);
            b -= kPerUnitB * (unitsOf(i) - heldUnits);
            orders[slot] = {i, unitsOf(i)};
            break;
        }
    }

    // What differs between the model and the open boxes (empty when nothing does).
    std::string differences() const
    {
        std::string out;
        if (stock("A") != a)
            out += "A " + std::to_string(stock("A")) + " instead of " + std::to_string(a) + "; ";
        if (stock("B") != b)
            out += "B " + std::to_string(stock("B")) + " instead of " + std::to_string(b) + "; ";
        for (int slot = 0; slot < kOrders; ++slot) {
            const auto stored = YurnBoxes::getOrders().get(slotId(slot).toStdString());
            const auto expected = orders.find(slot);
            if (!stored && expected == orders.end())
                continue;
            if (!stored || expected == orders.end() || stored->billNumber != expected->second.first
                || stored->items[0].quantity != expected->second.second)
                out += "order " + std::to_string(slot) + " differs; ";
        }
        return out;
    }
};

void openBoxes(const std::string &folder)
{
    yurn::Yurn::instance().resetAdapters();
    RecordAdapters::registerAllAdapters();
    yurn::Yurn::openBox<RawWare>(YurnBoxes::wareDb, folder);
    yurn::Yurn::openBox<Item>(YurnBoxes::itemDb, folder);
    yurn::Yurn::openBox<Bill>(YurnBoxes::billDb, folder);
    yurn::Yurn::openBox<Order>(YurnBoxes::orderDb, folder);
}

void createStore(const std::string &folder)
{
    yurn::Yurn::setExecutor(std::make_shared<DropExecutor>());
    openBoxes(folder);
    storeWare("A", kStart);
    storeWare("B", kStart);
    yurn::Yurn::instance().closeAll();
}

[[noreturn]] void childSaver(const std::string &folder, int writeFd, std::int64_t first)
{
    try {
        yurn::Yurn::setExecutor(std::make_shared<DropExecutor>());
        openBoxes(folder);
        StockedSave::replayPending();
        for (std::int64_t i = first;; ++i) {
            applyOp(i);
            if (::write(writeFd, &i, sizeof i) != sizeof i)
                ::_exit(3);
        }
    } catch (...) {
        ::_exit(2);
    }
}

// Runs the ops from 1 on, cutting the power after a random number of them `cuts` times.
// After each cut the store is opened again and the journal replayed, as at start; every
// op that had returned must be there. Returns the cuts after which something differed.
int lostAfterPowerCuts(PowerCutEnv &env, const std::string &folder, int cuts, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    Model model;
    std::int64_t next = 1;
    int lost = 0;
    openBoxes(folder);
    for (int cut = 0; cut < cuts; ++cut) {
        const std::int64_t run = 1 + rng() % 20;
        for (std::int64_t i = next; i < next + run; ++i) {
            applyOp(i);
            model.apply(i);
        }
        next += run;
        const PowerCutEnv::Picture picture = env.cut();
        yurn::Yurn::instance().closeAll(); // whatever the closing writes is lost with the power
        env.restore(picture);
        openBoxes(folder);
        StockedSave::replayPending();
        const std::string differences = model.differences();
        if (!differences.empty()) {
            ++lost;
            // Go on from what the store holds now.
            model = Model();
            model.a = stock("A");
            model.b = stock("B");
            for (int slot = 0; slot < kOrders; ++slot)
                if (auto o = YurnBoxes::getOrders().get(slotId(slot).toStdString()))
                    model.orders[slot] = {*o->billNumber, o->items[0].quantity};
        }
    }
    yurn::Yurn::instance().closeAll();
    return lost;
}

} // namespace

// Only the bytes a sync made durable survive a power cut: every save, deletion, stock
// edit and merge that returned is still there afterwards, with the stock it moved.
TEST(StockedSavePowerCut, EveryReturnedWriteSurvives)
{
    QTemporaryDir tmp;
    const std::string folder = tmp.path().toStdString();
    auto env = std::make_shared<PowerCutEnv>();
    yurn::Yurn::instance().setEnv(env);
    createStore(folder);
    EXPECT_EQ(lostAfterPowerCuts(*env, folder, 60, std::random_device{}()), 0);
    yurn::Yurn::instance().setEnv(yurn::Env::posix());
}

// The same run with the journal's sync made a no-op loses saves: the test above would
// catch a journal that is not durable.
TEST(StockedSavePowerCut, AJournalThatIsNotSyncedLosesSaves)
{
    QTemporaryDir tmp;
    const std::string folder = tmp.path().toStdString();
    auto env = std::make_shared<PowerCutEnv>();
    env->noSyncFor = StockedSave::journalName;
    yurn::Yurn::instance().setEnv(env);
    createStore(folder);
    EXPECT_GT(lostAfterPowerCuts(*env, folder, 30, 7), 0);
    yurn::Yurn::instance().setEnv(yurn::Env::posix());
}

// A saver killed at random moments, hundreds of times, with the other writers mixed in:
// after each restart every reported op is whole (the one in flight either whole or not
// at all), and the stock matches the orders it moved.
TEST(StockedSaveCrash, ReportedWritesAreWholeAfterSigkill)
{
    QTemporaryDir tmp;
    const std::string folder = tmp.path().toStdString();
    createStore(folder);

    constexpr int kRounds = 300;
    std::mt19937 rng(std::random_device{}());
    std::int64_t next = 1;
    Model model;
    for (int round = 0; round < kRounds; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            childSaver(folder, fds[1], next);
        }
        ::close(fds[1]);
        // Killed at a random moment once it has opened the store and made its first op.
        std::int64_t i, last = next - 1;
        if (::read(fds[0], &i, sizeof i) == sizeof i) {
            model.apply(i);
            last = i;
        }
        ::usleep(static_cast<useconds_t>(rng() % 30000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saver stopped on its own: " << WEXITSTATUS(status);
        while (::read(fds[0], &i, sizeof i) == sizeof i) {
            model.apply(i);
            last = i;
        }
        ::close(fds[0]);

        openBoxes(folder);
        StockedSave::replayPending();
        const std::int64_t inFlight = last + 1;
        Model finished = model;
        finished.apply(inFlight);
        const std::string asReported = model.differences();
        if (!asReported.empty()) {
            EXPECT_EQ(finished.differences(), "") << "round " << round << ": " << asReported;
            model = finished;
        }
        yurn::Yurn::instance().closeAll();
        if (HasFailure())
            return;
        next = last + 2;
    }
}

// The order box's file is deleted from outside while the program runs; the next write to
// it (a restore's merge) first writes the box back to its place, every record it holds
// as a fresh file. The power is cut at each step of that write in turn (each sync,
// rename, removal and folder sync; a cut loses every byte not synced and every name its
// folder's sync did not make durable): the store opens whole, either as the deletion left
// it (no box file: its records were only in memory) or, once the box file is back at its
// name, with every record back, the merge whole or not at all; and once the write has
// returned, a cut loses nothing.
TEST(StockedSavePowerCut, ACutDuringAWriteBackLeavesTheBoxWholeAndLosesNothingAcknowledged)
{
    QTemporaryDir tmp;
    const std::string folder = tmp.path().toStdString();
    auto env = std::make_shared<PowerCutEnv>();
    yurn::Yurn::instance().setEnv(env);
    createStore(folder);
    // What the open store holds.
    const auto held = [] {
        Model m;
        m.a = stock("A");
        m.b = stock("B");
        for (int slot = 0; slot < kOrders; ++slot)
            if (auto o = YurnBoxes::getOrders().get(slotId(slot).toStdString()))
                m.orders[slot] = {*o->billNumber, o->items[0].quantity};
        return m;
    };
    const std::int64_t merge = 8; // opOf(8 + 10 n) is a restore's merge
    int steps = 0, backInPlace = 0;
    for (int cutAt = 1;; ++cutAt) {
        SCOPED_TRACE("cut at step " + std::to_string(cutAt));
        openBoxes(folder);
        StockedSave::replayPending();
        for (std::int64_t i = 1; i < merge; ++i) // saves of every order, and stock moves
            applyOp(i);
        StockedSave::checkpointNow(); // nothing left to the journal: every box durable
        const Model before = held();
        const std::string ordersFile = YurnBoxes::getOrders().raw().path();
        env->outsideRemove(ordersFile);
        std::optional<PowerCutEnv::Picture> picture;
        steps = 0;
        env->onStep = [&] {
            if (++steps == cutAt)
                picture = env->cut();
        };
        applyOp(merge);
        env->onStep = nullptr;
        Model after = before;
        after.apply(merge);
        const bool done = !picture;
        if (done)
            picture = env->cut(); // right after the write returned
        yurn::Yurn::instance().closeAll();
        env->restore(*picture);
        openBoxes(folder);
        StockedSave::replayPending();
        const Model now = held();
        const std::string whole = after.differences(), unmerged = before.differences();
        if (done) {
            EXPECT_EQ(whole, "") << "a write acknowledged after the box was written back";
        } else if (picture->contains(ordersFile) || !now.orders.empty()) {
            // Once the box file is back at its name it holds every record it held.
            ++backInPlace;
            EXPECT_FALSE(now.orders.empty()) << "the box file was back at its place without its records";
            EXPECT_TRUE(whole.empty() || unmerged.empty()) << whole << " / " << unmerged;
        } else {
            EXPECT_EQ(now.a, before.a);
            EXPECT_EQ(now.b, before.b);
        }
        yurn::Yurn::instance().closeAll();
        // The next round starts from a store made anew.
        env->restore({});
        createStore(folder);
        if (done || HasFailure())
            break;
    }
    EXPECT_GT(steps, 3) << "the write-back was not cut";
    EXPECT_GT(backInPlace, 0) << "no cut fell after the box was back in place";
    yurn::Yurn::instance().setEnv(yurn::Env::posix());
}
