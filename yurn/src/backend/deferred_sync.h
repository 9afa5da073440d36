// DeferredSync: lets a caller that keeps its own durable log (a write-ahead journal)
// skip the per-batch fdatasync of box appends, and make those box files durable later
// in one go.
//
//   {
//       yurn::DeferredSync::Scope defer;   // this thread only
//       wares.putFrames(...);              // written, not yet synced
//       orders.put(...);
//   }
//   ...
//   yurn::DeferredSync::syncAll();         // every pending box file: fdatasync
//
// A box file written inside a scope is "pending" until syncAll(), its compaction, its
// closing (which syncs it), or an ordinary durable append on it. Before such an
// ordinary append on a pending file (or its clearing or deletion), the hook set with
// setBeforeDurableWrite() runs
// first, so the log's owner can make everything durable and retire its log before a
// write it does not know about lands behind its own.
//
// Without a scope nothing changes: every append is durable when it returns.
#pragma once

#include <functional>

namespace yurn {

class DeferredSync {
public:
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;
    };

    // True while a Scope is open on this thread.
    static bool deferring();
    // True while any box file has unsynced appends.
    static bool anyPending();
    // Syncs every pending box file. Throws at the first failure; that file and those not
    // yet synced stay pending.
    static void syncAll();

    using Hook = std::function<void()>;
    static void setBeforeDurableWrite(Hook hook);

    // ---- for the backends
    // Registers `owner` as pending with the call that syncs it (replaces an earlier one).
    static void markPending(const void *owner, std::function<void()> sync);
    // `owner` is durable (or gone): no longer pending.
    static void forget(const void *owner);
    // Runs the hook before an ordinary append on the pending file of `owner`.
    static void beforeDurableWrite(const void *owner);
};

} // namespace yurn
