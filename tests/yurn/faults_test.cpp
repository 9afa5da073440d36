// Faults injected through the file layer: failed appends, syncs, cut-backs,
// compactions and removals. Memory and file must agree afterwards, and nothing stored is lost.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <gtest/gtest.h>

#include "box/held_values.h"
#include "engine_test_support.h"

using namespace yurn;
using namespace yurn::test;

namespace {

class FaultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine.setEnv(env);
        engine.setExecutor(executor);
        engine.setErrorHook([this](const std::string &t, const std::string &m) { reports.push_back(t + ": " + m); });
        box = engine.openBox("faulty", dir.path());
        sub = box.watch([this](const BoxEvent &e) { events.push_back(e); });
    }
    std::string file() const { return dir.file("faulty.yurn"); }
    // What a fresh engine reads from the files.
    std::map<std::string, Value> reopenedContent()
    {
        box.close();
        YurnImpl fresh;
        auto again = fresh.openBox("faulty", dir.path());
        std::map<std::string, Value> out;
        again.raw().forEach([&](const Key &k, const Value &v) {
            out[k.toString()] = v;
            return true;
        });
        return out;
    }

    TempDir dir;
    std::shared_ptr<FaultyEnv> env = std::make_shared<FaultyEnv>();
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    YurnImpl engine;
    Box<Value> box;
    Subscription sub;
    std::vector<BoxEvent> events;
    std::vector<std::string> reports;
};

} // namespace

TEST_F(FaultsTest, OneSyncPerBatch)
{
    const int before = env->syncs;
    std::vector<std::pair<Key, Value>> many;
    for (int i = 0; i < 1000; ++i)
        many.emplace_back(i, Value(i));
    box.putAll(many);
    EXPECT_EQ(env->syncs - before, 1);
    box.put(5, Value("x"));
    EXPECT_EQ(env->syncs - before, 2);
}

struct AppendFault {
    const char *name;
    bool failWrite, failSync;
};

TEST_F(FaultsTest, FailedAppendLeavesMemoryAndFileAsTheyWere)
{
    box.putAll({{1, Value("one")}, {2, Value("two")}});
    executor->runAll();
    const auto bytes = readBytes(file());
    for (const AppendFault c : {AppendFault{"write fails", true, false}, AppendFault{"sync fails", false, true}}) {
        env->beforeWrite = c.failWrite ? std::function<void(const std::string &)>(injectedFault) : nullptr;
        env->beforeSync = c.failSync ? std::function<void(const std::string &)>(injectedFault) : nullptr;
        events.clear();
        EXPECT_THROW(box.putAll({{1, Value("uno")}, {3, Value("three")}}), FileError) << c.name;
        EXPECT_EQ(box.get(1), Value("one")) << c.name;
        EXPECT_FALSE(box.containsKey(3)) << c.name;
        EXPECT_EQ(readBytes(file()), bytes) << c.name;
        executor->runAll();
        // The write's own events, then those of the undo.
        EXPECT_EQ(events, (std::vector<BoxEvent>{{1, Value("uno")}, {3, Value("three")}, {1, Value("one")}, {3, Value()}}))
            << c.name;
    }
    env->beforeWrite = nullptr;
    env->beforeSync = nullptr;
    box.put(4, Value("four")); // the box stays usable
    const auto content = reopenedContent();
    EXPECT_EQ(content.size(), 3u);
    EXPECT_EQ(content.at("1"), Value("one"));
    EXPECT_EQ(content.at("4"), Value("four"));
}

TEST_F(FaultsTest, FrameThatCannotBeCutBackIsOverwrittenByMemoryAgain)
{
    box.put(1, Value("one"));
    env->beforeSync = injectedFault;    // the bytes reach the file, the sync fails
    env->beforeTruncate = injectedFault; // and the cut-back fails too
    EXPECT_THROW(box.putAll({{1, Value("uno")}, {2, Value("two")}}), FileError);
    EXPECT_EQ(box.get(1), Value("one"));
    EXPECT_FALSE(box.containsKey(2));
    env->beforeSync = nullptr;
    env->beforeTruncate = nullptr;
    // Writing memory's values again failed as well (the sync still failed) and was
    // reported; the next write covers whatever the failed appends left behind.
    EXPECT_FALSE(reports.empty());
    box.put(3, Value("three"));
    const auto content = reopenedContent();
    EXPECT_EQ(content.at("1"), Value("one"));
    EXPECT_EQ(content.count("2"), 0u);
    EXPECT_EQ(content.at("3"), Value("three"));
}

TEST_F(FaultsTest, ValueWithoutAdapterWritesNothing)
{
    struct Unregistered {
        int x = 0;
    };
    box.put(1, Value("one"));
    const auto bytes = readBytes(file());
    EXPECT_THROW(box.put(1, Value::object(std::make_shared<Unregistered>())), YurnError);
    EXPECT_EQ(box.get(1), Value("one"));
    EXPECT_EQ(readBytes(file()), bytes);
}

TEST_F(FaultsTest, FailedCompactionDoesNotFailTheWrite)
{
    std::vector<std::pair<Key, Value>> entries;
    for (int i = 0; i < 100; ++i)
        entries.emplace_back(i, Value(i));
    box.putAll(entries);
    for (int i = 0; i < 60; ++i)
        box.put(i, Value(-i));
    env->beforeRename = injectedFault;
    EXPECT_NO_THROW(box.put(60, Value(-60))); // 61 superseded: compaction runs and fails
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("compaction failed"), std::string::npos);
    EXPECT_EQ(box.get(60), Value(-60));
    EXPECT_FALSE(std::filesystem::exists(dir.file("faulty.yurnc")));
    EXPECT_EQ(box.raw().deletedEntries(), 61u);

    // The mark is cleared: a compaction asked for runs. (The one after a write waits
    // until the box has grown markedly or room was freed.)
    env->beforeRename = nullptr;
    box.put(61, Value(-61));
    EXPECT_EQ(box.raw().deletedEntries(), 62u);
    box.compact();
    EXPECT_EQ(box.raw().deletedEntries(), 0u);
    EXPECT_EQ(reports.size(), 1u);
    const auto content = reopenedContent();
    EXPECT_EQ(content.size(), 100u);
    EXPECT_EQ(content.at("61"), Value(-61));
    EXPECT_EQ(content.at("99"), Value(99));
}

TEST_F(FaultsTest, FailedCompactionWriteKeepsTheBoxFile)
{
    std::vector<std::pair<Key, Value>> entries;
    for (int i = 0; i < 70; ++i)
        entries.emplace_back(i, Value(i));
    box.putAll(entries);
    env->beforeWrite = [](const std::string &p) {
        if (p.ends_with(".yurnc"))
            injectedFault(p);
    };
    EXPECT_NO_THROW(box.putAll(entries)); // 70 superseded: compaction runs and fails
    EXPECT_NO_THROW(box.put(0, Value("zero")));
    EXPECT_FALSE(reports.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.file("faulty.yurnc")));
    env->beforeWrite = nullptr;
    const auto content = reopenedContent();
    EXPECT_EQ(content.size(), 70u);
    EXPECT_EQ(content.at("0"), Value("zero"));
}

TEST_F(FaultsTest, UncutFailedFramesAreCoveredWhenTheCutBackKeepsFailing)
{
    box.put(1, Value("one"));
    env->beforeSync = injectedFault;
    env->beforeTruncate = injectedFault;
    std::vector<std::pair<Key, Value>> big;
    for (int i = 10; i < 40; ++i)
        big.emplace_back(i, Value(std::string(100, 'x')));
    EXPECT_THROW(box.putAll(big), FileError); // about 3.5 kB left in the file
    env->beforeSync = nullptr;                 // syncing works again, cutting still fails
    box.put(2, Value("two"));                  // a short write covers the long failed one
    const auto content = reopenedContent();
    EXPECT_EQ(content.size(), 2u);
    EXPECT_EQ(content.at("1"), Value("one"));
    EXPECT_EQ(content.at("2"), Value("two"));
}

namespace {

[[noreturn]] void diskError(const std::string &path)
{
    throw FileError("delete failed: " + path + ": Input/output error", EIO);
}

std::vector<std::string> filesWith(const std::string &folder, const std::string &part)
{
    std::vector<std::string> out;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().find(part) != std::string::npos)
            out.push_back(entry.path().filename().string());
    return out;
}

bool anyContains(const std::vector<std::string> &texts, const std::string &part)
{
    return std::any_of(texts.begin(), texts.end(), [&](const std::string &t) { return t.find(part) != std::string::npos; });
}

// The `generation`th version of order `k`, a record of some size.
Value record(std::int64_t k, int generation)
{
    return Value("order " + std::to_string(k) + " of " + std::to_string(generation) + std::string(40, 'x'));
}

// A box of 2,000 orders written in one batch; what it holds.
std::map<std::int64_t, Value> putOrders(Box<Value> &box)
{
    std::map<std::int64_t, Value> held;
    std::vector<std::pair<Key, Value>> all;
    for (std::int64_t k = 0; k < 2000; ++k) {
        all.emplace_back(k, record(k, 0));
        held[k] = record(k, 0);
    }
    box.putAll(all);
    return held;
}

} // namespace

// After a compaction's swap the new file has the box's name: a removal of the old file
// that fails there (a disk error) leaves the compaction done, every record readable from
// the new file, and the old file told, then removed at the next compaction or start.
TEST(CompactionTidying, AnOldFileThatCannotBeRemovedLeavesTheCompactionDone)
{
    struct Case {
        const char *name;
        int failures; // of the removals of the old file, from the first
    };
    for (const Case c : {Case{"fails once", 1}, Case{"fails for good", 1 << 30}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto env = std::make_shared<FaultyEnv>();
        env->skipSync = true;
        int failuresLeft = c.failures;
        env->beforeRemove = [&](const std::string &path) {
            if (path.ends_with("orders.yurnc") && failuresLeft > 0) {
                --failuresLeft;
                diskError(path);
            }
        };
        std::vector<std::string> reports;
        std::map<std::int64_t, Value> expected;
        {
            YurnImpl engine;
            engine.setEnv(env);
            engine.setErrorHook([&](const std::string &t, const std::string &m) { reports.push_back(t + ": " + m); });
            auto box = engine.openBox("orders", dir.path());
            expected = putOrders(box);
            // Changes one save at a time, past two compactions.
            int compactions = 0;
            for (int n = 1; n <= 700; ++n) {
                const std::int64_t k = (n * 7) % 2000;
                const std::size_t before = box.raw().deletedEntries();
                ASSERT_NO_THROW(box.put(k, record(k, n))) << "change " << n;
                expected[k] = record(k, n);
                if (box.raw().deletedEntries() >= before)
                    continue;
                ++compactions;
                // Every record reads from the new file, none behind a cut.
                for (const auto &[key, value] : expected)
                    ASSERT_EQ(box.get(key), value) << "key " << key << " after compaction " << compactions;
                EXPECT_FALSE(anyContains(reports, "compaction failed"));
                EXPECT_TRUE(anyContains(reports, dir.file("orders.yurnc"))) << "the old file left is told";
            }
            EXPECT_EQ(compactions, 2);
            EXPECT_TRUE(filesWith(dir.path(), ".found_").empty()) << "no copy of the box's own file is kept aside";
            // Removed at the next compaction once the disk lets it; while it cannot be, it stays.
            EXPECT_EQ(std::filesystem::exists(dir.file("orders.yurnc")), c.failures > 1);
            box.close();
        }
        if (c.failures > 1) {
            // A start that cannot remove it either opens the box from its own file and tells.
            reports.clear();
            YurnImpl engine;
            engine.setEnv(env);
            engine.setErrorHook([&](const std::string &t, const std::string &m) { reports.push_back(t + ": " + m); });
            auto box = engine.openBox("orders", dir.path());
            EXPECT_EQ(box.length(), 2000u);
            EXPECT_EQ(box.get(7), expected[7]);
            EXPECT_TRUE(anyContains(reports, dir.file("orders.yurnc")));
            box.close();
        }
        // The next start holds every record as last written, and the old file is gone.
        YurnImpl fresh;
        auto box = fresh.openBox("orders", dir.path());
        ASSERT_EQ(box.length(), 2000u);
        for (const auto &[key, value] : expected)
            ASSERT_EQ(box.get(key), value) << "key " << key;
        EXPECT_FALSE(std::filesystem::exists(dir.file("orders.yurnc")));
        EXPECT_TRUE(filesWith(dir.path(), ".found_").empty());
    }
}

// After a compaction's swap the folder is synced, so that the new names outlast a power
// cut. A sync that fails there leaves the box reading its new file and the failure told;
// no later write counts as stored before the sync succeeds: once the disk lets it, the
// next write syncs first and is stored; while it does not, every write is refused and
// leaves nothing, and every record acknowledged before stays readable, then and after a
// start.
TEST(CompactionTidying, AFolderThatCannotBeSyncedAfterTheSwapHoldsBackLaterWrites)
{
    struct Case {
        const char *name;
        int failures; // of the folder's syncs, from the first after the swap
    };
    for (const Case c : {Case{"fails once", 1}, Case{"fails for good", 1 << 30}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto env = std::make_shared<FaultyEnv>();
        env->skipSync = true;
        bool swapped = false;
        int failuresLeft = c.failures;
        // The compaction's swap is its rename; the folder's syncs after it fail.
        env->beforeRename = [&](const std::string &) { swapped = true; };
        env->beforeSyncDirectory = [&](const std::string &path) {
            if (swapped && failuresLeft > 0) {
                --failuresLeft;
                throw FileError("sync failed: " + path + ": Input/output error", EIO);
            }
        };
        std::vector<std::string> reports;
        std::map<std::int64_t, Value> acknowledged;
        {
            YurnImpl engine;
            engine.setEnv(env);
            engine.setErrorHook([&](const std::string &t, const std::string &m) { reports.push_back(t + ": " + m); });
            auto box = engine.openBox("orders", dir.path());
            acknowledged = putOrders(box);
            swapped = false;
            int n = 1;
            // Changes one save at a time up to the first compaction.
            for (; n <= 400 && !swapped; ++n) {
                const std::int64_t k = (n * 7) % 2000;
                ASSERT_NO_THROW(box.put(k, record(k, n))) << "change " << n;
                acknowledged[k] = record(k, n);
            }
            ASSERT_TRUE(swapped) << "no compaction within 400 changes";
            EXPECT_TRUE(anyContains(reports, "Input/output error")) << "the failed sync is told";
            // The writes after it: stored once the folder syncs, refused while it does not.
            int refused = 0;
            for (int m = 0; m < 20; ++m, ++n) {
                const std::int64_t k = (n * 7) % 2000;
                try {
                    box.put(k, record(k, n));
                    acknowledged[k] = record(k, n);
                } catch (const FileError &) {
                    ++refused;
                }
            }
            EXPECT_EQ(refused, c.failures > 1 ? 20 : 0);
            for (const auto &[key, value] : acknowledged)
                ASSERT_EQ(box.get(key), value) << "key " << key;
            engine.closeAll();
        }
        env->beforeSyncDirectory = nullptr;
        // The next start holds every acknowledged record, and nothing refused.
        YurnImpl fresh;
        auto box = fresh.openBox("orders", dir.path());
        ASSERT_EQ(box.length(), 2000u);
        for (const auto &[key, value] : acknowledged)
            ASSERT_EQ(box.get(key), value) << "key " << key;
        EXPECT_TRUE(filesWith(dir.path(), ".found_").empty());
    }
}

// Closing with a lock file that cannot be removed (a disk error) closes the box all the
// same and lets its lock go; the file left is taken as any lock file left behind at the
// next opening. Closing every box goes on past such a failure.
TEST(Closing, ALockFileThatCannotBeRemovedLeavesEveryBoxClosed)
{
    TempDir dir;
    auto env = std::make_shared<FaultyEnv>();
    const std::vector<std::string> names = {"orders", "bills", "items", "wares", "users", "notes"};
    std::vector<std::string> reports;
    {
        YurnImpl engine;
        engine.setEnv(env);
        engine.setErrorHook([&](const std::string &t, const std::string &m) { reports.push_back(t + ": " + m); });
        std::vector<Box<Value>> boxes;
        for (const std::string &name : names) {
            boxes.push_back(engine.openBox(name, dir.path()));
            boxes.back().put(1, Value(name));
        }
        env->beforeRemove = [](const std::string &path) {
            if (path.ends_with(".lock"))
                diskError(path);
        };
        EXPECT_NO_THROW(boxes.front().close()); // one box alone
        EXPECT_NO_THROW(engine.closeAll());     // the program's closing of every box
        for (const std::string &name : names) {
            EXPECT_FALSE(engine.isBoxOpen(name)) << name;
            EXPECT_TRUE(std::filesystem::exists(dir.file(name + ".lock"))) << name;
            EXPECT_TRUE(anyContains(reports, dir.file(name + ".lock"))) << name << ": the lock file left is told";
        }
    }
    env->beforeRemove = nullptr;
    // The locks were let go: another opening takes each box, with what it held.
    YurnImpl again;
    for (const std::string &name : names) {
        auto box = again.openBox(name, dir.path());
        EXPECT_EQ(box.get(1), Value(name)) << name;
    }
    again.closeAll();
    EXPECT_TRUE(filesWith(dir.path(), ".lock").empty());
}

// Records taken as held before a compaction read its old file: an old file left behind
// because it could not be removed is never written over while they do.
TEST(CompactionTidying, AnOldFileStillReadIsNeverWrittenOver)
{
    TempDir dir;
    auto env = std::make_shared<FaultyEnv>();
    env->skipSync = true;
    env->beforeRemove = [](const std::string &path) {
        if (path.ends_with(".yurnc"))
            diskError(path);
    };
    std::vector<std::string> reports;
    YurnImpl engine;
    engine.setEnv(env);
    engine.setErrorHook([&](const std::string &t, const std::string &m) { reports.push_back(t + ": " + m); });
    auto box = engine.openBox("orders", dir.path());
    std::vector<std::pair<Key, Value>> all;
    for (std::int64_t k = 0; k < 1000; ++k)
        all.emplace_back(k, Value("order " + std::to_string(k)));
    box.putAllKeepEncoded(all); // held in the file, as records read at opening are
    HeldValue held;
    ASSERT_TRUE(heldValue(box.raw(), 500, held));
    ASSERT_TRUE(held.inFile);

    box.put(0, Value("changed"));
    ASSERT_NO_THROW(box.compact()); // done; its old file, which `held` reads, stays
    ASSERT_TRUE(std::filesystem::exists(dir.file("orders.yurnc")));
    box.put(1, Value("changed"));
    EXPECT_THROW(box.compact(), FileError); // it would write over the old file `held` reads
    EXPECT_EQ(decodeHeld(held), Value("order 500"));

    held = HeldValue(); // read no more: the next compaction writes over it
    EXPECT_NO_THROW(box.compact());
    EXPECT_EQ(box.raw().deletedEntries(), 0u);
    box.close();
    YurnImpl fresh;
    auto again = fresh.openBox("orders", dir.path());
    EXPECT_EQ(again.length(), 1000u);
    EXPECT_EQ(again.get(0), Value("changed"));
    EXPECT_EQ(again.get(1), Value("changed"));
    EXPECT_EQ(again.get(500), Value("order 500"));
}
