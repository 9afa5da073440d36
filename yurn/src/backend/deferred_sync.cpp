#include "backend/deferred_sync.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace yurn {

namespace {

thread_local int scopeDepth = 0;
thread_local bool inHook = false;

struct Registry {
    std::mutex mutex;
    std::map<const void *, std::function<void()>> pending;
    DeferredSync::Hook hook;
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
    return !registry().pending.empty();
}

void DeferredSync::syncAll()
{
    std::vector<std::pair<const void *, std::function<void()>>> todo;
    {
        std::lock_guard lock(registry().mutex);
        todo.assign(registry().pending.begin(), registry().pending.end());
    }
    for (auto &[owner, sync] : todo) {
        sync(); // throws: this one and the rest stay pending
        forget(owner);
    }
}

void DeferredSync::setBeforeDurableWrite(Hook hook)
{
    std::lock_guard lock(registry().mutex);
    registry().hook = std::move(hook);
}

void DeferredSync::markPending(const void *owner, std::function<void()> sync)
{
    std::lock_guard lock(registry().mutex);
    registry().pending[owner] = std::move(sync);
}

void DeferredSync::forget(const void *owner)
{
    std::lock_guard lock(registry().mutex);
    registry().pending.erase(owner);
}

void DeferredSync::beforeDurableWrite(const void *owner)
{
    Hook hook;
    {
        std::lock_guard lock(registry().mutex);
        if (!registry().pending.contains(owner))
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

} // namespace yurn
