// The JSON text a record writes straight into a string (JsonFields::TextFields, what a
// backup's data entry is made of) against the text of its JSON map, byte for byte: for the
// filled samples, empty records, and many records with random values in every field.
#include <gtest/gtest.h>

#include <random>

#include "models/json_text.h"
#include "record_samples.h"

namespace {

template <class R>
std::string written(const R &record)
{
    std::string text;
    JsonFields::TextFields(text).record(record);
    return text;
}

template <class R>
void expectSameText(const R &record, const std::string &label)
{
    EXPECT_EQ(written(record), JsonFields::dumpUtf8(record.toMap())) << label;
}

// Random values of the kinds a record's map holds.
class RandomValues {
public:
    explicit RandomValues(unsigned seed) : m_random(seed) {}

    bool chance(double p) { return std::bernoulli_distribution(p)(m_random); }
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    QString text()
    {
        // Plain letters, what JSON escapes, Persian, joiners, a pair of surrogates, lone ones.
        static const char16_t pool[] = {u'a', u'Z', u'0', u' ', u'"', u'\\', u'/', 0x01, 0x08, 0x09, 0x0a,
                                        0x0c, 0x0d, 0x1f, 0x7f, 0x80, u'ی', u'ک', u'۱', 0x200c, 0xfeff,
                                        0xffff, 0xd83d, 0xde00, 0xd800, 0xdc00};
        QString s;
        const int length = below(14);
        for (int i = 0; i < length; ++i) {
            if (chance(0.1)) {
                s += QChar(0xd83d);
                s += QChar(0xde00);
            } else {
                s += QChar(pool[below(int(std::size(pool)))]);
            }
        }
        return s;
    }

    double number()
    {
        switch (below(7)) {
        case 0: {
            double d;
            do {
                const std::uint64_t bits = std::uniform_int_distribution<std::uint64_t>()(m_random);
                std::memcpy(&d, &bits, sizeof d);
            } while (!std::isfinite(d));
            return d;
        }
        case 1: return double(std::uniform_int_distribution<int>(-100000, 100000)(m_random));
        case 2: return std::round(std::uniform_real_distribution<double>(-1e7, 1e7)(m_random) * 100) / 100;
        case 3: return std::uniform_real_distribution<double>(-1, 1)(m_random);
        case 4: {
            static const double edges[] = {0.0, -0.0, 5e-324, 1e-300, 1e-5, 1e-4, 1e15, 1e16, 1e17, 1e21, 1e300,
                                           9007199254740993.0, 0.1, 1.0 / 3};
            return edges[below(int(std::size(edges)))];
        }
        case 5: return std::ldexp(std::uniform_real_distribution<double>(1, 2)(m_random), below(200) - 100);
        default: return double(std::uniform_int_distribution<std::int64_t>()(m_random));
        }
    }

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
        if (chance(0.5))
            micros -= micros % 1000;
        return DateTimes::fromMicros(micros, chance(0.3));
    }

    // The map with a random value of the same kind in every place (a date text for a date
    // text), sometimes null, lists shortened or grown.
    JsonMap vary(const JsonMap &value)
    {
        if (value.is_object()) {
            JsonMap out = JsonMap::object();
            for (auto it = value.begin(); it != value.end(); ++it)
                out[it.key()] = vary(it.value());
            return out;
        }
        if (value.is_array()) {
            JsonMap out = JsonMap::array();
            for (const JsonMap &element : value) {
                if (chance(0.2))
                    continue;
                out.push_back(vary(element));
                if (chance(0.2))
                    out.push_back(vary(element));
            }
            return out;
        }
        if (value.is_null() || chance(0.15))
            return JsonMap();
        if (value.is_string()) {
            if (DateTimes::parseIso(QString::fromStdString(value.get<std::string>())))
                return DateTimes::toIso(date()).toStdString();
            return text().toStdString();
        }
        if (value.is_boolean())
            return chance(0.5);
        if (value.is_number_integer())
            return chance(0.3) ? std::int64_t(below(2)) : integer();
        if (value.is_number_float())
            return number();
        return value;
    }

private:
    std::mt19937_64 m_random;
};

template <class R>
void checkRandomRecords(const R &sample, const char *type, RandomValues &values)
{
    const JsonMap map = sample.toMap();
    int made = 0;
    for (int i = 0; i < 300; ++i) {
        std::optional<R> record;
        try {
            record = R::fromMap(values.vary(map));
        } catch (const std::exception &) {
            continue; // a mix this record does not read
        }
        ++made;
        const std::string label = std::string(type) + " #" + std::to_string(i);
        try {
            JsonFields::dumpUtf8(record->toMap());
        } catch (const RecordFormatError &) {
            // A sum that ran out of range: no text either way.
            EXPECT_THROW(written(*record), RecordFormatError) << label;
            continue;
        }
        expectSameText(*record, label);
        if (::testing::Test::HasFailure())
            return;
    }
    EXPECT_GT(made, 50) << type; // most mixes read (orders refuse more)
}

} // namespace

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

TEST(RecordText, DatesAreWrittenAsTheFullWayWritesThem)
{
    RandomValues values(7);
    for (int i = 0; i < 2000; ++i) {
        const DateTime d = values.date();
        const QDateTime q = DateTimes::toQDateTime(d);
        QString expected = q.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        const std::int64_t us = d.microsecondsSinceEpoch - (d.microsecondsSinceEpoch / 1000 - (d.microsecondsSinceEpoch % 1000 < 0)) * 1000;
        if (us != 0)
            expected += QStringLiteral("%1").arg(int(us), 3, 10, QLatin1Char('0'));
        if (d.isUtc)
            expected += QLatin1Char('Z');
        std::string text;
        DateTimes::appendIso(d, text);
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
    for (const double value : values) {
        std::string text = "{";
        JsonFields::TextFields(text).number("n", value);
        text += '}';
        JsonMap map = JsonMap::object();
        map["n"] = value;
        EXPECT_EQ(text, JsonFields::dumpUtf8(map)) << value;
    }
}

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
