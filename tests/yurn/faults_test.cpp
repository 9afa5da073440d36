// Faults injected through the file layer: failed appends, syncs, cut-backs and
// compactions. Memory and file must agree afterwards, and nothing stored is lost.
#include <gtest/gtest.h>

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
