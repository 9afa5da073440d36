// Boxes on real files: replay and recovery, writes, reads, key order, autoIncrement,
// the compaction rule, clearing, closing, deletion and locks.
#include <cstring>
#include <gtest/gtest.h>

#include "backend/storage_backend.h"

#include "backend/frame_helper.h"
#include "binary/binary_writer_impl.h"
#include "box/keystore.h"
#include "crypto/crc32.h"
#include "engine_test_support.h"

using namespace yurn;
using namespace yurn::test;
using Bytes8 = std::vector<std::uint8_t>;

namespace {

// Gives each test an empty engine and a temporary directory of its own. Tests prepare or inspect
// the raw file through file() and drive the box through open(), so both must name the same box.
// file() uses the name as given, while the engine lower-cases box names, so pass it lower-case
// names.
class BoxTest : public ::testing::Test {
protected:
    void SetUp() override { engine = std::make_unique<YurnImpl>(); }
    Box<Value> open(const std::string &name = "box") { return engine->openBox(name, dir.path()); }
    // The new engine is built before the old one is destroyed, so a test closes its box first.
    // Otherwise the old engine could still hold the lock when the box is opened again.
    void reopen() { engine = std::make_unique<YurnImpl>(); }
    std::string file(const std::string &name = "box") { return dir.file(name + ".yurn"); }

    // Declared before the engine because members are destroyed in reverse order: the engine goes
    // first, while the directory that holds its files still exists.
    TempDir dir;
    std::unique_ptr<YurnImpl> engine;
};

// Encodes one frame with the production writer and a fresh registry, so expected files are
// compared byte for byte without a box being involved. Values that need a registered adapter can't
// be encoded here.
Bytes8 frameBytes(const Frame &f)
{
    TypeRegistryImpl reg;
    BinaryWriterImpl w(&reg);
    w.writeFrame(f);
    auto b = w.toBytes();
    return {b.begin(), b.end()};
}

Bytes8 concat(std::initializer_list<Bytes8> parts)
{
    Bytes8 out;
    for (const auto &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The frames of one batch as a box writes them: behind the mark naming the batch's
// length when there is more than one.
Bytes8 batchBytes(std::initializer_list<Bytes8> frames)
{
    Bytes8 all = concat(frames);
    if (frames.size() < 2)
        return all;
    // The length put into the mark's key counts the mark's own frame as well as the frames behind
    // it. It has to be worked out before the insertion, while all.size() still covers the frames
    // alone.
    const Bytes8 mark =
        frameBytes(Frame::deletion(Key(FrameHelper::batchMarkKey(FrameHelper::kBatchMarkFrameLength + all.size()))));
    all.insert(all.begin(), mark.begin(), mark.end());
    return all;
}

} // namespace

// ---------------------------------------------------------------- replay

struct ReplayCase {
    const char *name;
    // A function rather than bytes, so the file is built when its case runs. The lambdas capture
    // locals by reference and must not outlive the test.
    std::function<Bytes8()> file;
    std::int64_t expected; // -1 whole, else first bad position
    // Keys in the keystore after the replay. The damaged cases that end with a second copy of the
    // first frame still expect 1, since that copy has the same key.
    std::size_t keys;
};

TEST(Replay, ResultsOfGoodAndBadFiles)
{
    const Bytes8 a = frameBytes(Frame(1, "one"));
    const Bytes8 b = frameBytes(Frame(2, "two"));
    const auto n = static_cast<std::int64_t>(a.size());
    auto flipped = [&] {
        Bytes8 bad = b;
        // Byte 6 lies behind the four length bytes, so the frame keeps its right length and the
        // checksum has to expose the change.
        bad[6] ^= 0x10;
        return concat({a, bad, a});
    };
    // Overwrites just the length field. Length 7 is below the 8 bytes that the length and checksum
    // take by themselves, and 5000 runs past the end of the file, so neither can be a frame.
    auto withLength = [&](std::uint32_t len) {
        Bytes8 bad = b;
        std::memcpy(bad.data(), &len, 4);
        return concat({a, bad, a});
    };
    const std::vector<ReplayCase> cases = {
        {"empty file", [] { return Bytes8{}; }, -1, 0},
        {"two whole frames", [&] { return concat({a, b}); }, -1, 2},
        {"torn tail of 1 byte", [&] { return concat({a, Bytes8(b.begin(), b.begin() + 1)}); }, n, 1},
        {"torn tail of 2 bytes", [&] { return concat({a, Bytes8(b.begin(), b.begin() + 2)}); }, n, 1},
        {"torn tail of 3 bytes", [&] { return concat({a, Bytes8(b.begin(), b.begin() + 3)}); }, n, 1},
        {"last frame without its checksum", [&] { return concat({a, Bytes8(b.begin(), b.end() - 4)}); }, n, 1},
        {"length 7", [&] { return withLength(7); }, n, 1},
        {"length beyond the file", [&] { return withLength(5000); }, n, 1},
        {"one flipped bit", flipped, n, 1},
    };
    for (const auto &c : cases) {
        // A new box for each case, built without an engine or a file, so that no keys carry over
        // from the case before.
        auto box = std::make_shared<BoxImpl>(nullptr, "t", nullptr, typeid(Value), "dynamic");
        TypeRegistryImpl reg;
        const Bytes8 bytes = c.file();
        EXPECT_EQ(FrameHelper::framesFromBytes(bytes, &box->keystore(), &reg), c.expected) << c.name;
        EXPECT_EQ(box->keystore().length(), c.keys) << c.name;
    }
}

// Opening reads the file a window at a time into one buffer. Whatever the window's size
// against the frames (a frame across two windows, one larger than the window, damage or a
// torn batch at a window's edge), the keystore and the account of the damage are those of
// the replay of the whole file at once, and every frame points at its place in the file.
TEST(Replay, ReadingAWindowAtATimeGivesWhatTheWholeFileGives)
{
    // Forty frames over 29 keys: frames 29 to 39 supersede keys 0 to 10. Value lengths run from 0
    // to 89 bytes, so the window edges fall at changing places within the frames.
    std::vector<Bytes8> frames;
    for (int i = 0; i < 40; ++i)
        frames.push_back(frameBytes(Frame(i % 29, std::string(std::size_t(i * 7 % 90), char('a' + i % 26)))));
    // With a value of 700 bytes this frame can't fit into the windows of 16 to 333 bytes, so the
    // reader has to cope with a frame longer than its window.
    const Bytes8 large = frameBytes(Frame(500, std::string(700, 'L')));
    // Key 3 is put by frame 3, so placed after that frame this deletion removes a live entry.
    const Bytes8 deletion = frameBytes(Frame::deletion(3));
    const auto run = [&](int from, int to) {
        Bytes8 out;
        for (int i = from; i < to; ++i)
            out.insert(out.end(), frames[std::size_t(i)].begin(), frames[std::size_t(i)].end());
        return out;
    };
    // Takes the frame by value, so the shared frames stay whole for the other cases. The positions
    // used are all 4 or higher, which leaves the length field intact.
    const auto flipped = [](Bytes8 f, std::size_t at) {
        f[at] ^= 0x20;
        return f;
    };
    const Bytes8 batch = batchBytes({frames[1], frames[2], frames[3]});
    // Cutting 5 bytes removes the last frame's checksum and one byte before it, while the mark
    // still announces the full length. The first two frames are whole but belong to an unfinished
    // batch.
    const Bytes8 tornBatch(batch.begin(), batch.end() - 5);
    // Many frames of about 1 KB, so that a window's checks are shared among threads.
    Bytes8 many;
    // The last 500 frames supersede keys 0 to 499. The values alone come to about 3 MB, so even
    // the window of 1.5 MiB needs more than one read.
    for (int i = 0; i < 3000; ++i) {
        const Bytes8 f = frameBytes(Frame(i % 2500, std::string(std::size_t(900 + i % 250), char('a' + i % 26))));
        many.insert(many.end(), f.begin(), f.end());
    }
    Bytes8 manyDamaged = many;
    // The flipped bit may fall in any field of a frame. That doesn't matter here, because the
    // expected result comes from replaying the same bytes whole.
    manyDamaged[many.size() / 2] ^= 0x01;

    struct Case {
        const char *name;
        Bytes8 file;
    };
    const std::vector<Case> cases = {
        {"empty", {}},
        {"whole", run(0, 40)},
        {"a frame larger than any window", concat({run(0, 5), large, run(5, 12), deletion, run(12, 20)})},
        {"a torn tail", concat({run(0, 30), Bytes8(frames[30].begin(), frames[30].begin() + 9)})},
        {"a tail of 3 bytes", concat({run(0, 30), Bytes8(frames[30].begin(), frames[30].begin() + 3)})},
        {"damage in the middle", concat({run(0, 10), flipped(frames[10], 7), run(11, 40)})},
        {"a length beyond the file in the middle", [&] {
             Bytes8 f = frames[15];
             // About a billion bytes, far more than the file holds. The rest of the frame is
             // unchanged and whole frames follow it, so the replay has to find its way past a
             // length it can't follow.
             const std::uint32_t length = 1u << 30;
             std::memcpy(f.data(), &length, 4);
             return concat({run(0, 15), f, run(16, 40)});
         }()},
        {"two damaged stretches", concat({run(0, 8), flipped(frames[8], 9), run(9, 25), flipped(frames[25], 5), run(26, 40)})},
        {"a whole batch", concat({run(0, 10), batch, run(10, 20)})},
        {"a torn batch at the end", concat({run(0, 20), tornBatch})},
        {"many frames", many},
        {"many frames, one damaged", manyDamaged},
    };
    // The small sizes split frames at many different places, the large ones hold many frames at
    // once, and the last is the constant that FrameHelper itself defines.
    const std::vector<std::size_t> windows = {16, 37, 64, 100, 333, 4096, std::size_t(3) << 19, FrameHelper::kReplayWindow};
    TempDir dir;
    // A copy of what the keystore records for one key. The defaulted comparison covers all the
    // fields, so a right key with a wrong file offset still fails.
    struct Entry {
        std::string key;
        std::int64_t offset;
        std::optional<std::int64_t> length;
        std::uint16_t valueAt;
        std::uint32_t encodedLength;
        bool operator==(const Entry &) const = default;
    };
    // Follows the skip list from its first node until next() gives null. The copies are in list
    // order, so comparing two results checks the order of the keys too.
    const auto entries = [](BoxImpl &box) {
        std::vector<Entry> out;
        for (auto *n = box.keystore().store().first(); n; n = IndexableSkipList::next(n))
            out.push_back({n->frame.key.toString(), n->frame.offset, n->frame.length, n->frame.valueAt,
                           n->frame.encodedLength});
        return out;
    };
    for (const Case &c : cases) {
        writeBytes(dir.file("box.yurn"), c.file);
        TypeRegistryImpl reg;
        auto whole = std::make_shared<BoxImpl>(nullptr, "t", nullptr, typeid(Value), "dynamic");
        // The replay of the whole byte vector is the reference. It runs once for each case, and
        // each window size is then measured against it with a fresh keystore.
        const FrameHelper::Replay expected = FrameHelper::replay(c.file, &whole->keystore(), &reg, "box");
        const std::vector<Entry> expectedEntries = entries(*whole);
        for (const std::size_t window : windows) {
            const std::string name = std::string(c.name) + ", window " + std::to_string(window);
            auto box = std::make_shared<BoxImpl>(nullptr, "t", nullptr, typeid(Value), "dynamic");
            const auto file = Env::posix()->open(dir.file("box.yurn"), Env::Mode::Read);
            const FrameHelper::Replay got = FrameHelper::replayFile(*file, &box->keystore(), &reg, "box", window);
            EXPECT_EQ(got.badFrom, expected.badFrom) << name;
            EXPECT_EQ(got.keptFrom, expected.keptFrom) << name;
            EXPECT_EQ(got.frames, expected.frames) << name;
            EXPECT_EQ(got.framesBehindDamage, expected.framesBehindDamage) << name;
            EXPECT_EQ(got.framesCut, expected.framesCut) << name;
            EXPECT_EQ(got.cut, expected.cut) << name;
            EXPECT_EQ(got.tornBatch, expected.tornBatch) << name;
            EXPECT_EQ(got.fileSize, c.file.size()) << name;
            EXPECT_EQ(box->keystore().deletedEntries(), whole->keystore().deletedEntries()) << name;
            EXPECT_TRUE(entries(*box) == expectedEntries) << name;
        }
    }
    // The frames the keystore points at are where they say: each value read back from the
    // file through a window replay.
    writeBytes(dir.file("box.yurn"), concat({run(0, 5), large, run(5, 40)}));
    YurnImpl engine;
    auto box = engine.openBox("box", dir.path());
    EXPECT_EQ(box.get(500), Value(std::string(700, 'L')));
    // Key 28 occurs once among the forty frames. Its value is 28 * 7 % 90 = 16 characters long and
    // made of 'a' + 2, the letter c. It lies behind the large frame, so a wrong offset there would
    // show up here.
    EXPECT_EQ(box.get(28), Value(std::string(std::size_t(28 * 7 % 90), char('a' + 28 % 26))));
}

TEST(Replay, LaterFramesWinAndDeletionsRemove)
{
    auto box = std::make_shared<BoxImpl>(nullptr, "t", nullptr, typeid(Value), "dynamic");
    TypeRegistryImpl reg;
    const Bytes8 file = concat({frameBytes(Frame(1, "a")), frameBytes(Frame(1, "b")), frameBytes(Frame(2, "x")),
                                frameBytes(Frame::deletion(2)), frameBytes(Frame::deletion(3)),
                                frameBytes(Frame(3, "again"))});
    EXPECT_EQ(FrameHelper::framesFromBytes(file, &box->keystore(), &reg), -1);
    EXPECT_EQ(box->get(1), Value("b"));
    EXPECT_FALSE(box->containsKey(2));
    EXPECT_EQ(box->get(3), Value("again"));
    // The two are the first frame of key 1, superseded by "b", and the frame of key 2, removed by
    // its deletion. Deleting key 3 before it exists adds nothing to the count.
    EXPECT_EQ(box->keystore().deletedEntries(), 2u);
    EXPECT_EQ(box->keystore().lastIntKey(), 3);
}

TEST_F(BoxTest, FrameOfLength8FailsTheOpeningAndKeepsTheFile)
{
    // A length of 8 leaves room for the length and the checksum but none for a key. The checksum
    // is computed over the four length bytes and appended lowest byte first, so the frame passes
    // the damage check and fails later, in decoding.
    Bytes8 f{8, 0, 0, 0};
    const auto c = crc32(f.data(), 4);
    for (int i = 0; i < 4; ++i)
        f.push_back(static_cast<std::uint8_t>(c >> (8 * i)));
    const Bytes8 a = frameBytes(Frame(1, "a"));
    writeBytes(file(), concat({a, f}));
    const auto before = readBytes(file());
    // The exception is caught by hand because its reason, offset and path are checked. The offset
    // is where the bad frame starts, which is the size of the whole frame before it.
    try {
        open();
        FAIL();
    } catch (const UndecodableFrameError &e) {
        EXPECT_EQ(e.reason(), "Not enough bytes available.");
        EXPECT_EQ(e.offset(), a.size());
        EXPECT_EQ(e.path(), file());
    }
    // A frame with a valid checksum is not treated as damage: nothing is cut from the file. The
    // failed opening must also leave no registered box and no lock file, or a later attempt would
    // be blocked.
    EXPECT_EQ(readBytes(file()), before);
    EXPECT_FALSE(engine->isBoxOpen("box"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("box.lock")));
}

TEST_F(BoxTest, TornTailIsCutKeptAsBackupAndReported)
{
    const Bytes8 a = frameBytes(Frame(1, "one"));
    const Bytes8 b = frameBytes(Frame(2, "two"));
    // Three bytes are fewer than the length field needs, so the replay can't even read how long
    // the second frame was meant to be.
    const Bytes8 torn = concat({a, Bytes8(b.begin(), b.begin() + 3)});
    writeBytes(file(), torn);
    std::vector<std::string> reports;
    engine->setErrorHook([&](const std::string &t, const std::string &m) { reports.push_back(t + " " + m); });
    auto box = open();
    EXPECT_EQ(box.length(), 1u);
    EXPECT_EQ(readBytes(file()), a);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find(".corrupted_"), std::string::npos);
    int backups = 0;
    for (const auto &e : std::filesystem::directory_iterator(dir.path())) {
        const auto name = e.path().filename().string();
        // The part of the name between prefix and suffix varies, so the backup is found by its two
        // ends. It must hold the file as it was before the cut, torn bytes included.
        if (name.rfind("box.yurn.corrupted_", 0) == 0 && name.ends_with(".bak")) {
            ++backups;
            EXPECT_EQ(readBytes(e.path().string()), torn);
        }
    }
    EXPECT_EQ(backups, 1);
    // The next write has to start where the cut ended. If the box still counted the three torn
    // bytes, the file would not equal the two whole frames.
    box.put(2, Value("two"));
    EXPECT_EQ(readBytes(file()), concat({a, b}));
}

TEST_F(BoxTest, DamagedMiddleKeepsTheWholeFramesBehindIt)
{
    const Bytes8 a = frameBytes(Frame(1, "one"));
    Bytes8 b = frameBytes(Frame(2, "two"));
    // Changes a byte of the checksum while key and value stay intact. The frame is dropped all the
    // same, and the frame behind it moves up to close the gap in the file.
    b[b.size() - 1] ^= 1;
    const Bytes8 c = frameBytes(Frame(3, "three"));
    writeBytes(file(), concat({a, b, c}));
    engine->setErrorHook([](const std::string &, const std::string &) {});
    auto box = open();
    EXPECT_EQ(box.keys(), (std::vector<Key>{Key(1), Key(3)}));
    EXPECT_EQ(readBytes(file()), concat({a, c}));
}

// ---------------------------------------------------------------- files and opening

TEST_F(BoxTest, OpeningCreatesTheFileAndNamesAreLowerCase)
{
    auto box = engine->openBox("MyBox", dir.path() + "/");
    EXPECT_EQ(box.name(), "mybox");
    EXPECT_TRUE(std::filesystem::exists(dir.file("mybox.yurn")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("mybox.lock")));
    // Comparing impl pointers shows that looking up or opening an open box again returns the same
    // object, whatever the case of the name. A second object would write to the same file with its
    // own offsets.
    EXPECT_EQ(engine->box<Value>("MYBOX").impl(), box.impl());
    EXPECT_EQ(engine->openBox("mybox", dir.path()).impl(), box.impl());
}

TEST_F(BoxTest, SecondOpenOfALockedBoxFails)
{
    auto box = open();
    // A second engine doesn't know the first one's open boxes, so the refusal has to come from the
    // lock. The first box must stay usable afterwards, and closing it must free the lock for the
    // other engine.
    YurnImpl other;
    try {
        other.openBox("box", dir.path());
        FAIL();
    } catch (const FileError &e) {
        EXPECT_NE(std::string(e.what()).find("lock failed"), std::string::npos);
    }
    EXPECT_EQ(box.length(), 0u);
    box.close();
    EXPECT_FALSE(std::filesystem::exists(dir.file("box.lock")));
    EXPECT_NO_THROW(other.openBox("box", dir.path()));
}

TEST_F(BoxTest, CompactionLeftoversAreSettled)
{
    // When both files exist the .yurn file wins and the .yurnc file is removed, since the
    // compaction may have stopped halfway. When just the .yurnc file exists it holds the data and
    // ends up under the .yurn name.
    writeBytes(file(), frameBytes(Frame(1, "box")));
    writeBytes(dir.file("box.yurnc"), frameBytes(Frame(1, "half")));
    EXPECT_EQ(open().get(1), Value("box"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("box.yurnc")));

    writeBytes(dir.file("other.yurnc"), frameBytes(Frame(1, "compacted")));
    EXPECT_EQ(open("other").get(1), Value("compacted"));
    EXPECT_TRUE(std::filesystem::exists(dir.file("other.yurn")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("other.yurnc")));
}

TEST_F(BoxTest, TypedBoxesCheckTheirType)
{
    engine->registerAdapter(std::make_shared<NoteAdapter>());
    engine->openBox<Note>("notes", dir.path());
    // The message is compared in full, so it must name the type the box was opened with and not
    // the one asked for.
    try {
        engine->box<Value>("notes");
        FAIL();
    } catch (const YurnError &e) {
        EXPECT_EQ(e.message(), "The box \"notes\" is already open and of type Box<yurn::test::Note>.");
    }
    try {
        engine->box<Note>("missing");
        FAIL();
    } catch (const YurnError &e) {
        EXPECT_EQ(e.message(), "Box not found. Did you forget to call Yurn.openBox()?");
    }
}

TEST_F(BoxTest, DeleteBoxFromDiskWhetherOpenOrNot)
{
    EXPECT_NO_THROW(engine->deleteBoxFromDisk("none", dir.path()));
    // The box was never opened, so the files have to be found by name alone. The directory must
    // end up empty, which covers all three extensions at once.
    for (const char *ext : {".yurn", ".yurnc", ".lock"})
        writeBytes(dir.file(std::string("gone") + ext), {});
    engine->deleteBoxFromDisk("gone", dir.path());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    auto box = open();
    box.put(1, Value(1));
    // Deleting an open box also closes it: the handle the test still holds throws from then on
    // instead of reading a file that is gone.
    engine->deleteBoxFromDisk("box", dir.path());
    EXPECT_FALSE(engine->isBoxOpen("box"));
    EXPECT_FALSE(std::filesystem::exists(file()));
    EXPECT_FALSE(std::filesystem::exists(dir.file("box.lock")));
    EXPECT_THROW(box.get(1), YurnError);
}

// ---------------------------------------------------------------- reads and writes

TEST_F(BoxTest, KeyOrderPositionsAndReopen)
{
    {
        auto box = open();
        // Integer keys sort before strings and by value, so 2 precedes 10. Strings sort by
        // character, so "a10" precedes "a9" because '1' is less than '9'.
        for (const Key &k : {Key(10), Key(2), Key("b"), Key("a10"), Key("a9")})
            box.put(k, Value(k.toString()));
        EXPECT_EQ(box.keys(), (std::vector<Key>{Key(2), Key(10), Key("a10"), Key("a9"), Key("b")}));
        EXPECT_EQ(box.getAt(0), Value("2"));
        // The string "2" and the integer 2 are different keys.
        EXPECT_FALSE(box.containsKey("2"));
        box.deleteKey(2);
        EXPECT_EQ(box.getAt(0), Value("10"));
        EXPECT_THROW(box.getAt(box.length()), std::out_of_range);
        // Four entries are left, so the valid positions are 0 to 3. putAt() replaces the value at
        // an existing position and does not append at the end.
        EXPECT_THROW(box.putAt(4, Value(1)), std::out_of_range);
        box.putAt(0, Value("ten"));
        box.close();
    }
    reopen();
    auto box = open();
    EXPECT_EQ(box.keys(), (std::vector<Key>{Key(10), Key("a10"), Key("a9"), Key("b")}));
    EXPECT_EQ(box.get(10), Value("ten"));
    EXPECT_EQ(box.get("absent", Value("simple")), Value("simple"));
    EXPECT_EQ(box.get("absent"), Value());
}

TEST_F(BoxTest, ClearThenPutLeavesOneFrame)
{
    auto box = open();
    box.putAll({{1, Value("a")}, {2, Value("b")}});
    EXPECT_EQ(box.clear(), 2u);
    EXPECT_EQ(box.length(), 0u);
    // clear() empties the file and restarts the key counter, so add() hands out 0 again. The
    // comparison with a single frame shows that writing also restarts at the beginning of the
    // file.
    EXPECT_EQ(box.add(Value("x")), 0);
    EXPECT_EQ(readBytes(file()), frameBytes(Frame(0, "x")));
}

TEST_F(BoxTest, AutoIncrementRules)
{
    {
        // add() takes one more than the highest integer key used so far: after 41 comes 42. String
        // keys don't count, and deleting 42 doesn't free it, so the next key is 43.
        auto box = open();
        EXPECT_EQ(box.add(Value("a")), 0);
        EXPECT_EQ(box.add(Value("b")), 1);
        box.put(41, Value("c"));
        EXPECT_EQ(box.add(Value("d")), 42);
        box.put("text", Value("e"));
        box.deleteKey(42);
        EXPECT_EQ(box.add(Value("f")), 43);
        box.deleteKey(43);
        box.close();
    }
    reopen();
    auto box = open();
    // 43 was put and later deleted; its put frame is still in the file.
    EXPECT_EQ(box.add(Value("g")), 44);
    box.clear();
    EXPECT_EQ(box.add(Value("h")), 0);
}

TEST_F(BoxTest, DeletingAbsentKeysWritesNothing)
{
    auto box = open();
    box.putAll({{1, Value(1)}, {3, Value(3)}});
    const auto size = readBytes(file()).size();
    box.deleteKey(2);
    EXPECT_EQ(readBytes(file()).size(), size);
    // Key 2 is absent and gets no frame. The other two deletions are written in the order given, 3
    // before 1, and as they are two frames they go behind a batch mark.
    box.deleteAll({3, 2, 1});
    EXPECT_EQ(readBytes(file()), concat({batchBytes({frameBytes(Frame(1, 1)), frameBytes(Frame(3, 3))}),
                                         batchBytes({frameBytes(Frame::deletion(3)), frameBytes(Frame::deletion(1))})}));
}

TEST_F(BoxTest, ClosedBoxRefusesEverything)
{
    auto box = open();
    box.close();
    EXPECT_NO_THROW(box.close());
    const std::vector<std::function<void()>> calls = {
        [&] { box.get(1); },        [&] { box.put(1, Value(1)); }, [&] { box.length(); },
        [&] { box.deleteKey(1); }, [&] { box.clear(); },          [&] { box.compact(); },
        [&] { box.watch([](const BoxEvent &) {}); }};
    for (const auto &call : calls) {
        try {
            call();
            // ADD_FAILURE() records the failure without leaving the test, so the remaining calls
            // are still tried.
            ADD_FAILURE() << "no error";
        } catch (const YurnError &e) {
            EXPECT_EQ(e.message(), "Box has already been closed.");
        }
    }
}

// ---------------------------------------------------------------- compaction

TEST(CompactionRule, Edges)
{
    struct Case {
        std::size_t entries, deleted;
        bool compact;
    };
    // Compaction needs more than 60 superseded frames and a ratio to the live entries above 0.15.
    // 61/400 is 0.1525 and passes, while 61/407 is 0.1499 and 100/700 is 0.143, so both fail. 60
    // is too few even with one entry, and 61 with no entries passes.
    for (const Case c : {Case{400, 61, true}, Case{400, 60, false}, Case{1, 60, false}, Case{700, 100, false},
                         Case{0, 61, true}, Case{0, 0, false}, Case{407, 61, false}})
        EXPECT_EQ(defaultCompactionStrategy(c.entries, c.deleted), c.compact) << c.entries << "/" << c.deleted;
}

TEST_F(BoxTest, CompactionRewritesLiveFramesInFileOrder)
{
    auto box = open();
    std::vector<std::pair<Key, Value>> entries;
    for (int i = 0; i < 400; ++i)
        entries.emplace_back(i, Value("v" + std::to_string(i)));
    box.putAll(entries);
    for (int i = 0; i < 60; ++i)
        box.put(i, Value("w" + std::to_string(i)));
    EXPECT_EQ(box.raw().deletedEntries(), 60u);
    const auto before = readBytes(file()).size();
    box.put(399, Value("last")); // the 61st superseded frame: 61/400 > 0.15
    EXPECT_EQ(box.raw().deletedEntries(), 0u);
    const auto after = readBytes(file());
    EXPECT_LT(after.size(), before);

    // The new file holds frames 60..398 of the bulk load, then the 60 rewrites, then 399.
    Bytes8 expected;
    // 339 frames, 60 rewrites and the last put make 400 live frames. They are copied in file
    // order, not key order, and the mark in front of the bulk load is not carried over.
    for (int i = 60; i < 399; ++i) {
        const auto f = frameBytes(Frame(i, "v" + std::to_string(i)));
        expected.insert(expected.end(), f.begin(), f.end());
    }
    for (int i = 0; i < 60; ++i) {
        const auto f = frameBytes(Frame(i, "w" + std::to_string(i)));
        expected.insert(expected.end(), f.begin(), f.end());
    }
    const auto last = frameBytes(Frame(399, "last"));
    expected.insert(expected.end(), last.begin(), last.end());
    EXPECT_EQ(after, expected);

    // Appends after the compaction land at the end of the new file, and the
    // offsets are right: a second compaction copies the right bytes.
    box.put(1000, Value("new"));
    // Deletes keys 100 to 160. The 61st deletion leaves 340 entries, and 61/340 is about 0.18, so
    // it sets off the second compaction. Reopening then rebuilds the box from that file, which
    // would fail or give wrong values if the offsets were off.
    for (int i = 0; i < 61; ++i)
        box.deleteKey(i + 100);
    box.close();
    reopen();
    auto again = open();
    EXPECT_EQ(again.length(), 401u - 61u);
    EXPECT_EQ(again.get(1000), Value("new"));
    EXPECT_EQ(again.get(0), Value("w0"));
    EXPECT_EQ(again.get(399), Value("last"));
}

TEST_F(BoxTest, EmptyBoxCompactsToEmptyFile)
{
    auto box = open();
    // The first 60 deletions stay at the limit and compact nothing. The last one passes it with no
    // live frame left to copy, so the deletion frames disappear as well and the file has no bytes.
    for (int i = 0; i < 61; ++i)
        box.put(i, Value(i));
    for (int i = 0; i < 61; ++i)
        box.deleteKey(i); // 61 superseded with 0 entries left
    EXPECT_TRUE(readBytes(file()).empty());
}
