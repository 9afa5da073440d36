// A child process makes durable puts and reports each one done through a pipe; it
// is killed with SIGKILL at random moments. Every reported put must be in the box
// when it is opened again, and the box must open.
#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "engine_test_support.h"

using namespace yurn;
using namespace yurn::test;

namespace {

constexpr int kKeys = 150; // puts cycle over these keys, so compactions run too

[[noreturn]] void childWriter(const std::string &folder, int writeFd, std::int64_t first)
{
    try {
        YurnImpl engine;
        auto box = engine.openBox("crash", folder);
        for (std::int64_t i = first;; ++i) {
            if (i % 7 == 3) {
                box.putAll({{i % kKeys, Value(i)}, {"text" + std::to_string(i % 11), Value(std::string(200, 'x'))}});
            } else {
                box.put(i % kKeys, Value(i));
            }
            if (::write(writeFd, &i, sizeof i) != sizeof i)
                ::_exit(3);
        }
    } catch (...) {
        ::_exit(2);
    }
}

} // namespace

TEST(CrashTest, ReportedPutsSurviveSigkill)
{
    TempDir dir;
    std::mt19937 rng(std::random_device{}());
    std::int64_t next = 0;
    std::map<std::int64_t, std::int64_t> reported; // key -> last reported put
    for (int round = 0; round < 6; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            childWriter(dir.path(), fds[1], next);
        }
        ::close(fds[1]);
        ::usleep(static_cast<useconds_t>(20000 + rng() % 80000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own: " << WEXITSTATUS(status);

        std::int64_t i, last = next - 1;
        while (::read(fds[0], &i, sizeof i) == sizeof i) {
            reported[i % kKeys] = i;
            last = i;
        }
        ::close(fds[0]);

        YurnImpl engine;
        engine.setErrorHook([](const std::string &, const std::string &) {});
        auto box = engine.openBox("crash", dir.path());
        for (const auto &[key, put] : reported) {
            const Value v = box.get(key);
            ASSERT_TRUE(v.isInt()) << "round " << round << ": key " << key << " lost";
            // The stored put is the reported one, or the one in flight when the child died.
            EXPECT_GE(v.asInt(), put) << "round " << round << " key " << key;
            EXPECT_LE(v.asInt(), last + 1) << "round " << round << " key " << key;
        }
        box.close();
        next = last + 2;
    }
    EXPECT_GT(reported.size(), 0u);
}
