// Crafted and damaged box files: deep nesting, huge maps, values the reader would
// refuse, undecodable frames, damage in the middle, the kept copies of damaged files.
#include <cstring>
#include <gtest/gtest.h>
#include <random>

#include "backend/frame_helper.h"
#include "binary/binary_reader_impl.h"
#include "binary/binary_writer_impl.h"
#include "crypto/crc32.h"
#include "engine_test_support.h"

using namespace yurn;
using namespace yurn::test;
using Bytes8 = std::vector<std::uint8_t>;

namespace {

// Coded by the engine's own writer, so the result is a whole frame that the tests can join to
// others, cut short or corrupt. The registry may stay null for the text values framed here.
Bytes8 frameBytes(const Frame &f, const TypeRegistry *reg = nullptr)
{
    BinaryWriterImpl w(reg);
    w.writeFrame(f);
    auto b = w.toBytes();
    return {b.begin(), b.end()};
}

void append(Bytes8 &to, const Bytes8 &more) { to.insert(to.end(), more.begin(), more.end()); }

// Concatenates the parts in the order given, so the offset of a frame in the result is the sum of
// the sizes before it.
Bytes8 join(std::initializer_list<Bytes8> parts)
{
    Bytes8 out;
    for (const Bytes8 &p : parts)
        append(out, p);
    return out;
}

// A frame under the integer key `key` whose value is `payload` as it stands, with a
// right length and checksum.
Bytes8 rawFrame(std::uint32_t key, const Bytes8 &payload)
{
    // The first four bytes are held open for the length, which is known only once the payload is
    // in. After them come the key type 0 for an integer key and the key itself, lowest byte first.
    Bytes8 f(4, 0);
    f.push_back(0);
    for (int i = 0; i < 4; ++i)
        f.push_back(static_cast<std::uint8_t>(key >> (8 * i)));
    append(f, payload);
    // The length counts the whole frame, its own four bytes and the checksum included. The payload
    // {200, 1, 2, 3} gives 4 + 1 + 4 + 4 = 13 bytes, and 17 with the checksum.
    const auto length = static_cast<std::uint32_t>(f.size() + 4);
    std::memcpy(f.data(), &length, 4);
    // The checksum runs over the length too, so the length must be in place before this line.
    // Because it holds, the reader cannot take such a frame for damage and has to judge its
    // payload.
    const std::uint32_t crc = crc32(f.data(), f.size());
    for (int i = 0; i < 4; ++i)
        f.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
    return f;
}

// `depth` lists, each holding the next; the innermost holds null.
Bytes8 nestedLists(std::size_t depth)
{
    Bytes8 p;
    // A level costs five bytes, the list type 10 and a count of 1, and the innermost null costs
    // one. A depth of 50,000 therefore gives 250,001 bytes.
    p.reserve(depth * 5 + 1);
    for (std::size_t i = 0; i < depth; ++i)
        append(p, {10, 1, 0, 0, 0});
    p.push_back(0);
    return p;
}

// Builds from the inside out: it starts with null and wraps the value so far in a one-element
// list, `depth` times. Depth 0 gives plain null, and the moves keep the inner levels from being
// copied again at each step.
Value nestedValue(std::size_t depth)
{
    Value v;
    for (std::size_t i = 0; i < depth; ++i) {
        List l;
        l.push_back(std::move(v));
        v = Value(std::move(l));
    }
    return v;
}

// A temporary folder with an engine whose error and damage hooks record what an opening reports.
// Tests write bytes to file(), call open() and then look at the recorded reports, the file and the
// kept copies.
class DamageTest : public ::testing::Test {
protected:
    void SetUp() override { fresh(); }
    // Starts over with a new engine on the same folder. The next open() must read the file again
    // instead of meeting a box still in memory, and the emptied lists make later checks speak of
    // that opening alone. The adapter and the hooks belong to one engine, so they are set again.
    void fresh()
    {
        errors.clear();
        damages.clear();
        engine = std::make_unique<YurnImpl>();
        engine->registerAdapter(std::make_shared<NoteAdapter>());
        engine->setErrorHook([this](const std::string &t, const std::string &m) { errors.push_back(t + ": " + m); });
        engine->setDamageHook([this](const DamageReport &r) { damages.push_back(r); });
    }
    Box<Value> open() { return engine->openBox("box", dir.path()); }
    std::string file() const { return dir.file("box.yurn"); }
    // The names of the kept copies in the folder, for any box. A directory is listed in no fixed
    // order, so they are sorted to be comparable with an expected list.
    std::vector<std::string> copies() const
    {
        std::vector<std::string> out;
        for (const auto &e : std::filesystem::directory_iterator(dir.path()))
            if (e.path().filename().string().find(".corrupted_") != std::string::npos)
                out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // 50 records under keys 0..49, as a box writes them.
    Bytes8 fiftyRecords(std::vector<std::size_t> *starts = nullptr) { return records(50, starts); }
    Bytes8 records(std::uint32_t count, std::vector<std::size_t> *starts = nullptr) { return orderFrames(count, starts); }

    // Declared before the engine and so destroyed after it: the folder is still there while the
    // engine is taken down.
    TempDir dir;
    std::unique_ptr<YurnImpl> engine;
    std::vector<std::string> errors;
    std::vector<DamageReport> damages;
};

} // namespace

// ---------------------------------------------------------------- nesting

TEST_F(DamageTest, DeeplyNestedFrameFailsTheOpeningWithoutCrashing)
{
    Bytes8 bytes = frameBytes(Frame(1, "kept"));
    // The nested frame starts where the first one ends, and that is the offset the error has to
    // report.
    const std::size_t deepAt = bytes.size();
    // The frame has a right length and checksum, so the refusal must come from the nesting cap and
    // not from the search for damage.
    append(bytes, rawFrame(2, nestedLists(50000)));
    writeBytes(file(), bytes);
    try {
        open();
        FAIL() << "a frame nested 50,000 levels deep opened";
    } catch (const UndecodableFrameError &e) {
        EXPECT_EQ(e.offset(), deepAt);
        EXPECT_NE(e.reason().find("nested more than 256"), std::string::npos) << e.reason();
    }
    // An undecodable frame is not treated as damage: the file stays byte for byte as it was, and
    // no copy is made of it.
    EXPECT_EQ(readBytes(file()), bytes);
    EXPECT_TRUE(copies().empty());
}

TEST_F(DamageTest, NestingUpToTheCapRoundTripsAndBeyondItIsRefusedAtThePut)
{
    {
        auto box = open();
        // The innermost null counts as a level, so one list less than the cap reaches it exactly.
        box.put(1, nestedValue(BinaryReaderImpl::kMaxNesting - 1)); // with the innermost null: the cap
        const auto size = readBytes(file()).size();
        // One list more than the accepted value, which together with the null is one level beyond
        // the cap.
        EXPECT_THROW(box.put(2, nestedValue(BinaryReaderImpl::kMaxNesting)), std::invalid_argument);
        // ThreadSanitizer's shadow call stack cannot follow the destruction of a value
        // thousands of levels deep (the test's own value, not the engine), so under it
        // the far-over case stays a few levels beyond the cap.
#if defined(__SANITIZE_THREAD__)
        constexpr int farOver = BinaryReaderImpl::kMaxNesting + 64;
#else
        constexpr int farOver = 5000;
#endif
        EXPECT_THROW(box.put(2, nestedValue(farOver)), std::invalid_argument);
        // The size was taken after the accepted put, so this shows that neither refused put left
        // bytes in the file.
        EXPECT_EQ(readBytes(file()).size(), size);
        EXPECT_FALSE(box.containsKey(2));
        box.close();
    }
    // A new engine has to decode the value from the file, which shows that the writer and the
    // reader agree on where the cap lies.
    fresh();
    auto box = open();
    EXPECT_EQ(box.get(1), nestedValue(BinaryReaderImpl::kMaxNesting - 1));
    EXPECT_TRUE(damages.empty());
}

// ---------------------------------------------------------------- maps

TEST_F(DamageTest, HugeMapFrameOpensWithItsEntriesInOrder)
{
    // 100,000 entries, the last key repeated: a repeated key keeps its first place
    // and takes the later value.
    constexpr std::uint32_t n = 100000;
    // Type 11 opens a map and is followed by its entry count, lowest byte first. The count
    // includes the repeated key: 100,001 is written as A1 86 01 00.
    Bytes8 payload{11};
    for (int i = 0; i < 4; ++i)
        payload.push_back(static_cast<std::uint8_t>((n + 1) >> (8 * i)));
    // Appends one integer as the format stores it: type 1 and then the eight bytes of a binary64.
    // An entry is two of these, the key before the value.
    auto number = [&](double d) {
        payload.push_back(1);
        Bytes8 b(8);
        std::memcpy(b.data(), &d, 8);
        append(payload, b);
    };
    for (std::uint32_t i = 0; i < n; ++i) {
        number(i);
        number(i * 2.0);
    }
    // The repeated entry. Key 7 first came with the value 14 and now comes with -1.
    number(7);
    number(-1);
    writeBytes(file(), rawFrame(1, payload));
    auto box = open();
    const Value held = box.get(1);
    const ValueMap &m = held.asMap();
    // 100,001 entries were stored but one key came twice, so 100,000 remain. The later lookups
    // index into the map and need this size, hence the assertion that ends the test.
    ASSERT_EQ(m.size(), n);
    // Key 7 still stands at position 7, where it first appeared, and not at the end where it was
    // repeated.
    EXPECT_EQ(m.keyAt(7), Value(7));
    EXPECT_EQ(m.at(Value(7)), Value(-1));
    EXPECT_EQ(m.at(Value(99999)), Value(199998));
    EXPECT_EQ(m.keyAt(n - 1), Value(n - 1));
    EXPECT_EQ(m.find(Value(n)), nullptr);
}

TEST(ValueMapIndex, LookupsReplaceAndRemoveAcrossTheIndexThreshold)
{
    ValueMap m;
    // Two interleaved runs of keys: the integer i lands at position 2i and the text "k" + i at 2i
    // + 1. The position checks below rest on this.
    for (int i = 0; i < 1000; ++i) {
        m.set(Value(i), Value(i));
        m.set(Value("k" + std::to_string(i)), Value(-i));
    }
    // Replacing a value adds no entry and moves none, so the size stays 2,000 and key 3 stays at
    // position 6.
    m.set(Value(3), Value("three"));
    EXPECT_EQ(m.size(), 2000u);
    EXPECT_EQ(m.at(Value(3)), Value("three"));
    EXPECT_EQ(m.keyAt(6), Value(3));
    EXPECT_TRUE(m.remove(Value("k0")));
    EXPECT_FALSE(m.remove(Value("k0")));
    // "k0" stood at position 1. Its removal moves the later entries down by one, so the integer 1
    // goes from position 2 to position 1.
    EXPECT_EQ(m.keyAt(1), Value(1));
    EXPECT_EQ(m.at(Value("k999")), Value(-999));
    // Removes the integer keys one at a time, shifting the text keys behind them again and again.
    // What is left is "k1" to "k999", 999 entries, and a lookup must still find them at their new
    // positions.
    for (int i = 0; i < 1000; ++i)
        m.remove(Value(i));
    EXPECT_EQ(m.size(), 999u);
    EXPECT_EQ(m.at(Value("k500")), Value(-500));
    // The copy has to answer lookups by itself, not merely compare equal to its source.
    ValueMap copy = m;
    EXPECT_EQ(copy, m);
    EXPECT_EQ(copy.at(Value("k1")), Value(-1));
    // Equal numbers of different kinds stay different keys; 0.0 and -0.0 are one key.
    ValueMap kinds;
    for (int i = 0; i < 40; ++i)
        kinds.set(Value(i), Value(1));
    kinds.set(Value(1.0), Value(2));
    kinds.set(Value(0.0), Value(3));
    kinds.set(Value(-0.0), Value(4));
    // The integers 0 to 39 make 40 keys, and the doubles 1.0 and 0.0 add two. Setting -0.0 adds
    // none but replaces the value 3 under 0.0 with 4.
    EXPECT_EQ(kinds.size(), 42u);
    EXPECT_EQ(kinds.at(Value(1)), Value(1));
    EXPECT_EQ(kinds.at(Value(0.0)), Value(4));
}

// ---------------------------------------------------------------- values the reader refuses

TEST_F(DamageTest, DateTimesOutsideTheStoredRangeAreRefusedAtThePut)
{
    // The last accepted instant in microseconds, 8.64e18. It still fits a signed 64-bit integer,
    // which ends near 9.22e18, so the cases a millisecond beyond it can be formed without
    // overflow.
    constexpr std::int64_t maxUs = 8640000000000000LL * 1000;
    struct Case {
        const char *name;
        Value value;
        bool accepted;
    };
    // Both ends of the range are accepted, and one millisecond outside is refused. The list case
    // shows that the check also reaches values inside a container.
    const std::vector<Case> cases = {
        {"utc at the end", Value(DateTime::utc(maxUs)), true},
        {"local at the start", Value(DateTime::local(-maxUs)), true},
        {"without zone at the end", Value(DateTimeWithoutTZ{maxUs}), true},
        {"utc a millisecond late", Value(DateTime::utc(maxUs + 1000)), false},
        {"local a millisecond early", Value(DateTime::local(-maxUs - 1000)), false},
        {"without zone beyond", Value(DateTimeWithoutTZ{maxUs + 1000}), false},
        {"utc at the integer limit", Value(DateTime::utc(std::numeric_limits<std::int64_t>::max())), false},
        {"in a list", Value(List{Value(DateTime::utc(-maxUs - 1000))}), false},
    };
    {
        auto box = open();
        for (std::size_t i = 0; i < cases.size(); ++i) {
            // Taken anew before each put, since the accepted cases make the file grow in between.
            const auto size = readBytes(file()).size();
            if (cases[i].accepted) {
                EXPECT_NO_THROW(box.put(static_cast<std::int64_t>(i), cases[i].value)) << cases[i].name;
            } else {
                EXPECT_THROW(box.put(static_cast<std::int64_t>(i), cases[i].value), std::out_of_range)
                    << cases[i].name;
                EXPECT_EQ(readBytes(file()).size(), size) << cases[i].name;
            }
        }
        box.close();
    }
    fresh();
    auto box = open();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The index of a case is its key, so a refused case must be missing after the reopening
        // while the accepted ones around it are present.
        EXPECT_EQ(box.containsKey(static_cast<std::int64_t>(i)), cases[i].accepted) << cases[i].name;
        if (cases[i].accepted)
            EXPECT_EQ(box.get(static_cast<std::int64_t>(i)), cases[i].value) << cases[i].name;
    }
    EXPECT_TRUE(damages.empty());
}

namespace {

// Random values of every kind, some of them beyond what the format holds.
class ValueMaker {
public:
    // The generator's sequence is fixed by the seed, so a failing run can be repeated.
    explicit ValueMaker(std::uint32_t seed) : rng_(seed) {}

    Value make(int depth = 0)
    {
        // Kinds 14 to 16 are the list, the map and the deep nesting. From depth 4 on they are not
        // drawn, which ends the recursion: containers made here stand at depths 0 to 3 and their
        // innermost elements at 4.
        const int kind = static_cast<int>(rng_() % (depth > 3 ? 14 : 17));
        switch (kind) {
        case 0:
            return Value();
        case 1: // integers the binary64 coding holds exactly
            // Gives the range from -2^53 to 2^53 - 1. Integers further out may have no exact
            // binary64 form and could come back changed.
            return Value(static_cast<std::int64_t>(rng_() % (1ULL << 54)) - (1LL << 53));
        case 2: {
            double d;
            // Takes any bit pattern, infinities and subnormal numbers included, but draws again on
            // NaN, which does not compare equal to itself and so cannot be checked by equality.
            do {
                const std::uint64_t bits = rng_();
                std::memcpy(&d, &bits, 8);
            } while (std::isnan(d));
            return Value(d);
        }
        case 3:
            return Value(rng_() % 2 == 0);
        case 4:
            return Value(text());
        case 5: {
            Bytes b(rng_() % 40);
            for (auto &x : b)
                x = static_cast<std::uint8_t>(rng_());
            return Value(b);
        }
        case 6: {
            IntList l(rng_() % 6);
            for (auto &x : l)
                x = static_cast<std::int64_t>(rng_() % 100000) - 50000;
            return Value(l);
        }
        case 7:
            return Value(DoubleList{0.5, -1e300, 3.0});
        case 8:
            return Value(BoolList{true, false, true});
        case 9:
            return Value(StringList{text(), text()});
        case 10: // whole milliseconds, sometimes beyond the range
            return Value(DateTime{millis() * 1000, rng_() % 2 == 0});
        case 11:
            return Value(DateTimeWithoutTZ{millis() * 1000});
        case 12: { // big integers, sometimes longer than 255 digits
            // One to 300 digits, all of them 7, so the number has no leading zero and its length
            // is exactly the length drawn.
            std::string digits(1 + rng_() % 300, '7');
            return Value(BigInt::parse((rng_() % 2 ? "-" : "") + digits));
        }
        case 13: {
            // Amounts are multiples of 0.25 from 0 to 249.75, which binary64 holds exactly, so
            // they can be compared with == after the reopening.
            auto n = makeNote(text(), static_cast<double>(rng_() % 1000) / 4);
            return Value::object(n);
        }
        case 14: {
            List l;
            for (std::size_t i = rng_() % 4; i > 0; --i)
                l.push_back(make(depth + 1));
            return Value(l);
        }
        case 15: {
            // Up to 19 entries are set, but equal keys fall together, so the map may end up
            // smaller than the number drawn.
            ValueMap m;
            for (std::size_t i = rng_() % 20; i > 0; --i)
                m.set(make(depth + 1), make(depth + 1));
            return Value(m);
        }
        default: // deep nesting, sometimes beyond the cap
            // 200 to 299 lists around a null. Inside a list or map the levels of the containers
            // around it come on top.
            return nestedValue(200 + rng_() % 100);
        }
    }

private:
    // Joins zero to three random parts. They include empty text, characters of several bytes and a
    // byte pair that is not valid UTF-8.
    std::string text()
    {
        static const char *parts[] = {"", "a", "سفارش", "\xF0\x9F\x98\x80", "\xC3\x28", "x\0y", "z"};
        std::string s;
        for (std::size_t i = rng_() % 4; i > 0; --i)
            s += parts[rng_() % 7];
        return s;
    }
    // Runs from 1,000 milliseconds before the range to 999 after it. The callers multiply by
    // 1,000, and the product still fits a signed 64-bit integer.
    std::int64_t millis()
    {
        constexpr std::int64_t range = 8640000000000000LL;
        return static_cast<std::int64_t>(rng_() % (2 * range + 2000)) - range - 1000;
    }
    std::mt19937_64 rng_;
};

// Records come back as new objects: they are compared by their text form.
bool sameStored(const Value &a, const Value &b)
{
    // An object matches only another object. The name, the amount and the number of children are
    // compared, not the children themselves.
    if (a.isObject() || b.isObject()) {
        if (!a.isObject() || !b.isObject())
            return false;
        auto x = a.asObject<Note>(), y = b.asObject<Note>();
        return x->name == y->name && x->amount == y->amount && x->children.size() == y->children.size();
    }
    // Checked before the values, so an integer that comes back as a double of the same size counts
    // as a difference.
    if (a.kind() != b.kind())
        return false;
    if (a.kind() == Value::Kind::List) {
        const List &x = a.asList(), &y = b.asList();
        if (x.size() != y.size())
            return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (!sameStored(x[i], y[i]))
                return false;
        return true;
    }
    if (a.kind() == Value::Kind::Map) {
        const ValueMap &x = a.asMap(), &y = b.asMap();
        if (x.size() != y.size())
            return false;
        // Compares entry by entry at the same position, so the order of the entries has to survive
        // the round trip as well as their contents.
        for (std::size_t i = 0; i < x.size(); ++i)
            if (!sameStored(x.keyAt(i), y.keyAt(i)) || !sameStored(x.valueAt(i), y.valueAt(i)))
                return false;
        return true;
    }
    return a == b;
}

} // namespace

TEST_F(DamageTest, WhateverAPutAcceptsReadsBackEqualAfterReopening)
{
    ValueMaker maker(20261214);
    std::vector<std::pair<std::int64_t, Value>> accepted;
    int refused = 0;
    {
        auto box = open();
        for (std::int64_t k = 0; k < 600; ++k) {
            Value v = maker.make();
            try {
                // The value is noted only after the put returns. One that throws therefore never
                // enters the list that the reopened box is checked against.
                box.put(k, v);
                accepted.emplace_back(k, v);
            } catch (const std::exception &) {
                ++refused;
                EXPECT_FALSE(box.containsKey(k));
            }
        }
        box.close();
    }
    // These two bounds keep the test from passing idly: some values must have been refused, and
    // more than half of the 600 accepted.
    EXPECT_GT(refused, 0);
    EXPECT_GT(accepted.size(), 300u);
    fresh();
    auto box = open();
    EXPECT_TRUE(damages.empty());
    // The keys are distinct, so the box must hold exactly as many records as there were accepted
    // puts.
    EXPECT_EQ(box.length(), accepted.size());
    for (const auto &[k, v] : accepted)
        EXPECT_TRUE(sameStored(box.get(k), v)) << "key " << k << ": " << v.toString() << " became "
                                                << box.get(k).toString();
}

// ---------------------------------------------------------------- undecodable frames

TEST_F(DamageTest, FrameOfAnUnknownTypeFailsTheOpeningAndTouchesNothing)
{
    Bytes8 bytes = fiftyRecords();
    const std::size_t at = bytes.size();
    append(bytes, rawFrame(50, {200, 1, 2, 3})); // a record type this version does not know
    // A good frame behind the unknown one. The opening must still fail rather than skip the
    // unknown frame and go on.
    append(bytes, frameBytes(Frame(51, "after")));
    writeBytes(file(), bytes);
    try {
        open();
        FAIL();
    } catch (const UndecodableFrameError &e) {
        EXPECT_EQ(e.offset(), at);
        EXPECT_NE(e.reason().find("unknown typeId: 200"), std::string::npos) << e.reason();
        EXPECT_NE(std::string(e.what()).find(file()), std::string::npos);
    }
    EXPECT_EQ(readBytes(file()), bytes);
    EXPECT_TRUE(copies().empty());
    EXPECT_TRUE(damages.empty());
    // The failed opening must also let go of its lock file, not just leave the data alone.
    EXPECT_FALSE(std::filesystem::exists(dir.file("box.lock")));
}

// ---------------------------------------------------------------- damage in the middle

TEST_F(DamageTest, FlippedByteInTheMiddleCutsOnlyItsRecord)
{
    std::vector<std::size_t> starts;
    Bytes8 bytes = fiftyRecords(&starts);
    Bytes8 damaged = bytes;
    // Byte 20 lies past the nine bytes of length, key type and key, and well before the checksum.
    // The length stays right and the checksum no longer matches.
    damaged[starts[25] + 20] ^= 0x40; // inside the value of record 25
    writeBytes(file(), damaged);
    {
        auto box = open();
        EXPECT_EQ(box.length(), 49u);
        EXPECT_FALSE(box.containsKey(25));
        EXPECT_EQ(box.get(49), Value("order 49" + std::string(40, 'x')));
        ASSERT_EQ(damages.size(), 1u);
        const DamageReport &r = damages[0];
        EXPECT_EQ(r.boxName, "box");
        EXPECT_EQ(r.path, file());
        EXPECT_EQ(r.damagedFrom, starts[25]);
        // The damaged stretch is half-open: it ends where record 26 begins.
        EXPECT_EQ(r.damagedTo, starts[26]);
        // Records 0 to 24 lie before the damage and 26 to 49 behind it: 25 + 24 = 49 kept.
        EXPECT_EQ(r.recordsKept, 49u);
        EXPECT_EQ(r.recordsKeptBehindDamage, 24u);
        EXPECT_EQ(r.recordsCut, 1u);
        // The copy holds the file as it was found, with the flipped byte, so nothing is lost by
        // the cut.
        EXPECT_EQ(readBytes(r.backupPath), damaged);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(r.backupPath), std::string::npos);
        // The file now holds the 49 whole frames; new writes follow them.
        Bytes8 expected(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(starts[25]));
        expected.insert(expected.end(), bytes.begin() + static_cast<std::ptrdiff_t>(starts[26]), bytes.end());
        EXPECT_EQ(readBytes(file()), expected);
        // Appends after the closed gap. Had the engine kept the old end of the file as its write
        // position, the next opening would not find a clean row of frames.
        box.put(25, Value("again"));
        box.close();
    }
    fresh();
    auto box = open();
    // The 49 records kept and the one put again. The absence of reports shows that the cut reached
    // the file and is not repeated.
    EXPECT_EQ(box.length(), 50u);
    EXPECT_EQ(box.get(25), Value("again"));
    EXPECT_TRUE(damages.empty());
}

// A box of many frames has them checked on several threads, a window of frames at a
// time; what the opening finds, and the first frame it stops at, are the same as in a
// box checked in one pass.
TEST_F(DamageTest, LargeBoxesFindDamageWhereSmallOnesDo)
{
    for (const std::uint32_t count : {50u, 6000u, 40000u}) {
        SCOPED_TRACE(count);
        std::vector<std::size_t> starts;
        const Bytes8 bytes = records(count, &starts);
        // The end of the file is added as one more start, so that starts[count] is valid and
        // part(x, count) reaches the last byte.
        starts.push_back(bytes.size());
        const std::uint32_t mid = count / 2;
        // The bytes of the records from `from` up to but not including `to`. Equal bounds give
        // nothing.
        const auto part = [&](std::uint32_t from, std::uint32_t to) {
            return Bytes8(bytes.begin() + static_cast<std::ptrdiff_t>(starts[from]),
                          bytes.begin() + static_cast<std::ptrdiff_t>(starts[to]));
        };
        {
            // A flipped byte inside one value: that record alone is cut.
            Bytes8 damaged = bytes;
            damaged[starts[mid] + 20] ^= 0x40;
            writeBytes(file(), damaged);
            fresh();
            auto box = open();
            EXPECT_EQ(box.length(), count - 1);
            EXPECT_FALSE(box.containsKey(mid));
            EXPECT_EQ(box.get(count - 1), Value("order " + std::to_string(count - 1) + std::string(40, 'x')));
            ASSERT_EQ(damages.size(), 1u);
            EXPECT_EQ(damages[0].damagedFrom, starts[mid]);
            EXPECT_EQ(damages[0].damagedTo, starts[mid + 1]);
            // For 50 records the damaged one is 25, which leaves 50 - 25 - 1 = 24 behind it.
            EXPECT_EQ(damages[0].recordsKeptBehindDamage, count - mid - 1);
            EXPECT_EQ(readBytes(file()), join({part(0, mid), part(mid + 1, count)}));
            box.close();
        }
        {
            // Two frames whose checksums hold but whose types are unknown: the first one
            // stops the opening, and nothing is touched.
            Bytes8 refused = join({part(0, mid), rawFrame(mid, {200, 1}), part(mid + 1, mid + 5),
                                   rawFrame(count + 1, {201, 1}), part(mid + 5, count)});
            writeBytes(file(), refused);
            fresh();
            try {
                open();
                ADD_FAILURE() << "opened";
            } catch (const UndecodableFrameError &e) {
                // The frame of type 201 stands only four records later, so another thread may well
                // meet it first. The error must still name the earlier frame, which starts where
                // the record it replaced did.
                EXPECT_EQ(e.offset(), starts[mid]);
                EXPECT_NE(e.reason().find("unknown typeId: 200"), std::string::npos) << e.reason();
            }
            EXPECT_EQ(readBytes(file()), refused);
            EXPECT_TRUE(damages.empty());
        }
        {
            // A torn last frame is cut; every frame before it is kept.
            writeBytes(file(), Bytes8(bytes.begin(), bytes.end() - 7));
            fresh();
            auto box = open();
            EXPECT_EQ(box.length(), count - 1);
            EXPECT_TRUE(box.containsKey(count - 2));
            ASSERT_EQ(damages.size(), 1u);
            // The seven missing bytes are the checksum and the last three bytes of the value, so
            // the last record is damaged from its start.
            EXPECT_EQ(damages[0].damagedFrom, starts[count - 1]);
            EXPECT_EQ(readBytes(file()), part(0, count - 1));
            box.close();
        }
    }
}

TEST(FindChain, OnlyAChainOfWholeFramesToTheEndIsKept)
{
    Bytes8 a = frameBytes(Frame(1, "one")), b = frameBytes(Frame(2, "two")), c = frameBytes(Frame(3, "three"));
    struct Case {
        const char *name;
        Bytes8 bytes;
        std::size_t bad, expected;
    };
    // Byte 7 lies in the key and byte 9 is the first of the value. The lengths stay intact in both
    // damaged frames, and only their checksums fail.
    Bytes8 badB = b;
    badB[7] ^= 1;
    Bytes8 badC = c;
    badC[9] ^= 1;
    Bytes8 abc = a;
    append(abc, badB);
    append(abc, c);
    // The second `a` is whole but leads into another damaged frame, so it starts no chain that
    // reaches the end. Only the final `b` does.
    Bytes8 twoDamages = a;
    append(twoDamages, badB);
    append(twoDamages, a);
    append(twoDamages, badC);
    append(twoDamages, b);
    // The whole frames end before the torn one, so no chain reaches the end and the answer is the
    // size of the input.
    Bytes8 tornTail = a;
    append(tornTail, badB);
    append(tornTail, Bytes8(c.begin(), c.end() - 2));
    // Read as a length, four of these bytes give 0x07070707, about 118 million, far more than the
    // 40 bytes there are. No position can start a whole frame.
    Bytes8 garbage = a;
    append(garbage, Bytes8(40, 0x07));
    const std::vector<Case> cases = {
        {"whole frame behind", abc, a.size(), a.size() + b.size()},
        {"two damaged frames: behind the last", twoDamages, a.size(), twoDamages.size() - b.size()},
        {"torn tail: nothing", tornTail, a.size(), tornTail.size()},
        {"garbage: nothing", garbage, a.size(), garbage.size()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FrameHelper::findChainToEnd(c.bytes, c.bad), c.expected) << c.name;
}

// ---------------------------------------------------------------- kept copies

TEST_F(DamageTest, FailedCopyOfTheDamagedFileLeavesNoPartialCopyAndCutsNothing)
{
    auto env = std::make_shared<FaultyEnv>();
    // Fails just the sync of a file named with ".part", the copy while it is being made. Syncs of
    // other files go through.
    env->beforeSync = [](const std::string &path) {
        if (path.ends_with(".part"))
            throw FileError("sync failed: " + path + ": No space left on device", ENOSPC);
    };
    engine->setEnv(env);
    Bytes8 bytes = fiftyRecords();
    // Three bytes cannot even hold a frame's length, so the file ends in a torn frame that the
    // opening would want to cut.
    append(bytes, Bytes8{9, 0, 0});
    writeBytes(file(), bytes);
    // With no finished copy the opening has to fail, because cutting the tail would then lose
    // bytes that are kept nowhere else.
    EXPECT_THROW(open(), FileError);
    EXPECT_EQ(readBytes(file()), bytes);
    EXPECT_TRUE(copies().empty());
    for (const auto &e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_FALSE(e.path().string().ends_with(".part")) << e.path();
}

TEST_F(DamageTest, OnlyTheFiveNewestCopiesOfABoxAreKept)
{
    // Six numbered copies of this box in two spellings, with and without ".yurn", followed by
    // copies of two other boxes and a name without a number.
    for (const char *name : {"box.yurn.corrupted_100.bak", "box.corrupted_200.bak", "box.yurn.corrupted_300.bak",
                             "box.corrupted_400.bak", "box.yurn.corrupted_500.bak", "box.yurn.corrupted_600.bak",
                             "other.yurn.corrupted_1.bak", "box2.yurn.corrupted_1.bak", "box.corrupted_x.bak"})
        writeBytes(dir.file(name), {1});
    Bytes8 bytes = frameBytes(Frame(1, "one"));
    // Two stray bytes damage the file, so the opening makes a seventh copy of this box.
    append(bytes, Bytes8{9, 0});
    writeBytes(file(), bytes);
    open();
    ASSERT_EQ(damages.size(), 1u);
    // Drops the folder and the slash, since copies() gives bare names.
    const std::string newest = damages[0].backupPath.substr(dir.path().size() + 1);
    // Of the seven copies, 100 and 200 are gone and five remain, counted across both spellings.
    // The copies of other boxes and the name without a number are neither counted nor removed.
    std::vector<std::string> expected{"box.yurn.corrupted_300.bak", "box.corrupted_400.bak",
                                      "box.yurn.corrupted_500.bak", "box.yurn.corrupted_600.bak", newest,
                                      "box.corrupted_x.bak", "box2.yurn.corrupted_1.bak", "other.yurn.corrupted_1.bak"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(copies(), expected);
}
