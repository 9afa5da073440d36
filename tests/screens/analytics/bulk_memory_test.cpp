// The ledger's memory: blocks of every kind (pooled, cut from chunks, mapped alone) are
// aligned, apart and keep what is written to them; blocks given back are reused, so that
// a ledger summing its days again does not grow.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory_resource>
#include <vector>

#include "screens/analytics/services/bulk_memory.h"

namespace {

struct Block {
    std::byte *at;
    std::size_t bytes;
    std::size_t alignment;
};

constexpr std::size_t kMiB = std::size_t(1) << 20;

TEST(BulkMemoryTest, BlocksAreAlignedApartAndKeepTheirBytes)
{
    struct Case {
        std::size_t bytes;
        std::size_t alignment;
    };
    const Case cases[] = {
        {1, 1},         {24, 8},        {64, 64},      {4096, 16},         // pooled
        {4097, 8},      {22 * 1024, 8}, {5000, 512},   {kMiB - 1, 16},     // cut from chunks
        {kMiB, 16},     {3 * kMiB, 64}, {5 * kMiB + 1, 4096},              // mapped alone
    };
    BulkMemory memory;
    std::vector<Block> blocks;
    for (int round = 0; round < 3; ++round) {
        for (const Case &c : cases) {
            auto *at = static_cast<std::byte *>(memory.allocate(c.bytes, c.alignment));
            ASSERT_NE(at, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(at) % c.alignment, 0u) << c.bytes << " " << c.alignment;
            std::memset(at, int(blocks.size() & 0xff), c.bytes);
            blocks.push_back({at, c.bytes, c.alignment});
        }
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        for (std::size_t j = i + 1; j < blocks.size(); ++j) {
            const bool apart = blocks[i].at + blocks[i].bytes <= blocks[j].at || blocks[j].at + blocks[j].bytes <= blocks[i].at;
            EXPECT_TRUE(apart) << "blocks " << i << " and " << j << " overlap";
        }
        const Block &b = blocks[i];
        EXPECT_EQ(b.at[0], std::byte(i & 0xff));
        EXPECT_EQ(b.at[b.bytes - 1], std::byte(i & 0xff));
    }
    for (const Block &b : blocks)
        memory.deallocate(b.at, b.bytes, b.alignment);
}

// A block given back: the next of its length reuses it, and memory held does not grow
// over rounds of taking and giving back.
TEST(BulkMemoryTest, BlocksGivenBackAreReused)
{
    struct Case {
        const char *name;
        std::size_t bytes;
    };
    const Case cases[] = {{"pooled", 200}, {"cut from a chunk", 22 * 1024}, {"mapped alone", 4 * kMiB}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BulkMemory memory;
        void *first = memory.allocate(c.bytes, 8);
        const std::size_t held = memory.held();
        memory.deallocate(first, c.bytes, 8);
        for (int round = 0; round < 100; ++round) {
            void *again = memory.allocate(c.bytes, 8);
            std::memset(again, 1, c.bytes);
            memory.deallocate(again, c.bytes, 8);
        }
        EXPECT_LE(memory.held(), held);
    }
}

#ifdef __linux__
// A large block given back is cut for the large blocks and the chunks taken after it
// (memory the system gave is touched already), each apart from the others; when it is
// used up, more is mapped.
TEST(BulkMemoryTest, ALargeBlockGivenBackIsCutForTheNextOnes)
{
    BulkMemory memory;
    void *large = memory.allocate(8 * kMiB, 8);
    std::memset(large, 7, 8 * kMiB);
    const std::size_t held = memory.held();
    memory.deallocate(large, 8 * kMiB, 8);

    std::vector<Block> blocks;
    const auto take = [&](std::size_t bytes) {
        auto *at = static_cast<std::byte *>(memory.allocate(bytes, 8));
        std::memset(at, int(blocks.size() + 1), bytes);
        blocks.push_back({at, bytes, 8});
    };
    take(3 * kMiB + 5); // cut to 4 MiB
    take(2 * kMiB);
    for (int i = 0; i < 12; ++i)
        take(300 * 1024); // from chunks, one at least cut from the last 2 MiB
    EXPECT_EQ(memory.held(), held);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        for (std::size_t j = i + 1; j < blocks.size(); ++j) {
            const bool apart = blocks[i].at + blocks[i].bytes <= blocks[j].at || blocks[j].at + blocks[j].bytes <= blocks[i].at;
            EXPECT_TRUE(apart) << "blocks " << i << " and " << j << " overlap";
        }
        EXPECT_EQ(blocks[i].at[0], std::byte(i + 1));
        EXPECT_EQ(blocks[i].at[blocks[i].bytes - 1], std::byte(i + 1));
    }
    take(2 * kMiB); // nothing left to cut it from
    EXPECT_EQ(memory.held(), held + 2 * kMiB);
    for (const Block &b : blocks)
        memory.deallocate(b.at, b.bytes, b.alignment);
}
#endif

#ifdef __linux__
// Memory prepared ahead: its parts in order, a chunk each, backed while in use without
// losing what is written there; the large blocks and chunks taken next are cut from it.
TEST(BulkMemoryTest, MemoryPreparedAheadIsTakenNext)
{
    BulkMemory memory;
    const std::size_t before = memory.held();
    const auto parts = memory.prepare(5 * kMiB); // 6 MiB
    ASSERT_EQ(parts.size(), 3u);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i].second, BulkMemory::kChunk);
        EXPECT_EQ(static_cast<std::byte *>(parts[i].first), static_cast<std::byte *>(parts[0].first) + i * BulkMemory::kChunk);
    }
    EXPECT_EQ(memory.held(), before + 6 * kMiB);

    auto *large = static_cast<std::byte *>(memory.allocate(3 * kMiB, 8)); // cut to 4 MiB
    EXPECT_EQ(large, static_cast<std::byte *>(parts[0].first));
    std::memset(large, 5, 3 * kMiB);
    for (const auto &[at, length] : parts)
        BulkMemory::backAhead(at, length);
    EXPECT_EQ(large[0], std::byte(5));
    EXPECT_EQ(large[3 * kMiB - 1], std::byte(5));
    auto *last = static_cast<std::byte *>(memory.allocate(2 * kMiB, 8));
    EXPECT_EQ(last, static_cast<std::byte *>(parts[2].first));
    EXPECT_EQ(memory.held(), before + 6 * kMiB);
    memory.deallocate(last, 2 * kMiB, 8);
    memory.deallocate(large, 3 * kMiB, 8);
}
#endif

// Asked to pool only small blocks, the others are cut to their length (rounded up to
// kGrain) one after another: blocks of many lengths kept together fill the chunks they
// take, where pools would round each up to its size class and take room ahead.
TEST(BulkMemoryTest, BlocksAboveThePooledLengthAreCutToTheirLength)
{
    BulkMemory memory(BulkMemory::kGrain);
    // Small blocks are still pooled.
    void *small = memory.allocate(BulkMemory::kGrain, 8);
    std::vector<Block> blocks;
    std::size_t cut = 0;
    for (std::size_t i = 0; cut + 16 * 1024 <= 2 * BulkMemory::kChunk; ++i) {
        const std::size_t bytes = BulkMemory::kGrain + 1 + (i * 733) % 3500;
        auto *at = static_cast<std::byte *>(memory.allocate(bytes, 8));
        std::memset(at, int(i & 0xff), bytes);
        blocks.push_back({at, bytes, 8});
        cut += (bytes + BulkMemory::kGrain - 1) / BulkMemory::kGrain * BulkMemory::kGrain;
    }
    EXPECT_EQ(memory.held(), 2 * BulkMemory::kChunk);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i].at[0], std::byte(i & 0xff));
        EXPECT_EQ(blocks[i].at[blocks[i].bytes - 1], std::byte(i & 0xff));
        memory.deallocate(blocks[i].at, blocks[i].bytes, 8);
    }
    memory.deallocate(small, BulkMemory::kGrain, 8);
}

// Containers of the ledger kind growing and made again over it, as a day's sums are: the
// new block is taken while the old one is held, so a day holds two at most; past the
// first rounds the memory held stays the same.
TEST(BulkMemoryTest, VectorsMadeAgainReuseTheBlocksGivenBack)
{
    BulkMemory memory;
    std::pmr::vector<std::pmr::vector<std::uint64_t>> days(&memory);
    for (std::uint64_t d = 0; d < 200; ++d) {
        days.emplace_back();
        for (std::uint64_t i = 0; i < d * 40; ++i)
            days.back().push_back(d * 1000003 + i);
    }
    const auto remakeAll = [&] {
        for (auto &day : days) {
            std::pmr::vector<std::uint64_t> again(day.begin(), day.end(), &memory);
            day = std::move(again);
        }
    };
    remakeAll();
    remakeAll();
    const std::size_t held = memory.held();
    for (int round = 0; round < 20; ++round)
        remakeAll();
    EXPECT_EQ(memory.held(), held);
    for (std::uint64_t d = 0; d < days.size(); ++d) {
        ASSERT_EQ(days[d].size(), d * 40);
        for (std::uint64_t i = 0; i < days[d].size(); ++i)
            ASSERT_EQ(days[d][i], d * 1000003 + i);
    }
}

} // namespace
