// The JSON text a record writes straight into a string (JsonFields::TextFields, what a
// backup's data entry is made of) against the text of its JSON map, byte for byte: for the
// filled samples, empty records, and many records with random values in every field.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "models/json_text.h"
#include "models/stored_text.h"
#include "record_samples.h"

namespace {

// TextFields appends to the string it is given, so the text starts empty here and holds just this
// record afterwards. Whatever the record throws while writing passes on to the caller, which the
// tests for non-finite numbers rely on.
template <class R>
std::string written(const R &record)
{
    std::string text;
    JsonFields::TextFields(text).record(record);
    return text;
}

// Uses EXPECT, so a mismatch is noted and the caller goes on to its next record; the label tells
// which one differed.
template <class R>
void expectSameText(const R &record, const std::string &label)
{
    EXPECT_EQ(written(record), JsonFields::dumpUtf8(record.toMap())) << label;
}

// Random values of the kinds a record's map holds.
class RandomValues {
public:
    // A fixed seed repeats the same records on each run with the same standard library. The
    // distributions are not specified down to their results, so another library may draw others.
    explicit RandomValues(unsigned seed) : m_random(seed) {}

    bool chance(double p) { return std::bernoulli_distribution(p)(m_random); }
    // Gives 0 to n - 1. n must be at least 1, since 0 would ask for the range 0 to -1, which the
    // distribution does not allow.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    QString text()
    {
        // Plain letters, what JSON escapes, Persian, joiners, a pair of surrogates, lone ones.
        static const char16_t pool[] = {u'a', u'Z', u'0', u' ', u'"', u'\\', u'/', 0x01, 0x08, 0x09, 0x0a,
                                        0x0c, 0x0d, 0x1f, 0x7f, 0x80, u'ی', u'ک', u'۱', 0x200c, 0xfeff,
                                        0xffff, 0xd83d, 0xde00, 0xd800, 0xdc00};
        QString s;
        // Between 0 and 13 rounds, so empty texts occur too. A round may add a pair, which makes
        // the longest text 26 UTF-16 units.
        const int length = below(14);
        for (int i = 0; i < length; ++i) {
            // The pool's surrogates are drawn one at a time and seldom meet their other half, so
            // whole pairs are added here on purpose.
            if (chance(0.1)) {
                s += QChar(0xd83d);
                s += QChar(0xde00);
            } else {
                s += QChar(pool[below(int(std::size(pool)))]);
            }
        }
        return s;
    }

    // Each case draws from another range or shape of double, because the shortest text of a number
    // depends on its size and digits. A single uniform range would almost never give a tiny, a
    // huge or a whole number.
    double number()
    {
        switch (below(7)) {
        case 0: {
            double d;
            // Any 64 bits are taken as a double. When the exponent bits are all ones, one pattern
            // in 2048, the result is infinite or NaN and is drawn again, as this function promises
            // finite numbers.
            do {
                const std::uint64_t bits = std::uniform_int_distribution<std::uint64_t>()(m_random);
                std::memcpy(&d, &bits, sizeof d);
            } while (!std::isfinite(d));
            return d;
        }
        case 1: return double(std::uniform_int_distribution<int>(-100000, 100000)(m_random));
        // Two decimals, as in a price: 1234.567 becomes 123456.7, is rounded to 123457 and ends as
        // 1234.57.
        case 2: return std::round(std::uniform_real_distribution<double>(-1e7, 1e7)(m_random) * 100) / 100;
        case 3: return std::uniform_real_distribution<double>(-1, 1)(m_random);
        case 4: {
            // Values near the points where number formats tend to change, with both zeros and the
            // smallest double. 9007199254740993 is 2^53 + 1, which a double cannot hold, so it is
            // stored as 9007199254740992.
            static const double edges[] = {0.0, -0.0, 5e-324, 1e-300, 1e-5, 1e-4, 1e15, 1e16, 1e17, 1e21, 1e300,
                                           9007199254740993.0, 0.1, 1.0 / 3};
            return edges[below(int(std::size(edges)))];
        }
        // A factor from 1 up to 2 times a power of two from -100 to 99, which spreads the sizes
        // evenly over the exponents instead of crowding them at the top.
        case 5: return std::ldexp(std::uniform_real_distribution<double>(1, 2)(m_random), below(200) - 100);
        // Without arguments the distribution runs from 0 to the largest 64-bit integer, so these
        // are large whole numbers, rounded once they pass 2^53.
        default: return double(std::uniform_int_distribution<std::int64_t>()(m_random));
        }
    }

    // Half the draws stay small; the full range alone would give numbers of 18 or 19 digits nearly
    // each time.
    std::int64_t integer()
    {
        if (chance(0.5))
            return std::uniform_int_distribution<std::int64_t>(-1000, 1000000)(m_random);
        return std::uniform_int_distribution<std::int64_t>(INT64_MIN, INT64_MAX)(m_random);
    }

    DateTime date()
    {
        // Years 1000 to 3000, with or without microseconds, local or UTC.
        std::int64_t micros = std::uniform_int_distribution<std::int64_t>(-30610224000000000, 32503680000000000)(m_random);
        // Cuts to whole milliseconds. The remainder takes the sign of the number, so this works
        // before 1970 as well: -1500 less -500 gives -1000.
        if (chance(0.5))
            micros -= micros % 1000;
        return DateTimes::fromMicros(micros, chance(0.3));
    }

    // The map with a random value of the same kind in every place (a date text for a date
    // text), sometimes null, lists shortened or grown.
    JsonMap vary(const JsonMap &value)
    {
        // Keys are kept as they are and just the values change. Objects and lists are dealt with
        // before the draw for null below, so they keep their kind while the plain values inside
        // them may become null.
        if (value.is_object()) {
            JsonMap out = JsonMap::object();
            for (auto it = value.begin(); it != value.end(); ++it)
                out[it.key()] = vary(it.value());
            return out;
        }
        if (value.is_array()) {
            JsonMap out = JsonMap::array();
            for (const JsonMap &element : value) {
                // A list of n elements ends with 0 to 2n: each is dropped one time in five, and a
                // kept one gets a second, separately varied copy one time in five. An empty list
                // stays empty, as there is nothing to copy from.
                if (chance(0.2))
                    continue;
                out.push_back(vary(element));
                if (chance(0.2))
                    out.push_back(vary(element));
            }
            return out;
        }
        // A null in the sample stays null, since it does not tell what kind of value belongs
        // there.
        if (value.is_null() || chance(0.15))
            return JsonMap();
        if (value.is_string()) {
            // Dates are plain texts in the map, so they are known by whether they parse. Random
            // letters in their place would make the record refuse the map far more often.
            if (DateTimes::parseIso(QString::fromStdString(value.get<std::string>())))
                return DateTimes::toIso(date()).toStdString();
            return text().toStdString();
        }
        if (value.is_boolean())
            return chance(0.5);
        // This has to be asked before the float test, and keeps whole numbers whole: a field
        // stored as an integer gets an integer again. Three times in ten it is 0 or 1, which the
        // wide ranges of integer() would hardly ever give.
        if (value.is_number_integer())
            return chance(0.3) ? std::int64_t(below(2)) : integer();
        if (value.is_number_float())
            return number();
        return value;
    }

private:
    std::mt19937_64 m_random;
};

// Records varied at random from `sample`'s map (a mix the record does not read is passed
// over), each given to `check` with its label; `check` gives false for one it passes over.
// It stops at the first failure; most mixes must read (orders refuse more).
template <class R, class Check>
void forRandomRecords(const R &sample, const char *type, RandomValues &values, Check check)
{
    // Made once and never changed, since vary returns a new map. Each round therefore starts from
    // the sample itself and the nulls do not pile up from one round to the next.
    const JsonMap map = sample.toMap();
    int made = 0;
    for (int i = 0; i < 300; ++i) {
        std::optional<R> record;
        try {
            // The draws for a refused map are used up all the same, so the label's number is the
            // round and not the count of records checked.
            record = R::fromMap(values.vary(map));
        } catch (const std::exception &) {
            continue; // a mix this record does not read
        }
        if (!check(*record, std::string(type) + " #" + std::to_string(i)))
            continue;
        ++made;
        // HasFailure looks at the whole current test. After one kind has failed, a later call in
        // the same test stops at its first checked record and also skips the count below.
        if (::testing::Test::HasFailure())
            return;
    }
    // At least 51 of the 300 rounds must have been checked. Otherwise maps that were nearly all
    // refused would let the test pass with hardly anything compared.
    EXPECT_GT(made, 50) << type;
}

// Sorts each record by whether its map has a text. If it has, the direct text must be equal; if
// dumping throws RecordFormatError, the direct way must throw the same. A direct writer that
// throws on its own lets the exception out of the lambda, and the test fails.
template <class R>
void checkRandomRecords(const R &sample, const char *type, RandomValues &values)
{
    forRandomRecords(sample, type, values, [](const R &record, const std::string &label) {
        try {
            // The text is thrown away; what counts is whether making it throws.
            JsonFields::dumpUtf8(record.toMap());
        } catch (const RecordFormatError &) {
            // A sum that ran out of range: no text either way.
            EXPECT_THROW(written(record), RecordFormatError) << label;
            return true;
        }
        expectSameText(record, label);
        return true;
    });
}

} // namespace

// The filled samples have values in their optional fields, while the default-built records show
// what is written when nothing has been set. An order is also tried in its stored form, where the
// lines are cut down.
TEST(RecordText, SamplesAndEmptyRecordsWriteTheTextOfTheirMaps)
{
    expectSameText(samples::order(), "order");
    expectSameText(samples::storedForm(samples::order()), "stored order");
    expectSameText(Order(), "empty order");
    expectSameText(samples::bill(), "bill");
    expectSameText(Bill(), "empty bill");
    expectSameText(samples::item(), "item");
    expectSameText(Item(), "empty item");
    expectSameText(samples::rawWare(), "ware");
    expectSameText(RawWare(), "empty ware");
    expectSameText(samples::user(), "user");
    expectSameText(samples::user().withoutCredential(), "customer");
    expectSameText(User(), "empty user");
    expectSameText(samples::note(), "note");
    expectSameText(Note(), "empty note");
    expectSameText(samples::payment(), "payment");
    expectSameText(Payment(), "empty payment");
    expectSameText(samples::purchase(), "purchase");
    expectSameText(samples::expenseItem(), "service");
    expectSameText(samples::priceHistory(), "price history");
}

TEST(RecordText, RandomRecordsOfEveryKindWriteTheTextOfTheirMaps)
{
    // One generator runs through all the calls, so adding, removing or moving a line changes the
    // random records of the kinds after it.
    RandomValues values(20261215);
    checkRandomRecords(samples::order(), "order", values);
    checkRandomRecords(samples::bill(), "bill", values);
    checkRandomRecords(samples::item(), "item", values);
    checkRandomRecords(samples::rawWare(), "ware", values);
    checkRandomRecords(samples::user(), "user", values);
    checkRandomRecords(samples::note(), "note", values);
    checkRandomRecords(samples::payment(), "payment", values);
    checkRandomRecords(samples::purchase(), "purchase", values);
    checkRandomRecords(samples::expenseItem(), "service", values);
    checkRandomRecords(samples::priceHistory(), "price history", values);
}

// The expected text is put together from parts: QDateTime gives it down to the millisecond, then
// come the microseconds and the zone mark. Both appendIso and toIso are held to it.
TEST(RecordText, DatesAreWrittenAsTheFullWayWritesThem)
{
    RandomValues values(7);
    for (int i = 0; i < 2000; ++i) {
        const DateTime d = values.date();
        const QDateTime q = DateTimes::toQDateTime(d);
        QString expected = q.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        // Microseconds past the millisecond, rounded down so that they are never negative. For
        // -1500 the division gives -1, the negative remainder lowers it to -2, and -1500 + 2000
        // leaves 500. For 1500 it is 1500 - 1000 = 500.
        const std::int64_t us = d.microsecondsSinceEpoch - (d.microsecondsSinceEpoch / 1000 - (d.microsecondsSinceEpoch % 1000 < 0)) * 1000;
        // Padded to three digits, so 7 microseconds after .123 read .123007. On a whole
        // millisecond nothing is added.
        if (us != 0)
            expected += QStringLiteral("%1").arg(int(us), 3, 10, QLatin1Char('0'));
        // A local time ends without any mark, so this letter alone tells the two apart in the
        // text.
        if (d.isUtc)
            expected += QLatin1Char('Z');
        std::string text;
        DateTimes::appendIso(d, text);
        // ASSERT ends the test at the first mismatch, as one wrong rule would otherwise fail
        // hundreds of rounds. The printed microseconds are enough to build the same instant again.
        ASSERT_EQ(QString::fromStdString(text), expected) << d.microsecondsSinceEpoch;
        ASSERT_EQ(DateTimes::toIso(d), expected);
    }
}

TEST(RecordText, NumbersAreWrittenAsTheMapsTextWritesThem)
{
    // Whole numbers on both sides of the widest that are written digit by digit, signed
    // zeros, fractions and the float forms around them.
    const double values[] = {1,       -1,      2,      10,     25000,  -25000, 0.0,     -0.0,
                             0.5,     -0.5,    1.5,    100.25, 1e14,   -1e14,  99999999999999.0,
                             999999999999999.0, -999999999999999.0, 1e15, -1e15, 1e15 + 2, 1e16,
                             9007199254740992.0, 123456789012345.6, 1e-7,  5e-324, 1e300,   -1e300,
                             4503599627370495.5, 0.1,     1.0 / 3};
    // The braces are added by hand because number() writes one member and not a whole object. The
    // map side holds the same single key, so the two texts can differ in nothing but the number.
    for (const double value : values) {
        std::string text = "{";
        JsonFields::TextFields(text).number("n", value);
        text += '}';
        JsonMap map = JsonMap::object();
        map["n"] = value;
        EXPECT_EQ(text, JsonFields::dumpUtf8(map)) << value;
    }
}

// JSON has no form for NaN or infinity, so there must be an exception instead of a text. First the
// bad number lies in the record itself, then one level down in an order's line, where the error
// has to come up through the order's writing.
TEST(RecordText, NumberThatIsNotFiniteStopsTheText)
{
    Item item = samples::item();
    item.sale = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(written(item), RecordFormatError);
    EXPECT_THROW(JsonFields::dumpUtf8(item.toMap()), RecordFormatError);
    Order order = samples::order();
    order.items[0].quantity = std::numeric_limits<double>::infinity();
    EXPECT_THROW(written(order), RecordFormatError);
}

// ---- The text written straight from a record's stored bytes (StoredText), against the
// text of the record decoded from the same bytes.

namespace {

// Built on first use and kept until the program ends, so the adapters are registered once for this
// file. The helpers below encode, decode and walk bytes with this same engine.
CodingEngine &coding()
{
    static CodingEngine engine;
    return engine;
}

// The text the backup wrote before it read stored bytes itself: the record decoded, then
// written; empty when the bytes do not decode.
template <class R>
std::optional<std::string> decodedText(const std::vector<std::uint8_t> &bytes)
{
    std::shared_ptr<R> record;
    // Any exception from decoding means there is no record. The second try is narrower: it takes
    // just RecordFormatError as "no text", so another error while writing still fails the test.
    try {
        record = coding().decode(bytes).asObject<R>();
    } catch (const std::exception &) {
        return std::nullopt;
    }
    try {
        return written(*record);
    } catch (const RecordFormatError &) {
        return std::nullopt; // a number that is not finite: no text
    }
}

// What StoredText::append gives after a text already begun; none when it gave false, in
// which case it must have left the text as it was.
template <class R>
std::optional<std::string> storedText(const std::vector<std::uint8_t> &bytes)
{
    // The text begins non-empty, as it would in the middle of a list. This shows that append adds
    // at the end and that a failed attempt takes back what it had written so far.
    const std::string before = "[{\"a\":1},";
    std::string text = before;
    if (!StoredText::append<R>(bytes.data(), bytes.size(), &coding().engine(), text)) {
        EXPECT_EQ(text, before) << "a text left behind when giving false";
        return std::nullopt;
    }
    EXPECT_EQ(text.substr(0, before.size()), before);
    // The beginning is cut off again so that the result can be compared directly with decodedText.
    return text.substr(before.size());
}

// The stored text of the bytes is the decoded record's text; `plain`: it must be written
// from the bytes (not left to decoding).
template <class R>
void expectStoredText(const std::vector<std::uint8_t> &bytes, const std::string &label, bool plain = true)
{
    const std::optional<std::string> decoded = decodedText<R>(bytes);
    const std::optional<std::string> stored = storedText<R>(bytes);
    if (stored) {
        // Has to be an ASSERT: the next line reads *decoded, which is undefined on an empty
        // optional.
        ASSERT_TRUE(decoded) << label << ": written from bytes that do not decode";
        EXPECT_EQ(*stored, *decoded) << label;
    } else if (plain) {
        ADD_FAILURE() << label << ": not written from its bytes";
    }
}

// Encodes first, then compares with `plain` at its default, so a record given this way must be
// written from its bytes.
template <class R>
void expectStoredText(const R &record, const std::string &label)
{
    expectStoredText<R>(coding().encodeRecord(record), label);
}

template <class R>
void checkRandomStoredRecords(const R &sample, const char *type, RandomValues &values)
{
    forRandomRecords(sample, type, values, [](const R &record, const std::string &label) {
        std::vector<std::uint8_t> bytes;
        try {
            bytes = coding().encodeRecord(record);
        } catch (const std::exception &) {
            // Giving false keeps this round out of the count in forRandomRecords, so records that
            // could not be stored do not help to reach the minimum there.
            return false; // not storable (a lone surrogate in a text)
        }
        // A number that is not finite has no text: then the bytes are left to decoding.
        expectStoredText<R>(bytes, label, decodedText<R>(bytes).has_value());
        return true;
    });
}

// A value's stored bytes, type byte first.
using Raw = std::vector<std::uint8_t>;

Raw raw(const yurn::Value &value) { return coding().encode(value); }

template <class R>
Raw rawRecord(const R &record)
{
    return coding().encodeRecord(record);
}

// A list (type 10) of values given by their bytes.
Raw rawList(const std::vector<Raw> &elements)
{
    Raw out{10};
    const auto count = std::uint32_t(elements.size());
    // The count takes four bytes, lowest first: 300 is 0x12C and gives 2c 01 00 00.
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(count >> (8 * i)));
    for (const Raw &e : elements)
        out.insert(out.end(), e.begin(), e.end());
    return out;
}

// A record's bytes written field by field, any value under any number.
class FieldBytes {
public:
    // The fields of `record` as its adapter writes them, to be changed.
    template <class R>
    static FieldBytes from(const R &record)
    {
        // The layout read here is a type byte, a count byte, then for each field a number byte and
        // its value. bytes() below writes the same layout, so an unchanged FieldBytes gives the
        // record's own bytes back.
        const Raw bytes = rawRecord(record);
        FieldBytes f(bytes[0]);
        yurn::BinaryReaderImpl reader(bytes.data(), bytes.size(), &coding().engine());
        reader.skip(1);
        const int count = reader.readByte();
        for (int i = 0; i < count; ++i) {
            const int number = reader.readByte();
            const std::size_t at = reader.offset();
            // The value is not wanted, just where it ends. Reading moves the offset past it, and
            // the bytes between the two offsets are kept as they are, type byte included.
            reader.read();
            f.m_fields.emplace_back(number, Raw(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(reader.offset())));
        }
        return f;
    }
    // Adds at the end and does not look for the number first, so a field can be made to appear
    // twice. Like the other changing methods it returns a copy, which lets many cases start from
    // one base.
    FieldBytes field(int number, const Raw &value) const
    {
        FieldBytes f = *this;
        f.m_fields.emplace_back(number, value);
        return f;
    }
    FieldBytes field(int number, const yurn::Value &value) const { return field(number, raw(value)); }
    // Takes out each entry with this number; if there is none, the copy equals the original.
    FieldBytes without(int number) const
    {
        FieldBytes f = *this;
        std::erase_if(f.m_fields, [number](const auto &field) { return field.first == number; });
        return f;
    }
    // The new value goes to the end and not to the old place, so replacing also changes the order
    // of the fields.
    FieldBytes replace(int number, const Raw &value) const { return without(number).field(number, value); }
    FieldBytes replace(int number, const yurn::Value &value) const { return replace(number, raw(value)); }
    Raw bytes() const
    {
        // The number of fields is counted afresh here, so it stays right after fields were added
        // or removed. It has one byte, as has each field number, which limits both to 255.
        Raw out{m_type, std::uint8_t(m_fields.size())};
        for (const auto &[number, value] : m_fields) {
            out.push_back(std::uint8_t(number));
            out.insert(out.end(), value.begin(), value.end());
        }
        return out;
    }

private:
    explicit FieldBytes(std::uint8_t type) : m_type(type) {}
    std::uint8_t m_type;
    std::vector<std::pair<int, Raw>> m_fields;
};

yurn::Value listOf(std::vector<yurn::Value> values) { return yurn::Value(yurn::List(std::move(values))); }

template <class R>
yurn::Value recordValue(const R &record)
{
    return yurn::Value::object(std::make_shared<R>(record));
}

} // namespace

TEST(StoredText, SamplesAndEmptyRecordsWriteTheTextOfTheirDecodedRecords)
{
    expectStoredText(samples::storedForm(samples::order()), "order");
    expectStoredText(Order(), "empty order");
    Order withUsers = samples::storedForm(samples::order());
    withUsers.user = samples::user();
    withUsers.customer = samples::user();
    // One element of each plain kind: null, flag, negative integer, fraction and text. The sample
    // user has just a text and an integer.
    withUsers.customer->accessList = {QVariant(), true, qint64(-7), 2.5, QStringLiteral("report")};
    expectStoredText(withUsers, "order with its users");
    Order manyLines = samples::storedForm(samples::order());
    // The sample order has one line, so this makes 41.
    for (int i = 0; i < 40; ++i)
        manyLines.items.append(manyLines.items[0]);
    expectStoredText(manyLines, "order of many lines");
    expectStoredText(samples::item(), "item");
    expectStoredText(Item(), "empty item");
    expectStoredText(samples::rawWare(), "ware");
    expectStoredText(RawWare(), "empty ware");
    expectStoredText(samples::payment(), "payment");
    expectStoredText(Payment(), "empty payment");
}

TEST(StoredText, RandomRecordsWriteTheTextOfTheirDecodedRecords)
{
    RandomValues values(20261216);
    checkRandomStoredRecords(samples::order(), "order", values);
    checkRandomStoredRecords(samples::item(), "item", values);
    checkRandomStoredRecords(samples::rawWare(), "ware", values);
    checkRandomStoredRecords(samples::payment(), "payment", values);
}

TEST(StoredText, TextsAreWrittenAsTheirDecodedTextsAre)
{
    // Escapes, Persian, joiners, byte-order marks first and within, characters beyond the
    // 16-bit range, the last character there is. (Made from the UTF-16 as it stands: a
    // conversion would take a first byte-order mark away.)
    const std::u16string texts[] = {u"",
                                    u"plain",
                                    u"\"\\/\b\f\n\r\t\x01\x1f\x7f",
                                    std::u16string(1, u'\0') + u"a" + std::u16string(1, u'\0'),
                                    u"سفارش ۱۲ \u200cمیز",
                                    u"\ufeffاول",
                                    u"\ufeff",
                                    u"\ufeff\ufeffa",
                                    u"\ufeffplain",
                                    u"a\ufeffb\uffff\ufffe",
                                    u"\U0001F600 \U0010FFFF"};
    for (const std::u16string &utf16 : texts) {
        // The length is given explicitly. Without it the text would end at the first zero
        // character, and the sample with zeros at both ends would be empty instead of three units
        // long.
        const QString text(reinterpret_cast<const QChar *>(utf16.data()), qsizetype(utf16.size()));
        ASSERT_EQ(qsizetype(utf16.size()), text.size());
        Order order = samples::storedForm(samples::order());
        // The same text goes into different kinds of place: straight into the order, into a line,
        // a list of texts, a payment, a user and a list of mixed values. A place that escaped in
        // its own way would stand out.
        order.orderId = text;
        order.description = text;
        order.items[0].itemName = text;
        order.items[0].tags = QStringList{text, text};
        order.payments[0].method = text;
        order.user = samples::user();
        order.user->name = text;
        order.user->accessList = {text};
        expectStoredText(order, "text " + text.toStdString());
    }
}

TEST(StoredText, FieldsReadOtherwiseAreLeftToDecoding)
{
    const Order order = samples::storedForm(samples::order());
    const FieldBytes orderBytes = FieldBytes::from(order);
    const Item line = order.items[0];
    const FieldBytes lineBytes = FieldBytes::from(line);
    const FieldBytes userBytes = FieldBytes::from(samples::user());
    const FieldBytes paymentBytes = FieldBytes::from(samples::payment());
    const yurn::Value text = yurn::Value(std::string("x"));
    // Each case: an order's bytes with one change; `plain` when its text is still written
    // from them.
    struct Case {
        std::string label;
        FieldBytes bytes;
        // Passed on as the parameter of the same name. False allows the bytes to be left to
        // decoding but does not demand it: a text that is written all the same must still match.
        bool plain;
    };
    // These three put a changed part into an otherwise good order: lines are field 0, the user is
    // field 13 and payments are field 2. Lines and payments go into a list of one, while the user
    // stands alone.
    auto inLine = [&](const FieldBytes &changed) { return orderBytes.replace(0, rawList({changed.bytes()})); };
    auto inUser = [&](const FieldBytes &changed) { return orderBytes.replace(13, changed.bytes()); };
    auto inPayment = [&](const FieldBytes &changed) { return orderBytes.replace(2, rawList({changed.bytes()})); };
    // Each case makes one change, so a failure points at one rule. In "a number twice", field 6
    // first holds o-1 and then "again", and both ways must give "again". A change under an unknown
    // number matters too, since those bytes still have to be stepped over.
    const std::vector<Case> cases = {
        {"as written", orderBytes, true},
        {"fields in another order", orderBytes.without(6).without(0).field(6, text).field(0, rawList({lineBytes.bytes()})), true},
        {"a number twice: the last counts", orderBytes.field(6, yurn::Value(std::string("again"))), true},
        {"null after a value", orderBytes.field(3, yurn::Value()), true},
        {"an unknown number holding a text", orderBytes.field(40, text), true},
        {"a number beyond any record's", orderBytes.field(200, yurn::Value(std::int64_t(4))), true},
        {"an integer where a table number is", orderBytes.replace(1, yurn::Value(std::int64_t(12))), true},
        {"a whole number written as a number", orderBytes.replace(1, yurn::Value(12.0)), false},
        {"a text where a table number is", orderBytes.replace(1, text), false},
        {"no order id", orderBytes.without(6), false},
        {"a null order id", orderBytes.replace(6, yurn::Value()), false},
        {"a number where the order id is", orderBytes.replace(6, yurn::Value(1.0)), false},
        {"no lines", orderBytes.without(0), false},
        {"lines in a list of integers", orderBytes.replace(0, yurn::Value(yurn::IntList{})), false},
        {"a payment among the lines", orderBytes.replace(0, listOf({recordValue(samples::payment())})), false},
        {"a null line", orderBytes.replace(0, listOf({yurn::Value()})), false},
        {"no lines at all", orderBytes.replace(0, listOf({})), true},
        {"a text where a flag is", orderBytes.replace(9, text), false},
        {"an integer where a flag is", orderBytes.replace(10, yurn::Value(std::int64_t(1))), false},
        {"no flag", orderBytes.without(9), false},
        {"a takeaway that is no flag", orderBytes.replace(15, text), false},
        {"a date without its zone", orderBytes.replace(5, yurn::Value(yurn::DateTimeWithoutTZ{1700000000123000})), true},
        {"a number where a date is", orderBytes.replace(7, yurn::Value(1700000000.0)), false},
        {"no due date", orderBytes.without(8), true},
        {"a user that is a text", orderBytes.replace(13, text), false},
        {"a line under an unknown number", orderBytes.field(40, recordValue(line)), false},
        {"a list under an unknown number", orderBytes.field(41, listOf({yurn::Value(1.0)})), false},
        {"a map under a number beyond", orderBytes.field(99, yurn::Value(yurn::ValueMap())), false},
        {"a record that cannot be read under an unknown number", orderBytes.field(40, lineBytes.without(0).bytes()), false},

        {"line: as written", inLine(lineBytes), true},
        {"line: an integer where a price is", inLine(lineBytes.replace(4, yurn::Value(std::int64_t(25000)))), true},
        {"line: a huge integer where a quantity is", inLine(lineBytes.replace(12, yurn::Value(std::int64_t(INT64_MAX)))), true},
        {"line: a price that is not finite",
         inLine(lineBytes.replace(4, yurn::Value(std::numeric_limits<double>::infinity()))), false},
        {"line: no quantity", inLine(lineBytes.without(12)), false},
        {"line: no name", inLine(lineBytes.without(0)), false},
        {"line: its sum, never read, as a text", inLine(lineBytes.replace(14, text)), true},
        {"line: its sum as a record", inLine(lineBytes.replace(14, recordValue(samples::payment()))), false},
        {"line: tags in a plain list", inLine(lineBytes.replace(29, listOf({text}))), false},
        {"line: no tags", inLine(lineBytes.without(29)), true},
        {"line: a sort index that is a number", inLine(lineBytes.replace(31, yurn::Value(1.5))), false},
        {"line: no ingredients", inLine(lineBytes.without(5)), false},
        {"line: a ware with no name among the ingredients",
         inLine(lineBytes.replace(5, rawList({FieldBytes::from(samples::rawWare()).without(0).bytes()}))), false},
        {"line: a ware among the price history", inLine(lineBytes.replace(28, listOf({recordValue(samples::rawWare())}))),
         false},
        {"line: a price history with no date",
         inLine(lineBytes.replace(28, rawList({FieldBytes::from(samples::priceHistory()).without(0).bytes()}))), false},
        {"line: a price history as written",
         inLine(lineBytes.replace(28, rawList({FieldBytes::from(samples::priceHistory()).bytes()}))), true},

        {"user: as written", inUser(userBytes), true},
        {"user: no credential", inUser(userBytes.without(2)), false},
        {"user: access list of plain values",
         inUser(userBytes.replace(3, listOf({yurn::Value(), yurn::Value(true), yurn::Value(std::int64_t(3)),
                                             yurn::Value(0.25), text}))),
         true},
        {"user: a map in the access list", inUser(userBytes.replace(3, listOf({yurn::Value(yurn::ValueMap())}))), false},
        {"user: access list of texts", inUser(userBytes.replace(3, yurn::Value(yurn::StringList{"a"}))), false},
        {"user: no access list", inUser(userBytes.without(3)), false},
        {"user: no flag", inUser(userBytes.without(20)), true},
        {"user: a line as the user", orderBytes.replace(13, lineBytes.bytes()), false},

        {"payment: as written", inPayment(paymentBytes), true},
        {"payment: an integer amount", inPayment(paymentBytes.replace(0, yurn::Value(std::int64_t(-3)))), true},
        {"payment: no flag", inPayment(paymentBytes.without(4)), false},
        {"payment: no done flag", inPayment(paymentBytes.without(10)), true},
        {"payment: no id", inPayment(paymentBytes.without(2)), false},
    };
    // The bytes are put together here, one case at a time. A failed ASSERT inside the helper
    // leaves just the helper, so the remaining cases still run.
    for (const Case &c : cases)
        expectStoredText<Order>(c.bytes.bytes(), c.label, c.plain);
}

TEST(StoredText, BytesThatDoNotDecodeAreLeftToDecoding)
{
    const std::vector<std::uint8_t> whole = coding().encodeRecord(samples::storedForm(samples::order()));
    // Nothing at all, the type byte alone, type and count without a field, a cut in the middle,
    // and one byte short of the end. storedText also checks in each case that no half-written text
    // stays behind.
    for (std::size_t cut : {std::size_t(0), std::size_t(1), std::size_t(2), whole.size() / 2, whole.size() - 1}) {
        const std::vector<std::uint8_t> part(whole.begin(), whole.begin() + std::ptrdiff_t(cut));
        EXPECT_FALSE(storedText<Order>(part)) << cut;
    }
    // A record of another kind, and a text in the bytes that is not UTF-8.
    EXPECT_FALSE(storedText<Order>(coding().encodeRecord(samples::payment())));
    EXPECT_FALSE(storedText<Payment>(whole));
    std::vector<std::uint8_t> bad = coding().encodeRecord(samples::payment());
    const std::string paymentId = samples::payment().paymentId.toStdString();
    // Finds the payment id p-1 within the encoded bytes, so the test need not know its position.
    // The next check guards the write through `at`, which must not point at the end.
    const auto at = std::search(bad.begin(), bad.end(), paymentId.begin(), paymentId.end());
    ASSERT_NE(at, bad.end());
    *at = 0xff;
    // Shows first that the changed bytes really do not decode. The byte 0xff occurs nowhere in
    // valid UTF-8, and as it replaces one byte with one, the stored lengths stay right and the
    // text alone is at fault.
    EXPECT_FALSE(decodedText<Payment>(bad));
    EXPECT_FALSE(storedText<Payment>(bad));
}
