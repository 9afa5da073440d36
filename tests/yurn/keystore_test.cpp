// The key index: skip-list invariants and positions, and undoing failed batches.
#include <gtest/gtest.h>
#include <random>

#include "backend/storage_backend.h"
#include "box/keystore.h"
#include "engine_test_support.h"

using namespace yurn;

// Every operation goes to the skip list and to a std::map alike, so at the end the map supplies
// the expected length, order and values. Only 500 different keys are drawn over 4000 steps, so
// overwrites and removals of absent keys come up as well as plain inserts. The fixed seed makes a
// failure repeatable.
TEST(IndexableSkipList, RandomOperationsKeepInvariantsAndPositions)
{
    IndexableSkipList list;
    std::map<std::int64_t, int> model;
    std::mt19937 rng(7);
    for (int step = 0; step < 4000; ++step) {
        const std::int64_t k = rng() % 500;
        if (rng() % 3 == 0) {
            const bool had = model.erase(k) > 0;
            EXPECT_EQ(list.remove(k).has_value(), had);
        } else {
            const bool had = model.count(k) > 0;
            model[k] = step;
            // The result holds a value only when the key was already there; a plain insert returns
            // an empty one.
            EXPECT_EQ(list.insert(Frame(k, step)).has_value(), had);
        }
        ASSERT_LE(list.height(), IndexableSkipList::kMaxHeight);
        if (step % 250 == 0) {
            ASSERT_TRUE(list.checkInvariants()) << step;
        }
    }
    ASSERT_TRUE(list.checkInvariants());
    ASSERT_EQ(list.length(), model.size());
    std::size_t i = 0;
    for (const auto &[k, v] : model) {
        // The map iterates in key order, so position i must be the node with the i-th smallest
        // key, counted from 0.
        const auto *n = list.getNodeAt(i++);
        EXPECT_EQ(n->frame.key, Key(k));
        EXPECT_EQ(n->frame.value, Value(v));
        EXPECT_EQ(list.find(k)->value, Value(v));
    }
    EXPECT_THROW(list.getNodeAt(model.size()), std::out_of_range);
    list.clear();
    // An empty list still has height 1, and even position 0 is out of range.
    EXPECT_EQ(list.height(), 1);
    EXPECT_THROW(list.getNodeAt(0), std::out_of_range);
}

TEST(IndexableSkipList, DeletingTheOnlyTopNodeLowersHeight)
{
    // Which levels the nodes get is up to chance, so lists of eight keys are built until one has a
    // single node on its top level. The first such list decides the test.
    for (int attempt = 0; attempt < 200; ++attempt) {
        IndexableSkipList list;
        for (int k = 0; k < 8; ++k)
            list.insert(Frame(k, k));
        const int h = list.height();
        if (h < 2)
            continue;
        int topNodes = 0;
        Key topKey;
        // Levels count from 0: in a list of height 3 the topmost nodes have level 2.
        for (auto *n = list.first(); n; n = IndexableSkipList::next(n))
            if (n->level == h - 1) {
                ++topNodes;
                topKey = n->key();
            }
        if (topNodes != 1)
            continue;
        list.remove(topKey);
        EXPECT_EQ(list.height(), h - 1);
        EXPECT_TRUE(list.checkInvariants());
        return;
    }
    GTEST_SKIP() << "no list with a single top node was drawn";
}

// An opened box holds one node per key, nearly all of them with the value left in the
// file: such a node must stay small (the whole store has tens of thousands of them).
TEST(IndexableSkipList, AKeyWhoseValueLiesInTheFileTakesLittleRoom)
{
    EXPECT_LE(sizeof(Frame), 112u);
    EXPECT_LE(sizeof(IndexableSkipList::Node), 120u);
}

TEST(IndexableSkipList, FrameValueIsHeldOnlyWhenNotNullAndKeepsItsPlace)
{
    Frame none;
    EXPECT_TRUE(none.value.isNull());
    // Reading an absent value is allowed and gives a null Value.
    EXPECT_EQ(none.value.get(), Value());
    Frame deletion = Frame::deletion(Key(1));
    EXPECT_TRUE(deletion.value.isNull());
    EXPECT_TRUE(Frame(Key(1), Value()).value.isNull());

    Frame a(Key(1), Value("x"));
    ASSERT_FALSE(a.value.isNull());
    // The address is kept to prove that assigning over a held value reuses its storage, so
    // references handed out earlier stay valid.
    const Value *held = &a.value.get();
    // A read gives a reference into the frame (Keystore::valueOf): a new value keeps it.
    a.value = Value("y");
    EXPECT_EQ(&a.value.get(), held);
    EXPECT_EQ(a.value.get(), Value("y"));

    Frame copy = a;
    EXPECT_EQ(copy, a);
    EXPECT_NE(&copy.value.get(), held);
    a.value = Value(); // the value gives up its room; the copy keeps its own
    EXPECT_TRUE(a.value.isNull());
    EXPECT_EQ(a.value.get(), Value());
    EXPECT_EQ(copy.value.get(), Value("y"));
    EXPECT_FALSE(copy == a);

    Frame moved = std::move(copy);
    EXPECT_EQ(moved.value.get(), Value("y"));
    // The moved-from frame must still accept a new value.
    copy = moved;
    EXPECT_EQ(copy.value.get(), Value("y"));
    copy = none;
    EXPECT_TRUE(copy.value.isNull());
}

namespace {
// The members are built in declaration order and each needs those above it: the notifier takes the
// executor, the keystore takes the box and the notifier. The events vector stands before the
// subscription that fills it, so it is also destroyed after it.
struct KeystoreFixture : ::testing::Test {
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    ChangeNotifier notifier{executor};
    std::shared_ptr<BoxImpl> box = std::make_shared<BoxImpl>(nullptr, "k", nullptr, typeid(Value), "dynamic");
    Keystore ks{box.get(), &notifier};
    std::vector<BoxEvent> events;
    Subscription sub = notifier.watch([this](const BoxEvent &e) { events.push_back(e); });
};
} // namespace

TEST_F(KeystoreFixture, FailedBatchRestoresOldValuesAndRemovesNewKeys)
{
    ks.insert(Frame(1, "old"), false);
    // Key 1 occurs twice. The frames apply in order, so "newer" shows while the batch is pending,
    // yet undoing must reach back to "old" and not stop at "new".
    ASSERT_TRUE(ks.beginTransaction({Frame(1, "new"), Frame(2, "added"), Frame(1, "newer")}));
    EXPECT_EQ(ks.store().find(1)->value, Value("newer"));
    const UndoResult undo = ks.cancelTransaction();
    EXPECT_EQ(ks.store().find(1)->value, Value("old"));
    EXPECT_FALSE(ks.store().find(2));
    ASSERT_EQ(undo.restored.size(), 1u);
    EXPECT_EQ(undo.removed, std::vector<Key>{Key(2)});
    executor->runAll();
    // Nothing is delivered until the executor runs. The batch's three events come first, then the
    // undo's two, where a null value stands for the removed key.
    EXPECT_EQ(events, (std::vector<BoxEvent>{{1, Value("new")}, {2, Value("added")}, {1, Value("newer")},
                                             {1, Value("old")}, {2, Value()}}));
}

TEST_F(KeystoreFixture, FailedWriteWithLaterPendingWriteOfSameKey)
{
    ks.insert(Frame(1, "v0"), false);
    ASSERT_TRUE(ks.beginTransaction({Frame(1, "v1")}));
    ASSERT_TRUE(ks.beginTransaction({Frame(1, "v2")}));
    // Cancelling takes the oldest pending batch. The later "v2" stays visible, but its fallback
    // must now be "v0", because "v1" failed too.
    ks.cancelTransaction(); // the first write fails
    EXPECT_EQ(ks.store().find(1)->value, Value("v2"));
    ks.cancelTransaction(); // then the second
    EXPECT_EQ(ks.store().find(1)->value, Value("v0"));
}

TEST_F(KeystoreFixture, BatchOfAbsentDeletionsChangesNothing)
{
    // False means that the batch left nothing to write, so no transaction is queued either.
    EXPECT_FALSE(ks.beginTransaction({Frame::deletion(9)}));
    EXPECT_FALSE(ks.beginTransaction({}));
    EXPECT_EQ(ks.pendingTransactions(), 0u);
}
