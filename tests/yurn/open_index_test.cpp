// Opening as an index pass: values stay encoded until first read, every frame's coding
// is checked at opening all the same, and encoded values survive compaction, failed
// writes, clearing and reopening.
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

#include "binary/binary_writer_impl.h"
#include "binary/value_scan.h"
#include "box/keystore.h"
#include "crypto/crc32.h"
#include "engine_test_support.h"

using namespace yurn;
using namespace yurn::test;
using Bytes8 = std::vector<std::uint8_t>;

namespace {

// The Note record again, declared with the field layout, so that the opening walks its
// fields instead of decoding it.
class FieldNoteAdapter : public NoteAdapter {
public:
    using NoteAdapter::NoteAdapter;
    // Everything else is inherited, so the two adapters differ in this answer alone.
    bool fieldLayout() const override { return true; }
};

// Builds a whole frame by hand: four bytes of length, a zero byte and the four-byte key, the
// payload, then the checksum. This lets a test give a frame a valid checksum around a payload that
// the writer would not produce.
Bytes8 frameOf(std::uint32_t key, const Bytes8 &payload)
{
    Bytes8 f(4, 0);
    f.push_back(0);
    for (int i = 0; i < 4; ++i)
        f.push_back(static_cast<std::uint8_t>(key >> (8 * i)));
    f.insert(f.end(), payload.begin(), payload.end());
    // The length counts itself and the checksum still to come. A two-byte payload makes 4 + 1 + 4
    // + 2 = 11 bytes so far, so 15 is stored.
    const auto length = static_cast<std::uint32_t>(f.size() + 4);
    std::memcpy(f.data(), &length, 4);
    // The checksum covers the length field too, so it can be computed only once the length is in
    // place.
    const std::uint32_t crc = crc32(f.data(), f.size());
    for (int i = 0; i < 4; ++i)
        f.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
    return f;
}

// Lowest byte first: 50 becomes 50, 0, 0, 0.
Bytes8 u32(std::uint32_t v) { return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)}; }

// Copies the raw bytes, so NaN and infinity go in unchanged.
Bytes8 f64(double d)
{
    Bytes8 b(8);
    std::memcpy(b.data(), &d, 8);
    return b;
}

Bytes8 join(std::initializer_list<Bytes8> parts)
{
    Bytes8 out;
    for (const auto &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The parameter picks the adapter: true for the one declaring a field layout, false for the plain
// one. Every TEST_P here runs with both.
class OpenIndexTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { fresh(); }
    // Stands for a restart of the program: a new engine with nothing in memory, on the same
    // directory and environment. Tests that go on to read what they wrote close the box first.
    void fresh()
    {
        engine = std::make_unique<YurnImpl>();
        engine->setEnv(env);
        if (GetParam())
            engine->registerAdapter(std::make_shared<FieldNoteAdapter>());
        else
            engine->registerAdapter(std::make_shared<NoteAdapter>());
        engine->setErrorHook([](const std::string &, const std::string &) {});
    }
    Box<Value> open() { return engine->openBox("box", dir.path()); }
    std::string file() const { return dir.file("box.yurn"); }
    // Walks the index nodes directly, because reading the values through the box would decode them
    // and change the count.
    static std::size_t encodedFrames(Box<Value> &box)
    {
        std::size_t n = 0;
        for (auto *node = box.raw().keystore().store().first(); node; node = IndexableSkipList::next(node))
            n += node->frame.isEncoded();
        return n;
    }
    // Notes under keys 0..n-1, each holding a child, put one batch at a time.
    void putNotes(int n)
    {
        auto box = open();
        std::vector<std::pair<Key, Value>> all;
        for (int i = 0; i < n; ++i) {
            auto note = makeNote("note " + std::to_string(i), i * 1.5);
            note->children.push_back(makeNote("child", i));
            all.emplace_back(Key(std::int64_t(i)), Value::object(note));
        }
        box.raw().putAll(std::move(all));
        box.close();
    }

    // Kept outside the engine, so the fault hooks a test sets stay in force when the engine is
    // replaced.
    std::shared_ptr<FaultyEnv> env = std::make_shared<FaultyEnv>();
    TempDir dir;
    std::unique_ptr<YurnImpl> engine;
};

} // namespace

TEST_P(OpenIndexTest, ValuesAreDecodedOnFirstReadAndThenBoundToTheirKey)
{
    putNotes(20);
    fresh();
    auto box = open();
    EXPECT_EQ(box.length(), 20u);
    EXPECT_EQ(encodedFrames(box), 20u);

    const Value first = box.get(std::int64_t(7));
    auto note = first.asObject<Note>();
    EXPECT_EQ(note->name, "note 7");
    // putNotes gives note i the amount i * 1.5, so note 7 has 10.5.
    EXPECT_EQ(note->amount, 10.5);
    ASSERT_EQ(note->children.size(), 1u);
    EXPECT_EQ(note->children[0]->name, "child");
    // One read decodes one record and leaves the other 19 alone.
    EXPECT_EQ(encodedFrames(box), 19u);
    // The same object on every later read, bound to its box and key.
    EXPECT_EQ(box.get(std::int64_t(7)).asObject<Note>(), note);
    EXPECT_TRUE(note->isInBox());
    note->name = "renamed";
    note->save();
    // With the keys 0 to 19, position 3 is key 3. Reading by position decodes as well, which
    // brings the count to 18.
    EXPECT_EQ(box.getAt(3).asObject<Note>()->name, "note 3");
    EXPECT_EQ(encodedFrames(box), 18u);

    std::size_t visited = 0;
    box.raw().forEach([&](const Key &, const Value &v) {
        visited += v.isObject();
        return true;
    });
    EXPECT_EQ(visited, 20u);
    // The walk hands out values, so it has decoded the 18 that were left.
    EXPECT_EQ(encodedFrames(box), 0u);
    box.close();

    fresh();
    auto again = open();
    EXPECT_EQ(again.get(std::int64_t(7)).asObject<Note>()->name, "renamed");
}

TEST_P(OpenIndexTest, EncodedValuesSurviveCompactionOverwritesAndDeletions)
{
    putNotes(200);
    fresh();
    {
        auto box = open();
        // Overwrite and delete enough keys for the compaction rule, without reading the rest.
        for (int i = 0; i < 100; i += 2)
            box.put(std::int64_t(i), Value("plain " + std::to_string(i)));
        std::vector<Key> gone;
        for (int i = 100; i < 140; ++i)
            gone.emplace_back(std::int64_t(i));
        box.deleteAll(gone);
        // The overwrites and deletions leave dead entries behind, so a count of zero shows that a
        // compaction ran.
        EXPECT_EQ(box.raw().deletedEntries(), 0u) << "the rule should have compacted the box";
        // The compaction must carry over records that nobody has read without decoding them. Of
        // the 200 notes, 50 were overwritten and 40 deleted, which leaves 110 untouched.
        EXPECT_GT(encodedFrames(box), 0u);
        // The untouched notes are decoded only now, after the compaction, so this fails if their
        // frames no longer lead to the right bytes.
        for (int i = 0; i < 200; ++i) {
            const Value v = box.get(std::int64_t(i));
            if (i < 100 && i % 2 == 0)
                EXPECT_EQ(v, Value("plain " + std::to_string(i)));
            else if (i >= 100 && i < 140)
                EXPECT_TRUE(v.isNull());
            else
                EXPECT_EQ(v.asObject<Note>()->name, "note " + std::to_string(i));
        }
        box.close();
    }
    fresh();
    auto box = open();
    // 200 keys less the 40 deleted; overwriting does not change the number.
    EXPECT_EQ(box.length(), 160u);
    EXPECT_EQ(box.get(std::int64_t(199)).asObject<Note>()->children.at(0)->amount, 199);
}

TEST_P(OpenIndexTest, FailedWriteOverAnEncodedValuePutsItBack)
{
    putNotes(5);
    fresh();
    {
        auto box = open();
        // The put's write fails and its tail cannot be cut, so the box writes what it put
        // back into memory again: the encoded value, as the bytes it was read from.
        int writes = 0;
        // Only the first write fails. The second, which puts the old value back, must get through.
        env->beforeWrite = [&](const std::string &p) {
            if (writes++ == 0)
                injectedFault(p);
        };
        env->beforeTruncate = [&](const std::string &p) { injectedFault(p); };
        EXPECT_THROW(box.put(std::int64_t(2), Value("lost")), FileError);
        // One write for the failed put and one for the restored value.
        EXPECT_EQ(writes, 2);
        env->beforeWrite = nullptr;
        env->beforeTruncate = nullptr;
        EXPECT_EQ(box.get(std::int64_t(2)).asObject<Note>()->name, "note 2");
        box.put(std::int64_t(9), Value("after"));
        box.close();
    }
    fresh();
    auto box = open();
    // This time the value comes from the file alone, so the restored record must have been written
    // there in a readable form.
    EXPECT_EQ(box.get(std::int64_t(2)).asObject<Note>()->name, "note 2");
    EXPECT_EQ(box.get(std::int64_t(9)), Value("after"));
}

TEST_P(OpenIndexTest, ClearingDropsEncodedValues)
{
    putNotes(10);
    fresh();
    auto box = open();
    // The result is the number of entries removed, counted without any of them having been read.
    EXPECT_EQ(box.clear(), 10u);
    std::size_t inFile = 0;
    for (auto *n = box.raw().keystore().store().first(); n; n = IndexableSkipList::next(n))
        inFile += n->frame.isEncoded();
    EXPECT_EQ(inFile, 0u);
    box.put(std::int64_t(1), Value("one"));
    EXPECT_EQ(box.get(std::int64_t(1)), Value("one"));
}

// Frames whose checksum holds but whose value this version cannot read: the opening
// refuses each of them before anything is read or changed.
TEST_P(OpenIndexTest, EveryUnreadableCodingStopsTheOpening)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The reason is only a part of the expected message, looked for with find(), so the rest of
    // the wording may change.
    struct Case {
        const char *name;
        Bytes8 payload;
        const char *reason;
    };
    // The count 0x20000000 is chosen for its size: times eight bytes per double it makes 2^32,
    // which wraps to 0 in 32 bits and would slip past a length check done in that width.
    const std::vector<Case> cases = {
        {"unknown type", {200, 1}, "unknown typeId: 200"},
        {"unknown type in a list", join({{10}, u32(2), {0}, {201}}), "unknown typeId: 201"},
        {"text longer than the frame", join({{4}, u32(50), {'a', 'b'}}), "Not enough bytes"},
        {"text that is not UTF-8", join({{4}, u32(2), {0xC3, 0x28}}), "UTF-8"},
        {"integer that is not finite", join({{1}, f64(nan)}), "not finite"},
        {"integer list with infinity", join({{6}, u32(1), f64(INFINITY)}), "not finite"},
        {"list count beyond the frame", join({{10}, u32(1000)}), "Not enough bytes"},
        {"double list count beyond the frame", join({{7}, u32(0x20000000)}), "Not enough bytes"},
        {"map missing its last value", join({{11}, u32(1), {3, 1}}), "Not enough bytes"},
        {"date far beyond the range", join({{18}, f64(1e300), {1}}), "outside valid range"},
        {"big integer with a letter", {17, 2, '1', 'x'}, "BigInt"},
        {"reference list with a bad key", join({{12}, u32(1), {1, 'b'}, {7}}), "key type"},
        {"record field beyond the frame", {37, 2, 0, 4}, "Not enough bytes"},
        {"record field of an unknown type", {37, 1, 0, 250}, "unknown typeId: 250"},
    };
    for (const Case &c : cases) {
        // A good frame comes first, so the opening has to get past a readable record before it
        // meets the bad one.
        const Bytes8 bytes = join({frameOf(0, {4, 1, 0, 0, 0, 'k'}), frameOf(1, c.payload)});
        writeBytes(file(), bytes);
        fresh();
        try {
            open();
            // Reached only when the opening did not throw. An exception of another type is not
            // caught below and fails the test too.
            ADD_FAILURE() << c.name << " opened";
        } catch (const UndecodableFrameError &e) {
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << c.name << ": " << e.reason();
        }
        // A refused opening must not cut or repair the file, so its bytes are compared whole.
        EXPECT_EQ(readBytes(file()), bytes) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, OpenIndexTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "FieldLayout" : "OwnLayout"; });

// The scan steps over a value without building it, so it must agree with the writer on where each
// kind of value ends. An error here would misjudge whatever follows the value.
TEST(ValueScan, EndsWhereTheReaderEnds)
{
    YurnImpl engine;
    engine.registerAdapter(std::make_shared<FieldNoteAdapter>());
    // Text outside ASCII takes more bytes than it has characters, which shows up a length counted
    // in the wrong unit.
    auto note = makeNote("نام", 2);
    note->children.push_back(makeNote("child"));
    ValueMap map;
    map.set(Value("a"), Value(IntList{1, 2}));
    map.set(Value(3), Value(DateTime::utc(1000)));
    const std::vector<Value> values = {
        Value(), Value(42), Value(2.5), Value(true), Value("متن"), Value(Bytes{1, 2, 3}),
        Value(IntList{4, 5}), Value(DoubleList{0.5}), Value(BoolList{true, false}), Value(StringList{"x", "یک"}),
        Value(List{Value(1), Value("a")}), Value(std::move(map)), Value(DateTimeWithoutTZ{5000}),
        Value(BigInt::parse("-123")), Value::object(note),
    };
    for (const Value &v : values) {
        BinaryWriterImpl w(&engine);
        w.write(v);
        w.writeByte(99); // what follows the value is not its business
        ValueScan scan(w.toBytes().data(), w.size(), &engine);
        // The scan starts at offset 0 and returns the offset just past the value. The extra byte
        // is the last one written, so the value ends at size() - 1.
        EXPECT_EQ(scan.value(0), w.size() - 1) << v.toString();
    }
}
