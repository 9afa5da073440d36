#include "backend/deferred_sync.h"

#include <atomic>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace yurn {

namespace {

thread_local int scopeDepth = 0;
thread_local bool inHook = false;

// One named file: its sync call while it is pending, none once it is durable.
struct Entry {
    std::function<void()> sync;
};

struct Registry {
    std::mutex mutex;
    std::map<std::string, Entry> named;
    std::atomic<std::size_t> count{0}; // named.size(), read without the lock
    DeferredSync::Hook hook;

    void recount() { count.store(named.size(), std::memory_order_release); }
};

Registry &registry()
{
    static Registry r;
    return r;
}

} // namespace

DeferredSync::Scope::Scope() { ++scopeDepth; }
DeferredSync::Scope::~Scope() { --scopeDepth; }

bool DeferredSync::deferring() { return scopeDepth > 0; }

bool DeferredSync::anyPending()
{
    std::lock_guard lock(registry().mutex);
    for (const auto &[path, entry] : registry().named)
        if (entry.sync)
            return true;
    return false;
}

bool DeferredSync::anyNamed() { return registry().count.load(std::memory_order_acquire) > 0; }

bool DeferredSync::names(const std::string &path)
{
    if (!anyNamed())
        return false;
    std::lock_guard lock(registry().mutex);
    return registry().named.contains(path);
}

void DeferredSync::syncAll()
{
    std::vector<std::pair<std::string, std::function<void()>>> todo;
    {
        std::lock_guard lock(registry().mutex);
        for (const auto &[path, entry] : registry().named)
            if (entry.sync)
                todo.emplace_back(path, entry.sync);
    }
    for (auto &[path, sync] : todo) {
        sync(); // throws: this one and the rest stay pending
        synced(path);
    }
}

void DeferredSync::release()
{
    std::lock_guard lock(registry().mutex);
    std::erase_if(registry().named, [](const auto &e) { return !e.second.sync; });
    registry().recount();
}

void DeferredSync::name(const std::string &path)
{
    std::lock_guard lock(registry().mutex);
    registry().named.try_emplace(path);
    registry().recount();
}

void DeferredSync::setBeforeDurableWrite(Hook hook)
{
    std::lock_guard lock(registry().mutex);
    registry().hook = std::move(hook);
}

void DeferredSync::markPending(const std::string &path, std::function<void()> sync)
{
    std::lock_guard lock(registry().mutex);
    registry().named[path].sync = std::move(sync);
    registry().recount();
}

void DeferredSync::synced(const std::string &path)
{
    if (!anyNamed())
        return;
    std::lock_guard lock(registry().mutex);
    if (auto it = registry().named.find(path); it != registry().named.end())
        it->second.sync = nullptr;
}

void DeferredSync::beforeDurableWrite(const std::string &path)
{
    if (!anyNamed())
        return;
    Hook hook;
    {
        std::lock_guard lock(registry().mutex);
        if (!registry().named.contains(path))
            return;
        hook = registry().hook;
    }
    if (!hook || inHook)
        return;
    inHook = true;
    try {
        hook();
    } catch (...) {
        inHook = false;
        throw;
    }
    inHook = false;
}

void DeferredSync::beforeDurableWriteQuietly(const std::string &path) noexcept
{
    try {
        beforeDurableWrite(path);
    } catch (...) {
    }
}

} // namespace yurn
