// A box under what happens to its file from outside and from crashes: the file cut or
// rewritten by another process while the program holds its records, the old file's
// space after a compaction, a disk too full to compact, damaged frames and a torn tail
// on a large box, and batches torn by a kill.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "backend/frame_helper.h"
#include "binary/binary_writer_impl.h"
#include "box/held_values.h"
#include "box/keystore.h"
#include "engine_test_support.h"

using namespace yurn;
using namespace yurn::test;
using Bytes8 = std::vector<std::uint8_t>;

namespace {

Bytes8 frameBytes(const Frame &f)
{
    BinaryWriterImpl w(nullptr);
    w.writeFrame(f);
    auto b = w.toBytes();
    return {b.begin(), b.end()};
}

// How many of this process's open files and mappings name the box file `path` as deleted
// (under its own name, or under the compaction file's, which the old file takes when a
// compaction swaps the two names).
int deletedHandles(const std::string &path)
{
    int n = 0;
    const auto named = [&](const std::string &text) {
        for (const std::string &name : {path, path + "c"})
            if (text.ends_with(name + " (deleted)"))
                return true;
        return false;
    };
    for (const auto &e : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string target = std::filesystem::read_symlink(e.path(), ec).string();
        if (!ec && named(target))
            ++n;
    }
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (named(line))
            ++n;
    return n;
}

class OutsideFaultsTest : public ::testing::Test {
protected:
    void SetUp() override { fresh(); }
    void fresh(std::shared_ptr<Env> env = nullptr)
    {
        errors.clear();
        damages.clear();
        engine = std::make_unique<YurnImpl>();
        if (env)
            engine->setEnv(std::move(env));
        engine->registerAdapter(std::make_shared<NoteAdapter>());
        engine->setErrorHook([this](const std::string &t, const std::string &m) { errors.push_back(t + ": " + m); });
        engine->setDamageHook([this](const DamageReport &r) { damages.push_back(r); });
        changes.clear();
        engine->setFileChangeHook([this](const FileChangeReport &r) { changes.push_back(r); });
    }
    Box<Value> open() { return engine->openBox("box", dir.path()); }
    std::string file() const { return dir.file("box.yurn"); }
    static Value valueOf(std::uint32_t k, int generation = 0)
    {
        return Value("order " + std::to_string(k) + " of " + std::to_string(generation) + std::string(300, 'x'));
    }
    TempDir dir;
    std::unique_ptr<YurnImpl> engine;
    std::vector<std::string> errors;
    std::vector<DamageReport> damages;
    std::vector<FileChangeReport> changes; // the box file changed from outside, and what the box did
};

} // namespace

// ---------------------------------------------------------------- the file changed from outside

// Another process cuts the box file to nothing, or rewrites bytes of it in place (with
// or without a checksum that holds), while the program holds records read at opening,
// records taken as held and decoded ones. Every read then gives the record's right value
// or a YurnError naming the box: never a crash, never the changed bytes.
TEST_F(OutsideFaultsTest, ReadsAfterTheFileIsCutOrRewrittenFromAnotherProcessGiveRightBytesOrAnError)
{
    constexpr std::uint32_t kRecords = 300;
    struct Case {
        const char *name;
        std::function<void(const std::string &path, const Bytes8 &older, const Bytes8 &now)> change;
        std::vector<std::uint32_t> changed; // keys whose bytes no longer hold (all when empty)
    };
    const std::vector<Case> cases = {
        {"cut to nothing",
         [](const std::string &path, const Bytes8 &, const Bytes8 &) { ASSERT_EQ(::truncate(path.c_str(), 0), 0); },
         {}},
        {"50 bytes rewritten in place",
         [](const std::string &path, const Bytes8 &, const Bytes8 &now) {
             const std::string text = "order 150 of 2";
             const auto found = std::search(now.begin(), now.end(), text.begin(), text.end());
             ASSERT_NE(found, now.end());
             const int fd = ::open(path.c_str(), O_WRONLY);
             const std::string junk(50, 'Z');
             ASSERT_EQ(::pwrite(fd, junk.data(), junk.size(), found - now.begin() + 20), 50);
             ::close(fd);
         },
         {150}},
        {"an older copy written over it, checksums whole",
         [](const std::string &path, const Bytes8 &older, const Bytes8 &) {
             const int fd = ::open(path.c_str(), O_WRONLY);
             ASSERT_EQ(::pwrite(fd, older.data(), older.size(), 0), static_cast<ssize_t>(older.size()));
             ::close(fd);
         },
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file());
        Bytes8 older;
        for (int generation : {1, 2}) {
            std::filesystem::remove(file()); // the same layout in both files
            fresh();
            auto box = open();
            for (std::uint32_t k = 0; k < kRecords; ++k)
                box.put(k, valueOf(k, generation));
            box.close();
            if (generation == 1)
                older = readBytes(file());
        }
        fresh();
        auto box = open();
        const Value decoded = box.get(7); // read before the change
        HeldValue held;
        ASSERT_TRUE(heldValue(box.raw(), 150, held));
        ASSERT_TRUE(held.isStored());
        std::vector<HeldValue> all; // every record as held, read many at once after the change
        forEachHeld(box.raw(), [&](const Key &, const HeldValue &v) {
            all.push_back(v);
            return true;
        });
        ASSERT_EQ(all.size(), kRecords);

        const Bytes8 now = readBytes(file());
        inChild([&] { c.change(file(), older, now); });

        // Read together, each record gives its right bytes or is left in the file, as
        // when it is read alone (which then says why).
        std::vector<std::uint8_t> many, one;
        std::vector<HeldValue> loaded;
        loadHeldMany(all, many, loaded);
        ASSERT_EQ(loaded.size(), all.size());
        for (std::uint32_t k = 0; k < kRecords; ++k) {
            if (!all[k].inFile) {
                EXPECT_EQ(k, 7u); // decoded by the get above
                continue;
            }
            try {
                const HeldValue alone = loadHeld(all[k], one);
                ASSERT_FALSE(loaded[k].inFile) << k;
                EXPECT_EQ(Bytes8(loaded[k].encoded, loaded[k].encoded + loaded[k].size),
                          Bytes8(alone.encoded, alone.encoded + alone.size))
                    << k;
                EXPECT_EQ(decodeHeld(loaded[k]), valueOf(k, 2)) << k;
            } catch (const YurnError &) {
                EXPECT_TRUE(loaded[k].inFile) << k;
            }
        }

        std::size_t refused = 0;
        for (std::uint32_t k = 0; k < kRecords; ++k) {
            try {
                EXPECT_EQ(box.get(k), valueOf(k, 2)) << k;
            } catch (const YurnError &e) {
                ++refused;
                EXPECT_NE(std::string(e.what()).find("\"box\""), std::string::npos) << e.what();
                EXPECT_TRUE(c.changed.empty() || std::count(c.changed.begin(), c.changed.end(), k)) << k;
            }
        }
        EXPECT_EQ(refused, c.changed.empty() ? kRecords - 1 : c.changed.size());
        // Each went the engine's error path once, naming the box; a walk over the box
        // leaves them out.
        EXPECT_EQ(errors.size(), refused);
        for (const std::string &e : errors)
            EXPECT_NE(e.find("Box \"box\""), std::string::npos) << e;
        std::size_t listed = 0;
        box.raw().forEach([&](const Key &k, const Value &v) {
            EXPECT_EQ(v, valueOf(static_cast<std::uint32_t>(k.asInt()), 2));
            ++listed;
            return true;
        });
        EXPECT_EQ(listed, kRecords - refused);
        EXPECT_EQ(errors.size(), refused);
        EXPECT_EQ(decoded, valueOf(7, 2));
        try {
            EXPECT_EQ(decodeHeld(held), valueOf(150, 2));
        } catch (const YurnError &e) {
            EXPECT_NE(std::string(e.what()).find("\"box\""), std::string::npos) << e.what();
        }
        box.close();
    }
}

// The error path may write to the box whose walk met the unreadable records (the
// program's error list is a box too): each is reported once, after the walk.
TEST_F(OutsideFaultsTest, AnErrorHookThatWritesToTheSameBoxIsCalledAfterTheWalk)
{
    {
        auto box = open();
        for (std::uint32_t k = 0; k < 100; ++k)
            box.put(k, valueOf(k));
        box.close();
    }
    fresh();
    auto box = open();
    int reported = 0;
    engine->setErrorHook([&](const std::string &, const std::string &message) {
        box.put("error " + std::to_string(reported++), Value(message));
    });
    inChild([&] { ASSERT_EQ(::truncate(file().c_str(), 0), 0); });
    std::size_t listed = 0;
    box.raw().forEach([&](const Key &, const Value &) {
        ++listed;
        return true;
    });
    EXPECT_EQ(listed, 0u);
    EXPECT_EQ(reported, 100);
    // Met again: refused, not reported again.
    EXPECT_THROW(box.get(5), YurnError);
    box.raw().forEach([&](const Key &k, const Value &) {
        EXPECT_TRUE(k.isString()) << k.toString();
        return true;
    });
    EXPECT_EQ(reported, 100);
    EXPECT_NE(box.get("error 99").asString().find("of box \"box\""), std::string::npos);
    // The hook's first write found the file cut: the box wrote what it holds back first,
    // without the 100 records only the cut file held.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].change, FileChangeReport::Change::cut);
    EXPECT_EQ(changes[0].recordsLost, 100u);
    box.close();
}

// ---------------------------------------------------------------- compaction gives the disk back

TEST_F(OutsideFaultsTest, CompactionLetsTheOldFileGoOnceNoHeldValueReadsIt)
{
    {
        auto box = open();
        std::vector<std::pair<Key, Value>> all;
        for (std::uint32_t k = 0; k < 2000; ++k)
            all.emplace_back(Key(k), valueOf(k));
        box.putAll(all);
        box.close();
    }
    auto box = open();
    for (std::uint32_t k = 0; k < 100; ++k)
        EXPECT_EQ(box.get(k), valueOf(k)); // some decoded, most still in the file
    HeldValue held;
    ASSERT_TRUE(heldValue(box.raw(), 1500, held));

    for (std::uint32_t k = 0; k < 400; ++k)
        box.put(k, valueOf(k, 1));
    EXPECT_LT(box.raw().deletedEntries(), 400u) << "compacted";
    // A value taken as held before the compaction still reads the old file...
    EXPECT_EQ(decodeHeld(held), valueOf(1500));
    EXPECT_EQ(deletedHandles(file()), 1);
    // ...and once it lets go, nothing of the process holds the old file any more.
    held = HeldValue();
    EXPECT_EQ(deletedHandles(file()), 0);
    for (std::uint32_t k = 0; k < 2000; k += 97)
        EXPECT_EQ(box.get(k), valueOf(k, k < 400 ? 1 : 0)) << k;

    for (std::uint32_t k = 0; k < 400; ++k)
        box.put(k, valueOf(k, 2));
    EXPECT_EQ(deletedHandles(file()), 0);
    box.close();
}

// ---------------------------------------------------------------- a disk too full to compact

TEST_F(OutsideFaultsTest, FailedCompactionOnAFullDiskWaitsForRoomOrGrowthAndIsReportedOnce)
{
    auto env = std::make_shared<FaultyEnv>();
    env->skipSync = true;
    bool full = false;
    int attempts = 0;
    const auto compactionFile = [](const std::string &path) { return path.ends_with(".yurnc"); };
    env->beforeOpen = [&](const std::string &path) { attempts += compactionFile(path); };
    env->beforeWrite = [&](const std::string &path) {
        if (full && compactionFile(path))
            throw FileError("write failed: " + path + ": No space left on device", ENOSPC);
    };
    env->space = [&]() -> std::optional<std::uint64_t> { return full ? 3u << 20 : 1u << 30; };
    fresh(env);
    auto box = open();
    std::vector<std::pair<Key, Value>> all;
    for (std::uint32_t k = 0; k < 400; ++k)
        all.emplace_back(Key(k), Value(std::string(5000, 'a')));
    box.putAll(all);
    full = true;
    for (int i = 0; i < 1500; ++i)
        box.put(static_cast<std::int64_t>(i % 400), Value("small " + std::to_string(i)));
    EXPECT_EQ(attempts, 1) << "tried once, then left alone while nothing changed";
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_GT(box.raw().deletedEntries(), 60u);

    full = false; // room again
    box.put(1, Value("after"));
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(box.raw().deletedEntries(), 0u);
    box.close();

    fresh();
    auto again = open();
    EXPECT_EQ(again.length(), 400u);
    EXPECT_EQ(again.get(1), Value("after"));
    EXPECT_EQ(again.get(299), Value("small 1499"));
    EXPECT_EQ(again.get(399), Value("small 1199"));
}

TEST_F(OutsideFaultsTest, FailedCompactionIsTriedAgainOnceTheBoxHasGrownMarkedly)
{
    auto env = std::make_shared<FaultyEnv>();
    env->skipSync = true;
    int attempts = 0;
    env->beforeOpen = [&](const std::string &path) { attempts += path.ends_with(".yurnc"); };
    env->beforeWrite = [&](const std::string &path) {
        if (path.ends_with(".yurnc"))
            throw FileError("write failed: " + path + ": No space left on device", ENOSPC);
    };
    fresh(env); // no free room told at all
    auto box = open();
    for (int i = 0; i < 500; ++i)
        box.put(static_cast<std::int64_t>(i % 100), Value(std::string(1000, 'b')));
    EXPECT_GE(attempts, 2) << "the box grew to many times its size";
    EXPECT_LE(attempts, 6) << "not at every write";
    EXPECT_EQ(errors.size(), 1u);
    box.close();
}

// ---------------------------------------------------------------- damage on a large box

// Damaged frames are skipped and reading picks up at the next whole frame, so only
// what cannot be read is lost, on a box of 50,000 frames.
TEST_F(OutsideFaultsTest, RepairSkipsDamagedFramesAndKeepsEveryWholeOne)
{
    constexpr std::uint32_t kCount = 50000;
    std::vector<std::size_t> starts;
    const Bytes8 bytes = orderFrames(kCount, &starts);
    starts.push_back(bytes.size());
    struct Case {
        const char *name;
        std::vector<std::uint32_t> flipped; // a byte of the value flipped
        std::vector<std::uint32_t> badLength; // a byte of the length field flipped
        bool tornTail;
    };
    const std::vector<Case> cases = {
        {"two flipped frames at 1/5 and 4/5", {kCount / 5, kCount * 4 / 5}, {}, false},
        {"a flipped frame and a torn last frame", {kCount / 2}, {}, true},
        {"a frame with a damaged length and a flipped one", {kCount * 4 / 5}, {kCount / 5}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes8 damaged = bytes;
        std::vector<std::uint32_t> lost;
        for (std::uint32_t k : c.flipped) {
            damaged[starts[k] + 20] ^= 0x40;
            lost.push_back(k);
        }
        for (std::uint32_t k : c.badLength) {
            damaged[starts[k] + 1] ^= 0x10;
            lost.push_back(k);
        }
        if (c.tornTail) {
            damaged.resize(damaged.size() - 7);
            lost.push_back(kCount - 1);
        }
        std::sort(lost.begin(), lost.end());
        std::filesystem::remove(file());
        writeBytes(file(), damaged);
        fresh();
        {
            auto box = open();
            EXPECT_EQ(box.length(), kCount - lost.size());
            for (std::uint32_t k : lost) {
                EXPECT_FALSE(box.containsKey(k)) << k;
                if (k > 0 && k + 1 < kCount) {
                    EXPECT_EQ(box.get(k - 1), Value("order " + std::to_string(k - 1) + std::string(40, 'x')));
                    EXPECT_EQ(box.get(k + 1), Value("order " + std::to_string(k + 1) + std::string(40, 'x')));
                }
            }
            ASSERT_EQ(damages.size(), 1u);
            EXPECT_EQ(damages[0].recordsCut, lost.size());
            EXPECT_EQ(damages[0].stretches, lost.size());
            EXPECT_EQ(damages[0].recordsKept, kCount - lost.size());
            EXPECT_EQ(readBytes(damages[0].backupPath), damaged) << "the copy set aside is the whole file";
            // The file keeps every whole frame, in order, and nothing else.
            Bytes8 expected;
            for (std::uint32_t k = 0; k < kCount; ++k)
                if (!std::binary_search(lost.begin(), lost.end(), k))
                    expected.insert(expected.end(), bytes.begin() + static_cast<std::ptrdiff_t>(starts[k]),
                                    bytes.begin() + static_cast<std::ptrdiff_t>(starts[k + 1]));
            EXPECT_TRUE(readBytes(file()) == expected);
            box.close();
        }
        for (const auto &e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().string().find(".corrupted_") != std::string::npos)
                std::filesystem::remove(e.path());
        fresh();
        auto box = open();
        EXPECT_EQ(box.length(), kCount - lost.size());
        EXPECT_TRUE(damages.empty());
        box.close();
    }
}

// A damaged frame may have been a deletion: the record it deleted then comes back
// with its value from before, rather than the damaged frame being taken for one.
TEST_F(OutsideFaultsTest, ADamagedDeletionBringsTheRecordBackAsItWas)
{
    {
        auto box = open();
        box.put(7, Value("kept before"));
        box.put(8, Value("eight"));
        box.deleteKey(7);
        box.put(9, Value("nine"));
        box.close();
    }
    Bytes8 bytes = readBytes(file());
    const Bytes8 deletion = frameBytes(Frame::deletion(Key(7)));
    const auto at = std::search(bytes.begin(), bytes.end(), deletion.begin(), deletion.end());
    ASSERT_NE(at, bytes.end());
    *(at + 6) ^= 0x01; // inside its key
    writeBytes(file(), bytes);
    fresh();
    auto box = open();
    EXPECT_EQ(box.get(7), Value("kept before"));
    EXPECT_EQ(box.get(9), Value("nine"));
    ASSERT_EQ(damages.size(), 1u);
    EXPECT_EQ(damages[0].recordsCut, 1u);
    box.close();
}

// ---------------------------------------------------------------- batches torn by a crash

// A batch cut anywhere (on a frame's boundary too) by a crash comes back whole or not at
// all; the batch before it stays.
TEST_F(OutsideFaultsTest, ATornBatchIsDroppedWhole)
{
    constexpr std::uint32_t kKeys = 2000;
    const auto batch = [](int generation) {
        std::vector<std::pair<Key, Value>> all;
        for (std::uint32_t k = 0; k < kKeys; ++k)
            all.emplace_back(Key(k), valueOf(k, generation));
        return all;
    };
    std::uint64_t firstEnd = 0;
    {
        auto box = open();
        box.raw().setCompactionStrategy(nullptr); // both batches stay in the file
        box.putAll(batch(1));
        firstEnd = std::filesystem::file_size(file());
        box.putAll(batch(2));
        box.close();
    }
    const Bytes8 whole = readBytes(file());
    const std::size_t frame = frameBytes(Frame(0, valueOf(0, 2))).size();
    const std::size_t mark = FrameHelper::kBatchMarkFrameLength;
    for (std::size_t cut : {firstEnd + mark, firstEnd + mark + frame, firstEnd + mark + 1000 * frame,
                            firstEnd + mark + 1000 * frame + 17, whole.size() - frame, whole.size() - 1}) {
        SCOPED_TRACE(cut);
        writeBytes(file(), Bytes8(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
        fresh();
        auto box = open();
        ASSERT_EQ(box.length(), kKeys);
        for (std::uint32_t k = 0; k < kKeys; ++k)
            ASSERT_EQ(box.get(k), valueOf(k, 1)) << k;
        ASSERT_EQ(damages.size(), 1u);
        EXPECT_TRUE(damages[0].tornBatch);
        EXPECT_EQ(damages[0].damagedFrom, firstEnd);
        EXPECT_EQ(std::filesystem::file_size(file()), firstEnd);
        box.close();
    }
    writeBytes(file(), whole);
    fresh();
    auto box = open();
    for (std::uint32_t k = 0; k < kKeys; k += 111)
        EXPECT_EQ(box.get(k), valueOf(k, 2));
    EXPECT_TRUE(damages.empty());
    box.close();
}

// A child process writes batches of all 50,000 keys, one generation each, and is killed
// with SIGKILL at random moments. After each kill every key holds the same generation:
// the last acknowledged one, or the one in flight.
TEST_F(OutsideFaultsTest, BatchesOfFiftyThousandKeysAreAllOrNothingAcrossKill9)
{
    constexpr std::uint32_t kKeys = 50000;
    std::mt19937 rng(std::random_device{}());
    std::int64_t next = 1;
    for (int round = 0; round < 5; ++round) {
        const std::vector<std::int64_t> done =
            killedWriter(static_cast<long>(150000 + rng() % 600000), [&](int fd) {
                YurnImpl child;
                auto box = child.openBox("box", dir.path());
                for (std::int64_t g = next;; ++g) {
                    std::vector<std::pair<Key, Value>> all;
                    all.reserve(kKeys);
                    for (std::uint32_t k = 0; k < kKeys; ++k)
                        all.emplace_back(Key(k), Value("generation " + std::to_string(g) + std::string(120, 'g')));
                    box.putAll(all);
                    report(fd, g);
                }
            });
        const std::int64_t acknowledged = done.empty() ? next - 1 : done.back();

        fresh();
        auto box = open();
        if (acknowledged == 0 && box.length() == 0) {
            box.close();
            continue;
        }
        ASSERT_EQ(box.length(), kKeys) << "round " << round;
        const std::string first = box.get(0).asString();
        std::size_t same = 0;
        for (std::uint32_t k = 0; k < kKeys; ++k)
            same += box.get(k).asString() == first;
        EXPECT_EQ(same, kKeys) << "round " << round << ": a batch was applied in part";
        const std::int64_t held = std::stoll(first.substr(std::strlen("generation ")));
        EXPECT_GE(held, acknowledged) << "an acknowledged batch was lost";
        EXPECT_LE(held, acknowledged + 1);
        next = held + 1;
        box.close();
    }
}

// A large file is read whole in slices, one per thread: the bytes come back in order.
TEST_F(OutsideFaultsTest, ALargeFileIsReadWholeInSlices)
{
    Bytes8 bytes((std::size_t(100) << 20) + 12345);
    std::uint32_t x = 1;
    for (auto &b : bytes) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    writeBytes(dir.file("large.bin"), bytes);
    const auto contents = Env::posix()->open(dir.file("large.bin"), Env::Mode::Read)->readAll();
    ASSERT_EQ(contents->bytes().size(), bytes.size());
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), contents->bytes().begin()));
}
