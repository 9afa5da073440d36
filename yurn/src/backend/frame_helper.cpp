#include "backend/frame_helper.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "binary/binary_reader_impl.h"
#include "box/keystore.h"
#include "crypto/crc32.h"
#include "io/env.h"
#include "util/errors.h"
#include "util/large_pages.h"

namespace yurn {

namespace {

// The hash of the key of the frame that starts at `at`, read straight from the
// bytes; false when they hold no whole key there.
bool peekKeyHash(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t &hash)
{
    const std::size_t left = bytes.size() - at;
    if (left < 6)
        return false;
    const std::uint8_t *key = bytes.data() + at + 4;
    if (key[0] == 0 && left >= 9) {
        std::uint32_t k;
        std::memcpy(&k, key + 1, 4);
        hash = Key::hashOfInt(k);
        return true;
    }
    if (key[0] == 1 && left >= 6u + key[1]) {
        hash = Key::hashOfText(std::string_view(reinterpret_cast<const char *>(key + 2), key[1]));
        return true;
    }
    return false;
}

std::uint32_t u32At(std::span<const std::uint8_t> bytes, std::size_t at)
{
    std::uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// Keeps the keystore in bulk mode (keys ordered once at the end) while it lives.
struct BulkScope {
    Keystore *keystore = nullptr;
    BulkScope(Keystore *k, std::size_t expectedKeys)
    {
        if (k && k->length() == 0) {
            keystore = k;
            keystore->beginBulk(expectedKeys);
        }
    }
    ~BulkScope()
    {
        if (keystore)
            keystore->endBulk();
    }
};

// Where frames begin from `at` on, as their length fields lead; the walk stops at the
// first length that cannot be right (that frame is listed, to be checked and refused).
std::vector<std::size_t> frameStarts(std::span<const std::uint8_t> bytes, std::size_t at)
{
    std::vector<std::size_t> starts;
    const std::size_t n = bytes.size();
    while (at < n) {
        starts.push_back(at);
        if (n - at < 4)
            break;
        const std::uint32_t length = u32At(bytes, at);
        if (length < 8 || length > n - at)
            break;
        at += length;
    }
    return starts;
}

// Applies frames from the reader's position to the end; returns -1 at the end, else
// the start of the first bad frame, or of the mark of a batch the bytes hold only part
// of (`torn` set then).
// Where the bytes being replayed lie: from `base` on, in a file of `fileSize` bytes.
struct Placement {
    std::size_t base = 0;
    std::size_t fileSize = 0;
    // The bytes of the file from `start` in the buffer on to its end.
    std::size_t fileLeft(std::size_t start) const { return fileSize - base - start; }
};

std::int64_t applyFrames(BinaryReaderImpl &reader, std::span<const std::uint8_t> bytes, Keystore *keystore,
                         std::size_t &count, const std::string *path, bool encoded, bool *torn,
                         const Placement &place)
{
    while (reader.availableBytes() > 0) {
        const std::size_t start = reader.offset();
        // The index slot of the key arrives while the frame is checked and decoded.
        if (std::size_t hash; keystore && peekKeyHash(bytes, start, hash))
            keystore->store().prefetch(hash);
        std::optional<Frame> frame;
        if (path) {
            try {
                frame = encoded ? reader.indexFrame() : reader.readFrame();
            } catch (const std::exception &e) {
                throw UndecodableFrameError(*path, place.base + start, e.what());
            }
        } else {
            frame = reader.readFrame();
        }
        if (!frame)
            return static_cast<std::int64_t>(start);
        if (const std::uint64_t batch = FrameHelper::batchMarkLength(*frame)) {
            if (batch > place.fileLeft(start)) {
                if (torn)
                    *torn = true;
                reader.seek(start);
                return static_cast<std::int64_t>(start);
            }
            continue; // a whole batch follows
        }
        frame->offset += static_cast<std::int64_t>(place.base);
        if (keystore)
            keystore->insert(std::move(*frame), false);
        ++count;
    }
    return -1;
}

// From this many frames, or bytes, the checks of the index pass are shared among threads.
constexpr std::size_t kSharedFrom = 2048;
constexpr std::size_t kSharedFromBytes = std::size_t(1) << 20;

// Threads kept for the checks of one replay, so that a file read a window at a time
// does not start and end threads for every window: started at the first shared pass,
// given the same work in every pass, joined when the crew goes.
class Crew {
public:
    Crew() = default;
    Crew(const Crew &) = delete;
    Crew &operator=(const Crew &) = delete;
    ~Crew()
    {
        {
            const std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        for (std::thread &t : threads_)
            t.join();
    }

    // Runs `work` on up to `helpers` threads of the crew (fewer when no more can be
    // started) and on the calling one; returns when every run has returned. `work`
    // throws nothing.
    void run(unsigned helpers, const std::function<void()> &work)
    {
        while (threads_.size() < helpers) {
            try {
                threads_.emplace_back([this, index = threads_.size(), round = round_] { serve(index, round); });
            } catch (const std::system_error &) {
                break; // no more threads to be had: the ones started and this one share the work
            }
        }
        {
            const std::lock_guard lock(mutex_);
            work_ = &work;
            active_ = std::min<std::size_t>(helpers, threads_.size());
            busy_ = active_;
            ++round_;
        }
        wake_.notify_all();
        work();
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return busy_ == 0; });
        work_ = nullptr;
    }

private:
    void serve(std::size_t index, std::uint64_t seen)
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return quit_ || round_ != seen; });
            if (quit_)
                return;
            seen = round_;
            if (index >= active_)
                continue;
            const std::function<void()> *work = work_;
            lock.unlock();
            (*work)();
            lock.lock();
            if (--busy_ == 0)
                done_.notify_one();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;
    const std::function<void()> *work_ = nullptr;
    std::uint64_t round_ = 0;
    std::size_t active_ = 0;
    std::size_t busy_ = 0;
    bool quit_ = false;
};

// The index pass of applyFrames (checked frames, values left encoded) from the first of
// `starts` (frameStarts), with the checks (checksum, key, value scan, digest) made on
// several threads. Each frame's check depends on its own bytes only, and the results are
// applied in file order, so the keystore, the first bad frame and the error thrown are
// those of the plain pass.
std::int64_t indexFramesShared(BinaryReaderImpl &reader, std::span<const std::uint8_t> bytes, Keystore *keystore,
                               std::size_t &count, const TypeRegistry *registry, const std::string &path,
                               const std::vector<std::size_t> &starts, bool &torn, const Placement &place, Crew &crew)
{
    const unsigned threads = std::min(8u, std::thread::hardware_concurrency());
    if (threads < 2 || starts.empty() || starts.front() != reader.offset() ||
        (starts.size() < kSharedFrom && bytes.size() - starts.front() < kSharedFromBytes))
        return applyFrames(reader, bytes, keystore, count, &path, true, &torn, place);
    const std::size_t n = bytes.size();

    // Frames are checked a window at a time, so that what is held between the checks and
    // the index stays small beside the box.
    constexpr std::size_t kWindow = 16384;
    // The frames are handed out in chunks, enough of them for every thread to have
    // several (a window of the file read in turn may hold only a thousand frames).
    const std::size_t kChunk = std::clamp<std::size_t>(std::min(kWindow, starts.size()) / (threads * 8), 1, 256);
    std::vector<std::optional<Frame>> frames(std::min(kWindow, starts.size()));
    std::vector<std::exception_ptr> errors(frames.size());
    for (std::size_t first = 0; first < starts.size(); first += kWindow) {
        const std::size_t size = std::min(kWindow, starts.size() - first);
        std::atomic<std::size_t> nextChunk{0};
        std::atomic<std::size_t> firstStop{size}; // frames past a refused one need no check
        const std::function<void()> work = [&] {
            BinaryReaderImpl own(bytes.data(), n, registry);
            for (;;) {
                const std::size_t from = nextChunk.fetch_add(kChunk);
                if (from >= size)
                    return;
                const std::size_t to = std::min(from + kChunk, size);
                for (std::size_t i = from; i < to && i <= firstStop.load(std::memory_order_relaxed); ++i) {
                    bool stop = false;
                    try {
                        own.seek(starts[first + i]);
                        frames[i] = own.indexFrame();
                        stop = !frames[i];
                    } catch (...) {
                        errors[i] = std::current_exception();
                        stop = true;
                    }
                    if (stop) {
                        std::size_t seen = firstStop.load();
                        while (i < seen && !firstStop.compare_exchange_weak(seen, i)) {
                        }
                    }
                }
            }
        };
        crew.run(static_cast<unsigned>(std::min<std::size_t>(threads - 1, (size + kChunk - 1) / kChunk - 1)), work);

        constexpr std::size_t ahead = 8; // index slots are fetched this many frames early
        for (std::size_t i = 0; i < size; ++i) {
            const std::size_t start = starts[first + i];
            if (errors[i]) {
                try {
                    std::rethrow_exception(errors[i]);
                } catch (const std::exception &e) {
                    throw UndecodableFrameError(path, place.base + start, e.what());
                }
            }
            if (!frames[i]) {
                reader.seek(start);
                return static_cast<std::int64_t>(start);
            }
            if (keystore && i + ahead < size && frames[i + ahead])
                keystore->store().prefetch(frames[i + ahead]->key.hash());
            const std::size_t end = start + static_cast<std::size_t>(*frames[i]->length);
            if (const std::uint64_t batch = FrameHelper::batchMarkLength(*frames[i])) {
                if (batch > place.fileLeft(start)) {
                    torn = true;
                    reader.seek(start);
                    return static_cast<std::int64_t>(start);
                }
            } else {
                frames[i]->offset += static_cast<std::int64_t>(place.base);
                if (keystore)
                    keystore->insert(std::move(*frames[i]), false);
                ++count;
            }
            frames[i].reset();
            if (first + i + 1 == starts.size()) {
                // The last start walked; anything behind it is read as the plain pass does.
                reader.seek(end);
                return applyFrames(reader, bytes, keystore, count, &path, true, &torn, place);
            }
        }
    }
    return -1;
}

} // namespace

std::int64_t FrameHelper::framesFromBytes(std::span<const std::uint8_t> bytes, Keystore *keystore,
                                          const TypeRegistry *registry)
{
    BinaryReaderImpl reader(bytes.data(), bytes.size(), registry);
    // Room in the key index for a key per 512 bytes of file: most boxes hold larger
    // records than that, so the index rarely has to grow while it is filled.
    BulkScope bulk(keystore, bytes.size() / 512);
    std::size_t count = 0;
    return applyFrames(reader, bytes, keystore, count, nullptr, false, nullptr, Placement{0, bytes.size()});
}

std::size_t FrameHelper::findChainToEnd(std::span<const std::uint8_t> bytes, std::size_t bad)
{
    const std::size_t n = bytes.size();
    constexpr std::size_t kSmallest = 10; // a deletion frame of the empty text key
    if (bad >= n || n - bad <= kSmallest)
        return n;
    // reaches[q - bad]: following plausible frame lengths from q lands exactly on the
    // end. Filled from the back, so each position is looked at once.
    std::vector<bool> reaches(n - bad + 1, false);
    reaches[n - bad] = true;
    for (std::size_t q = n - kSmallest; q > bad; --q) {
        const std::uint32_t length = u32At(bytes, q);
        if (length < kSmallest || length > n - q)
            continue;
        const std::uint8_t kind = bytes[q + 4];
        if (kind == 0 ? length < 13 : kind != 1 || length < 10u + bytes[q + 5])
            continue;
        reaches[q - bad] = reaches[q + length - bad];
    }
    // The first such chain whose every frame passes its checksum. A failed frame dooms
    // every position whose chain runs through it, so no checksum is computed twice.
    std::vector<std::size_t> walked;
    for (std::size_t q = bad + 1; q + kSmallest <= n; ++q) {
        if (!reaches[q - bad])
            continue;
        walked.clear();
        std::size_t at = q;
        bool whole = true;
        while (at < n) {
            if (!reaches[at - bad]) {
                whole = false;
                break;
            }
            walked.push_back(at);
            const std::uint32_t length = u32At(bytes, at);
            if (u32At(bytes, at + length - 4) != crc32(bytes.data() + at, length - 4)) {
                whole = false;
                break;
            }
            at += length;
        }
        if (whole)
            return q;
        for (std::size_t w : walked)
            reaches[w - bad] = false;
    }
    return n;
}

std::size_t FrameHelper::nextWholeFrame(std::span<const std::uint8_t> bytes, std::size_t bad)
{
    const std::size_t n = bytes.size();
    constexpr std::size_t kSmallest = 10; // a deletion frame of the empty text key
    const auto wholeAt = [&](std::size_t q) {
        if (q >= n || n - q < kSmallest)
            return false;
        const std::uint32_t length = u32At(bytes, q);
        if (length < kSmallest || length > n - q)
            return false;
        const std::uint8_t kind = bytes[q + 4];
        if (kind == 0 ? length < 13 : kind != 1 || length < 10u + bytes[q + 5])
            return false;
        return u32At(bytes, q + length - 4) == crc32(bytes.data() + q, length - 4);
    };
    // Most often only the frame's contents are damaged and its length still leads on.
    if (n - bad >= 4) {
        const std::uint32_t length = u32At(bytes, bad);
        if (length >= 8 && length <= n - bad && wholeAt(bad + length))
            return bad + length;
    }
    for (std::size_t q = bad + 1; q + kSmallest <= n; ++q)
        if (wholeAt(q))
            return q;
    return n;
}

std::string FrameHelper::batchMarkKey(std::uint64_t batchLength)
{
    static const char digits[] = "0123456789abcdef";
    std::string key("\x01yurn:batch:");
    for (int shift = 60; shift >= 0; shift -= 4)
        key += digits[(batchLength >> shift) & 0xF];
    return key;
}

std::uint64_t FrameHelper::batchMarkLength(const Frame &frame)
{
    static constexpr std::string_view prefix("\x01yurn:batch:");
    if (!frame.deleted || !frame.key.isString())
        return 0;
    const std::string &key = frame.key.asString();
    if (key.size() != prefix.size() + 16 || key.compare(0, prefix.size(), prefix) != 0)
        return 0;
    std::uint64_t length = 0;
    for (std::size_t i = prefix.size(); i < key.size(); ++i) {
        const char c = key[i];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            return 0;
        length = length << 4 | static_cast<std::uint64_t>(digit);
    }
    return length >= kBatchMarkFrameLength ? length : 0;
}

namespace {

// The replay of `bytes` (the whole file) from the frame at `at` on, every frame before it
// already applied; `starts` are the frame starts from `at` (frameStarts).
void replayFrom(std::span<const std::uint8_t> bytes, Keystore *keystore, const TypeRegistry *registry,
                const std::string &path, FrameHelper::Replay &r, std::size_t at, std::vector<std::size_t> starts)
{
    const std::size_t n = bytes.size();
    r.fileSize = n;
    if (at >= n)
        return;
    BinaryReaderImpl reader(bytes.data(), n, registry);
    reader.seek(at);
    const Placement place{0, n};
    // Counts the frames in [from, to) as far as their length fields lead (at least one).
    const auto framesIn = [&](std::size_t from, std::size_t to) { return frameStarts(bytes.first(to), from).size(); };
    Crew crew;
    for (;;) {
        std::size_t count = 0;
        bool torn = false;
        const std::int64_t bad =
            indexFramesShared(reader, bytes, keystore, count, registry, path, starts, torn, place, crew);
        r.frames += count;
        if (r.badFrom >= 0)
            r.framesBehindDamage += count;
        if (bad < 0)
            break;
        const auto from = static_cast<std::size_t>(bad);
        if (r.badFrom < 0)
            r.badFrom = bad;
        // A torn batch is dropped whole; otherwise reading picks up at the next whole frame.
        const std::size_t next = torn ? n : FrameHelper::nextWholeFrame(bytes, from);
        r.tornBatch = torn;
        r.cut.emplace_back(from, next);
        r.framesCut += framesIn(from, next);
        if (next >= n)
            break;
        at = next;
        reader.seek(at);
        starts = frameStarts(bytes, at);
    }
}

} // namespace

FrameHelper::Replay FrameHelper::replay(std::span<const std::uint8_t> bytes, Keystore *keystore,
                                        const TypeRegistry *registry, const std::string &path)
{
    Replay r;
    std::vector<std::size_t> starts = frameStarts(bytes, 0);
    BulkScope bulk(keystore, starts.size()); // the key index sized for the frames found
    replayFrom(bytes, keystore, registry, path, r, 0, std::move(starts));
    r.keptFrom = r.cut.empty() ? bytes.size() : r.cut.front().second;
    return r;
}

namespace {

// Memory for a window: from a large page's size on, on large pages (LargePages), as a
// window's worth of small pages' first touches costs several times the read itself.
class WindowMemory {
public:
    WindowMemory() = default;
    explicit WindowMemory(std::size_t size)
    {
        if (size >= LargePages::kSize) {
            const std::size_t length = LargePages::roundUp(size);
            if (void *block = LargePages::map(length)) {
                at_ = static_cast<std::uint8_t *>(block);
                mapped_ = length;
                return;
            }
        }
        at_ = new std::uint8_t[size];
    }
    WindowMemory(WindowMemory &&other) noexcept
        : at_(std::exchange(other.at_, nullptr)), mapped_(std::exchange(other.mapped_, 0))
    {
    }
    WindowMemory &operator=(WindowMemory &&other) noexcept
    {
        if (this != &other) {
            release();
            at_ = std::exchange(other.at_, nullptr);
            mapped_ = std::exchange(other.mapped_, 0);
        }
        return *this;
    }
    ~WindowMemory() { release(); }
    std::uint8_t *get() const { return at_; }

private:
    void release()
    {
        if (mapped_)
            LargePages::unmap(at_, mapped_);
        else
            delete[] at_;
        at_ = nullptr;
        mapped_ = 0;
    }
    std::uint8_t *at_ = nullptr;
    std::size_t mapped_ = 0;
};

// A stretch of the file in memory of our own: its bytes [base, base + filled).
struct Window {
    WindowMemory bytes;
    std::size_t room = 0;
    std::size_t base = 0;
    std::size_t filled = 0;

    // At least `size` bytes of room, the bytes held kept.
    void reserve(std::size_t size)
    {
        if (size <= room)
            return;
        WindowMemory larger(size);
        if (filled)
            std::memcpy(larger.get(), bytes.get(), filled);
        bytes = std::move(larger);
        room = size;
    }
    // Reads on until the window is full or the file ends; gives where the file ends:
    // `end`, or sooner when it turned out shorter than it said.
    std::size_t fill(File &file, std::size_t end)
    {
        const std::size_t want = std::min(room, end - base);
        while (filled < want) {
            const std::size_t got = file.readAt(base + filled, bytes.get() + filled, want - filled);
            if (got == 0)
                return base + filled;
            filled += got;
        }
        return end;
    }
};

// Runs reads on a thread of its own, kept from one read to the next; a read still
// running when this goes is waited for.
class ReadAhead {
public:
    ReadAhead() = default;
    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;
    ~ReadAhead()
    {
        {
            const std::lock_guard lock(mutex_);
            quit_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

    // Starts `read` on the thread when `apart`; here and now otherwise, or without a
    // thread to be had. The read before it must be finished.
    void start(std::function<void()> read, bool apart)
    {
        read_ = std::move(read);
        if (apart) {
            try {
                if (!thread_.joinable())
                    thread_ = std::thread([this] { serve(); });
                {
                    const std::lock_guard lock(mutex_);
                    pending_ = true;
                }
                changed_.notify_all();
                return;
            } catch (const std::system_error &) {
            }
        }
        run();
    }
    // Waits for the read started last, if any.
    void wait()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !pending_; });
    }
    // Waits for the read; rethrows what it threw.
    void finish()
    {
        wait();
        if (error_)
            std::rethrow_exception(std::exchange(error_, nullptr));
    }

private:
    void run()
    {
        try {
            read_();
        } catch (...) {
            error_ = std::current_exception();
        }
    }
    void serve()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return quit_ || pending_; });
            if (!pending_)
                return;
            lock.unlock();
            run();
            lock.lock();
            pending_ = false;
            changed_.notify_all();
        }
    }

    std::function<void()> read_;
    std::exception_ptr error_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool pending_ = false;
    bool quit_ = false;
    std::thread thread_;
};

} // namespace

FrameHelper::Replay FrameHelper::replayFile(File &file, Keystore *keystore, const TypeRegistry *registry,
                                            const std::string &path, std::size_t window)
{
    Replay r;
    std::size_t n = static_cast<std::size_t>(file.size());
    BulkScope bulk(keystore, 0);
    bool sized = false;

    // Two windows: the frames of one are checked while the next is read. A window holds
    // whole frames, then the beginning of one that the next window holds whole.
    const std::size_t room = std::max<std::size_t>(std::min(n, std::max<std::size_t>(window, 16)), 1);
    Window current, next;
    current.reserve(room);
    n = current.fill(file, n);
    std::int64_t stop = -1; // the first frame that could not be read, in the file
    Crew crew;
    std::size_t nextEnd = n;
    ReadAhead ahead; // goes first, waiting for a read into `next` still running
    while (current.filled > 0) {
        // The whole frames in the window; the walk stops at a frame that runs on past it,
        // and at one whose length cannot be right (that one is read again below).
        const std::span<const std::uint8_t> bytes(current.bytes.get(), current.filled);
        const std::size_t base = current.base;
        std::vector<std::size_t> starts;
        std::size_t at = 0;
        bool badLength = false;
        while (at < bytes.size()) {
            if (bytes.size() - at < 4) {
                badLength = base + bytes.size() >= n;
                break;
            }
            const std::uint32_t length = u32At(bytes, at);
            if (length < 8 || length > n - base - at) {
                badLength = true;
                break;
            }
            if (length > bytes.size() - at)
                break;
            starts.push_back(at);
            at += length;
        }
        if (at == 0 && !badLength) {
            // A frame larger than the window: room for it, read whole.
            current.reserve(u32At(bytes, 0));
            n = current.fill(file, n);
            continue;
        }
        if (!sized && keystore) {
            // Room in the key index for the frames the file holds if they are like these,
            // but not beyond a key per 512 bytes past them (many small frames first, say
            // deletions, then large ones): the index grows if it must.
            const std::size_t like = starts.size() * (n - base) / std::max<std::size_t>(at, 1);
            keystore->store().reserve(std::min(like, starts.size() + n / 512) + 16);
            sized = true;
        }
        // The bytes behind these frames are read while they are checked.
        const bool more = !badLength && base + at < n;
        nextEnd = n;
        if (more) {
            next.reserve(current.room);
            next.base = base + at;
            next.filled = bytes.size() - at;
            // A small window is read in turn: a thread would cost more than the read.
            ahead.start(
                [&, from = bytes.data() + at] {
                    std::memcpy(next.bytes.get(), from, next.filled);
                    nextEnd = next.fill(file, n);
                },
                current.room >= kSharedFromBytes);
        }
        if (!starts.empty()) {
            const std::span<const std::uint8_t> whole = bytes.first(at);
            BinaryReaderImpl reader(whole.data(), whole.size(), registry);
            std::size_t count = 0;
            bool torn = false;
            const std::int64_t bad = indexFramesShared(reader, whole, keystore, count, registry, path, starts, torn,
                                                       Placement{base, n}, crew);
            r.frames += count;
            if (bad >= 0) {
                stop = static_cast<std::int64_t>(base) + bad;
                break;
            }
        }
        if (badLength) {
            stop = static_cast<std::int64_t>(base + at);
            break;
        }
        if (!more)
            break;
        ahead.finish();
        n = nextEnd;
        std::swap(current, next);
    }
    ahead.wait();
    current = {};
    next = {};
    r.fileSize = n;
    if (stop >= 0) {
        // Damage, or a torn batch: the rest of the replay needs the whole file (the
        // search for the next whole frame runs to its end).
        const std::unique_ptr<FileContents> contents = file.readAll();
        const std::span<const std::uint8_t> bytes = contents->bytes();
        const auto from = static_cast<std::size_t>(stop);
        replayFrom(bytes, keystore, registry, path, r, from, frameStarts(bytes, std::min(from, bytes.size())));
    }
    r.keptFrom = r.cut.empty() ? r.fileSize : r.cut.front().second;
    return r;
}

} // namespace yurn
