// A bill and the stock it moves are stored as one: a failing write at any step changes
// nothing, and a saver killed at any moment leaves every reported save whole (finished
// at the next start).
#include <gtest/gtest.h>

#include <QFile>

#include <csignal>
#include <map>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "../../services/test_store.h"
#include "../../yurn/engine_test_support.h"
#include "bill_fixture.h"
#include "models/register_adapters.h"
#include "screens/bill_screen/services/bill_tools.h"
#include "services/stocked_save/stocked_save.h"

using namespace bill_fixture;

namespace {

class BillSaveFaultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env = std::make_shared<yurn::test::FaultyEnv>();
        yurn::Yurn::instance().setEnv(env);
        Address::setBaseFolders(Address::BaseFolders{dir.filePath(QStringLiteral("documents")),
                                                     dir.filePath(QStringLiteral("downloads"))});
        startUp = std::make_unique<StartUp>();
        startUp->setAdapterRegistration(&testing_store::registerAdapters);
        ASSERT_TRUE(startUp->run()) << startUp->stopMessageEnglish().toStdString();
    }
    void TearDown() override
    {
        env->beforeWrite = {};
        testing_store::drainEvents();
        StartUp::shutdown();
        AppProviders::reset();
        startUp.reset();
        Address::setBaseFolders(std::nullopt);
        yurn::Yurn::instance().setEnv(yurn::Env::posix());
    }
    void failWritesTo(const std::string &file)
    {
        env->beforeWrite = [file](const std::string &path) {
            if (path.find(file) != std::string::npos)
                yurn::test::injectedFault(path);
        };
    }

    QTemporaryDir dir;
    std::shared_ptr<yurn::test::FaultyEnv> env;
    std::unique_ptr<StartUp> startUp;
};

} // namespace

TEST_F(BillSaveFaultTest, AFailingWriteAtAnyStepChangesNothing)
{
    auto w = storeWare(QStringLiteral("شیر"), 10);
    Bill b = bill(QStringLiteral("cost"), {line(QStringLiteral("شیر"), 5)});
    BillTools::saveBill(b);
    ASSERT_DOUBLE_EQ(stock(w), 15);
    for (const char *target : {"stocked_save.journal", "ware_db", "bill_db"}) {
        failWritesTo(target);
        Bill changed = b;
        changed.purchases[0].quantity = 8;
        EXPECT_ANY_THROW(BillTools::saveBill(changed)) << target;
        EXPECT_ANY_THROW(BillTools::deleteBill(b.billId, true)) << target;
        env->beforeWrite = {};
        EXPECT_DOUBLE_EQ(stock(w), 15) << target;
        auto stored = YurnBoxes::getBills().get(b.billId.toStdString());
        ASSERT_TRUE(stored) << target;
        EXPECT_DOUBLE_EQ(stored->purchases[0].quantity, 5) << target;
    }
}

namespace {

class DropExecutor : public yurn::Executor {
public:
    void post(std::function<void()>) override {}
};

constexpr int kBills = 10;
const double kStart = 1000;

// Op i acts on bill "b<i % kBills>": every sixth deletes it with its stock undone, the
// others store it as a purchase or a sale of (i % 4) + 1 units of "A" and 2 of "B".
void applyOp(std::int64_t i)
{
    const QString id = QStringLiteral("b%1").arg(i % kBills);
    if (i % 6 == 0) {
        BillTools::deleteBill(id, true);
        return;
    }
    Bill b = bill(i % 2 ? QStringLiteral("cost") : QStringLiteral("sale"),
                  {line(QStringLiteral("A"), double(i % 4 + 1)), line(QStringLiteral("B"), 2)});
    b.billId = id;
    b.billNumber = i;
    BillTools::saveBill(b);
}

void openBoxes(const std::string &folder)
{
    yurn::Yurn::instance().resetAdapters();
    RecordAdapters::registerAllAdapters();
    yurn::Yurn::openBox<RawWare>(YurnBoxes::wareDb, folder);
    yurn::Yurn::openBox<Bill>(YurnBoxes::billDb, folder);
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

double wareQuantity(const QString &name)
{
    for (const auto &w : YurnBoxes::getRawWare().values())
        if (w && w->wareName == name)
            return w->quantity;
    return -1;
}

} // namespace

TEST(BillSaveCrash, ReportedSavesAreWholeAfterSigkill)
{
    QTemporaryDir tmp;
    const std::string folder = tmp.path().toStdString();
    yurn::Yurn::setExecutor(std::make_shared<DropExecutor>());
    openBoxes(folder);
    storeWare(QStringLiteral("A"), kStart, 0, std::nullopt, QStringLiteral("A"));
    storeWare(QStringLiteral("B"), kStart, 0, std::nullopt, QStringLiteral("B"));
    yurn::Yurn::instance().closeAll();

    std::mt19937 rng(std::random_device{}());
    std::int64_t next = 1;
    std::map<int, std::int64_t> lastOp;
    for (int round = 0; round < 6; ++round) {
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
            lastOp[int(i % kBills)] = i;
            last = i;
        }
        ::close(fds[0]);

        openBoxes(folder);
        StockedSave::replayPending();
        // the stock is the start plus what the stored bills move
        double a = kStart, b = kStart;
        for (const auto &bl : YurnBoxes::getBills().values()) {
            const auto effect = BillTools::effectOf(*bl);
            a += effect.delta.value(QStringLiteral("A"));
            b += effect.delta.value(QStringLiteral("B"));
        }
        EXPECT_DOUBLE_EQ(wareQuantity(QStringLiteral("A")), a) << "round " << round;
        EXPECT_DOUBLE_EQ(wareQuantity(QStringLiteral("B")), b) << "round " << round;
        const std::int64_t inFlight = last + 1;
        auto matches = [](int slot, std::int64_t j) {
            const auto stored = YurnBoxes::getBills().get(QStringLiteral("b%1").arg(slot).toStdString());
            if (j % 6 == 0)
                return stored == nullptr;
            return stored && stored->billNumber == j;
        };
        const int flightSlot = int(inFlight % kBills);
        for (const auto &[slot, op] : lastOp)
            EXPECT_TRUE(matches(slot, op) || (slot == flightSlot && matches(slot, inFlight)))
                << "round " << round << " slot " << slot << " op " << op;
        if (matches(flightSlot, inFlight))
            lastOp[flightSlot] = inFlight;
        yurn::Yurn::instance().closeAll();
        next = last + 2;
    }
}
