// The pool keeps each text once under one id, whatever the threads that ask for it.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "models/text_pool.h"

namespace {

// The texts of a run's orders: a few hundred names met again and again, each thread also
// meeting texts of its own, some long, some empty or not valid UTF-8.
std::string shared(int i) { return "کالای " + std::to_string(i % 500); }
std::string own(int thread, int i) { return "t" + std::to_string(thread) + "-" + std::to_string(i); }

} // namespace

TEST(TextPool, KeepsEachTextOnceAndGivesItBack)
{
    TextPool pool;
    struct Case {
        const char *what;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"empty", std::string()},
        {"Persian", "چای ماسالا"},
        {"a zero byte inside", std::string("a\0b", 3)},
        {"not UTF-8", std::string("\xff\xfe\x80", 3)},
        {"longer than a chunk of the pool", std::string(100000, 'x')},
        {"one byte", "x"},
    };
    std::vector<TextPool::Id> ids;
    for (const Case &c : cases) {
        ids.push_back(pool.intern(c.text));
        EXPECT_EQ(pool.text(ids.back()), c.text) << c.what;
    }
    EXPECT_EQ(pool.intern({}), pool.emptyId());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(pool.intern(cases[i].text), ids[i]) << cases[i].what;
        EXPECT_EQ(pool.text(ids[i]), cases[i].text) << cases[i].what;
        EXPECT_LT(ids[i], pool.idBound()) << cases[i].what;
    }
    EXPECT_EQ(std::unordered_set<TextPool::Id>(ids.begin(), ids.end()).size(), cases.size());
    // A view stays where it is while the pool grows.
    const std::string_view persian = pool.text(ids[1]);
    for (int i = 0; i < 20000; ++i)
        pool.intern(own(0, i));
    EXPECT_EQ(persian.data(), pool.text(ids[1]).data());
    EXPECT_EQ(pool.text(ids[1]), "چای ماسالا");
    EXPECT_EQ(pool.text(ids[4]), std::string(100000, 'x'));
}

TEST(TextPool, ThreadsInterningAtOnceAgreeOnEveryId)
{
    TextPool pool;
    constexpr int threads = 8, rounds = 20000;
    std::vector<std::vector<TextPool::Id>> sharedIds(threads), ownIds(threads);
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t)
        running.emplace_back([&, t] {
            for (int i = 0; i < rounds; ++i) {
                // Each thread starts at another place, so that first askers differ.
                const int n = i + t * 61;
                sharedIds[t].push_back(pool.intern(shared(n)));
                ownIds[t].push_back(pool.intern(own(t, i)));
                // What was just handed out reads back at once on this thread.
                if (pool.text(sharedIds[t].back()) != shared(n) || pool.text(ownIds[t].back()) != own(t, i))
                    ADD_FAILURE() << "thread " << t << " round " << i;
            }
        });
    for (std::thread &t : running)
        t.join();

    std::unordered_set<TextPool::Id> seen;
    for (int i = 0; i < 500; ++i) {
        const TextPool::Id id = pool.intern(shared(i));
        EXPECT_EQ(pool.text(id), shared(i));
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 500u) << "one id for each text";
    for (int t = 0; t < threads; ++t)
        for (int i = 0; i < rounds; ++i) {
            const int n = i + t * 61;
            ASSERT_EQ(sharedIds[t][std::size_t(i)], pool.intern(shared(n))) << "thread " << t << " round " << i;
            ASSERT_EQ(ownIds[t][std::size_t(i)], pool.intern(own(t, i))) << "thread " << t << " round " << i;
            ASSERT_EQ(pool.text(ownIds[t][std::size_t(i)]), own(t, i));
            seen.insert(ownIds[t][std::size_t(i)]);
        }
    EXPECT_EQ(seen.size(), 500u + threads * rounds) << "another id for every other text";
    EXPECT_GT(pool.bytesHeld(), std::size_t(threads * rounds * 6));
}
