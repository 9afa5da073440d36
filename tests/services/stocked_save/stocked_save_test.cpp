#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <csignal>
#include <map>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "../../screens/orders/order_fixture.h"
#include "../../yurn/engine_test_support.h"
#include "../test_store.h"
#include "backend/deferred_sync.h"
#include "models/register_adapters.h"
#include "screens/orders_screen/services/order_tools.h"
#include "services/stocked_save/stocked_save.h"

using namespace order_fixture;

namespace {

// A store whose file layer can fail on demand (set before the boxes open).
class StockedSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env = std::make_shared<yurn::test::FaultyEnv>();
        yurn::Yurn::instance().setEnv(env);
        open();
    }
    void TearDown() override
    {
        close();
        yurn::Yurn::instance().setEnv(yurn::Env::posix());
    }
    void open()
    {
        Address::setBaseFolders(Address::BaseFolders{dir.filePath(QStringLiteral("documents")),
                                                     dir.filePath(QStringLiteral("downloads"))});
        startUp = std::make_unique<StartUp>();
        startUp->setAdapterRegistration(&testing_store::registerAdapters);
        ASSERT_TRUE(startUp->run()) << startUp->stopMessageEnglish().toStdString();
    }
    void close()
    {
        testing_store::drainEvents();
        StartUp::shutdown();
        AppProviders::reset();
        startUp.reset();
        Address::setBaseFolders(std::nullopt);
    }
    void failWritesTo(const std::string &boxFile)
    {
        env->beforeWrite = [boxFile](const std::string &path) {
            if (path.find(boxFile) != std::string::npos)
                yurn::test::injectedFault(path);
        };
    }
    QByteArray journal() const
    {
        QFile f(QString::fromStdString(StockedSave::journalPath()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    std::shared_ptr<yurn::test::FaultyEnv> env;
    std::unique_ptr<StartUp> startUp;
};

} // namespace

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

TEST_F(StockedSaveTest, AnInterruptedSaveIsCompletedAtTheNextStart)
{
    storeWare("A", 10);
    auto o = order({line("x", 4, 0, {ingredient("A", 0.5)})}, 1);
    // The order write fails and so does putting the wares back: the intent stays.
    env->beforeWrite = [count = 0](const std::string &path) mutable {
        if (path.find("order_db") != std::string::npos)
            yurn::test::injectedFault(path);
        if (path.find("ware_db") != std::string::npos && ++count > 1)
            yurn::test::injectedFault(path);
    };
    EXPECT_ANY_THROW(StockedSave::saveOrder(o));
    env->beforeWrite = nullptr;
    EXPECT_FALSE(journal().isEmpty());

    close();
    open(); // start-up completes it
    EXPECT_DOUBLE_EQ(stock("A"), 8);
    ASSERT_TRUE(YurnBoxes::getOrders().containsKey(o->orderId.toStdString()));
    EXPECT_TRUE(journal().isEmpty());
    // Running it again changes nothing.
    EXPECT_EQ(StockedSave::replayPending(), StockedSave::Replay::none);
    EXPECT_DOUBLE_EQ(stock("A"), 8);
}

TEST_F(StockedSaveTest, StaleOrTornJournalsAreDroppedUntouched)
{
    storeWare("A", 10);
    auto o = order({line("x", 2, 0, {ingredient("A", 1)})}, 1);
    StockedSave::saveOrder(o);
    // Another write on the wares first makes the journal's writes durable and empties it.
    storeWare("B", 1);
    EXPECT_TRUE(journal().isEmpty());

    // A journal that cannot be emptied keeps a finished save's intent ...
    env->beforeTruncate = [](const std::string &path) {
        if (path.find("stocked_save") != std::string::npos)
            yurn::test::injectedFault(path);
    };
    auto edited = std::make_shared<Order>(*o);
    edited->items[0].quantity = 3;
    StockedSave::saveOrder(edited);
    // ... and a later change of the ware overtakes it.
    storeWare("A", 100);
    env->beforeTruncate = nullptr;
    const QByteArray left = journal();
    ASSERT_FALSE(left.isEmpty());
    EXPECT_EQ(StockedSave::replayPending(), StockedSave::Replay::stale);
    EXPECT_DOUBLE_EQ(stock("A"), 100);
    EXPECT_EQ(YurnBoxes::getOrders().get(o->orderId.toStdString())->items[0].quantity, 3);
    EXPECT_TRUE(journal().isEmpty());

    // A torn journal (cut in the middle) is refused.
    QFile f(QString::fromStdString(StockedSave::journalPath()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(left.left(left.size() / 2));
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

namespace {

class DropExecutor : public yurn::Executor {
public:
    void post(std::function<void()>) override {}
};

constexpr int kOrders = 12;
const double kStart = 1000;

// Op i acts on order "o<i % kOrders>": every seventh deletes it with return, the others
// store it with (i % 5) + 1 units of a recipe using A (0.25) and B (0.5, twice).
void applyOp(std::int64_t i)
{
    const QString id = QStringLiteral("o%1").arg(i % kOrders);
    if (i % 7 == 0) {
        StockedSave::deleteOrder(id, true);
        return;
    }
    auto o = std::make_shared<Order>();
    o->orderId = id;
    o->billNumber = i;
    o->items = {line("x", double(i % 5 + 1), 1000, {ingredient("A", 0.25), ingredient("B", 0.5), ingredient("B", 0.5)})};
    StockedSave::saveOrder(o);
}

void openBoxes(const std::string &folder)
{
    yurn::Yurn::instance().resetAdapters();
    RecordAdapters::registerAllAdapters();
    yurn::Yurn::openBox<RawWare>(YurnBoxes::wareDb, folder);
    yurn::Yurn::openBox<Order>(YurnBoxes::orderDb, folder);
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

} // namespace

TEST(StockedSaveCrash, ReportedSavesAreWholeAfterSigkill)
{
    QTemporaryDir tmp;
    const std::string folder = tmp.path().toStdString();
    yurn::Yurn::setExecutor(std::make_shared<DropExecutor>());
    openBoxes(folder);
    storeWare("A", kStart);
    storeWare("B", kStart);
    yurn::Yurn::instance().closeAll();

    std::mt19937 rng(std::random_device{}());
    std::int64_t next = 1;
    std::map<int, std::int64_t> lastOp; // order slot -> last reported op
    for (int round = 0; round < 8; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            childSaver(folder, fds[1], next);
        }
        ::close(fds[1]);
        ::usleep(static_cast<useconds_t>(20000 + rng() % 80000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saver stopped on its own: " << WEXITSTATUS(status);
        std::int64_t i, last = next - 1;
        while (::read(fds[0], &i, sizeof i) == sizeof i) {
            lastOp[int(i % kOrders)] = i;
            last = i;
        }
        ::close(fds[0]);

        openBoxes(folder);
        StockedSave::replayPending();
        const std::int64_t inFlight = last + 1;
        double a = kStart, b = kStart;
        for (const auto &o : YurnBoxes::getOrders().values()) {
            const auto used = OrderTools::consumption(o->items);
            a -= used.value("A");
            b -= used.value("B");
        }
        EXPECT_DOUBLE_EQ(stock("A"), a) << "round " << round;
        EXPECT_DOUBLE_EQ(stock("B"), b) << "round " << round;
        auto matches = [](int slot, std::int64_t j) {
            const auto stored = YurnBoxes::getOrders().get(QStringLiteral("o%1").arg(slot).toStdString());
            if (j % 7 == 0)
                return stored == nullptr;
            return stored && stored->billNumber == j;
        };
        const int flightSlot = int(inFlight % kOrders);
        for (const auto &[slot, op] : lastOp)
            EXPECT_TRUE(matches(slot, op) || (slot == flightSlot && matches(slot, inFlight)))
                << "round " << round << " slot " << slot << " op " << op;
        if (matches(flightSlot, inFlight))
            lastOp[flightSlot] = inFlight; // finished at the restart
        yurn::Yurn::instance().closeAll();
        next = last + 2;
    }
}
