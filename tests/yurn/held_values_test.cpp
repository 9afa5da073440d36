// Walking a box's values as it holds them: records not read since the opening come as
// their stored bytes (read field by field, nothing decoded), records read or put since
// as decoded values. And lists of records read field by field say what they passed over.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "binary/binary_writer_impl.h"
#include "binary/encoded_fields.h"
#include "box/held_values.h"
#include "box/keystore.h"
#include "engine_test_support.h"

using namespace yurn;
using namespace yurn::test;

namespace {

constexpr int kNoteByte = 5 + 32; // NoteAdapter's type id, as stored

// A record of the field layout whose last field comes after nested records of the same
// kind, date-times, lists and maps: reading it passes all of them over.
struct Row : YurnObject {
    std::string name;
    std::vector<std::shared_ptr<Row>> children;
};

class RowAdapter : public TypeAdapter<Row> {
public:
    int typeId() const override { return 7; }
    bool fieldLayout() const override { return true; }
    std::shared_ptr<Row> read(BinaryReader &r) override
    {
        auto row = std::make_shared<Row>();
        for (int count = r.readByte(); count > 0; --count) {
            const int field = r.readByte();
            const Value v = r.read();
            if (field == 0)
                for (const Value &c : v.asList())
                    row->children.push_back(c.asObject<Row>());
            else if (field == 6)
                row->name = v.asString();
        }
        return row;
    }
    void write(BinaryWriter &w, const Row &row) override
    {
        w.writeByte(7);
        List children;
        for (const auto &c : row.children)
            children.push_back(Value::object(c));
        const std::pair<int, Value> fields[] = {
            {0, Value(std::move(children))},
            {1, Value(DateTime::local(1700000000000000))},
            {2, Value(DateTimeWithoutTZ{5000})},
            {3, Value(StringList{"a", "bc"})},
            {4, Value(List{})},
            {5, Value(IntList{1, 2, 3})},
            {6, Value(row.name)},
        };
        for (const auto &[number, value] : fields) {
            w.writeByte(number);
            w.write(value);
        }
    }
};

class HeldValuesTest : public ::testing::Test {
protected:
    void SetUp() override { open(); }
    void open()
    {
        notes = Box<Note>();
        engine = std::make_unique<YurnImpl>();
        engine->registerAdapter(std::make_shared<NoteAdapter>());
        notes = engine->openBox<Note>("notes", dir.path());
    }
    bool encoded(const Key &k) const { return notes.raw().keystore().store().find(k)->isEncoded(); }

    // Every key with its note's name as the walk finds it: "bytes:" or "decoded:".
    std::vector<std::string> walk(std::size_t stopAfter = 100)
    {
        std::vector<std::string> seen;
        std::vector<std::uint8_t> scratch;
        forEachHeld(notes.raw(), [&](const Key &key, const HeldValue &asHeld) {
            std::string what = key.toString() + "=";
            const HeldValue held = loadHeld(asHeld, scratch); // its bytes read from the file
            if (asHeld.isStored()) {
                EXPECT_EQ(held.decoded, nullptr);
                EXPECT_EQ(held.encoded[0], kNoteByte);
                EncodedFields f(held.encoded + 1, held.size - 1, held.registry, held.encoded[0]);
                std::string name;
                double amount = 0;
                std::size_t children = 0;
                while (f.next()) {
                    if (f.number() == 0)
                        name = std::string(f.text());
                    else if (f.number() == 1)
                        amount = f.numberValue();
                    else if (f.number() == 2)
                        EXPECT_TRUE(f.forEachRecord([&](EncodedFields &child) {
                            EXPECT_EQ(child.recordType(), kNoteByte);
                            ++children;
                        }));
                }
                EXPECT_EQ(f.end(), held.size - 1); // the fields fill the value
                what += "bytes:" + name + "/" + std::to_string(int(amount)) + "/" + std::to_string(children);
            } else {
                EXPECT_NE(held.decoded, nullptr);
                what += "decoded:" + held.decoded->asObject<Note>()->name;
            }
            seen.push_back(what);
            return seen.size() < stopAfter;
        });
        return seen;
    }

    TempDir dir;
    std::unique_ptr<YurnImpl> engine;
    Box<Note> notes;
};

} // namespace

TEST_F(HeldValuesTest, StoredBytesUntilARecordIsReadOrPut)
{
    auto parent = makeNote("b", 2);
    parent->children = {makeNote("child", 1), makeNote("child", 3)};
    notes.put("a", makeNote("a", 1));
    notes.put("b", parent);
    notes.put("c", makeNote("c", 3));
    // Put in this run: held decoded.
    EXPECT_EQ(walk(), (std::vector<std::string>{"a=decoded:a", "b=decoded:b", "c=decoded:c"}));

    open();
    EXPECT_EQ(walk(), (std::vector<std::string>{"a=bytes:a/1/0", "b=bytes:b/2/2", "c=bytes:c/3/0"}));
    EXPECT_TRUE(encoded("a") && encoded("b") && encoded("c")); // the walk decoded nothing

    ASSERT_EQ(notes.get("b")->children.size(), 2u);
    notes.put("d", makeNote("d", 4));
    EXPECT_EQ(walk(), (std::vector<std::string>{"a=bytes:a/1/0", "b=decoded:b", "c=bytes:c/3/0", "d=decoded:d"}));
    EXPECT_EQ(walk(2).size(), 2u); // stopped by the visit

    // One key as held now.
    HeldValue held;
    std::vector<std::uint8_t> scratch;
    ASSERT_TRUE(heldValue(notes.raw(), "c", held));
    ASSERT_TRUE(held.isStored());
    EXPECT_EQ(loadHeld(held, scratch).encoded[0], kNoteByte);
    EXPECT_EQ(held.decoded, nullptr);
    ASSERT_TRUE(heldValue(notes.raw(), "b", held));
    EXPECT_FALSE(held.isStored());
    ASSERT_TRUE(held.decoded);
    EXPECT_EQ(held.decoded->asObject<Note>()->name, "b");
    EXPECT_FALSE(heldValue(notes.raw(), "missing", held));
    EXPECT_TRUE(encoded("c"));

    notes.close();
    EXPECT_THROW(walk(), YurnError);
    EXPECT_THROW(heldValue(notes.raw(), "c", held), YurnError);
}

// A batch kept in its written bytes is read from the file where it was written; a value
// taken from it and kept stays as it was when the box is then cleared and the same
// bytes' place in the file is written again.
TEST_F(HeldValuesTest, KeptBatchBytesSurviveAClearAndARewriteOfTheirPlace)
{
    open(); // an empty box: nothing held from the file it was opened from
    notes.putAllKeepEncoded({{"k", makeNote("k", 3)}, {"m", makeNote("m", 4)}});
    ASSERT_TRUE(encoded("k"));
    HeldValue kept;
    ASSERT_TRUE(heldValue(notes.raw(), "k", kept));
    ASSERT_TRUE(kept.isStored() && kept.owner);

    notes.clear();
    // Same keys and sizes: written where the first batch was, were the file cut in place.
    notes.putAllKeepEncoded({{"k", makeNote("x", 9)}, {"m", makeNote("y", 8)}});
    const auto note = decodeHeldAs<Note>(kept);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->name, "k");
    EXPECT_EQ(note->amount, 3);
    EXPECT_EQ(notes.get("k")->name, "x");
    notes.close();
    open();
    EXPECT_EQ(notes.get("k")->name, "x");
    EXPECT_EQ(notes.get("m")->name, "y");
}

// A value taken as held may be kept and decoded later: its bytes stay valid through its
// owner whatever the box does meanwhile, and decoding them leaves the box's record alone.
TEST_F(HeldValuesTest, KeptBytesDecodeLaterWithoutTouchingTheBox)
{
    auto parent = makeNote("a", 1);
    parent->children = {makeNote("child", 7)};
    notes.put("a", parent);
    notes.put("b", makeNote("b", 2));
    open();
    // A batch kept in its written bytes: read from the file where it was written.
    notes.putAllKeepEncoded({{"k", makeNote("k", 3)}});
    ASSERT_TRUE(encoded("k"));

    std::map<std::string, HeldValue> kept;
    forEachHeld(notes.raw(), [&](const Key &key, const HeldValue &held) {
        EXPECT_TRUE(held.isStored() && held.owner) << key.toString();
        kept[key.toString()] = held;
        return true;
    });
    ASSERT_EQ(kept.size(), 3u);

    // Decoded as the box would give it, and the box still holds its bytes.
    for (const auto &[key, held] : kept) {
        const auto note = decodeHeldAs<Note>(held);
        ASSERT_TRUE(note);
        EXPECT_FALSE(note->isInBox()) << key;
        EXPECT_TRUE(encoded(key)) << key;
        const auto stored = notes.get(key);
        EXPECT_EQ(note->name, stored->name);
        EXPECT_EQ(note->amount, stored->amount);
        EXPECT_EQ(note->children.size(), stored->children.size());
        EXPECT_NE(note, stored);
    }

    // The box changes every key, is cleared (its file cut while the bytes are held),
    // written, compacted and closed: the kept values still give the records as they were.
    notes.put("a", makeNote("a2", 10));
    notes.deleteKey("b");
    notes.clear();
    EXPECT_EQ(notes.length(), 0u);
    notes.putAllKeepEncoded({{"k", makeNote("k2", 30)}});
    notes.put("a", makeNote("a3", 11));
    notes.compact();
    HeldValue now;
    ASSERT_TRUE(heldValue(notes.raw(), "k", now));
    EXPECT_NE(now.owner, kept["k"].owner) << "another file";
    EXPECT_EQ(decodeHeldAs<Note>(now)->name, "k2");
    notes.close();
    struct Expected {
        const char *key;
        const char *name;
        double amount;
        std::size_t children;
    };
    for (const Expected &e : {Expected{"a", "a", 1, 1}, Expected{"b", "b", 2, 0}, Expected{"k", "k", 3, 0}}) {
        const auto note = decodeHeldAs<Note>(kept[e.key]);
        ASSERT_TRUE(note) << e.key;
        EXPECT_EQ(note->name, e.name);
        EXPECT_EQ(note->amount, e.amount);
        ASSERT_EQ(note->children.size(), e.children);
        if (e.children)
            EXPECT_EQ(note->children[0]->name, "child");
    }
    open(); // the file holds what was written after the clear
    EXPECT_EQ(notes.length(), 2u);
    EXPECT_EQ(notes.get("a")->name, "a3");
    EXPECT_EQ(notes.get("k")->name, "k2");

    // A decoded value gives a copy of itself; bytes that do not decode are refused.
    HeldValue decoded;
    const Value value = Value::object(makeNote("d"));
    decoded.decoded = &value;
    EXPECT_EQ(decodeHeldAs<Note>(decoded)->name, "d");
    EXPECT_EQ(decodeHeldAs<Note>(HeldValue()), nullptr);
    const std::uint8_t unknown[] = {200, 0, 0};
    HeldValue broken{nullptr, unknown, sizeof unknown, engine.get(), nullptr};
    EXPECT_THROW(decodeHeld(broken), YurnError);
}

// Many held values loaded at once give the bytes each gives loaded alone: records of
// many sizes (more than one read's worth of them), rewritten ones lying after the others
// in the file with the old frames between them, decoded ones and ones already loaded
// mixed in, in key order (not the file's).
TEST_F(HeldValuesTest, ManyLoadedAtOnceGiveTheBytesEachGivesAlone)
{
    constexpr int kNotes = 600;
    const auto name = [](int i, int generation) {
        return std::to_string(generation) + ":" + std::string(std::size_t(100 + (i * 37) % 9000), char('a' + i % 26));
    };
    std::vector<std::pair<Key, std::shared_ptr<Note>>> batch;
    for (int i = 0; i < kNotes; ++i)
        batch.emplace_back(Key(std::int64_t((i * 7919) % kNotes)), makeNote(name(i, 1), i));
    notes.putAll(batch);
    for (int i = 0; i < kNotes; i += 5) // written again: their frames come later in the file
        notes.put(Key(std::int64_t(i)), makeNote(name(i, 2), i));
    open();
    notes.get(Key(std::int64_t(3))); // decoded

    std::vector<HeldValue> held;
    std::vector<std::uint8_t> scratch;
    forEachHeld(notes.raw(), [&](const Key &, const HeldValue &v) {
        held.push_back(v);
        return true;
    });
    ASSERT_EQ(held.size(), std::size_t(kNotes));
    std::vector<std::uint8_t> early;
    held[10] = loadHeld(held[10], early); // loaded already

    std::vector<HeldValue> loaded;
    loadHeldMany(held, scratch, loaded);
    ASSERT_EQ(loaded.size(), held.size());
    for (std::size_t k = 0; k < held.size(); ++k) {
        SCOPED_TRACE(k);
        if (k == 3) {
            EXPECT_FALSE(loaded[k].isStored());
            EXPECT_EQ(loaded[k].decoded, held[k].decoded);
            continue;
        }
        ASSERT_FALSE(loaded[k].inFile);
        ASSERT_TRUE(loaded[k].encoded);
        std::vector<std::uint8_t> one;
        const HeldValue alone = loadHeld(held[k], one);
        EXPECT_EQ(std::vector<std::uint8_t>(loaded[k].encoded, loaded[k].encoded + loaded[k].size),
                  std::vector<std::uint8_t>(alone.encoded, alone.encoded + alone.size));
        const auto note = decodeHeldAs<Note>(loaded[k]);
        ASSERT_TRUE(note);
        EXPECT_EQ(note->name, notes.get(Key(std::int64_t(k)))->name);
    }
    EXPECT_EQ(loaded[10].encoded, held[10].encoded); // as it was
    std::vector<HeldValue> none;
    loadHeldMany({}, scratch, none);
    EXPECT_TRUE(none.empty());
}

TEST(EncodedFieldsLists, SayWhenSomethingElseWasPassedOver)
{
    YurnImpl engine;
    engine.registerAdapter(std::make_shared<NoteAdapter>());
    BinaryWriterImpl w(&engine);
    w.writeByte(4);
    w.writeByte(0);
    w.write(Value(List{Value::object(makeNote("x")), Value(std::int64_t(7)), Value::object(makeNote("y"))}));
    w.writeByte(1);
    w.write(Value(List{}));
    w.writeByte(2);
    w.write(Value(std::string("text")));
    w.writeByte(3);
    w.write(Value(List{Value::object(makeNote("z"))}));
    const auto bytes = w.toBytes();

    EncodedFields f(bytes.data(), bytes.size(), &engine);
    EXPECT_EQ(f.recordType(), 0);
    struct Expected {
        int number;
        bool onlyRecords;
        std::vector<std::string> names;
    };
    const std::vector<Expected> expected{{0, false, {"x", "y"}}, {1, true, {}}, {2, false, {}}, {3, true, {"z"}}};
    for (const Expected &e : expected) {
        ASSERT_TRUE(f.next());
        EXPECT_EQ(f.number(), e.number);
        std::vector<std::string> names;
        EXPECT_EQ(f.forEachRecord([&](EncodedFields &note) {
            EXPECT_EQ(note.recordType(), kNoteByte);
            while (note.next())
                if (note.number() == 0)
                    names.emplace_back(note.text());
        }),
                  e.onlyRecords)
            << e.number;
        EXPECT_EQ(names, e.names) << e.number;
    }
    EXPECT_FALSE(f.next());
    EXPECT_EQ(f.end(), bytes.size());
}

TEST(EncodedFieldsSkip, PassesNestedRecordsDatesAndListsOver)
{
    TempDir dir;
    auto rows = [&] {
        auto engine = std::make_unique<YurnImpl>();
        engine->registerAdapter(std::make_shared<RowAdapter>());
        return engine;
    };
    auto leaf = std::make_shared<Row>();
    leaf->name = "leaf";
    auto middle = std::make_shared<Row>();
    middle->name = "middle";
    middle->children = {leaf, leaf};
    auto top = std::make_shared<Row>();
    top->name = "top";
    top->children = {middle, leaf};
    {
        auto engine = rows();
        engine->openBox<Row>("rows", dir.path()).put("r", top);
        engine->closeAll();
    }
    auto engine = rows();
    auto box = engine->openBox<Row>("rows", dir.path());
    std::vector<std::string> names; // each record's last field, read after the others
    std::function<void(EncodedFields &)> read = [&](EncodedFields &f) {
        while (f.next(1 << 0 | 1 << 6)) {
            if (f.number() == 6)
                names.emplace_back(f.text());
            else
                EXPECT_TRUE(f.forEachRecord(read));
        }
    };
    std::vector<std::uint8_t> scratch;
    forEachHeld(box.raw(), [&](const Key &, const HeldValue &asHeld) {
        EXPECT_TRUE(asHeld.isStored());
        const HeldValue held = loadHeld(asHeld, scratch);
        EncodedFields f(held.encoded + 1, held.size - 1, held.registry, held.encoded[0]);
        EXPECT_EQ(f.recordType(), 7 + 32);
        read(f);
        EXPECT_EQ(f.end(), held.size - 1);
        // Passed over without reading a field: the same end.
        EncodedFields whole(held.encoded + 1, held.size - 1, held.registry);
        EXPECT_EQ(whole.end(), held.size - 1);
        return true;
    });
    EXPECT_EQ(names, (std::vector<std::string>{"leaf", "leaf", "middle", "leaf", "top"}));
    EXPECT_EQ(box.get("r")->children[0]->children[1]->name, "leaf");
}
