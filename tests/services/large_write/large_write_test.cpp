// A change the program writes in many batches (a group or a tag renamed in every record,
// a tag taken off every record, a date-range deletion, a custom order, a restore) is one
// change to the person: a process killed at any of its file calls, or a disk that fills
// part way, leaves it finished at the next start or told with the way to finish it;
// nothing acknowledged is lost, and running it again finishes it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <csignal>
#include <functional>
#include <iostream>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

#include "../../yurn/engine_test_support.h"
#include "../test_store.h"
#include "common/time/jalali_tools.h"
#include "constants/bidi_text.h"
#include "constants/utils.h"
#include "models/category.h"
#include "models/item.h"
#include "models/order.h"
#include "providers/app_providers.h"
#include "providers/ware_provider.h"
#include "screens/backup_screen/services/backup_tools.h"
#include "screens/backup_screen/services/load_backup_tools.h"
#include "screens/items_screen/sort_item/sort_item_state.h"
#include "screens/side_bar/setting/storage_manage_screen/storage_tools.h"
#include "services/address.h"
#include "services/large_write/large_write.h"
#include "services/start_notices.h"
#include "services/yurn_boxes.h"

namespace {

constexpr int kRecords = 3500; // four batches of the engine's large writes
constexpr int kOutside = 10;   // records the change must not touch
constexpr int kKinds = 5;      // the changes below

QString itemId(int i) { return QStringLiteral("item-%1").arg(i, 4, 10, QLatin1Char('0')); }

QDateTime jalali(int y, int m, int d, int hour = 0)
{
    return QDateTime(JalaliTools::fromJalali(y, m, d), QTime(hour, 0), Qt::LocalTime);
}

void putItems(const QString &category, const std::optional<QStringList> &tags)
{
    std::vector<std::pair<yurn::Key, std::shared_ptr<Item>>> items;
    for (int i = 0; i < kRecords; ++i) {
        auto item = std::make_shared<Item>();
        item->itemId = itemId(i);
        item->itemName = QStringLiteral("item %1").arg(i);
        item->category = category;
        item->tags = tags;
        items.emplace_back(item->itemId.toStdString(), item);
    }
    YurnBoxes::getItem().putAll(items);
}

bool everyItem(const std::function<bool(const Item &)> &test)
{
    if (YurnBoxes::getItem().length() != std::size_t(kRecords))
        return false;
    for (const auto &item : YurnBoxes::getItem().values())
        if (!item || !test(*item))
            return false;
    return true;
}

bool hasCategory(const QString &key) { return YurnBoxes::getItemCategoriesBox().containsKey(key.toStdString()); }

void putCategory(const Category &c)
{
    YurnBoxes::getItemCategoriesBox().put(c.storageKey().toStdString(), std::make_shared<Category>(c));
}

QStringList intentionFiles()
{
    return QDir(*Address::yurnDirectory()).entryList({QStringLiteral("large_write_*")}, QDir::Files);
}

// A change as the person starts it, with the store before it and after it, each whole.
struct Change {
    const char *name;
    std::function<void()> fill;
    std::function<void()> run;
    std::function<bool()> before;
    std::function<bool()> after;
    QString says;      // what the message at start about it holds
    const char *box;   // the box file its batches go to
};

std::vector<Change> changes()
{
    std::vector<Change> out;
    out.push_back({"group rename",
                   [] {
                       putItems(QStringLiteral("old"), std::nullopt);
                       putCategory(Category(QStringLiteral("old")));
                   },
                   [] {
                       AppProviders::ware().saveCategory(Category(QStringLiteral("new")), false, QStringLiteral("group:old"));
                   },
                   [] {
                       return everyItem([](const Item &i) { return i.category == QLatin1String("old"); })
                              && hasCategory(QStringLiteral("group:old")) && !hasCategory(QStringLiteral("group:new"));
                   },
                   [] {
                       return everyItem([](const Item &i) { return i.category == QLatin1String("new"); })
                              && !hasCategory(QStringLiteral("group:old")) && hasCategory(QStringLiteral("group:new"));
                   },
                   QStringLiteral("تغییر نام دسته"), "item_db"});
    out.push_back({"tag rename",
                   [] {
                       putItems(QStringLiteral("g"), QStringList{QStringLiteral("hot"), QStringLiteral("x")});
                       putCategory(Category(QStringLiteral("hot"), {}, std::nullopt, true));
                   },
                   [] {
                       AppProviders::ware().saveCategory(Category(QStringLiteral("spicy"), {}, std::nullopt, true), false,
                                                         QStringLiteral("tag:hot"));
                   },
                   [] {
                       return everyItem([](const Item &i) { return i.tags == QStringList{"hot", "x"}; })
                              && hasCategory(QStringLiteral("tag:hot")) && !hasCategory(QStringLiteral("tag:spicy"));
                   },
                   [] {
                       return everyItem([](const Item &i) { return i.tags == QStringList{"spicy", "x"}; })
                              && !hasCategory(QStringLiteral("tag:hot")) && hasCategory(QStringLiteral("tag:spicy"));
                   },
                   QStringLiteral("تغییر نام تگ"), "item_db"});
    out.push_back({"tag removal",
                   [] {
                       putItems(QStringLiteral("g"), QStringList{QStringLiteral("hot"), QStringLiteral("x")});
                       putCategory(Category(QStringLiteral("hot"), {}, std::nullopt, true));
                   },
                   [] { AppProviders::ware().removeCategory(Category(QStringLiteral("hot"), {}, std::nullopt, true), false); },
                   [] {
                       return everyItem([](const Item &i) { return i.tags == QStringList{"hot", "x"}; })
                              && hasCategory(QStringLiteral("tag:hot"));
                   },
                   [] {
                       return everyItem([](const Item &i) { return i.tags == QStringList{"x"}; })
                              && !hasCategory(QStringLiteral("tag:hot"));
                   },
                   QStringLiteral("حذف تگ"), "item_db"});
    out.push_back({"range deletion",
                   [] {
                       std::vector<std::pair<yurn::Key, std::shared_ptr<Order>>> orders;
                       for (int i = 0; i < kRecords + kOutside; ++i) {
                           auto o = std::make_shared<Order>();
                           o->orderId = QStringLiteral("%1-%2").arg(i < kRecords ? "in" : "keep").arg(i);
                           o->orderDate = DateTimes::fromQDateTime(i < kRecords ? jalali(1402, 1, 5, 12) : jalali(1401, 12, 1));
                           orders.emplace_back(o->orderId.toStdString(), o);
                       }
                       YurnBoxes::getOrders().putAll(orders);
                   },
                   [] { StorageTools::deleteInRange(StorageTools::Kind::orders, jalali(1402, 1, 1), jalali(1402, 1, 10)); },
                   [] { return YurnBoxes::getOrders().length() == std::size_t(kRecords + kOutside); },
                   [] {
                       if (YurnBoxes::getOrders().length() != std::size_t(kOutside))
                           return false;
                       for (const auto &o : YurnBoxes::getOrders().values())
                           if (!o->orderId.startsWith(QLatin1String("keep")))
                               return false;
                       return true;
                   },
                   QStringLiteral("حذف ") + utils::showCount(kRecords) + QStringLiteral(" رکورد از «سفارش‌ها»"), "order_db"});
    // The custom order: the last item of the list moved to its front, every item
    // renumbered (the places it must end with are taken when the store is filled).
    auto places = std::make_shared<QHash<QString, std::int64_t>>();
    auto state = std::make_shared<std::shared_ptr<SortItemState>>();
    out.push_back({"custom order",
                   [places, state] {
                       putItems(QStringLiteral("g"), std::nullopt);
                       QList<Item> items;
                       for (const auto &i : YurnBoxes::getItem().values())
                           items << *i;
                       *state = std::make_shared<SortItemState>(items);
                       (*state)->moveItem(kRecords - 1, 0);
                       for (const auto &[id, record] : (*state)->saveEntries(YurnBoxes::getItem().values()))
                           places->insert(id, *record->sortIndex);
                   },
                   [state] { (*state)->save(); }, // the screen's save, pressed again after a failure
                   [] { return everyItem([](const Item &i) { return !i.sortIndex && !i.groupIndex; }); },
                   [places] {
                       return places->size() == kRecords
                              && everyItem([&](const Item &i) { return i.sortIndex == places->value(i.itemId, -1); });
                   },
                   QStringLiteral("ترتیب دلخواه"), "item_db"});
    assert(out.size() == std::size_t(kKinds));
    return out;
}

// The program's store in a folder of its own, on a file layer whose calls can fail or
// end the process on request, started and stopped as the program does.
class CutWriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // A killed process leaves what it wrote in the system's cache, so its syncs are
        // kill points here, not flushed to the disk (a power cut is the engine tests').
        env->skipSync = true;
        yurn::Yurn::instance().setEnv(env);
        Address::setBaseFolders(Address::BaseFolders{dir.filePath(QStringLiteral("documents")),
                                                     dir.filePath(QStringLiteral("downloads"))});
    }
    void TearDown() override
    {
        env->beforeWrite = nullptr;
        env->beforeSync = nullptr;
        env->beforeRename = nullptr;
        stop();
        Address::setBaseFolders(std::nullopt);
        yurn::Yurn::instance().setEnv(yurn::Env::posix());
    }

    bool start()
    {
        startUp = std::make_unique<StartUp>();
        startUp->setAdapterRegistration(&testing_store::registerAdapters);
        return startUp->run();
    }
    // The program closed, the person having closed what its start told (or, without
    // `closeTold`, having left it open).
    void stop(bool closeTold = true)
    {
        if (!startUp)
            return;
        for (const Notice &n : closeTold ? StartNotices::unseen() : QList<Notice>())
            StartNotices::markSeen(n.noticeId);
        testing_store::drainEvents();
        StartUp::shutdown();
        AppProviders::reset();
        startUp.reset();
    }
    // What the person is told at the start just made.
    QString told() const { return startUp ? startUp->journalMessage() : QString(); }

    // The store folder's files as they are now, kept to be laid back before each run.
    void keepStore()
    {
        const QDir store(*Address::yurnDirectory());
        kept.clear();
        for (const QString &name : store.entryList(QDir::Files)) {
            QFile f(store.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            kept.append({name, f.readAll()});
        }
    }
    void layBackStore()
    {
        QDir store(*Address::yurnDirectory());
        for (const QString &name : store.entryList(QDir::Files))
            ASSERT_TRUE(store.remove(name));
        for (const auto &[name, bytes] : kept) {
            QFile f(store.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
    }

    // Starts the store in a child process, runs `change` there and kills the child at the
    // `at`-th file write or sync the change makes. True when the child was killed (false:
    // the change ended before that call). `boxWrites` counts the writes into box files
    // the change began; `returned` whether it returned.
    bool killedAt(int at, const std::function<void()> &change, int &boxWrites, bool &returned)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return false;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            const int out = fds[1];
            if (!start())
                ::_exit(2);
            int calls = 0;
            auto call = [&calls, at, out](const std::string &path, bool write) {
                if (write && path.size() > 5 && path.compare(path.size() - 5, 5, ".yurn") == 0)
                    yurn::test::report(out, 1);
                if (++calls == at)
                    ::kill(::getpid(), SIGKILL);
            };
            env->beforeWrite = [call](const std::string &path) { call(path, true); };
            env->beforeSync = [call](const std::string &path) { call(path, false); };
            try {
                change();
            } catch (...) {
                ::_exit(3);
            }
            yurn::test::report(out, 2);
            ::_exit(0);
        }
        ::close(fds[1]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        boxWrites = 0;
        returned = false;
        for (std::int64_t i; ::read(fds[0], &i, sizeof i) == sizeof i;) {
            boxWrites += i == 1;
            returned = returned || i == 2;
        }
        ::close(fds[0]);
        EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
            << "the child failed on its own: " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return WIFSIGNALED(status);
    }

    // Box writes into `box` fail for want of room after the first `room` of them.
    void fillDiskAfter(const char *box, int room)
    {
        env->beforeWrite = [writes = std::make_shared<int>(0), box = std::string(box), room](const std::string &path) {
            if (path.find("/" + box + ".yurn") != std::string::npos && ++*writes > room)
                throw yurn::FileError("write failed: " + path + ": No space left on device", ENOSPC);
        };
    }

    // Starts the program in a child process and kills it at the `at`-th file write, sync
    // or rename of its start, or, when its start makes fewer calls, as soon as the start
    // is over (before the person could close what it told). True when it was killed
    // before its start was over.
    bool killedInStartAt(int at)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return false;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            auto calls = std::make_shared<int>(0);
            auto call = [calls, at](const std::string &) {
                if (++*calls == at)
                    ::kill(::getpid(), SIGKILL);
            };
            env->beforeWrite = call;
            env->beforeSync = call;
            env->beforeRename = call;
            if (!start())
                ::_exit(2);
            yurn::test::report(fds[1], 1);
            ::kill(::getpid(), SIGKILL);
        }
        ::close(fds[1]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        bool over = false;
        for (std::int64_t i; ::read(fds[0], &i, sizeof i) == sizeof i;)
            over = over || i == 1;
        ::close(fds[0]);
        EXPECT_TRUE(WIFSIGNALED(status)) << "the child failed on its own: " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return !over;
    }

    QTemporaryDir dir;
    std::shared_ptr<yurn::test::FaultyEnv> env = std::make_shared<yurn::test::FaultyEnv>();
    std::unique_ptr<StartUp> startUp;
    QList<std::pair<QString, QByteArray>> kept;
};

// One kind of change a test is run for: each its own test, so no test runs long.
class CutChangeTest : public CutWriteTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        CutWriteTest::SetUp();
        all = changes();
    }
    const Change &change() const { return all.at(std::size_t(GetParam())); }

    std::vector<Change> all;
};

std::string changeName(const ::testing::TestParamInfo<int> &info)
{
    std::string name = changes().at(std::size_t(info.param)).name;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(EveryKind, CutChangeTest, ::testing::Range(0, kKinds), changeName);

// Each change killed at every file write and sync it makes, one after the other: the
// next start finds it whole, before or after, never half; once a batch of it began, the
// start has finished it and says so; no intention is left behind.
TEST_P(CutChangeTest, AChangeKilledAtAnyFileCallIsWholeAtTheNextStartAndTold)
{
    const Change &c = change();
    ASSERT_TRUE(start());
    c.fill();
    ASSERT_TRUE(c.before());
    stop();
    keepStore();
    int rounds = 0;
    for (int at = 1;; ++at) {
        SCOPED_TRACE("killed at call " + std::to_string(at));
        layBackStore();
        int boxWrites = 0;
        bool returned = false;
        const bool killed = killedAt(at, c.run, boxWrites, returned);
        ASSERT_TRUE(start());
        const bool before = c.before(), after = c.after();
        EXPECT_TRUE(before || after) << "half a change is left";
        if (boxWrites > 0)
            EXPECT_TRUE(after) << "a batch began: the start finishes the change";
        if (before)
            EXPECT_TRUE(told().isEmpty()) << told().toStdString();
        if (after && !returned)
            EXPECT_TRUE(told().contains(c.says)) << told().toStdString();
        EXPECT_TRUE(intentionFiles().isEmpty()) << intentionFiles().join(u' ').toStdString();
        stop();
        ++rounds;
        if (!killed)
            break;
        ASSERT_LT(at, 200);
    }
    EXPECT_GT(rounds, 8) << "the change makes several file calls";
    std::cout << c.name << ": killed at " << rounds - 1 << " file calls\n";
}

// A disk that fills after the first batch: the person is told what was done and what
// not (never "not done"); running the change again finishes it, and so does the next
// start when the person does not. Run again at once while the disk is still full (its
// first batch fails), it writes nothing and the cut change's intention stays as it was,
// so either way of finishing it still does.
TEST_P(CutChangeTest, AChangeCutByAFullDiskSaysWhatItDidAndIsFinishedAgainOrAtTheNextStart)
{
    const Change &c = change();
    ASSERT_TRUE(start());
    c.fill();
    stop();
    keepStore();
    for (const bool stillFullFirst : {false, true})
        for (const bool runAgain : {true, false}) {
            SCOPED_TRACE(std::string(stillFullFirst ? "pressed again on a full disk, " : "") + (runAgain ? "run again" : "started again"));
            layBackStore();
            ASSERT_TRUE(start());
            fillDiskAfter(c.box, 1);
            try {
                c.run();
                ADD_FAILURE() << "the change went through on a full disk";
            } catch (const LargeWrite::PartlyDone &e) {
                EXPECT_FALSE(e.title().contains(QStringLiteral("انجام نشد"))) << e.title().toStdString();
                EXPECT_TRUE(e.told().contains(utils::showCount(kRecords))) << e.told().toStdString();
                EXPECT_TRUE(e.told().contains(utils::showCount(1000))) << e.told().toStdString();
                EXPECT_TRUE(e.told().contains(QStringLiteral("دیسک"))) << "the cause: " << e.told().toStdString();
                EXPECT_TRUE(e.told().contains(QStringLiteral("دوباره"))) << "the way to finish: " << e.told().toStdString();
            } catch (const std::exception &e) {
                ADD_FAILURE() << "not told as done in part: " << e.what();
            }
            if (stillFullFirst) {
                const QStringList cut = intentionFiles();
                EXPECT_EQ(cut.size(), 1);
                fillDiskAfter(c.box, 0);
                try {
                    c.run();
                    ADD_FAILURE() << "the change went through on a full disk";
                } catch (const LargeWrite::PartlyDone &e) {
                    ADD_FAILURE() << "its first batch failed, nothing was written: " << e.what();
                } catch (const std::exception &) {
                }
                EXPECT_EQ(intentionFiles(), cut) << "the cut change's intention stays as it was";
            }
            env->beforeWrite = nullptr;
            EXPECT_FALSE(c.before());
            EXPECT_FALSE(c.after());
            if (runAgain) {
                EXPECT_NO_THROW(c.run());
            } else {
                stop();
                ASSERT_TRUE(start());
                EXPECT_TRUE(told().contains(c.says)) << told().toStdString();
            }
            EXPECT_TRUE(c.after());
            EXPECT_TRUE(intentionFiles().isEmpty()) << intentionFiles().join(u' ').toStdString();
            stop();
            if (runAgain) {
                // Finished by running it again: nothing is left for the next start to tell.
                ASSERT_TRUE(start());
                EXPECT_TRUE(told().isEmpty()) << told().toStdString();
                stop();
            }
        }
}

// A failure of the first batch writes nothing: it is said as not done and leaves no
// intention for the next start to carry out behind the person's back.
TEST_P(CutChangeTest, AChangeRefusedAtItsFirstBatchLeavesNothingBehind)
{
    const Change &c = change();
    ASSERT_TRUE(start());
    c.fill();
    fillDiskAfter(c.box, 0);
    EXPECT_THROW(
        {
            try {
                c.run();
            } catch (const LargeWrite::PartlyDone &) {
                ADD_FAILURE() << "nothing was done";
                throw;
            }
        },
        std::exception);
    env->beforeWrite = nullptr;
    EXPECT_TRUE(c.before());
    EXPECT_TRUE(intentionFiles().isEmpty());
    stop();
    ASSERT_TRUE(start());
    EXPECT_TRUE(c.before());
    EXPECT_TRUE(told().isEmpty()) << told().toStdString();
    YurnBoxes::getItem().clear();
    YurnBoxes::getOrders().clear();
    YurnBoxes::getItemCategoriesBox().clear();
    stop();
}

// A rename a full disk cut, whose new group the records brought into the category list:
// renaming again onto it merges into it, renaming the new group back merges it back, and
// the group no record uses any more can be deleted.
TEST_F(CutWriteTest, ARenameOntoTheGroupACutRenameMadeMergesAndRenamingBackWorks)
{
    WareProvider *ware = nullptr;
    auto cut = [&](const QString &from, const QString &to) {
        fillDiskAfter("item_db", 1);
        EXPECT_THROW(ware->saveCategory(Category(to), false, QStringLiteral("group:") + from), LargeWrite::PartlyDone);
        env->beforeWrite = nullptr;
        // The group the moved records name shows in the lists at once.
        EXPECT_TRUE(ware->itemCategories().contains(to)) << ware->itemCategories().join(u',').toStdString();
        EXPECT_TRUE(hasCategory(QStringLiteral("group:") + to));
        EXPECT_TRUE(hasCategory(QStringLiteral("group:") + from));
    };
    const auto inGroup = [](const QString &name) {
        return everyItem([&](const Item &i) { return i.category == name; });
    };
    ASSERT_TRUE(start());
    ware = &AppProviders::ware();
    putItems(QStringLiteral("old"), std::nullopt);
    putCategory(Category(QStringLiteral("old")));
    putCategory(Category(QStringLiteral("other")));

    // Again onto the name the cut rename made: merged, finished.
    cut(QStringLiteral("old"), QStringLiteral("new"));
    ASSERT_TRUE(ware->saveCategory(Category(QStringLiteral("new")), false, QStringLiteral("group:old")));
    EXPECT_TRUE(inGroup(QStringLiteral("new")));
    EXPECT_FALSE(hasCategory(QStringLiteral("group:old")));
    EXPECT_TRUE(intentionFiles().isEmpty());

    // Back: the new group renamed to the old name merges into it.
    cut(QStringLiteral("new"), QStringLiteral("old"));
    ASSERT_TRUE(ware->saveCategory(Category(QStringLiteral("old")), false, QStringLiteral("group:new")));
    EXPECT_TRUE(inGroup(QStringLiteral("old")));
    EXPECT_FALSE(hasCategory(QStringLiteral("group:new")));
    EXPECT_TRUE(intentionFiles().isEmpty());

    // A name no cut rename made stays refused.
    EXPECT_FALSE(ware->saveCategory(Category(QStringLiteral("other")), false, QStringLiteral("group:old")));

    // A cut rename whose new group is then renamed back: the group left unused goes.
    cut(QStringLiteral("old"), QStringLiteral("new"));
    ASSERT_TRUE(ware->saveCategory(Category(QStringLiteral("old")), false, QStringLiteral("group:new")));
    putCategory(Category(QStringLiteral("new")));
    EXPECT_TRUE(ware->removeCategory(Category(QStringLiteral("new")), false));
    EXPECT_FALSE(ware->removeCategory(Category(QStringLiteral("old")), false)) << "still used";
    stop();
    ASSERT_TRUE(start());
    EXPECT_TRUE(told().isEmpty()) << told().toStdString();
    EXPECT_TRUE(inGroup(QStringLiteral("old")));
}

// The intentions themselves: one left behind by a kind the start cannot finish now stays
// for the next start and is told so; one damaged from outside is told and put aside; a
// temporary file a crash left is dropped; recording the same change again replaces the
// one left behind; one that cannot be recorded (full disk) refuses the change.
TEST_F(CutWriteTest, IntentionsLeftBehindAreFinishedToldOrKeptAndNeverPileUp)
{
    ASSERT_TRUE(start());
    const QDir store(*Address::yurnDirectory());
    std::map<std::string, LargeWrite::Kind> kinds;
    int finished = 0;
    bool failing = true;
    kinds["test"] = {[](const LargeWrite::Intent &i) {
                         return QStringLiteral("کار آزمایشی ") + QString::fromStdString(i.args.at("n").get<std::string>());
                     },
                     [&](const LargeWrite::Intent &) {
                         if (failing)
                             throw yurn::FileError("write failed: x: No space left on device", ENOSPC);
                         ++finished;
                         return QString();
                     }};
    {
        LargeWrite first("test", "t", JsonMap{{"n", "۱"}});
    }
    {
        LargeWrite again("test", "t", JsonMap{{"n", "۲"}}); // the same change run again
        again.progress(5);
    }
    ASSERT_EQ(LargeWrite::recorded().size(), 1u);
    EXPECT_EQ(LargeWrite::recorded()[0].args.at("n"), "۲");
    EXPECT_EQ(LargeWrite::recorded()[0].done, 5);

    // Its finishing fails: kept, and the person told it is not finished.
    QStringList said = LargeWrite::finishLeftBehind(kinds);
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].contains(QStringLiteral("کار آزمایشی ۲"))) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains(QStringLiteral("کامل نشد"))) << said[0].toStdString();
    EXPECT_EQ(LargeWrite::recorded().size(), 1u);

    // Finished at the next try, with a temporary file and a damaged one beside it.
    QFile part(store.filePath(QStringLiteral("large_write_1_1.json.part")));
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    part.write("{\"kind\":\"te");
    part.close();
    QFile damaged(store.filePath(QStringLiteral("large_write_2_1.json")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("{\"kind\":[[[");
    damaged.close();
    failing = false;
    said = LargeWrite::finishLeftBehind(kinds);
    EXPECT_EQ(finished, 1);
    ASSERT_EQ(said.size(), 2) << said.join(u'|').toStdString();
    EXPECT_TRUE(said.join(u'\n').contains(QStringLiteral("آسیب دیده"))) << said.join(u'|').toStdString();
    EXPECT_TRUE(said.join(u'\n').contains(QStringLiteral("کار آزمایشی ۲ که پیش‌تر نیمه‌کاره مانده بود، اکنون کامل شد.")))
        << said.join(u'|').toStdString();
    EXPECT_TRUE(LargeWrite::recorded().empty());
    EXPECT_EQ(intentionFiles(), QStringList{QStringLiteral("large_write_2_1.json.damaged")});
    EXPECT_TRUE(LargeWrite::finishLeftBehind(kinds).isEmpty());

    // A full disk: the intention is not recorded, the change does not begin.
    env->beforeWrite = [](const std::string &path) {
        throw yurn::FileError("write failed: " + path + ": No space left on device", ENOSPC);
    };
    EXPECT_THROW(LargeWrite("test", "t", JsonMap{{"n", "۳"}}), yurn::FileError);
    env->beforeWrite = nullptr;
    EXPECT_TRUE(LargeWrite::recorded().empty());
    EXPECT_TRUE(intentionFiles().filter(QStringLiteral(".part")).isEmpty());
}

// A restore killed at any file call: the next start names the archive and how much of it
// was merged (never more than was), once; restoring it again finishes it.
namespace {

constexpr int kOrders = 2600; // three batches of a restore

void fillOrders(const QString &label)
{
    std::vector<std::pair<yurn::Key, std::shared_ptr<Order>>> orders;
    for (int i = 0; i < kOrders; ++i) {
        auto o = std::make_shared<Order>();
        o->orderId = QStringLiteral("order-%1").arg(i);
        o->description = label;
        orders.emplace_back(o->orderId.toStdString(), o);
    }
    YurnBoxes::getOrders().putAll(orders);
}

int backedUp()
{
    int n = 0;
    for (const auto &o : YurnBoxes::getOrders().values())
        n += o->description == QLatin1String("backed-up");
    return n;
}

// The restore as the backup screen runs it: the archive read, then merged by id.
void restore(const QString &archive)
{
    const auto scan = LoadBackupTools::scan(archive, [](BackupJsonReader::Batch &) {});
    if (!scan.ok)
        throw std::runtime_error("the archive could not be read");
    const auto report = LoadBackupTools::mergeFromSource(
        scan.source, [](BackupJsonReader::Section, const QString &) { return true; }, *Address::itemsImage(),
        *Address::customersImage());
    if (!report.ok)
        throw std::runtime_error(report.error.toStdString());
}

// The count a message names ("دست‌کم ۱٬۰۰۰ رکورد").
qint64 countIn(const QString &text)
{
    const QString mark = QStringLiteral("دست‌کم ");
    const qsizetype at = text.indexOf(mark);
    if (at < 0)
        return qint64(-1);
    QString digits;
    for (qsizetype i = at + mark.size(); i < text.size() && text.at(i) != QLatin1Char(' '); ++i)
        if (text.at(i).isDigit())
            digits += QChar(u'0' + text.at(i).digitValue());
    return digits.toLongLong();
}

// A store whose orders are all in an archive, then all changed: a restore brings back
// kOrders records.
class CutRestoreTest : public CutWriteTest {
protected:
    void SetUp() override
    {
        CutWriteTest::SetUp();
        ASSERT_TRUE(start());
        fillOrders(QStringLiteral("backed-up"));
        const QString folder = dir.filePath(QStringLiteral("backups"));
        QDir().mkpath(folder);
        const auto written = BackupTools(true, QStringLiteral("cafe"), false)
                                 .writeArchive(std::make_shared<const BackupSnapshot>(BackupTools::snapshot({})), folder);
        ASSERT_TRUE(written.path.has_value()) << written.error.toStdString();
        archive = *written.path;
        fillOrders(QStringLiteral("current"));
        stop();
        keepStore();
    }

    QString archive;
};

} // namespace

TEST_F(CutRestoreTest, ARestoreKilledAtAnyFileCallIsToldWithTheArchiveAndWhatWasMerged)
{
    int rounds = 0;
    for (int at = 1;; ++at) {
        SCOPED_TRACE("killed at call " + std::to_string(at));
        layBackStore();
        int boxWrites = 0;
        bool returned = false;
        const bool killed = killedAt(at, [&] { restore(archive); }, boxWrites, returned);
        ASSERT_TRUE(start());
        const QString said = told();
        const int merged = backedUp();
        if (boxWrites > 0 && !returned) {
            // The name is shown with the marks that keep it reading as on disk.
            EXPECT_TRUE(BidiText::withoutShownMarks(said).contains(QFileInfo(archive).fileName()))
                << said.toStdString();
            EXPECT_TRUE(said.contains(QStringLiteral("دوباره بازگردانی"))) << said.toStdString();
            EXPECT_LE(countIn(said), merged) << said.toStdString();
        }
        if (merged == 0)
            EXPECT_EQ(countIn(said), -1) << "nothing merged is never told as merged: " << said.toStdString();
        EXPECT_TRUE(intentionFiles().isEmpty());
        stop();
        // Told once; the restore run again finishes it.
        ASSERT_TRUE(start());
        EXPECT_TRUE(told().isEmpty()) << told().toStdString();
        if (killed) {
            EXPECT_NO_THROW(restore(archive));
            EXPECT_EQ(backedUp(), kOrders);
        }
        stop();
        ++rounds;
        if (!killed)
            break;
        ASSERT_LT(at, 200);
    }
    EXPECT_GT(rounds, 5);
    std::cout << "restore: killed at " << rounds - 1 << " file calls\n";
}

// A cut restore run again while the disk is still full: the second attempt merges nothing
// and leaves the first one's intention as it was, so the next start still names the
// archive and what was merged.
TEST_F(CutRestoreTest, ARestoreRunAgainOnAStillFullDiskLeavesTheCutOnesIntention)
{
    layBackStore();
    ASSERT_TRUE(start());
    fillDiskAfter("order_db", 1);
    EXPECT_ANY_THROW(restore(archive));
    const QStringList cut = intentionFiles();
    ASSERT_EQ(cut.size(), 1);
    fillDiskAfter("order_db", 0);
    EXPECT_ANY_THROW(restore(archive));
    env->beforeWrite = nullptr;
    EXPECT_EQ(intentionFiles(), cut) << "the cut restore's intention stays as it was";
    stop();
    ASSERT_TRUE(start());
    EXPECT_TRUE(BidiText::withoutShownMarks(told()).contains(QFileInfo(archive).fileName())) << told().toStdString();
    EXPECT_TRUE(told().contains(QStringLiteral("دوباره بازگردانی"))) << told().toStdString();
    EXPECT_EQ(countIn(told()), 1000) << told().toStdString();
    EXPECT_TRUE(intentionFiles().isEmpty());
    EXPECT_NO_THROW(restore(archive));
    EXPECT_EQ(backedUp(), kOrders);
}

// A change a full disk cut, finished by the next start, that start killed at each of its
// file writes, syncs and renames, or just after it, before the person closed what it told:
// the start after it finds the change whole and tells it, until the person closes it, and
// the notices list holds it once.
TEST_P(CutChangeTest, AStartKilledWhileFinishingACutChangeLeavesItWholeAndTold)
{
    const Change &c = change();
    ASSERT_TRUE(start());
    c.fill();
    fillDiskAfter(c.box, 1);
    EXPECT_THROW(c.run(), LargeWrite::PartlyDone);
    env->beforeWrite = nullptr;
    stop();
    keepStore();
    const auto keptOnce = [&c] {
        int n = 0;
        for (const auto &notice : YurnBoxes::getNotice().values())
            n += StartNotices::isOwn(notice->noticeId) && notice->content.value_or(QString()).contains(c.says);
        return n;
    };
    int rounds = 0;
    for (int at = 1;; ++at) {
        SCOPED_TRACE("killed at call " + std::to_string(at));
        layBackStore();
        const bool killed = killedInStartAt(at);
        ASSERT_TRUE(start());
        EXPECT_TRUE(c.after());
        EXPECT_TRUE(told().contains(c.says)) << told().toStdString();
        EXPECT_EQ(told().indexOf(c.says), told().lastIndexOf(c.says)) << "told once: " << told().toStdString();
        EXPECT_EQ(keptOnce(), 1);
        EXPECT_TRUE(intentionFiles().isEmpty()) << intentionFiles().join(u' ').toStdString();
        stop(); // the person closed it
        ASSERT_TRUE(start());
        EXPECT_TRUE(told().isEmpty()) << told().toStdString();
        EXPECT_EQ(keptOnce(), 1) << "read again among the notices";
        stop();
        ++rounds;
        if (!killed)
            break;
        ASSERT_LT(at, 400);
    }
    EXPECT_GT(rounds, 3) << "the start makes several file calls";
    std::cout << c.name << ": start killed at " << rounds << " points\n";
}

// An intention this version cannot carry out (of a kind a newer version wrote, or with
// arguments its kind cannot read) is told, as damaged, and set aside: never carried out
// in part, never told "completed", never kept silently for the next start.
TEST_F(CutWriteTest, AnIntentionOfAnUnknownKindOrWithUnreadableArgumentsIsToldAndSetAside)
{
    struct Case {
        const char *name;
        const char *text;
        const char *says;
    };
    const Case cases[] = {
        {"a newer version's kind", R"({"kind":"menu-merge","target":"m","done":0,"total":4,"args":{}})", "نمی‌شناسد"},
        {"range keys not a list", R"({"kind":"range-delete","target":"r","done":0,"total":1,"args":{"kind":2,"range":"x","keys":"keep-1"}})",
         "آسیب دیده"},
        {"range of no kind", R"({"kind":"range-delete","target":"r","done":0,"total":1,"args":{"kind":99,"range":"x","keys":["keep-1"]}})",
         "آسیب دیده"},
        {"order places not a list", R"({"kind":"item-order","target":"o","done":0,"total":1,"args":{"places":{"a":1}}})",
         "آسیب دیده"},
        {"rename without names", R"({"kind":"category-rename","target":"c","done":0,"total":0,"args":{}})", "آسیب دیده"},
        {"restore of no archive", R"({"kind":"restore","target":"b","done":3,"total":0,"args":{"archive":5}})", "آسیب دیده"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(start());
        auto o = std::make_shared<Order>();
        o->orderId = QStringLiteral("keep-1");
        YurnBoxes::getOrders().put(yurn::Key("keep-1"), o);
        stop();
        const QString name = QStringLiteral("large_write_5_1.json");
        QFile file(QDir(*Address::yurnDirectory()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(k.text);
        file.close();

        ASSERT_TRUE(start());
        EXPECT_TRUE(told().contains(QString::fromUtf8(k.says))) << told().toStdString();
        EXPECT_FALSE(told().contains(QStringLiteral("کامل شد"))) << told().toStdString();
        EXPECT_EQ(intentionFiles(), QStringList{name + QStringLiteral(".damaged")});
        EXPECT_TRUE(YurnBoxes::getOrders().containsKey(yurn::Key("keep-1")));
        stop();
        ASSERT_TRUE(start());
        EXPECT_TRUE(told().isEmpty()) << "told once: " << told().toStdString();
        stop();
        QDir(*Address::yurnDirectory()).remove(name + QStringLiteral(".damaged"));
    }
}

// What the start tells is kept as a notice before the intention goes: a start that
// cannot write the notice (its box full) tells it, keeps the intention (finished or set
// aside, never dropped untold), and the next start tells it again and then lets it go.
TEST_P(CutChangeTest, AStartThatCannotKeepWhatItTellsKeepsTheIntentionForTheNextStart)
{
    const Change &c = change();
    ASSERT_TRUE(start());
    c.fill();
    fillDiskAfter(c.box, 1);
    EXPECT_THROW(c.run(), LargeWrite::PartlyDone);
    env->beforeWrite = nullptr;
    stop();
    const QStringList cut = intentionFiles();
    ASSERT_EQ(cut.size(), 1);

    fillDiskAfter("notice_db", 0);
    ASSERT_TRUE(start());
    env->beforeWrite = nullptr;
    EXPECT_TRUE(told().contains(c.says)) << told().toStdString();
    EXPECT_TRUE(c.after());
    EXPECT_EQ(intentionFiles(), cut) << "the intention stays until what is told of it is kept";
    stop();

    ASSERT_TRUE(start());
    EXPECT_TRUE(told().contains(c.says)) << "told again: " << told().toStdString();
    EXPECT_TRUE(c.after());
    EXPECT_TRUE(intentionFiles().isEmpty()) << intentionFiles().join(u' ').toStdString();
    stop();
}

// The same for an intention set aside as damaged: it is not set aside before what is told
// of it is kept.
TEST_F(CutWriteTest, ADamagedIntentionIsSetAsideOnlyOnceWhatIsToldOfItIsKept)
{
    ASSERT_TRUE(start());
    stop();
    const QString name = QStringLiteral("large_write_5_1.json");
    QFile file(QDir(*Address::yurnDirectory()).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"kind\":[[[");
    file.close();
    fillDiskAfter("notice_db", 0);
    ASSERT_TRUE(start());
    env->beforeWrite = nullptr;
    EXPECT_TRUE(told().contains(QStringLiteral("آسیب دیده"))) << told().toStdString();
    EXPECT_EQ(intentionFiles(), QStringList{name});
    stop();
    ASSERT_TRUE(start());
    EXPECT_TRUE(told().contains(QStringLiteral("آسیب دیده"))) << told().toStdString();
    EXPECT_EQ(intentionFiles(), QStringList{name + QStringLiteral(".damaged")});
    stop();
}

// A change cut while the program runs is kept at once as the notice the next start shows
// (so the notices list holds it, and a start shows it until it is closed): that start
// replaces it with what it did of the change; running the change again to its end marks
// it read instead.
TEST_P(CutChangeTest, AChangeCutWhileTheProgramRunsIsKeptAsANoticeAtOnce)
{
    const Change &c = change();
    ASSERT_TRUE(start());
    c.fill();
    stop();
    keepStore();
    const auto own = [] {
        QList<Notice> out;
        for (const auto &n : YurnBoxes::getNotice().values())
            if (n && StartNotices::isOwn(n->noticeId))
                out << *n;
        return out;
    };
    for (const bool runAgain : {false, true}) {
        SCOPED_TRACE(runAgain ? "run again" : "started again");
        layBackStore();
        ASSERT_TRUE(start());
        fillDiskAfter(c.box, 1);
        QString title, said;
        try {
            c.run();
            ADD_FAILURE() << "the change went through on a full disk";
        } catch (const LargeWrite::PartlyDone &e) {
            title = e.title();
            said = e.told();
        }
        env->beforeWrite = nullptr;
        const QList<Notice> kept = StartNotices::unseen();
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(kept[0].title, title);
        EXPECT_EQ(kept[0].content.value_or(QString()), said);
        EXPECT_EQ(kept[0].noticeId, QStringLiteral("start:") + intentionFiles().value(0));
        if (runAgain) {
            EXPECT_NO_THROW(c.run());
            EXPECT_TRUE(StartNotices::unseen().isEmpty()) << "the change is whole: its notice is read";
            ASSERT_EQ(own().size(), 1);
            EXPECT_TRUE(own()[0].seen);
            stop(false);
            ASSERT_TRUE(start());
            EXPECT_TRUE(told().isEmpty()) << told().toStdString();
        } else {
            stop(false); // closed before the person closed it
            ASSERT_TRUE(start());
            EXPECT_TRUE(told().contains(c.says)) << told().toStdString();
            EXPECT_FALSE(told().contains(said)) << "replaced by what the start did: " << told().toStdString();
            ASSERT_EQ(own().size(), 1);
            EXPECT_TRUE(own()[0].content.value_or(QString()).contains(c.says));
            EXPECT_FALSE(own()[0].seen);
        }
        EXPECT_TRUE(c.after());
        EXPECT_TRUE(intentionFiles().isEmpty()) << intentionFiles().join(u' ').toStdString();
        stop();
    }
}

// An intention's arguments are outside bytes: each kind checks every one, type and range,
// before anything is written. One that does not fit is told as damaged, with what was
// left half done and the way out where its target says it, and set aside; the store stays
// as it was.
TEST_F(CutWriteTest, AnIntentionWithAnArgumentThatDoesNotFitIsToldDamagedAndChangesNothing)
{
    const std::string rename =
        R"({"kind":"category-rename","target":"category:item:group:GA\nGB","done":0,"total":0,"args":%1})";
    const std::string okBecomes = R"({"name":"GB","description":"","imagePath":null,"isTag":false,"sortOrder":1})";
    const auto renameWith = [&](const std::string &args) {
        std::string text = rename;
        text.replace(text.find("%1"), 2, args);
        return text;
    };
    const auto renameArgs = [&](const std::string &becomes, const std::string &rest = R"("isRaw":false,"wasTag":false,"oldName":"GA","oldKey":"group:GA")") {
        return renameWith("{" + rest + (becomes.empty() ? "" : ",\"becomes\":" + becomes) + "}");
    };
    const std::string removal = R"({"kind":"tag-remove","target":"tag-remove:item:hot","done":0,"total":0,"args":)";
    const std::string order = R"({"kind":"item-order","target":"item-order","done":0,"total":1,"args":{"places":)";
    const std::string range = R"({"kind":"range-delete","target":"range-delete:1:1700000000000:1700600000000","done":0,"total":)";
    const QString renameWayOut = QStringLiteral("تغییر نام دهید");
    const QString removalWayOut = QStringLiteral("دوباره حذف کنید");
    const QString orderWayOut = QStringLiteral("دوباره ذخیره کنید");
    const QString rangeWayOut = QStringLiteral("همین بازه را دوباره حذف کنید");
    struct Case {
        std::string name;
        std::string text;
        QString wayOut;
    };
    const std::vector<Case> cases = {
        {"rename lacking becomes", renameArgs(""), renameWayOut},
        {"rename with becomes a text", renameArgs(R"("GB")"), renameWayOut},
        {"rename with becomes null", renameArgs("null"), renameWayOut},
        {"rename to an empty name", renameArgs(R"({"name":"","description":"","imagePath":null,"isTag":false,"sortOrder":1})"), renameWayOut},
        {"rename to a number", renameArgs(R"({"name":7,"description":"","imagePath":null,"isTag":false,"sortOrder":1})"), renameWayOut},
        {"rename with isTag a text", renameArgs(R"({"name":"GB","description":"","imagePath":null,"isTag":"no","sortOrder":1})"), renameWayOut},
        {"rename with sortOrder a fraction", renameArgs(R"({"name":"GB","description":"","imagePath":null,"isTag":false,"sortOrder":1.5})"), renameWayOut},
        {"rename with a picture that is a number", renameArgs(R"({"name":"GB","description":"","imagePath":3,"isTag":false,"sortOrder":1})"), renameWayOut},
        {"rename lacking the picture", renameArgs(R"({"name":"GB","description":"","isTag":false,"sortOrder":1})"), renameWayOut},
        {"rename with isRaw a text", renameArgs(okBecomes, R"("isRaw":"false","wasTag":false,"oldName":"GA","oldKey":"group:GA")"), renameWayOut},
        {"rename lacking wasTag", renameArgs(okBecomes, R"("isRaw":false,"oldName":"GA","oldKey":"group:GA")"), renameWayOut},
        {"rename of an empty name", renameArgs(okBecomes, R"("isRaw":false,"wasTag":false,"oldName":"","oldKey":"group:")"), renameWayOut},
        {"rename whose old key is another's", renameArgs(okBecomes, R"("isRaw":false,"wasTag":false,"oldName":"GA","oldKey":"group:GB")"), renameWayOut},
        {"rename of a group into a tag", renameArgs(R"({"name":"GB","description":"","imagePath":null,"isTag":true,"sortOrder":1})"), renameWayOut},
        {"rename of a tag into a group", renameArgs(okBecomes, R"("isRaw":false,"wasTag":true,"oldName":"hot","oldKey":"tag:hot")"), renameWayOut},
        {"tag removal of a group", removal + R"({"isRaw":false,"wasTag":false,"oldName":"GA","oldKey":"group:GA"}})", removalWayOut},
        {"tag removal naming a new entry", removal + R"({"isRaw":false,"wasTag":true,"oldName":"hot","oldKey":"tag:hot","becomes":)" + okBecomes + "}}", removalWayOut},
        {"order with places as texts", order + R"([["it0","1","0"]]}})", orderWayOut},
        {"order with no places", R"({"kind":"item-order","target":"item-order","done":0,"total":0,"args":{"places":[]}})", orderWayOut},
        {"order with a place of two", order + R"([["it0",1]]}})", orderWayOut},
        {"order with a place below zero", order + R"([["it0",-1,null]]}})", orderWayOut},
        {"order with a fraction", order + R"([["it0",0.5,null]]}})", orderWayOut},
        {"order of a number key", order + R"([[5,1,null]]}})", orderWayOut},
        {"order counting more than its places", R"({"kind":"item-order","target":"item-order","done":0,"total":2,"args":{"places":[["it0",1,null]]}})", orderWayOut},
        {"range of no keys", range + R"(3500,"args":{"kind":1,"range":"x","keys":[]}})", rangeWayOut},
        {"range of no keys counting none", range + R"(0,"args":{"kind":1,"range":"x","keys":[]}})", rangeWayOut},
        {"range of kind 1.9", range + R"(1,"args":{"kind":1.9,"range":"x","keys":["it0"]}})", rangeWayOut},
        {"range of kind a text", range + R"(1,"args":{"kind":"1","range":"x","keys":["it0"]}})", rangeWayOut},
        {"range of kind below zero", range + R"(1,"args":{"kind":-1,"range":"x","keys":["it0"]}})", rangeWayOut},
        {"range of kind true", range + R"(1,"args":{"kind":true,"range":"x","keys":["it0"]}})", rangeWayOut},
        {"range of the kind just past the last", range + R"(1,"args":{"kind":4,"range":"x","keys":["it0"]}})", rangeWayOut},
        {"range whose target names the kind just past the last",
         R"({"kind":"range-delete","target":"range-delete:4:1700000000000:1700600000000","done":0,"total":1,"args":{"kind":4,"range":"x","keys":["it0"]}})",
         QStringLiteral("آخرین کار بزرگی را که انجام دادید")},
        {"range with no range text", range + R"(1,"args":{"kind":1,"range":"","keys":["it0"]}})", rangeWayOut},
        {"range with the range a number", range + R"(1,"args":{"kind":1,"range":5,"keys":["it0"]}})", rangeWayOut},
        {"range with an empty key", range + R"(1,"args":{"kind":1,"range":"x","keys":[""]}})", rangeWayOut},
        {"range with a key a list", range + R"(1,"args":{"kind":1,"range":"x","keys":[["it0"]]}})", rangeWayOut},
        {"range with a key beyond keys", range + R"(1,"args":{"kind":2,"range":"x","keys":[8589934592]}})", rangeWayOut},
        {"range with a key below zero", range + R"(1,"args":{"kind":2,"range":"x","keys":[-1]}})", rangeWayOut},
        {"range counting more than its keys", range + R"(5,"args":{"kind":1,"range":"x","keys":["it0"]}})", rangeWayOut},
        {"restore done below zero", R"({"kind":"restore","target":"restore:/x/a.zip","done":-3,"total":0,"args":{"archive":"/x/a.zip"}})",
         QStringLiteral("دوباره بازگردانی کنید")},
        {"total below zero", R"({"kind":"item-order","target":"item-order","done":0,"total":-1,"args":{"places":[["it0",1,null]]}})", orderWayOut},
    };

    // Items in GA with the tag "hot", the groups GA and GB, the tag, an order.
    ASSERT_TRUE(start());
    std::vector<std::pair<yurn::Key, std::shared_ptr<Item>>> items;
    for (int i = 0; i < 20; ++i) {
        auto item = std::make_shared<Item>();
        item->itemId = QStringLiteral("it%1").arg(i);
        item->category = QStringLiteral("GA");
        item->tags = QStringList{QStringLiteral("hot")};
        items.emplace_back(item->itemId.toStdString(), item);
    }
    YurnBoxes::getItem().putAll(items);
    putCategory(Category(QStringLiteral("GA")));
    putCategory(Category(QStringLiteral("GB")));
    putCategory(Category(QStringLiteral("hot"), {}, std::nullopt, true));
    auto o = std::make_shared<Order>();
    o->orderId = QStringLiteral("keep-1");
    YurnBoxes::getOrders().put(yurn::Key("keep-1"), o);
    const auto snapshot = [] {
        QStringList out;
        for (const auto &i : YurnBoxes::getItem().values())
            out << i->itemId + u'|' + i->category + u'|' + i->tags.value_or(QStringList()).join(u',') + u'|'
                       + QString::number(i->sortIndex.value_or(-9)) + u'|' + QString::number(i->groupIndex.value_or(-9));
        for (const auto &k : YurnBoxes::getItemCategoriesBox().keys())
            out << QString::fromStdString(k.toString());
        for (const auto &k : YurnBoxes::getOrders().keys())
            out << QString::fromStdString(k.toString());
        return out;
    };
    const QStringList before = snapshot();
    stop();

    const QString name = QStringLiteral("large_write_5_1.json");
    QDir store(*Address::yurnDirectory());
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        QFile file(store.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(k.text));
        file.close();

        ASSERT_TRUE(start());
        EXPECT_TRUE(told().contains(QStringLiteral("آسیب دیده"))) << told().toStdString();
        EXPECT_TRUE(told().contains(k.wayOut)) << "what was left and the way out: " << told().toStdString();
        EXPECT_FALSE(told().contains(QStringLiteral("کامل شد"))) << told().toStdString();
        EXPECT_EQ(intentionFiles(), QStringList{name + QStringLiteral(".damaged")});
        EXPECT_EQ(snapshot(), before) << "the store is changed";
        stop();
        store.remove(name + QStringLiteral(".damaged"));
    }
}

// The way out a damaged rename is told: renaming one of its two groups onto the other,
// which a taken name refuses otherwise, merges them; the set-aside file then goes.
TEST_F(CutWriteTest, ADamagedGroupRenameIsFinishedByRenamingOntoTheOtherGroup)
{
    const std::vector<Change> all = changes();
    const Change &rename = all.at(0);
    ASSERT_TRUE(start());
    rename.fill();
    fillDiskAfter("item_db", 1);
    EXPECT_THROW(rename.run(), LargeWrite::PartlyDone);
    env->beforeWrite = nullptr;
    stop();
    const QStringList cut = intentionFiles();
    ASSERT_EQ(cut.size(), 1);
    // Its arguments lost the new group.
    QFile file(QDir(*Address::yurnDirectory()).filePath(cut[0]));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    JsonMap intention = JsonMap::parse(file.readAll().toStdString());
    file.close();
    intention["args"].erase("becomes");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray::fromStdString(intention.dump()));
    file.close();

    ASSERT_TRUE(start());
    EXPECT_TRUE(BidiText::withoutShownMarks(told()).contains(QStringLiteral("«old»"))) << told().toStdString();
    EXPECT_TRUE(BidiText::withoutShownMarks(told()).contains(QStringLiteral("«new»"))) << told().toStdString();
    EXPECT_TRUE(told().contains(QStringLiteral("تغییر نام دهید"))) << told().toStdString();
    EXPECT_EQ(intentionFiles(), QStringList{cut[0] + QStringLiteral(".damaged")});
    EXPECT_FALSE(rename.after());
    ASSERT_TRUE(AppProviders::ware().saveCategory(Category(QStringLiteral("new")), false, QStringLiteral("group:old")))
        << "the way out told is refused";
    EXPECT_TRUE(rename.after());
    EXPECT_TRUE(intentionFiles().isEmpty()) << intentionFiles().join(u' ').toStdString();
    // Once done, a taken name is refused again.
    putCategory(Category(QStringLiteral("other")));
    EXPECT_FALSE(AppProviders::ware().saveCategory(Category(QStringLiteral("other")), false, QStringLiteral("group:new")));
    stop();
    ASSERT_TRUE(start());
    EXPECT_TRUE(told().isEmpty()) << told().toStdString();
    stop();
}

// A read error on an intention is not damage: the intention stays as it is, the person is
// told it could not be read this time, and the next start that reads it finishes it.
TEST_F(CutWriteTest, AnIntentionThatCannotBeReadNowIsKeptAndFinishedAtTheNextStart)
{
    const std::vector<Change> all = changes();
    const Change &rename = all.at(0);
    ASSERT_TRUE(start());
    rename.fill();
    fillDiskAfter("item_db", 1);
    EXPECT_THROW(rename.run(), LargeWrite::PartlyDone);
    env->beforeWrite = nullptr;
    stop();
    const QStringList cut = intentionFiles();
    ASSERT_EQ(cut.size(), 1);

    env->beforeRead = [](const std::string &path) {
        if (path.find("large_write_") != std::string::npos)
            throw yurn::FileError("read failed: " + path + ": Input/output error", EIO);
    };
    ASSERT_TRUE(start());
    env->beforeRead = nullptr;
    EXPECT_TRUE(told().contains(QStringLiteral("خوانده نشد"))) << told().toStdString();
    EXPECT_TRUE(told().contains(QStringLiteral("شروع بعدی"))) << told().toStdString();
    EXPECT_FALSE(told().contains(QStringLiteral("آسیب دیده"))) << told().toStdString();
    EXPECT_EQ(intentionFiles(), cut) << "kept as it is";
    EXPECT_FALSE(rename.after());
    stop();

    ASSERT_TRUE(start());
    EXPECT_TRUE(told().contains(QStringLiteral("تغییر نام دسته"))) << told().toStdString();
    EXPECT_TRUE(told().contains(QStringLiteral("اکنون کامل شد"))) << told().toStdString();
    EXPECT_TRUE(rename.after());
    EXPECT_TRUE(intentionFiles().isEmpty()) << intentionFiles().join(u' ').toStdString();
    stop();
}

// A restore a full disk cut while the program runs is kept at once as the notice the
// next start would show: the archive, what was merged and how to finish.
TEST_F(CutRestoreTest, ARestoreCutWhileTheProgramRunsIsKeptAsANoticeAtOnce)
{
    layBackStore();
    ASSERT_TRUE(start());
    fillDiskAfter("order_db", 1);
    EXPECT_ANY_THROW(restore(archive));
    env->beforeWrite = nullptr;
    const QList<Notice> kept = StartNotices::unseen();
    ASSERT_EQ(kept.size(), 1);
    const QString said = kept[0].content.value_or(QString());
    EXPECT_TRUE(BidiText::withoutShownMarks(said).contains(QFileInfo(archive).fileName())) << said.toStdString();
    EXPECT_EQ(countIn(said), 1000) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("دوباره بازگردانی"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("دیسک"))) << "the cause: " << said.toStdString();
    EXPECT_EQ(kept[0].noticeId, QStringLiteral("start:") + intentionFiles().value(0));
    // Restored again to its end: the notice is read.
    EXPECT_NO_THROW(restore(archive));
    EXPECT_TRUE(StartNotices::unseen().isEmpty());
    stop();
}
