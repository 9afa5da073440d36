// Change events and listenables: what is raised, when it is delivered, to whom.
#include <gtest/gtest.h>

#include "engine_test_support.h"

using namespace yurn;
using namespace yurn::test;

namespace {

class EventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine.setExecutor(executor);
        box = engine.openBox("events", dir.path());
        sub = box.watch([this](const BoxEvent &e) { events.push_back(e); });
    }

    TempDir dir;
    YurnImpl engine;
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    Box<Value> box;
    Subscription sub;
    std::vector<BoxEvent> events;
};

} // namespace

TEST_F(EventsTest, DeliveredAfterTheCallNeverInsideIt)
{
    box.put(1, Value("a"));
    EXPECT_TRUE(events.empty());
    executor->runAll();
    EXPECT_EQ(events, (std::vector<BoxEvent>{{1, Value("a")}}));
}

TEST_F(EventsTest, OneEventPerChange)
{
    box.put(1, Value("a"));
    box.put(1, Value("a"));
    box.deleteKey(1);
    box.deleteKey(1);
    box.putAll({{2, Value(2)}, {3, Value(3)}});
    executor->runAll();
    EXPECT_EQ(events, (std::vector<BoxEvent>{{1, Value("a")}, {1, Value("a")}, {1, Value()}, {2, Value(2)}, {3, Value(3)}}));
}

TEST_F(EventsTest, ClearRaisesRemovalsInKeyOrderAndOpeningRaisesNone)
{
    box.putAll({{"b", Value(1)}, {2, Value(2)}});
    executor->runAll();
    events.clear();
    box.clear();
    executor->runAll();
    EXPECT_EQ(events, (std::vector<BoxEvent>{{2, Value()}, {"b", Value()}}));
    events.clear();
    box.put(1, Value(1));
    box.close();
    executor->runAll();
    EXPECT_TRUE(events.empty()); // the stream is closed
    auto reopened = engine.openBox("events", dir.path());
    EXPECT_EQ(executor->pending(), 0u);
}

TEST_F(EventsTest, ListenerSubscribedLaterSeesOnlyLaterEvents)
{
    box.put(1, Value(1));
    std::vector<BoxEvent> late;
    auto s = box.watch([&](const BoxEvent &e) { late.push_back(e); });
    box.put(2, Value(2));
    executor->runAll();
    EXPECT_EQ(late, (std::vector<BoxEvent>{{2, Value(2)}}));
    s.cancel();
    box.put(3, Value(3));
    executor->runAll();
    EXPECT_EQ(late.size(), 1u);
}

TEST_F(EventsTest, ListenableSharesOneSubscription)
{
    auto listenable = box.listenable();
    std::vector<std::string> calls;
    const int a = listenable.addListener([&] { calls.push_back("a"); });
    const int b = listenable.addListener([&] { calls.push_back("b"); });
    EXPECT_TRUE(listenable.isListening());
    box.put(1, Value(1));
    executor->runAll();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    listenable.removeListener(a);
    EXPECT_TRUE(listenable.isListening());
    listenable.removeListener(b);
    EXPECT_FALSE(listenable.isListening());
    box.put(2, Value(2));
    executor->runAll();
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(listenable.value(), box.impl());
}

TEST_F(EventsTest, ListenableRunsOncePerBatchOfChanges)
{
    auto listenable = box.listenable();
    int calls = 0;
    const int id = listenable.addListener([&] { ++calls; });
    box.putAll({{1, Value(1)}, {2, Value(2)}, {3, Value(3)}});
    executor->runAll();
    EXPECT_EQ(calls, 1);
    box.put(4, Value(4));
    executor->runAll();
    EXPECT_EQ(calls, 2);
    listenable.removeListener(id);
}

// The box counts the changes it raises, listened to or not: a listener that has been handed
// as many events as the count grew since it subscribed has heard of every change, and one
// with events still on their way can tell; opening raises none.
TEST_F(EventsTest, RaisedCountTellsWhetherEveryChangeHasBeenHeard)
{
    sub.cancel();
    EXPECT_EQ(box.raw().changesRaised(), 0u);
    box.put(1, Value("a")); // no listener
    EXPECT_EQ(box.raw().changesRaised(), 1u);
    executor->runAll();

    std::size_t heard = 0;
    const std::uint64_t from = box.raw().changesRaised();
    auto s = box.watch([&](const BoxEvent &) { ++heard; });
    box.put(1, Value("b"));
    box.putAll({{2, Value(2)}, {3, Value(3)}});
    box.deleteKey(2);
    box.deleteKey(9); // nothing to delete: no change
    EXPECT_EQ(box.raw().changesRaised() - from, 4u);
    EXPECT_EQ(heard, 0u); // on their way
    executor->runAll();
    EXPECT_EQ(heard, box.raw().changesRaised() - from);
    box.clear();
    executor->runAll();
    EXPECT_EQ(heard, box.raw().changesRaised() - from);
    EXPECT_EQ(heard, 6u);

    box.close();
    auto reopened = engine.openBox("events", dir.path());
    EXPECT_EQ(reopened.raw().changesRaised(), 0u);
}

TEST(BoxEventTest, EqualityAndHash)
{
    EXPECT_EQ((BoxEvent{1, Value("x")}), (BoxEvent{1, Value("x")}));
    EXPECT_EQ((BoxEvent{1, Value("x")}).hash(), (BoxEvent{1, Value("x")}).hash());
    EXPECT_EQ((BoxEvent{"k", Value()}), (BoxEvent{"k", Value(nullptr)}));
    EXPECT_NE((BoxEvent{1, Value("x")}), (BoxEvent{"1", Value("x")}));
}
