/*
 * Gives equal texts one number for the pool's whole life. intern() tries a small table of its own
 * thread first; failing that, internHashed() locks the shard named by the hash's low bits and
 * probes its table. A text not found goes to add(), which copies the bytes, records their place
 * and fills the slot. Bytes and places never move, so text() can read them unlocked; grow()
 * rebuilds only the lookup table.
 */
#include "models/text_pool.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {

// The first pool gets 1, so the zeroed entries of a new thread, with serial 0, match no pool.
std::atomic<std::uint64_t> poolSerials{0};

// What this thread last met of each pool, by the texts' hashes: the texts a thread meets
// again and again (a box's item names) are found without taking a lock. The views are
// the pool's own bytes; a pool's serial tells its entries from a gone pool's.
struct Met {
    std::uint64_t serial;
    std::uint64_t hash;
    const char *data;
    std::uint32_t size;
    TextPool::Id id;
};
constexpr std::size_t kMet = 1024;
thread_local Met met[kMet];

} // namespace

TextPool::TextPool() : serial_(++poolSerials) { empty_ = intern({}); }

TextPool::~TextPool()
{
    // The chunks free themselves, but the segment arrays are raw; delete[] accepts the null of a
    // segment never reached.
    for (Shard &s : shards_)
        for (auto &segment : s.segments)
            delete[] segment.load(std::memory_order_relaxed);
}

TextPool &TextPool::shared()
{
    // Never destroyed: digests and views of its texts may outlive every static.
    static TextPool *pool = new TextPool;
    return *pool;
}

TextPool::Id TextPool::intern(std::string_view text)
{
    const std::uint64_t hash = std::hash<std::string_view>()(text);
    Met &seen = met[(hash >> 20) & (kMet - 1)];
    // The serial comes first: an entry of a destroyed pool holds a dangling pointer, and && stops
    // before its bytes are read.
    if (seen.serial == serial_ && seen.hash == hash && std::string_view(seen.data, seen.size) == text)
        return seen.id;
    const Id id = internHashed(text, hash);
    const std::string_view kept = this->text(id);
    seen = {serial_, hash, kept.data(), std::uint32_t(kept.size()), id};
    return id;
}

TextPool::Id TextPool::internHashed(std::string_view text, std::uint64_t hash)
{
    const std::uint32_t shard = std::uint32_t(hash) & (kShards - 1);
    const std::uint64_t tag = hash & 0xffffffff00000000ull;
    Shard &s = shards_[shard];
    const std::lock_guard guard(s.lock);
    if (s.table.empty())
        s.table.assign(16, 0);
    const std::size_t mask = s.table.size() - 1;
    // The low bits chose the shard; the slot starts from the next ones.
    for (std::size_t slot = (hash >> kShardBits) & mask;; slot = (slot + 1) & mask) {
        const std::uint64_t entry = s.table[slot];
        if (entry == 0)
            return add(s, shard, text, tag, slot);
        if ((entry & 0xffffffff00000000ull) != tag)
            continue;
        // The low half holds the index plus one, so index 0 under a zero tag does not look free.
        // Index 3 in shard 5 gives id 3 * 64 + 5 = 197.
        const std::uint32_t local = std::uint32_t(entry) - 1;
        const Id id = (local << kShardBits) | shard;
        if (this->text(id) == text)
            return id;
    }
}

TextPool::Id TextPool::add(Shard &s, std::uint32_t shard, std::string_view text, std::uint64_t tag, std::size_t slot)
{
    const std::uint32_t local = s.count;
    if (local >= segmentStart(kSegments))
        throw std::length_error("too many texts kept");
    if (text.size() > 0xffffffffu)
        throw std::length_error("text too long to keep");
    const std::size_t need = sizeof(std::uint32_t) + text.size();
    // What is left of the old chunk stays unused. Chunk sizes double from 1024 to 65536 bytes, and
    // a text needing more than the next size gets a chunk of exactly its need.
    if (s.freeLeft < need) {
        const std::size_t size = std::max(need, s.nextChunk);
        s.chunks.push_back(std::make_unique<char[]>(size));
        s.free = s.chunks.back().get();
        s.freeLeft = size;
        s.bytes += size;
        s.nextChunk = std::min<std::size_t>(s.nextChunk * 2, 64 * 1024);
    }
    char *at = s.free;
    const auto size = std::uint32_t(text.size());
    std::memcpy(at, &size, sizeof size);
    // An empty view may have a null pointer, which memcpy must not be given.
    if (!text.empty())
        std::memcpy(at + sizeof size, text.data(), text.size());
    s.free += need;
    s.freeLeft -= need;

    const int segment = segmentOf(local);
    const char **places = s.segments[segment].load(std::memory_order_relaxed);
    if (!places) {
        const std::size_t length = std::size_t(32) << segment;
        places = new const char *[length];
        s.bytes += length * sizeof(const char *);
        // Pairs with the acquire in text(). The place itself is written after this store, so a
        // reader on another thread also relies on how the id was passed to it.
        s.segments[segment].store(places, std::memory_order_release);
    }
    places[local - segmentStart(segment)] = at;
    ++s.count;
    s.table[slot] = tag | (std::uint64_t(local) + 1);
    // With 16 slots the ninth text triggers growth to 32; the free slots left over are what ends
    // every probe.
    if (s.count * 2 > s.table.size())
        grow(s);
    return (local << kShardBits) | shard;
}

// An entry keeps only the hash's high half, while slots come from bits 6 upwards, so each text is
// hashed again from its stored bytes. The shard's lock must be held.
void TextPool::grow(Shard &s)
{
    std::vector<std::uint64_t> table(s.table.size() * 2, 0);
    const std::size_t mask = table.size() - 1;
    for (const std::uint64_t entry : s.table) {
        if (entry == 0)
            continue;
        const std::uint32_t local = std::uint32_t(entry) - 1;
        const int segment = segmentOf(local);
        const char *at = s.segments[segment].load(std::memory_order_relaxed)[local - segmentStart(segment)];
        std::uint32_t size;
        std::memcpy(&size, at, sizeof size);
        const std::uint64_t hash = std::hash<std::string_view>()(std::string_view(at + sizeof size, size));
        std::size_t slot = (hash >> kShardBits) & mask;
        while (table[slot] != 0)
            slot = (slot + 1) & mask;
        table[slot] = entry;
    }
    s.table = std::move(table);
}

std::size_t TextPool::idBound() const
{
    std::size_t bound = 0;
    for (std::uint32_t shard = 0; shard < kShards; ++shard) {
        const Shard &s = shards_[shard];
        // Shards are locked one at a time, so texts interned meanwhile may be missed. Four texts
        // in shard 5 give (3 * 64 + 5) + 1 = 198.
        const std::lock_guard guard(s.lock);
        if (s.count > 0)
            bound = std::max<std::size_t>(bound, ((std::size_t(s.count) - 1) << kShardBits | shard) + 1);
    }
    return bound;
}

std::size_t TextPool::bytesHeld() const
{
    std::size_t bytes = 0;
    for (const Shard &s : shards_) {
        const std::lock_guard guard(s.lock);
        bytes += s.bytes + s.table.capacity() * sizeof(std::uint64_t);
    }
    return bytes;
}
