// Frame and value coding: exact bytes, type choice, round trips and refusals.
#include <cmath>
#include <gtest/gtest.h>

#include "binary/binary_reader_impl.h"
#include "binary/binary_writer_impl.h"
#include "crypto/crc32.h"
#include "engine_test_support.h"
#include "registry/type_registry.h"

using namespace yurn;
using Bytes8 = std::vector<std::uint8_t>;

namespace {

// The registry may be left out when the value is of a built-in type. The result is a copy, so it
// outlives the writer and can be compared with a literal list.
Bytes8 encodeFrame(const Frame &f, const TypeRegistry *reg = nullptr)
{
    BinaryWriterImpl w(reg);
    w.writeFrame(f);
    auto b = w.toBytes();
    return {b.begin(), b.end()};
}

// Gives only the type byte and the payload, without the key, length field and checksum that a
// frame adds.
Bytes8 encodeValue(const Value &v, const TypeRegistry *reg = nullptr)
{
    BinaryWriterImpl w(reg);
    w.write(v);
    auto b = w.toBytes();
    return {b.begin(), b.end()};
}

// Besides returning the value it checks that the reader used up the bytes, so a payload read too
// short fails here even if the value looks right.
Value roundTrip(const Value &v, const TypeRegistry *reg)
{
    const auto bytes = encodeValue(v, reg);
    BinaryReaderImpl r(bytes.data(), bytes.size(), reg);
    Value out = r.read();
    EXPECT_EQ(r.availableBytes(), 0u);
    return out;
}

} // namespace

TEST(FrameCoding, ExampleFramesByteForByte)
{
    // The length field counts the whole frame, itself included, with its low byte first: 4 for the
    // length, 5 for the integer key, 2 for the bool and 4 for the checksum make 15, or 0x0F.
    EXPECT_EQ(encodeFrame(Frame(0, true)),
              (Bytes8{0x0F, 0, 0, 0, 0, 0, 0, 0, 0, 0x03, 0x01, 0x7F, 0x26, 0x55, 0xA4}));
    // A deletion has no value bytes between key and checksum: 4 + 3 + 4 = 11, or 0x0B. The text
    // key is its type 1, a one-byte length and the letter.
    EXPECT_EQ(encodeFrame(Frame::deletion("a")), (Bytes8{0x0B, 0, 0, 0, 0x01, 0x01, 0x61, 0x3C, 0x81, 0x07, 0xBD}));
}

TEST(FrameCoding, ChecksumIsZlibCrc32)
{
    // The customary check input for CRC-32, whose known result is 0xCBF43926.
    const std::string s = "123456789";
    EXPECT_EQ(crc32(reinterpret_cast<const std::uint8_t *>(s.data()), s.size()), 0xCBF43926u);
}

TEST(FrameCoding, ReadFrameGivesKeyValueLengthOffset)
{
    TypeRegistryImpl reg;
    Bytes8 file = encodeFrame(Frame(7, "x"), &reg);
    const Bytes8 second = encodeFrame(Frame::deletion("k"), &reg);
    file.insert(file.end(), second.begin(), second.end());
    BinaryReaderImpl r(file.data(), file.size(), &reg);
    auto a = r.readFrame();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->key, Key(7));
    EXPECT_EQ(a->value, Value("x"));
    EXPECT_EQ(a->offset, 0);
    // The length covers the frame from length field to checksum, here 4 + 5 + 6 + 4 = 19, so the
    // next frame starts at offset 19.
    EXPECT_EQ(*a->length, static_cast<std::int64_t>(file.size() - second.size()));
    auto b = r.readFrame();
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->deleted);
    EXPECT_EQ(b->offset, *a->length);
    // At the end of the bytes readFrame returns nothing instead of throwing, which lets a caller
    // loop until the frames run out.
    EXPECT_FALSE(r.readFrame());
}

TEST(FrameCoding, SpareBytesBeforeChecksumAreSkipped)
{
    // length 4 + key 5 + value 2 + spare 3 + crc 4
    Bytes8 f{18, 0, 0, 0, 0, 1, 0, 0, 0, 3, 1, 0xAA, 0xBB, 0xCC};
    // The checksum covers all that comes before it: the length field, the key, the value and the
    // spare bytes, 14 bytes in all. It is stored with its low byte first.
    const auto c = crc32(f.data(), f.size());
    for (int i = 0; i < 4; ++i)
        f.push_back(static_cast<std::uint8_t>(c >> (8 * i)));
    BinaryReaderImpl r(f.data(), f.size(), nullptr);
    auto frame = r.readFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->value, Value(true));
    // The reader must move on by the frame's length, not stop where the value ends; otherwise the
    // next frame would be looked for in the spare bytes.
    EXPECT_EQ(r.availableBytes(), 0u);
}

TEST(FrameCoding, FrameTextAndEquality)
{
    Frame a(1, "v");
    a.length = 12;
    Frame b = a;
    // Where a frame lies in the file is not part of its identity, so a different offset must
    // change neither equality nor the hash.
    b.offset = 99;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_EQ(a.toString(), "Frame(key: 1, value: v, length: 12, offset: -1)");
    EXPECT_EQ(Frame::deletion("k").toString(), "Frame.deleted(key: k, length: null)");
}

struct TypeByteCase {
    const char *name;
    Value value;
    Bytes8 bytes;
};

TEST(ValueCoding, TypeChoiceAndPayloads)
{
    // Integers are stored as binary64, so 1 becomes 00 … F0 3F. Texts, byte strings and lists have
    // a four-byte count, the big integer a one-byte count. Empty lists keep the type byte of their
    // own kind: 9 for texts, 10 for values.
    const std::vector<TypeByteCase> cases = {
        {"null", Value(), {0}},
        {"int", Value(1), {1, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {"double", Value(2.5), {2, 0, 0, 0, 0, 0, 0, 0x04, 0x40}},
        {"bool false", Value(false), {3, 0}},
        {"text", Value("ab"), {4, 2, 0, 0, 0, 'a', 'b'}},
        {"bytes", Value(Bytes{9, 8}), {5, 2, 0, 0, 0, 9, 8}},
        {"empty text list", Value(StringList{}), {9, 0, 0, 0, 0}},
        {"empty list of values", Value(List{}), {10, 0, 0, 0, 0}},
        {"bool list", Value(BoolList{true, false}), {8, 2, 0, 0, 0, 1, 0}},
        {"text list", Value(StringList{"a"}), {9, 1, 0, 0, 0, 1, 0, 0, 0, 'a'}},
        {"list of values with a null", Value(List{Value(), Value(true)}), {10, 2, 0, 0, 0, 0, 3, 1}},
        {"big integer", Value(BigInt::parse("-12")), {17, 3, '-', '1', '2'}},
    };
    TypeRegistryImpl reg;
    for (const auto &c : cases)
        EXPECT_EQ(encodeValue(c.value, &reg), c.bytes) << c.name;
}

TEST(ValueCoding, MixedListAndMapKeepTypesAndOrder)
{
    TypeRegistryImpl reg;
    const Value mixed(List{Value(1), Value(2.5), Value("t")});
    const auto bytes = encodeValue(mixed, &reg);
    // Items of a mixed list carry their own type bytes. After the list's type and count the first
    // is at 5; the integer takes 1 + 8 bytes, so the next is at 14, and the double takes 9 more,
    // up to 23.
    EXPECT_EQ(bytes[0], 10);
    EXPECT_EQ(bytes[5], 1);
    EXPECT_EQ(bytes[14], 2);
    EXPECT_EQ(bytes[23], 4);
    EXPECT_EQ(roundTrip(mixed, &reg), mixed);

    ValueMap m;
    m.set(Value(3), Value("three"));
    m.set(Value("k"), Value(List{Value(1)}));
    m.set(Value(1), Value());
    const Value back = roundTrip(Value(m), &reg);
    ASSERT_TRUE(back.isMap());
    // The keys must come back in the order they were set, 3, "k", 1, and not sorted.
    EXPECT_EQ(back.asMap().keys(), (std::vector<Value>{Value(3), Value("k"), Value(1)}));
    EXPECT_EQ(back, Value(m));
}

TEST(ValueCoding, TypedListsComeBackTyped)
{
    TypeRegistryImpl reg;
    for (const Value &v : {Value(IntList{1, -2, 3}), Value(DoubleList{0.5, -1}), Value(BoolList{true}),
                           Value(StringList{"x", "یک"}), Value(Bytes{1, 2, 255})}) {
        const Value back = roundTrip(v, &reg);
        // Comparing kinds shows directly when a typed list has turned into a general list of
        // values.
        EXPECT_EQ(back.kind(), v.kind());
        EXPECT_EQ(back, v);
    }
}

TEST(ValueCoding, LargeIntegersRoundToBinary64)
{
    TypeRegistryImpl reg;
    const std::int64_t p53 = std::int64_t{1} << 53;
    // Binary64 has 53 significant bits, so 2^53 + 1 lies halfway between two neighbours and rounds
    // to the even one, 2^53. Powers of two such as 2^53 itself stay exact.
    EXPECT_EQ(roundTrip(Value(p53 + 1), &reg), Value(p53));
    EXPECT_EQ(roundTrip(Value(p53), &reg), Value(p53));
    EXPECT_EQ(roundTrip(Value(-p53), &reg), Value(-p53));
    EXPECT_EQ(roundTrip(Value(IntList{p53 + 1}), &reg), Value(IntList{p53}));
}

TEST(ValueCoding, DateTimesKeepZoneAndDropMicroseconds)
{
    TypeRegistryImpl reg;
    struct Case {
        std::int64_t us;
        std::int64_t expectedUs;
    };
    // Times are cut to whole milliseconds towards the past, not towards zero: 1500 µs becomes
    // 1000, while -500 µs becomes -1000.
    for (const Case c : {Case{1500, 1000}, Case{-500, -1000}, Case{1'700'000'000'123'456, 1'700'000'000'123'000}}) {
        const Value utc = roundTrip(Value(DateTime::utc(c.us)), &reg);
        EXPECT_EQ(utc, Value(DateTime::utc(c.expectedUs)));
        const Value local = roundTrip(Value(DateTime::local(c.us)), &reg);
        EXPECT_EQ(local, Value(DateTime::local(c.expectedUs)));
    }
    EXPECT_EQ(encodeValue(Value(DateTime::local(0)), &reg)[0], 18);
    // The last byte is the zone flag, 0 for local and 1 for UTC; without it the two kinds could
    // not be told apart on reading.
    EXPECT_EQ(encodeValue(Value(DateTime::local(0)), &reg).back(), 0);
    EXPECT_EQ(encodeValue(Value(DateTime::utc(0)), &reg).back(), 1);
    const Value noZone = roundTrip(Value(DateTimeWithoutTZ{5000}), &reg);
    EXPECT_EQ(noZone.kind(), Value::Kind::DateTimeWithoutTZ);
    EXPECT_EQ(encodeValue(noZone, &reg)[0], 16);
}

TEST(ValueCoding, DateTimeOutOfRangeFailsOnRead)
{
    TypeRegistryImpl reg;
    BinaryWriterImpl w(&reg);
    // The value is put together by hand as type 18, milliseconds and zone flag. Writing the parts
    // succeeds, so the refusal has to come from the reader.
    w.writeByte(18);
    w.writeInt(8'640'000'000'000'001LL);
    w.writeBool(true);
    auto b = w.toBytes();
    BinaryReaderImpl r(b.data(), b.size(), &reg);
    EXPECT_THROW(r.read(), std::out_of_range);
}

TEST(ValueCoding, BigIntegersRoundTrip)
{
    TypeRegistryImpl reg;
    const Value big(BigInt::parse("-123456789012345678901234567890"));
    // The count includes the sign: 30 digits and the minus make 31.
    EXPECT_EQ(encodeValue(big, &reg)[1], 31);
    EXPECT_EQ(roundTrip(big, &reg), big);
    EXPECT_THROW(BigInt::parse("12a"), FormatError);
}

TEST(ValueCoding, WriterBufferGrowsToPowerOfTwo)
{
    BinaryWriterImpl w(nullptr);
    EXPECT_EQ(w.capacity(), 4096u);
    // The four-byte count and 5000 letters need 5004 bytes. 8192 would hold them, but the buffer
    // goes to 16384, the power of two above twice the need.
    w.writeString(std::string(5000, 'x'));
    EXPECT_EQ(w.capacity(), 16384u);

    BinaryWriterImpl w2(nullptr);
    w2.writeString(std::string(4000, 'x'));
    EXPECT_EQ(w2.size(), 4004u);
    // 4004 bytes are in use, and 4 + 196 more make 4204, just past the first 4096, so this write
    // forces the growth.
    w2.writeString(std::string(196, 'y'));
    EXPECT_EQ(w2.capacity(), 16384u);
}

TEST(ValueCoding, ReadStringWithCountReadsNoCountField)
{
    const Bytes8 bytes{'a', 'b', 'c'};
    BinaryReaderImpl r(bytes.data(), bytes.size(), nullptr);
    // The caller gives the length, so the first byte is already text and not part of a count; the
    // "c" stays unread.
    EXPECT_EQ(r.readString(2), "ab");
    EXPECT_EQ(r.availableBytes(), 1u);
}

TEST(ValueCoding, EmptyReaderFailsWithNotEnoughBytes)
{
    BinaryReaderImpl r(nullptr, 0, nullptr);
    for (auto call : std::vector<std::function<void()>>{[&] { r.readByte(); }, [&] { r.read(); }, [&] { r.readKey(); }}) {
        // FAIL leaves the function by returning, not by throwing, so the catch below cannot hide a
        // call that raised no error.
        try {
            call();
            FAIL() << "no error";
        } catch (const std::out_of_range &e) {
            EXPECT_STREQ(e.what(), "Not enough bytes available.");
        }
    }
    // No bytes at all counts as the end of the frames, not as an error, unlike in the three calls
    // above.
    EXPECT_FALSE(r.readFrame());
}

TEST(ValueCoding, CorruptInputGivesClearErrors)
{
    TypeRegistryImpl reg;
    // Key types are 0 for integers and 1 for texts, so 7 cannot start a key.
    const Bytes8 badKey{7, 0};
    BinaryReaderImpl r1(badKey.data(), badKey.size(), &reg);
    // The inner catch checks the message and throws again, so that EXPECT_THROW still sees the
    // type of the error.
    EXPECT_THROW(
        {
            try {
                r1.readKey();
            } catch (const YurnError &e) {
                EXPECT_EQ(e.message(), "Unsupported key type. Frame might be corrupted.");
                throw;
            }
        },
        YurnError);

    const Bytes8 unknownType{14};
    BinaryReaderImpl r2(unknownType.data(), unknownType.size(), &reg);
    try {
        r2.read();
        FAIL();
    } catch (const YurnError &e) {
        EXPECT_STREQ(e.what(), "YurnError: Cannot read, unknown typeId: 14. Did you forget to register an adapter?");
    }

    // 0xC3 opens a two-byte character, but 0x28 is not a continuation byte, so the text has the
    // right length and is still not UTF-8.
    const Bytes8 badUtf8{4, 2, 0, 0, 0, 0xC3, 0x28};
    BinaryReaderImpl r3(badUtf8.data(), badUtf8.size(), &reg);
    EXPECT_THROW(r3.read(), FormatError);

    // The count promises five items while a single byte follows; the reader must stop at the end
    // of its buffer.
    const Bytes8 shortList{6, 5, 0, 0, 0, 1};
    BinaryReaderImpl r4(shortList.data(), shortList.size(), &reg);
    EXPECT_THROW(r4.read(), std::out_of_range);
}

TEST(ValueCoding, KeysAndValuesTheFormatCannotHoldAreRefused)
{
    TypeRegistryImpl reg;
    BinaryWriterImpl w(&reg);
    // Integer keys have four unsigned bytes, so 0 to 0xFFFFFFFF fit; the last check below takes
    // the upper limit itself. Text keys have a one-byte length, which ends at 255.
    EXPECT_THROW(w.writeKey(Key(std::int64_t{-1})), std::invalid_argument);
    EXPECT_THROW(w.writeKey(Key(std::int64_t{0x100000000LL})), std::invalid_argument);
    EXPECT_THROW(w.writeKey(Key(std::string(256, 'k'))), std::invalid_argument);
    // Refused on writing, because the reader rejects text that is not UTF-8 and the entry could
    // not be read back.
    EXPECT_THROW(w.write(Value(std::string("\xff\xfe"))), std::invalid_argument);
    EXPECT_THROW(w.write(Value(BigInt::parse(std::string(256, '9')))), std::invalid_argument);
    EXPECT_NO_THROW(w.writeKey(Key(std::int64_t{0xFFFFFFFFLL})));
}

TEST(ValueCoding, TextKeyOf255BytesRoundTrips)
{
    std::string k;
    // The Arabic letter takes two bytes, so 127 of them reach 254 and an "x" fills the last one.
    // The limit of 255 thus counts bytes, not characters.
    while (k.size() < 255)
        k += k.size() + 2 <= 255 ? "ب" : "x";
    ASSERT_EQ(k.size(), 255u);
    const auto bytes = encodeFrame(Frame(k, 1));
    BinaryReaderImpl r(bytes.data(), bytes.size(), nullptr);
    EXPECT_EQ(r.readFrame()->key, Key(k));
}

TEST(ValueCoding, RecordsUseTheirAdapterAndNest)
{
    TypeRegistryImpl reg;
    reg.registerAdapter(std::make_shared<test::NoteAdapter>());
    auto parent = test::makeNote("parent", 3);
    parent->children.push_back(test::makeNote("child", 1.5));
    const Value v = Value::object(parent);
    const auto bytes = encodeValue(v, &reg);
    // The stored type is the adapter's id plus 32, so 37 means id 5.
    EXPECT_EQ(bytes[0], 37);
    const Value back = roundTrip(v, &reg);
    auto note = back.asObject<test::Note>();
    EXPECT_EQ(note->name, "parent");
    ASSERT_EQ(note->children.size(), 1u);
    EXPECT_EQ(note->children[0]->name, "child");
    EXPECT_DOUBLE_EQ(note->children[0]->amount, 1.5);

    // A subclass without an adapter of its own is written by its base's adapter.
    auto special = std::make_shared<test::SpecialNote>();
    special->name = "s";
    EXPECT_EQ(encodeValue(Value::object(special), &reg)[0], 37);
}

TEST(ValueCoding, UnknownTypeIsRefusedOnWrite)
{
    TypeRegistryImpl reg;
    struct Plain {
        int x = 1;
    };
    try {
        encodeValue(Value::object(std::make_shared<Plain>()), &reg);
        FAIL();
    } catch (const YurnError &e) {
        // Only the wording around the type's name is checked, not the name itself.
        EXPECT_NE(e.message().find("Cannot write, unknown type: "), std::string::npos);
        EXPECT_NE(e.message().find(". Did you forget to register an adapter?"), std::string::npos);
    }
}

TEST(TypeRegistry, IdsAreCheckedAndOffset)
{
    TypeRegistryImpl reg;
    // Allowed ids run from 0 to 223: with 32 added, 223 becomes 255, the largest value of the type
    // byte, and 224 would no longer fit.
    for (int bad : {224, -1}) {
        try {
            reg.registerAdapter(std::make_shared<test::NoteAdapter>(bad));
            FAIL();
        } catch (const YurnError &e) {
            EXPECT_EQ(e.message(), "TypeId " + std::to_string(bad) + " not allowed.");
        }
    }
    reg.registerAdapter(std::make_shared<test::NoteAdapter>(0));
    reg.registerAdapter(std::make_shared<test::NoteAdapter>(223));
    EXPECT_TRUE(reg.findAdapterForTypeId(32));
    EXPECT_TRUE(reg.findAdapterForTypeId(255));
    reg.registerAdapter(std::make_shared<test::NoteAdapter>(5));
    try {
        reg.registerAdapter(std::make_shared<test::NoteAdapter>(5));
        FAIL();
    } catch (const YurnError &e) {
        // The message names the id as the adapter gave it, 5, and not the stored type 37.
        EXPECT_EQ(e.message(), "There is already a TypeAdapter for typeId 5.");
    }
}

TEST(KeyOrder, IntegersThenTextsByUtf16Units)
{
    std::vector<Key> keys{Key("b"), Key(10), Key("a9"), Key(2), Key("a10")};
    std::sort(keys.begin(), keys.end(), KeyLess());
    // Integers compare by value and come first. Texts compare unit by unit, so "a10" precedes "a9"
    // because '1' is less than '9'.
    EXPECT_EQ(keys, (std::vector<Key>{Key(2), Key(10), Key("a10"), Key("a9"), Key("b")}));
    // Plain code units decide, with no regard to case or language: 'B' is 0x42 and 'a' is 0x61.
    // Digits in a text don't count as a number either, so "10" comes before "9".
    EXPECT_LT(compareKeys(Key("B"), Key("a")), 0);
    EXPECT_LT(compareKeys(Key("10"), Key("9")), 0);
    EXPECT_LT(compareKeys(Key("ab"), Key("abc")), 0);
    EXPECT_NE(Key(0), Key("0"));
    // U+FF5E sorts after U+1F600 in UTF-16 order (surrogates are D800..DFFF).
    EXPECT_GT(compareKeys(Key("\xef\xbd\x9e"), Key("\xf0\x9f\x98\x80")), 0);
}
