// A child process makes durable puts, batches and deletions and reports each one done
// through a pipe; it is killed with SIGKILL at random moments. The box must open
// holding exactly what the reported operations left in it.
#include <csignal>
#include <map>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "engine_test_support.h"

using namespace yurn;
using namespace yurn::test;

namespace {

constexpr int kKeys = 150; // puts cycle over these keys, so compactions run too

using Content = std::map<std::string, Value>; // "i<int key>" / "s<text key>" -> value

std::string name(const Key &k) { return (k.isInt() ? "i" : "s") + k.toString(); }

// Operation i of the writer, the same in the child and in the check: puts of integer
// keys, batches with a text key, and deletions of text and integer keys.
struct Op {
    std::vector<std::pair<Key, Value>> puts;
    std::vector<Key> deletions;
};

Op opOf(std::int64_t i)
{
    Op op;
    const Key textKey("text" + std::to_string(i % 11));
    if (i % 13 == 5) {
        op.deletions = {textKey, Key(i % kKeys)};
    } else if (i % 7 == 3) {
        op.puts = {{Key(i % kKeys), Value(i)}, {textKey, Value("t" + std::to_string(i) + std::string(200, 'x'))}};
    } else {
        op.puts = {{Key(i % kKeys), Value(i)}};
    }
    return op;
}

void apply(Content &c, std::int64_t i)
{
    const Op op = opOf(i);
    for (const auto &[k, v] : op.puts)
        c[name(k)] = v;
    for (const Key &k : op.deletions)
        c.erase(name(k));
}

void childWriter(const std::string &folder, int reportFd, std::int64_t first)
{
    YurnImpl engine;
    auto box = engine.openBox("crash", folder);
    for (std::int64_t i = first;; ++i) {
        const Op op = opOf(i);
        if (!op.deletions.empty())
            box.deleteAll(op.deletions);
        else if (op.puts.size() > 1)
            box.putAll(op.puts);
        else
            box.put(op.puts[0].first, op.puts[0].second);
        report(reportFd, i);
    }
}

Content contentOf(Box<Value> &box)
{
    Content c;
    box.raw().forEach([&](const Key &k, const Value &v) {
        c[name(k)] = v;
        return true;
    });
    return c;
}

} // namespace

// After each kill the whole box is what the acknowledged operations made of it, or
// that plus the one operation in flight: nothing missing, garbled or undeleted.
TEST(CrashTest, AcknowledgedWritesSurviveSigkill)
{
    TempDir dir;
    std::mt19937 rng(std::random_device{}());
    std::int64_t next = 0;
    Content model; // the box as checked after the last round
    std::size_t acknowledged = 0;
    for (int round = 0; round < 6; ++round) {
        const std::vector<std::int64_t> done = killedWriter(
            static_cast<long>(20000 + rng() % 80000), [&](int fd) { childWriter(dir.path(), fd, next); });
        std::int64_t last = next - 1;
        for (const std::int64_t i : done) {
            ASSERT_EQ(i, last + 1) << "operations are acknowledged in order";
            apply(model, i);
            last = i;
            ++acknowledged;
        }

        YurnImpl engine;
        std::vector<std::string> damage;
        engine.setErrorHook([&](const std::string &t, const std::string &) { damage.push_back(t); });
        auto box = engine.openBox("crash", dir.path());
        const Content actual = contentOf(box);
        Content withInFlight = model;
        apply(withInFlight, last + 1);
        if (actual != model) {
            ASSERT_EQ(actual.size(), withInFlight.size()) << "round " << round;
            for (const auto &[key, value] : withInFlight) {
                auto it = actual.find(key);
                ASSERT_NE(it, actual.end()) << "round " << round << ": " << key << " lost";
                EXPECT_EQ(it->second, value) << "round " << round << ": " << key;
            }
            model = withInFlight;
        }
        box.close();
        next = last + 2;
    }
    EXPECT_GT(acknowledged, 0u);
}
