#include "screens/analytics/services/bulk_memory.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "util/large_pages.h"

#ifdef __linux__
#include <sys/mman.h> // the memory backed ahead
#endif

namespace {

std::size_t roundUp(std::size_t bytes, std::size_t to) { return (bytes + to - 1) / to * to; }

// A block of `length` bytes (a multiple of kChunk) aligned to kChunk, zeroed, asked to be
// backed by large pages.
void *mapBlock(std::size_t length)
{
    static_assert(BulkMemory::kChunk == yurn::LargePages::kSize);
#ifdef __linux__
    if (void *block = yurn::LargePages::map(length))
        return block;
    throw std::bad_alloc();
#else
    return ::operator new(length, std::align_val_t(BulkMemory::kChunk));
#endif
}

void unmapBlock(void *block, std::size_t length)
{
#ifdef __linux__
    yurn::LargePages::unmap(block, length);
#else
    ::operator delete(block, length, std::align_val_t(BulkMemory::kChunk));
#endif
}

#ifdef __linux__
// A part of a mapping can be unmapped apart from the rest: blocks given back are kept and
// cut again.
constexpr bool kKeepsGivenBack = true;
#else
constexpr bool kKeepsGivenBack = false;
#endif

std::pmr::pool_options poolOptions(std::size_t largestPooled)
{
    std::pmr::pool_options options;
    options.largest_required_pool_block = largestPooled;
    return options;
}

} // namespace

BulkMemory::Source::Source() : spare_(kPooled / kGrain + 1) {}

BulkMemory::Source::~Source()
{
    for (const Mapping &m : chunks_)
        unmapBlock(m.at, m.length);
    for (const Mapping &m : givenBack_)
        unmapBlock(m.at, m.length);
}

void *BulkMemory::Source::take(std::size_t length)
{
    auto best = givenBack_.end();
    for (auto it = givenBack_.begin(); it != givenBack_.end(); ++it) {
        if (it->length >= length && (best == givenBack_.end() || it->length < best->length))
            best = it;
    }
    if (best == givenBack_.end()) {
        void *block = mapBlock(length);
        held_ += length;
        return block;
    }
    void *block = best->at;
    if (best->length == length) {
        givenBack_.erase(best);
    } else {
        best->at = static_cast<std::byte *>(best->at) + length;
        best->length -= length;
    }
    return block;
}

std::vector<std::pair<void *, std::size_t>> BulkMemory::Source::prepare(std::size_t bytes)
{
    std::vector<std::pair<void *, std::size_t>> parts;
    const std::size_t length = roundUp(bytes, kChunk);
    if (!kKeepsGivenBack || length == 0)
        return parts;
    parts.reserve(length / kChunk);
    givenBack_.reserve(givenBack_.size() + 1);
    void *block = mapBlock(length);
    held_ += length;
    givenBack_.push_back({block, length});
    for (std::size_t at = 0; at < length; at += kChunk)
        parts.emplace_back(static_cast<std::byte *>(block) + at, kChunk);
    return parts;
}

void BulkMemory::backAhead(void *at, std::size_t length)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    ::madvise(at, length, MADV_POPULATE_WRITE); // where the system has it (Linux 5.14)
#else
    (void)at;
    (void)length;
#endif
}

void *BulkMemory::Source::do_allocate(std::size_t bytes, std::size_t alignment)
{
    if (alignment > kChunk)
        throw std::bad_alloc();
    if (bytes >= kPooled)
        return take(roundUp(bytes, kChunk));
    // Every block is cut at a multiple of kGrain from the chunk's start: one given back
    // has the alignment of any other up to kGrain.
    bytes = roundUp(std::max<std::size_t>(bytes, 1), kGrain);
    if (const std::size_t k = bytes / kGrain; alignment <= kGrain && !spare_[k].empty()) {
        void *block = spare_[k].back();
        spare_[k].pop_back();
        return block;
    }
    auto at = reinterpret_cast<std::uintptr_t>(next_);
    at = (at + alignment - 1) / alignment * alignment;
    if (!next_ || at + bytes > reinterpret_cast<std::uintptr_t>(end_)) {
        chunks_.reserve(chunks_.size() + 1); // before the mapping, so that it is not lost
        void *chunk = take(kChunk);
        chunks_.push_back({chunk, kChunk});
        next_ = static_cast<std::byte *>(chunk);
        end_ = next_ + kChunk;
        at = reinterpret_cast<std::uintptr_t>(next_);
    }
    next_ = reinterpret_cast<std::byte *>(at + bytes);
    return reinterpret_cast<void *>(at);
}

void BulkMemory::Source::do_deallocate(void *p, std::size_t bytes, std::size_t)
{
    if (bytes >= kPooled) {
        // Kept for the next large block or chunk: the memory the system gave is touched
        // already (a ledger reading its boxes gives back its walk of the orders' index
        // before it reads the bills).
        const std::size_t length = roundUp(bytes, kChunk);
        if (kKeepsGivenBack) {
            try {
                givenBack_.push_back({p, length});
                return;
            } catch (const std::bad_alloc &) {
            }
        }
        unmapBlock(p, length);
        held_ -= length;
        return;
    }
    // A part of a chunk is kept for the next block of its length (the chunks are unmapped
    // together).
    try {
        spare_[roundUp(std::max<std::size_t>(bytes, 1), kGrain) / kGrain].push_back(p);
    } catch (const std::bad_alloc &) { // not kept: it stays unused until the chunks go
    }
}

BulkMemory::BulkMemory(std::size_t largestPooled)
    : largestPooled_(std::min(largestPooled, kSmall)), pools_(poolOptions(largestPooled_), &source_)
{
}

BulkMemory::~BulkMemory() = default;

void *BulkMemory::do_allocate(std::size_t bytes, std::size_t alignment)
{
    if (bytes > largestPooled_)
        return source_.allocate(bytes, alignment);
    return pools_.allocate(bytes, alignment);
}

void BulkMemory::do_deallocate(void *p, std::size_t bytes, std::size_t alignment)
{
    if (bytes > largestPooled_)
        source_.deallocate(p, bytes, alignment);
    else
        pools_.deallocate(p, bytes, alignment);
}
