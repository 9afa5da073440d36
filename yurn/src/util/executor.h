// Executor: where the engine posts work that must run in a later step of the
// program's event loop (delivery of change events). The Qt program uses the
// executor of yurn_qt/; the engine's tests use ManualExecutor and run it by hand.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>

namespace yurn {

class Executor {
public:
    virtual ~Executor() = default;
    // Runs the task later, never inside this call. Tasks run in the order posted.
    virtual void post(std::function<void()> task) = 0;
};

// Keeps posted tasks until runAll() or runOne() is called.
class ManualExecutor : public Executor {
public:
    void post(std::function<void()> task) override { tasks_.push_back(std::move(task)); }
    // Runs tasks, including those posted while running, until none is left.
    std::size_t runAll()
    {
        std::size_t n = 0;
        while (runOne())
            ++n;
        return n;
    }
    bool runOne()
    {
        if (tasks_.empty())
            return false;
        auto task = std::move(tasks_.front());
        tasks_.pop_front();
        task();
        return true;
    }
    std::size_t pending() const { return tasks_.size(); }

private:
    std::deque<std::function<void()>> tasks_;
};

} // namespace yurn
