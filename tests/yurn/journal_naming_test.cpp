// A box file written under a write-ahead log stays named by that log until the log's
// owner empties it: syncing, compacting, closing or reopening the box does not end it,
// and every other write to it first goes through the owner's hook.
#include <gtest/gtest.h>

#include "backend/deferred_sync.h"
#include "engine_test_support.h"

using namespace yurn;
using namespace yurn::test;

namespace {

class JournalNamingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine.setEnv(env);
        engine.setExecutor(executor);
        a = engine.openBox("a", dir.path());
        DeferredSync::setBeforeDurableWrite([this] {
            ++hooked;
            if (refuse)
                throw std::runtime_error("the log could not be emptied");
            DeferredSync::syncAll();
            DeferredSync::release();
        });
    }
    void TearDown() override
    {
        DeferredSync::setBeforeDurableWrite(nullptr);
        engine.closeAll();
        DeferredSync::syncAll();
        DeferredSync::release();
    }
    void journalled(Box<Value> &box, int key, const std::string &value)
    {
        DeferredSync::Scope defer;
        box.put(key, Value(value));
    }
    std::string path(const std::string &name) const { return dir.file(name + ".yurn"); }

    TempDir dir;
    std::shared_ptr<FaultyEnv> env = std::make_shared<FaultyEnv>();
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    YurnImpl engine;
    Box<Value> a;
    int hooked = 0;
    bool refuse = false;
};

} // namespace

// Each way a named file becomes durable on its own (a compaction, a closing, an ordinary
// sync) leaves it named: the next write by another path still meets the hook.
TEST_F(JournalNamingTest, DurableOnItsOwnStaysNamedUntilTheLogIsEmptied)
{
    struct Case {
        const char *what;
        std::function<void()> makeDurable;
    };
    const std::vector<Case> cases = {
        {"syncAll", [] { DeferredSync::syncAll(); }},
        {"compaction",
         [this] {
             for (int i = 0; i < 80; ++i)
                 journalled(a, 1, "v" + std::to_string(i));
             a.compact();
         }},
        {"close and reopen",
         [this] {
             a.close();
             a = engine.openBox("a", dir.path());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        refuse = true; // the hook cannot empty the log: the file stays named whatever happens
        journalled(a, 1, "journalled");
        c.makeDurable();
        EXPECT_FALSE(DeferredSync::anyPending());
        EXPECT_TRUE(DeferredSync::names(path("a")));
        refuse = false;
        hooked = 0;
        a.put(2, Value("direct"));
        EXPECT_EQ(hooked, 1);
        EXPECT_FALSE(DeferredSync::names(path("a")));
        a.put(3, Value("direct again"));
        EXPECT_EQ(hooked, 1);
    }
}

// While the log cannot be emptied, a write that it does not know is refused whole; a
// compaction and a closing go on (they change no value).
TEST_F(JournalNamingTest, AWriteIsRefusedWhileTheLogCannotBeEmptied)
{
    a.put(1, Value("kept"));
    journalled(a, 2, "journalled");
    refuse = true;
    EXPECT_THROW(a.put(1, Value("lost")), std::runtime_error);
    EXPECT_THROW(a.deleteKey(1), std::runtime_error);
    EXPECT_THROW(a.clear(), std::runtime_error);
    EXPECT_EQ(a.get(1), Value("kept"));
    EXPECT_EQ(a.get(2), Value("journalled"));
    a.close();
    YurnImpl fresh;
    auto again = fresh.openBox("a", dir.path());
    EXPECT_EQ(again.get(1), Value("kept"));
    EXPECT_EQ(again.get(2), Value("journalled"));
    EXPECT_TRUE(DeferredSync::names(path("a")));
}

// Emptying the log releases only what is durable: a file whose sync failed stays named.
TEST_F(JournalNamingTest, ReleaseKeepsAFileWhoseWritesAreNotDurable)
{
    auto b = engine.openBox("b", dir.path());
    journalled(a, 1, "one");
    journalled(b, 1, "uno");
    env->beforeSync = [](const std::string &p) {
        if (p.find("/b.yurn") != std::string::npos)
            injectedFault(p);
    };
    EXPECT_THROW(DeferredSync::syncAll(), FileError);
    DeferredSync::release();
    EXPECT_TRUE(DeferredSync::names(path("b")));
    EXPECT_TRUE(DeferredSync::anyPending());
    env->beforeSync = nullptr;
    DeferredSync::syncAll();
    DeferredSync::release();
    EXPECT_FALSE(DeferredSync::anyNamed());
}

// A log found at start names its boxes before it is replayed.
TEST_F(JournalNamingTest, AFileNamedByHandMeetsTheHook)
{
    DeferredSync::name(path("a"));
    a.put(1, Value("after the replay"));
    EXPECT_EQ(hooked, 1);
    EXPECT_FALSE(DeferredSync::anyNamed());
}
