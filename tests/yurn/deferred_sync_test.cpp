// Appends inside a DeferredSync scope: written at once, synced later in one go, and never
// left unsynced behind an ordinary durable write or a closing.
#include <gtest/gtest.h>

#include "backend/deferred_sync.h"
#include "engine_test_support.h"

using namespace yurn;
using namespace yurn::test;

namespace {

// Two boxes in one engine whose file layer counts syncs and can fail on request. The pending files
// are static state of DeferredSync, shared by all cases, so a case has to leave none behind.
class DeferredSyncTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the boxes open, so that their files come from the counting layer.
        engine.setEnv(env);
        engine.setExecutor(executor);
        a = engine.openBox("a", dir.path());
        b = engine.openBox("b", dir.path());
    }
    void TearDown() override
    {
        // The hook goes first: it may refer to locals of a test body that has already ended, and
        // closing the boxes must not call it.
        DeferredSync::setBeforeDurableWrite(nullptr);
        engine.closeAll();
        DeferredSync::release(); // the next case starts with no file named
    }

    TempDir dir;
    std::shared_ptr<FaultyEnv> env = std::make_shared<FaultyEnv>();
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    YurnImpl engine;
    Box<Value> a, b;
};

} // namespace

TEST_F(DeferredSyncTest, ScopedAppendsWaitForOneSyncPerFile)
{
    // Opening the boxes may have synced already, so the tests compare differences and not totals.
    const int before = env->syncs;
    {
        DeferredSync::Scope defer;
        EXPECT_TRUE(DeferredSync::deferring());
        a.put(1, Value("one"));
        a.put(2, Value("two"));
        b.put(1, Value("uno"));
    }
    EXPECT_FALSE(DeferredSync::deferring());
    EXPECT_EQ(env->syncs, before);
    EXPECT_TRUE(DeferredSync::anyPending());
    DeferredSync::syncAll();
    // Three appends went to two files, and a file is synced once however many appends wait in it.
    EXPECT_EQ(env->syncs - before, 2);
    EXPECT_FALSE(DeferredSync::anyPending());
    DeferredSync::syncAll();
    EXPECT_EQ(env->syncs - before, 2);
}

TEST_F(DeferredSyncTest, ADurableWriteOnAPendingFileRunsTheHookFirst)
{
    int hooked = 0;
    DeferredSync::setBeforeDurableWrite([&] {
        ++hooked;
        DeferredSync::syncAll();
        DeferredSync::release(); // the log is emptied
    });
    b.put(9, Value("not pending")); // nothing pending: no hook
    EXPECT_EQ(hooked, 0);
    {
        DeferredSync::Scope defer;
        a.put(1, Value("one"));
        b.put(1, Value("uno"));
    }
    // An ordinary put outside the scope. The hook's syncAll settles both files, so the next put
    // finds nothing pending and the count stays at 1.
    a.put(2, Value("two"));
    EXPECT_EQ(hooked, 1);
    EXPECT_FALSE(DeferredSync::anyPending());
    a.put(3, Value("three"));
    EXPECT_EQ(hooked, 1);

    // Clearing or deleting a pending box retires the log first too.
    for (const bool remove : {false, true}) {
        {
            DeferredSync::Scope defer;
            b.put(2, Value("dos"));
        }
        if (remove)
            b.deleteFromDisk();
        else
            b.clear();
        // The first round clears the box and brings the count to 2, the second deletes it and
        // brings it to 3.
        EXPECT_EQ(hooked, remove ? 3 : 2);
        EXPECT_FALSE(DeferredSync::anyPending());
    }
}

TEST_F(DeferredSyncTest, FailedSyncKeepsTheFilePendingAndClosingSyncsIt)
{
    {
        DeferredSync::Scope defer;
        a.put(1, Value("one"));
    }
    env->beforeSync = injectedFault;
    EXPECT_THROW(DeferredSync::syncAll(), FileError);
    EXPECT_TRUE(DeferredSync::anyPending());
    env->beforeSync = nullptr;
    // Counted after the failed attempt, which raised the counter too.
    const int before = env->syncs;
    a.close();
    EXPECT_EQ(env->syncs - before, 1);
    EXPECT_FALSE(DeferredSync::anyPending());
    // A second engine has to read the record from the file.
    YurnImpl fresh;
    EXPECT_EQ(fresh.openBox("a", dir.path()).get(1), Value("one"));
}

TEST_F(DeferredSyncTest, AFailedScopedAppendIsCutBackAndChangesNothing)
{
    a.put(1, Value("one"));
    env->beforeWrite = injectedFault;
    {
        DeferredSync::Scope defer;
        EXPECT_THROW(a.put(1, Value("uno")), FileError);
    }
    env->beforeWrite = nullptr;
    EXPECT_EQ(a.get(1), Value("one"));
    // An append that failed must not mark its file as pending.
    EXPECT_FALSE(DeferredSync::anyPending());
    a.close();
    YurnImpl fresh;
    EXPECT_EQ(fresh.openBox("a", dir.path()).get(1), Value("one"));
}
