#pragma once

// Texts kept once for the whole run, each under a small number: the item names, item ids
// and staff names that tens of thousands of orders repeat are held once, and what is kept
// of each order holds the numbers. Append-only: a text once kept stays at the same place,
// so its view is valid until the program ends.
//
//   TextPool::Id id = TextPool::shared().intern(name);   // any thread
//   std::string_view again = TextPool::shared().text(id); // same bytes
//
// intern() may be called from any number of threads at once: the texts are spread over
// shards, each with its own lock, so threads interning different texts rarely wait on
// each other, and each thread finds the texts it met lately without a lock. text()
// takes no lock; it may be asked only for an id handed out before (on this thread, or
// passed over from the interning thread the usual way: through a lock, a queue or a
// shared pointer published after it was interned).

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

class TextPool {
public:
    using Id = std::uint32_t;

    TextPool();
    ~TextPool();
    TextPool(const TextPool &) = delete;
    TextPool &operator=(const TextPool &) = delete;

    // The id of the text, the same for equal bytes for the pool's whole life.
    Id intern(std::string_view text);
    // The same for a text this thread is not likely to meet again soon (a key of its
    // own): it is not remembered among the texts the thread met lately.
    Id internOnce(std::string_view text) { return internHashed(text, std::hash<std::string_view>()(text)); }
    // The bytes of an id handed out by intern().
    std::string_view text(Id id) const
    {
        const Shard &s = shards_[id & (kShards - 1)];
        const std::uint32_t local = id >> kShardBits;
        const int segment = segmentOf(local);
        const char *at = s.segments[segment].load(std::memory_order_acquire)[local - segmentStart(segment)];
        std::uint32_t size;
        std::memcpy(&size, at, sizeof size);
        return {at + sizeof size, size};
    }
    // The id of the empty text.
    Id emptyId() const { return empty_; }
    // One more than the highest id handed out so far (ids are spread over shards, so
    // not every id below it is in use): a table indexed by id needs this many places.
    std::size_t idBound() const;
    // Bytes the pool holds (its texts, their places and lookup tables), for benches.
    std::size_t bytesHeld() const;

    // The pool of the texts kept with the orders' digests.
    static TextPool &shared();

private:
    static constexpr int kShardBits = 6;
    static constexpr std::uint32_t kShards = 1u << kShardBits;
    // Segment k holds the shard's entries [2^(k+5) - 32, 2^(k+6) - 32): the first holds
    // 32, each next one twice as many; 26 of them cover every local index below 2^26.
    static constexpr int kSegments = 26;
    static int segmentOf(std::uint32_t local) { return int(std::bit_width((local + 32) >> 5)) - 1; }
    static std::uint32_t segmentStart(int segment) { return (32u << segment) - 32; }

    struct Shard {
        mutable std::mutex lock;
        // Where each text lies: its size (4 bytes) then its bytes, in `chunks`.
        std::atomic<const char **> segments[kSegments] = {};
        std::uint32_t count = 0;
        // Open addressing over the texts: the hash's high half beside local index + 1
        // (0: free), sized a power of two, at most half full.
        std::vector<std::uint64_t> table;
        std::vector<std::unique_ptr<char[]>> chunks;
        char *free = nullptr;
        std::size_t freeLeft = 0;
        std::size_t nextChunk = 1024;
        std::size_t bytes = 0;
    };
    Id internHashed(std::string_view text, std::uint64_t hash);
    Id add(Shard &s, std::uint32_t shard, std::string_view text, std::uint64_t hash, std::size_t slot);
    void grow(Shard &s);

    Shard shards_[kShards];
    const std::uint64_t serial_; // tells this pool from any other of the run
    Id empty_ = 0;
};
