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
//   log.empty();
//   yurn::DeferredSync::release();         // the log names no box file any more
//
// Two things are kept per box file (by its path):
// - "pending": it has appends made inside a scope that are not yet synced. syncAll(),
//   its compaction, its closing or an ordinary durable append on it sync them.
// - "named": the log holds writes for it. A file becomes named with its first append
//   inside a scope (or by name(), for a log found at start) and stays named, synced or
//   not, compacted, closed and opened again, until the log's owner calls release()
//   after emptying its log. Only release() ends it: syncing a file does not.
// Before an ordinary append, a clearing, a compaction, a closing or a deletion of a
// named file, the hook set with setBeforeDurableWrite() runs first, so the log's owner
// can make everything durable and empty its log before a write it does not know about
// lands behind its own. A hook that throws refuses the append, the clearing and the
// deletion (the exception reaches the writer); a compaction or a closing goes on.
//
// Without a scope and without a log nothing changes: every append is durable when it
// returns.
#pragma once

#include <functional>
#include <string>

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
    // True while the log names any box file.
    static bool anyNamed();
    // True while the log names the box file at `path`.
    static bool names(const std::string &path);
    // Syncs every pending box file. Throws at the first failure; that file and those not
    // yet synced stay pending. Synced files stay named.
    static void syncAll();
    // The log is empty: every named file that is not pending is named no more. A file
    // still pending stays named (its writes are not durable yet).
    static void release();
    // The log holds writes for the box file at `path` (a log found at start, before it
    // is replayed).
    static void name(const std::string &path);

    using Hook = std::function<void()>;
    static void setBeforeDurableWrite(Hook hook);

    // ---- for the backends
    // An append inside a scope: the file at `path` is pending (with the call that
    // syncs it, replacing an earlier one) and named.
    static void markPending(const std::string &path, std::function<void()> sync);
    // The file at `path` is durable (synced, rewritten by a compaction, closed or
    // removed): no longer pending. It stays named.
    static void synced(const std::string &path);
    // Runs the hook when the log names the file at `path`. Throws what the hook throws.
    static void beforeDurableWrite(const std::string &path);
    // The same for a compaction or a closing, which go on whatever the hook met.
    static void beforeDurableWriteQuietly(const std::string &path) noexcept;
};

} // namespace yurn
