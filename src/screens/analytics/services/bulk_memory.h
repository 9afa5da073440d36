#pragma once

#include <cstddef>
#include <memory_resource>
#include <utility>
#include <vector>

// Memory for many records held together (the analytics ledger's entries and day sums),
// taken from the system in large blocks that it is asked to back with large pages where
// it can (transparent huge pages on Linux: one page fault for 2 MiB, where memory fresh
// from the system otherwise costs a fault per 4 KiB page touched; the ledger of a large
// store touches tens of megabytes of it at once when it first reads its boxes).
//
// Small blocks (up to kSmall bytes, or less when asked) are kept in pools by size (a pool
// rounds a block up to its size class and takes its memory in ever larger parts: memory
// kept for long in blocks of many lengths is better cut to its length); blocks up to
// kPooled bytes are cut from the chunks to their length rounded up to kGrain, and kept by
// that length for the next block of it once given back; larger ones are mapped each apart, and once
// given back kept (on Linux) for the next large blocks and chunks, cut from them.
// Everything is returned when the resource is destroyed: what was taken from it must be
// given back or dropped before then. One thread at a time.
//
//   BulkMemory memory;
//   std::pmr::vector<Entry *> entries(&memory);
class BulkMemory : public std::pmr::memory_resource {
public:
    static constexpr std::size_t kSmall = 4096;
    static constexpr std::size_t kGrain = 256;
    // Blocks this long and longer have their own mapping.
    static constexpr std::size_t kPooled = std::size_t(1) << 20;
    // The length of the blocks the pools are cut from, and the alignment of own mappings.
    static constexpr std::size_t kChunk = std::size_t(2) << 20;

    // Blocks up to `largestPooled` bytes (at most kSmall) are pooled.
    explicit BulkMemory(std::size_t largestPooled = kSmall);
    ~BulkMemory() override;
    BulkMemory(const BulkMemory &) = delete;
    BulkMemory &operator=(const BulkMemory &) = delete;

    // Maps `bytes` (rounded up to kChunk) ahead, for the large blocks and chunks taken
    // next (cut from its start first), and gives its parts, kChunk long each, in order:
    // each may be given to backAhead() on another thread, so that the first touch of
    // the memory is not made by the thread using it. Those calls must end before the
    // resource is destroyed.
    std::vector<std::pair<void *, std::size_t>> prepare(std::size_t bytes) { return source_.prepare(bytes); }
    // Has the system back a part of a mapping before it is used, without changing what it
    // holds (it may be in use meanwhile). Where the system cannot, it is touched on use.
    static void backAhead(void *at, std::size_t length);

    // The bytes held from the system now: the pools' chunks, the large blocks and those
    // given back and kept.
    std::size_t held() const { return source_.held(); }

private:
    // The pools' source, and where blocks longer than kSmall are taken: cuts blocks from
    // chunks in turn, keeping those given back by length; a large block or a chunk is cut
    // from the shortest large block given back that is long enough, else mapped.
    class Source : public std::pmr::memory_resource {
    public:
        Source();
        ~Source() override;
        std::size_t held() const { return held_; }
        std::vector<std::pair<void *, std::size_t>> prepare(std::size_t bytes);

    private:
        void *do_allocate(std::size_t bytes, std::size_t alignment) override;
        void do_deallocate(void *p, std::size_t bytes, std::size_t alignment) override;
        bool do_is_equal(const std::pmr::memory_resource &other) const noexcept override { return this == &other; }
        // A block of `length` (a multiple of kChunk) aligned to kChunk.
        void *take(std::size_t length);

        struct Mapping {
            void *at;
            std::size_t length;
        };
        std::vector<Mapping> chunks_;
        std::vector<Mapping> givenBack_; // large blocks given back, and what is left of them
        std::vector<std::vector<void *>> spare_; // blocks given back, by length / kGrain
        std::byte *next_ = nullptr; // the free part of the last chunk
        std::byte *end_ = nullptr;
        std::size_t held_ = 0;
    };

    void *do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void *p, std::size_t bytes, std::size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource &other) const noexcept override { return this == &other; }

    std::size_t largestPooled_;
    Source source_;
    std::pmr::unsynchronized_pool_resource pools_;
};
