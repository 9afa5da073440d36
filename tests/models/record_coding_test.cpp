// Records coded by their adapters: round trips, byte layouts and the read rules for
// missing, extra and mistyped fields.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <thread>

#include "models/expense_item.h"
#include "models/price_history.h"
#include "models/purchase.h"
#include "models/register_adapters.h"
#include "record_samples.h"

using yurn::Value;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Left without a body, so that a type listed in AllRecordTypes but given no sample here cannot be
// built.
template <class T>
T sampleOf();
template <> PriceHistory sampleOf<PriceHistory>() { return samples::priceHistory(); }
template <> RawWare sampleOf<RawWare>() { return samples::rawWare(); }
template <> Item sampleOf<Item>() { return samples::item(); }
template <> Payment sampleOf<Payment>() { return samples::payment(); }
template <> User sampleOf<User>() { return samples::user(); }
template <> Purchase sampleOf<Purchase>() { return samples::purchase(); }
template <> ExpenseItem sampleOf<ExpenseItem>() { return samples::expenseItem(); }
template <> Bill sampleOf<Bill>() { return samples::bill(); }
template <> Order sampleOf<Order>() { return samples::order(); }
template <> Shop sampleOf<Shop>() { return samples::shop(); }
template <> Category sampleOf<Category>() { return samples::category(); }
template <> Note sampleOf<Note>() { return samples::note(); }
template <> Notice sampleOf<Notice>() { return samples::notice(); }
template <> Bug sampleOf<Bug>() { return samples::bug(); }
template <> Device sampleOf<Device>() { return samples::device(); }
template <> Pack sampleOf<Pack>() { return samples::pack(); }
template <> DB sampleOf<DB>() { return samples::db(); }
template <> PrintSettings sampleOf<PrintSettings>() { return samples::printSettings(); }
template <> InvoicePrintModel sampleOf<InvoicePrintModel>() { return samples::invoicePrintModel(); }

// Bytes of a record of the given type id holding exactly the given fields.
Bytes recordBytes(const CodingEngine &coding, int typeId, const std::vector<std::pair<int, Value>> &fields)
{
    // The writer needs a pointer to a non-const engine, while the tests hold their CodingEngine as
    // const; hence the cast.
    yurn::BinaryWriterImpl writer(&const_cast<CodingEngine &>(coding).engine());
    // A record's type byte is its type id plus 32, so a category (17) starts with 49. The smaller
    // type bytes in these tests mark plain values, such as 4 for a text.
    writer.writeByte(typeId + 32);
    // The count takes a single byte, so at most 255 fields fit. Nothing checks the list: fields
    // may be missing, unknown or repeated and are written in the order given, which is what the
    // reading tests rely on.
    writer.writeByte(int(fields.size()));
    for (const auto &[number, value] : fields) {
        writer.writeByte(number);
        // Writes the value's type byte followed by its content, unlike writeByte(), which adds no
        // type.
        writer.write(value);
    }
    const auto span = writer.toBytes();
    return {span.begin(), span.end()};
}

// The fields of a record's bytes: each field number with the type byte of its value.
std::vector<std::pair<int, int>> layoutOf(const CodingEngine &coding, const Bytes &bytes)
{
    yurn::BinaryReaderImpl reader(bytes.data(), bytes.size(), &const_cast<CodingEngine &>(coding).engine());
    reader.readByte(); // the record's type byte
    const int count = reader.readByte();
    std::vector<std::pair<int, int>> layout;
    for (int i = 0; i < count; ++i) {
        const int number = reader.readByte();
        // The number has just been consumed, so usedBytes() is the index of the value's type byte.
        // It is looked up in the buffer without moving the reader, because read() needs to find
        // that byte itself.
        layout.emplace_back(number, bytes[reader.usedBytes()]);
        reader.read();
    }
    // Bytes left over mean that the count in the header does not match the fields that follow. The
    // failure is reported in whichever test called this helper.
    EXPECT_EQ(reader.availableBytes(), 0u);
    return layout;
}

// Appends the eight bytes as they lie in memory, so the result matches the coded form only on a
// little-endian machine: 3.0 becomes six zero bytes, then 0x08 and 0x40.
void appendF64(Bytes &out, double d)
{
    std::uint8_t b[8];
    std::memcpy(b, &d, 8);
    out.insert(out.end(), b, b + 8);
}

} // namespace

template <class T>
class RecordCoding : public ::testing::Test
{
};

using AllRecordTypes = ::testing::Types<PriceHistory, RawWare, Item, Payment, User, Purchase,
                                        ExpenseItem, Bill, Order, Shop, Category, Note, Notice, Bug,
                                        Device, Pack, DB, PrintSettings, InvoicePrintModel>;
TYPED_TEST_SUITE(RecordCoding, AllRecordTypes);

TYPED_TEST(RecordCoding, ReadsBackEveryFieldItWrote)
{
    const CodingEngine coding;
    const TypeParam original = samples::storedForm(sampleOf<TypeParam>());
    // Coding gets a sample of its own, so the expected value cannot be altered by it. The copy
    // never went through a box, and so must not claim to be in one.
    const TypeParam copy = coding.roundTrip(sampleOf<TypeParam>());
    EXPECT_TRUE(copy == original);
    EXPECT_FALSE(copy.isInBox());
}

TEST(RecordCodingBytes, CategoryIsCodedFieldByField)
{
    const CodingEngine coding;
    // A text is type 4, a four-byte length with the lowest byte first, then its bytes. The empty
    // description therefore takes five bytes after its number, while the missing image path is the
    // single type byte 0: empty and none stay distinct in storage.
    const Bytes expected = {
        49, 5,                          // type id 17 + 32, five fields
        0, 4, 3, 0, 0, 0, 'T', 'e', 'a', // name
        1, 3, 0,                        // isTag false
        2, 4, 0, 0, 0, 0,               // description ""
        3, 0,                           // imagePath none
        4, 1, 0, 0, 0, 0, 0, 0, 0, 0,   // sortOrder 0 as an integer
    };
    EXPECT_EQ(coding.encodeRecord(Category(QStringLiteral("Tea"))), expected);
}

TEST(RecordCodingBytes, PaymentIsCodedFieldByField)
{
    const CodingEngine coding;
    Payment p;
    p.amount = 1500;
    p.method = QStringLiteral("cash");
    p.paymentId = QStringLiteral("p1");
    // One million microseconds are 1000 ms. The date is written as a floating-point count of
    // milliseconds, 1000.0, followed by one byte that is 1 for UTC.
    p.deliveryDate = DateTimes::fromMicros(1000 * 1000, true); // 1000 ms, UTC

    // Fields that hold nothing are still written, as number and 0, so the count stays twelve. The
    // empty chequeSerial and the false flags are the values a new Payment starts with.
    const Bytes expected = {
        35, 12,                                         // type id 3 + 32, twelve fields
        0, 2, 0x00, 0x00, 0x00, 0x00, 0x00, 0x70, 0x97, 0x40, // amount 1500.0
        1, 4, 4, 0, 0, 0, 'c', 'a', 's', 'h',           // method
        2, 4, 2, 0, 0, 0, 'p', '1',                     // paymentId
        3, 18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x8F, 0x40, 1, // 1000 ms, UTC
        4, 3, 0,                                        // isChecked
        5, 0,                                           // description
        6, 0,                                           // chequeDate
        7, 4, 0, 0, 0, 0,                               // chequeSerial ""
        8, 0, 9, 0,                                     // owner name and phone
        10, 3, 0,                                       // isDone false
        11, 0,                                          // type
    };
    EXPECT_EQ(coding.encodeRecord(p), expected);
}

TEST(RecordCodingBytes, NumberFieldsStayFloatingPointWhenWhole)
{
    const CodingEngine coding;
    Payment p;
    // A whole number is the risky case, since it could also be coded as an integer, type 1. The
    // field has to keep type 2 whatever its value.
    p.amount = 3;
    p.deliveryDate = samples::at(5);
    const Bytes bytes = coding.encodeRecord(p);
    Bytes amount = {0, 2};
    appendF64(amount, 3.0);
    // Field 0 starts at offset 2, after the type byte and the field count, and takes ten bytes:
    // number, type and an eight-byte double.
    EXPECT_TRUE(std::equal(amount.begin(), amount.end(), bytes.begin() + 2));
    EXPECT_EQ(coding.roundTrip(p).amount, 3.0);
}

TEST(RecordCodingBytes, ItemWritesTaxAfterDiscountAndItsSumLast)
{
    const CodingEngine coding;
    const Item item = samples::item(); // quantity 3, sale 45
    const Bytes bytes = coding.encodeRecord(item);
    // The order of writing is part of what is checked: 33 stands between 13 and 15, and 14 comes
    // at the very end. The 34 entries cover the numbers 0 to 33 once each. Sorting the writes by
    // number would still read back equal but would change the stored bytes.
    const std::vector<std::pair<int, int>> expected = {
        {0, 4},   {1, 4},   {2, 4},   {3, 4},   {4, 2},   {5, 10},  {6, 18},  {7, 18},  {8, 4},
        {9, 3},   {10, 4},  {11, 4},  {12, 2},  {13, 2},  {33, 2},  {15, 9},  {16, 4},  {17, 2},
        {18, 2},  {19, 0},  {20, 2},  {21, 1},  {22, 2},  {23, 4},  {24, 4},  {25, 4},  {26, 4},
        {27, 2},  {28, 10}, {29, 9},  {30, 2},  {31, 1},  {32, 1},  {14, 2},
    };
    EXPECT_EQ(layoutOf(coding, bytes), expected);

    // The last field is the written sum, 3 × 45; reading ignores it.
    Bytes sumTail = {14, 2};
    appendF64(sumTail, 135.0);
    // Ten bytes from the end is where the last field begins: one for the number, one for the type,
    // eight for the double.
    EXPECT_TRUE(std::equal(sumTail.begin(), sumTail.end(), bytes.end() - 10));
    Item back = coding.roundTrip(item);
    // After the change the sum is 3 × 50 = 150. Had the stored 135 been kept on reading, it would
    // show up here.
    back.sale = 50;
    EXPECT_EQ(back.sum(), 150.0);
}

TEST(RecordCodingBytes, ItemIngredientsAreEmbeddedRawWareRecords)
{
    const CodingEngine coding;
    const Value decoded = coding.decode(coding.encodeRecord(samples::item()));
    const Bytes bytes = coding.encodeRecord(samples::item());
    // field 5 starts at offset 2 + the four texts and the sale; find it through the layout
    // and check that its first element carries the type byte of raw wares (0 + 32).
    yurn::BinaryReaderImpl reader(bytes.data(), bytes.size(), &const_cast<CodingEngine &>(coding).engine());
    // Skips the type byte and the field count. The loop then steps over fields 0 to 4, each a
    // number and a whole value, which leaves the reader on the number of field 5.
    reader.readByte();
    reader.readByte();
    for (int i = 0; i < 5; ++i) {
        reader.readByte();
        reader.read();
    }
    EXPECT_EQ(reader.readByte(), 5);
    EXPECT_EQ(reader.readByte(), 10); // a list of values
    reader.readByte(); // the u32 count, little-endian
    reader.readByte();
    reader.readByte();
    reader.readByte();
    // The first element's own type byte. An ingredient is thus a complete record inside the list
    // and needs the raw ware adapter to be registered when an item is read.
    EXPECT_EQ(reader.readByte(), 32);
    EXPECT_EQ(decoded.asObject<Item>()->ingredients.size(), 2);
}

TEST(RecordCodingBytes, NewShopCarriesAll46FieldsWithEmptyOnesAsNull)
{
    const CodingEngine coding;
    const std::vector<std::pair<int, int>> layout = layoutOf(coding, coding.encodeRecord(Shop()));
    ASSERT_EQ(layout.size(), 46u);
    std::vector<int> numbers;
    for (const auto &[number, type] : layout)
        numbers.push_back(number);
    std::vector<int> expectedNumbers;
    // The numbers 0 to 47 without 21 and 26 make 46. Those two are skipped in the numbering, so
    // the fields after them keep their higher numbers.
    for (int n = 0; n <= 47; ++n)
        if (n != 21 && n != 26)
            expectedNumbers.push_back(n);
    EXPECT_EQ(numbers, expectedNumbers);
    // The fields for which a new Shop holds a value, with their type bytes; every other field must
    // be written as 0. A new default in the constructor needs an entry here.
    const std::map<int, int> typed = {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {8, 4}, {9, 4},
                                      {10, 2}, {11, 1}, {14, 4}, {27, 10}};
    for (const auto &[number, type] : layout) {
        const auto it = typed.find(number);
        EXPECT_EQ(type, it == typed.end() ? 0 : it->second) << "field " << number;
    }

    const Shop back = coding.roundTrip(Shop());
    EXPECT_EQ(back.shopName, QStringLiteral("نام فروشگاه"));
    EXPECT_EQ(back.currency, QStringLiteral("ریال"));
    EXPECT_EQ(back.printerIp, QStringLiteral("192.168.1.1"));
    // Field 27 was written as an empty list, type 10, and so comes back as a list that is present
    // but empty. activeUser was written as none and stays none.
    EXPECT_EQ(back.descriptionList, QList<QVariantMap>());
    EXPECT_FALSE(back.activeUser.has_value());
    EXPECT_TRUE(back == Shop());
}

TEST(RecordCodingBytes, RecordFieldCountsMatchTheirTables)
{
    const CodingEngine coding;
    // The number of fields does not depend on how much a record holds, because empty ones are
    // written as none. That is why the two settings records can be counted from their defaults
    // while the others use filled samples.
    const std::vector<std::pair<Bytes, int>> cases = {
        {coding.encodeRecord(samples::priceHistory()), 7},
        {coding.encodeRecord(samples::rawWare()), 31},
        {coding.encodeRecord(samples::user()), 21},
        {coding.encodeRecord(samples::purchase()), 17},
        {coding.encodeRecord(samples::expenseItem()), 8},
        {coding.encodeRecord(samples::bill()), 21},
        {coding.encodeRecord(samples::order()), 16},
        {coding.encodeRecord(samples::note()), 6},
        {coding.encodeRecord(samples::notice()), 9},
        {coding.encodeRecord(samples::bug()), 7},
        {coding.encodeRecord(samples::device()), 4},
        {coding.encodeRecord(samples::pack()), 6},
        {coding.encodeRecord(samples::db()), 8},
        {coding.encodeRecord(PrintSettings()), 39},
        {coding.encodeRecord(InvoicePrintModel()), 52},
    };
    for (const auto &[bytes, count] : cases)
        EXPECT_EQ(int(layoutOf(coding, bytes).size()), count) << "type byte " << int(bytes[0]);
}

// ---- reading rules --------------------------------------------------------------------

TEST(RecordReading, MissingRequiredFieldFailsWithTypeError)
{
    const CodingEngine coding;
    const Value text("x");
    const Value date(samples::at(1));
    // One broken record: the type id and fields to code, and a text that names the case when the
    // expected error does not come.
    struct Case
    {
        const char *what;
        int typeId;
        std::vector<std::pair<int, Value>> fields;
    };
    // Several cases are a readable set with one field taken out, so the error can only come from
    // that field. The payment here lacks field 3; the same fields together with a date are read
    // without error in a later test. A required field that is present but null fails just like an
    // absent one.
    const std::vector<Case> cases = {
        {"category without isTag", 17, {{0, text}, {2, text}, {4, Value(0)}}},
        {"category with a null name", 17, {{0, Value()}, {1, Value(false)}, {2, text}, {4, Value(0)}}},
        {"payment without its date", 3, {{0, Value(1.0)}, {2, text}, {4, Value(false)}}},
        {"bill without description", 4, {{0, Value(yurn::List{})}}},
        {"note without deadline", 14, {{0, text}, {1, text}, {3, date}, {5, Value(false)}}},
        {"notice without id", 9, {{0, text}, {6, Value(false)}, {7, Value(false)}}},
        {"bug without date", 10, {{2, Value(1)}, {5, text}}},
        {"device without brand", 20, {{0, text}, {1, text}, {3, text}}},
        {"pack without date", 12, {{5, text}}},
        {"user without password", 11,
         {{0, text}, {3, Value(yurn::List{})}, {4, text}, {11, date}, {12, date}, {13, text}}},
        {"price entry without sale", 55, {{0, date}, {1, Value(1.0)}}},
        {"expense item without amount", 57, {{1, text}, {5, Value(true)}}},
        {"shop without currency", 6,
         {{0, text}, {1, text}, {2, text}, {3, text}, {4, text}, {8, text}, {10, Value(0.0)}, {11, Value(0)}}},
        {"invoice settings without field 0", 102, {{1, Value(true)}}},
        {"print settings without header flag", 101, {{2, Value(true)}}},
    };
    for (const Case &c : cases)
        EXPECT_THROW(coding.decode(recordBytes(coding, c.typeId, c.fields)), RecordTypeError) << c.what;
}

TEST(RecordReading, ValueOfAnotherKindFailsWithTypeError)
{
    // The kinds are not interchangeable in both directions: an integer may stand in a
    // floating-point field, as the next test shows, but 1.0 is refused in an integer field even
    // though it is whole.
    const CodingEngine coding;
    // sortOrder is an integer field: a floating-point value is refused.
    EXPECT_THROW(coding.decode(recordBytes(coding, 17,
                                           {{0, Value("a")}, {1, Value(false)}, {2, Value("")}, {4, Value(1.0)}})),
                 RecordTypeError);
    // a text field holding a number
    EXPECT_THROW(coding.decode(recordBytes(coding, 17,
                                           {{0, Value(5)}, {1, Value(false)}, {2, Value("")}, {4, Value(1)}})),
                 RecordTypeError);
}

TEST(RecordReading, NumberFieldAcceptsAnIntegerValue)
{
    const CodingEngine coding;
    // The amount is given as the integer 1500, type 1, although the writer would code it as type
    // 2. The other three fields complete the set a payment requires.
    const Value v = coding.decode(recordBytes(
        coding, 3, {{0, Value(1500)}, {2, Value("p")}, {3, Value(samples::at(1))}, {4, Value(false)}}));
    const Payment p = *v.asObject<Payment>();
    EXPECT_EQ(p.amount, 1500.0);
    // absent numbers read as none, not as the constructor's defaults
    EXPECT_FALSE(p.chequeSerial.has_value());
    // A new Payment starts with an empty chequeSerial and isDone false, as its byte layout above
    // shows. Reading must not let those defaults stand in for fields the bytes lack, or "not
    // stored" would turn into a value.
    EXPECT_FALSE(p.method.has_value());
    EXPECT_FALSE(p.isDone.has_value());
}

TEST(RecordReading, UnknownFieldNumbersAreIgnoredAndLaterDuplicatesWin)
{
    const CodingEngine coding;
    // The header counts six fields, with the unknown and the repeated one included. The value of
    // field 60 still has to be read past, or the number of the next field would be looked for in
    // the wrong place. Field 0 occurs twice, and the later text is kept.
    const Value v = coding.decode(recordBytes(
        coding, 17,
        {{0, Value("first")}, {1, Value(false)}, {2, Value("")}, {4, Value(0)}, {60, Value("extra")},
         {0, Value("second")}}));
    EXPECT_EQ(v.asObject<Category>()->name, QStringLiteral("second"));
}

TEST(RecordReading, AbsentOptionalFieldsReadAsNoneEvenWithConstructorDefaults)
{
    const CodingEngine coding;
    const Value date(samples::at(1));

    // The record is copied out within this one statement, since the decoded value that holds it is
    // a temporary and is gone at the end of it. The statements below do the same.
    const Notice notice = *coding.decode(recordBytes(coding, 9,
        {{0, Value("t")}, {6, Value(false)}, {7, Value(true)}, {8, Value("n")}})).asObject<Notice>();
    EXPECT_FALSE(notice.noticeDate.has_value());
    EXPECT_TRUE(notice.important);

    // an item without tax, discount, saleIndex or isChecked
    yurn::List none;
    const Item item = *coding.decode(recordBytes(coding, 1,
        {{0, Value("a")}, {1, Value("u")}, {2, Value("c")}, {3, Value("")}, {4, Value(10.0)},
         {5, Value(none)}, {6, date}, {7, date}, {8, Value("id")}, {12, Value(2.0)}})).asObject<Item>();
    EXPECT_FALSE(item.tax.has_value());
    EXPECT_FALSE(item.discount.has_value());
    EXPECT_FALSE(item.saleIndex.has_value());
    EXPECT_FALSE(item.isChecked.has_value());
    // With no saleIndex, tax or discount to go by, both prices come down to the plain sale value
    // of 10.
    EXPECT_EQ(item.activePrice(), 10.0);
    EXPECT_EQ(item.saleConverted(), 10.0);

    // a raw ware without field 21 reads with no discount
    const RawWare ware = *coding.decode(recordBytes(coding, 0,
        {{0, Value("w")}, {1, Value("u")}, {2, Value("c")}, {3, Value("")}, {4, Value(1.0)},
         {5, Value(2)}, {6, Value(0.0)}, {7, date}, {8, date}, {9, Value("id")}, {10, Value(false)}}))
                              .asObject<RawWare>();
    EXPECT_FALSE(ware.discount.has_value());
    EXPECT_FALSE(ware.sale.has_value());
    // Field 5 was given as the integer 2, so this also covers an integer in a floating-point
    // field.
    EXPECT_EQ(ware.quantity, 2.0);
    // There is no sale price in the record, and the selected one is then 0.0 instead of an error.
    EXPECT_EQ(ware.rawSelectedSale(), 0.0);

    // a price entry with only its three required fields
    const PriceHistory entry = *coding.decode(recordBytes(coding, 55,
        {{0, date}, {1, Value(1.0)}, {2, Value(2.0)}})).asObject<PriceHistory>();
    EXPECT_FALSE(entry.sale2 || entry.sale3 || entry.sale4 || entry.sale5);

    // a user without isChecked
    const User user = *coding.decode(recordBytes(coding, 11,
        {{0, Value("n")}, {2, Value("")}, {3, Value(yurn::List{})}, {4, Value("customer")},
         {11, date}, {12, date}, {13, Value("u")}})).asObject<User>();
    EXPECT_FALSE(user.isChecked.has_value());
    EXPECT_FALSE(user.phoneNumbers.has_value());
}

TEST(RecordReading, TextListsMayComeAsListsOfValues)
{
    const CodingEngine coding;
    const Value date(samples::at(1));
    // The writer codes tags as a list of texts, type 9. This is a list of values, type 10, whose
    // elements happen to be texts; it has to read as the same tags in the same order.
    const Value tags(yurn::List{Value("a"), Value("b")});
    const RawWare ware = *coding.decode(recordBytes(coding, 0,
        {{0, Value("w")}, {1, Value("u")}, {2, Value("c")}, {3, Value("")}, {4, Value(1.0)},
         {5, Value(2.0)}, {6, Value(0.0)}, {7, date}, {8, date}, {9, Value("id")}, {10, Value(false)},
         {29, tags}})).asObject<RawWare>();
    EXPECT_EQ(ware.tags, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(RecordReading, ShopWithoutNewerFieldsReadsThemAsNone)
{
    const CodingEngine coding;
    std::vector<std::pair<int, Value>> fields;
    for (const auto &[number, type] : std::vector<std::pair<int, Value>>{
             {0, Value("s")}, {1, Value("a")}, {2, Value("p")}, {3, Value("p2")}, {4, Value("d")},
             {8, Value("")}, {9, Value("تومان")}, {10, Value(0.0)}, {11, Value(7)}})
        fields.emplace_back(number, type);
    const Shop shop = *coding.decode(recordBytes(coding, 6, fields)).asObject<Shop>();
    EXPECT_EQ(shop.reservedNumber, 7);
    EXPECT_FALSE(shop.currencyRates || shop.saleLabel1 || shop.saleLabel5 || shop.itemFieldVisibility);
    EXPECT_FALSE(shop.printerIp.has_value());
    EXPECT_FALSE(shop.descriptionList.has_value());
    // Missing labels are replaced when asked for, not when read: the fields above stay none. The
    // first sale price has a wording of its own, while the third gets the general wording with its
    // number.
    EXPECT_EQ(shop.saleLabel(1), QStringLiteral("قیمت فروش اصلی"));
    EXPECT_EQ(shop.saleLabel(3), QStringLiteral("قیمت فروش ۳"));
}

TEST(RecordReading, BillAndLineTakeTheirConstructorRulesForAbsentFields)
{
    const CodingEngine coding;
    // Taken before decoding, so a date filled in with the current time during the read cannot be
    // earlier. The comparisons below use "not before" because the exact moment is unknown.
    const std::int64_t before = DateTimes::now().microsecondsSinceEpoch;
    // The description is the one field given. Lists come back empty, the id as an empty text and
    // the dates as the time of reading, while the remaining fields checked below stay none.
    const Bill bill = *coding.decode(recordBytes(coding, 4, {{3, Value("d")}})).asObject<Bill>();
    EXPECT_TRUE(bill.purchases.isEmpty() && bill.payments.isEmpty() && bill.services.isEmpty());
    EXPECT_EQ(bill.billId, QString());
    EXPECT_GE(bill.billDate.microsecondsSinceEpoch, before);
    EXPECT_TRUE(bill.modifiedDate.has_value());
    EXPECT_FALSE(bill.billNumber || bill.discount || bill.preBill || bill.isReturned || bill.takeaway);

    // A purchase has no required field: a record with a count of zero is read, and texts, numbers
    // and dates take their starting values. isCost is the exception and stays none.
    const Purchase line = *coding.decode(recordBytes(coding, 5, {})).asObject<Purchase>();
    EXPECT_EQ(line.wareName, QString());
    EXPECT_EQ(line.quantity, 0.0);
    EXPECT_FALSE(line.isChecked);
    EXPECT_FALSE(line.isCost.has_value());
    EXPECT_GE(line.createDate.microsecondsSinceEpoch, before);

    const ExpenseItem charge = *coding.decode(recordBytes(coding, 57,
        {{1, Value("t")}, {2, Value(5.0)}, {3, Value(samples::at(2))}, {5, Value(true)}})).asObject<ExpenseItem>();
    // No delivery date was stored, so it takes the value of field 3, the only date in the record.
    EXPECT_EQ(charge.deliveryDate, samples::at(2));
    EXPECT_EQ(charge.serviceId, QString());
}

TEST(RecordReading, PrintSettingsNormalisesItsMapAndFlags)
{
    const CodingEngine coding;
    std::vector<std::pair<int, Value>> fields = {
        {0, Value(yurn::ValueMap{{Value("sale"), Value(false)}})}, // no "color": replaced whole
        {1, Value(true)}, {2, Value(true)}, {3, Value(false)}, {4, Value("simple")},
        {5, Value("portrait")}, {6, Value("mitra")}, {7, Value(1.0)}, {8, Value(false)},
        {9, Value(0xFF000000LL)}, {12, Value(false)}};
    const PrintSettings s = *coding.decode(recordBytes(coding, 101, fields)).asObject<PrintSettings>();
    // The stored map says false for "sale", yet that choice is dropped: without "color" the map is
    // not completed key by key but exchanged for the default one.
    EXPECT_EQ(s.showMap, PrintSettings::defaultShowMap());
    EXPECT_FALSE(s.showCurrentDate.has_value());
    EXPECT_FALSE(s.margin.has_value());
    EXPECT_FALSE(s.reservedFlag28.has_value());
    // These last three are filled in when absent: the flag with false, the mode with "alongside"
    // and the widths with an empty map. The three before them keep none, so callers can still tell
    // that nothing was stored.
    EXPECT_FALSE(s.showAlternativeCurrency);
    EXPECT_EQ(s.alternativeCurrencyMode, QStringLiteral("alongside"));
    EXPECT_TRUE(s.columnWidths.isEmpty());
}

TEST(RecordReading, CutOffBytesFailWithARangeError)
{
    const CodingEngine coding;
    Bytes bytes = coding.encodeRecord(samples::order());
    bytes.resize(bytes.size() / 2);
    // Running out of bytes gives a different exception from a bad field, so a cut-off record can
    // be told apart from a complete one with a missing or mistyped value.
    EXPECT_THROW(coding.decode(bytes), std::out_of_range);
    // A category header that promises five fields and then ends: the read must fail on the first
    // field number instead of returning an empty record.
    const Bytes countOnly = {49, 5};
    EXPECT_THROW(coding.decode(countOnly), std::out_of_range);
}

TEST(RecordAdapters, CompareByClassAndId)
{
    // Two separate adapter objects of one class count as the same, and the hash is taken from the
    // type id alone.
    EXPECT_TRUE(sameAdapter(PaymentAdapter(), PaymentAdapter()));
    EXPECT_FALSE(sameAdapter(PaymentAdapter(), BillAdapter()));
    EXPECT_EQ(PaymentAdapter().hash(), std::hash<int>()(3));
    // These ids are part of the stored data: each record begins with its id plus 32. An adapter
    // given another id could no longer read what was written under the old one.
    const std::vector<std::pair<int, int>> ids = {
        {RawWareAdapter().typeId(), 0},   {ItemAdapter().typeId(), 1},
        {OrderAdapter().typeId(), 2},     {PaymentAdapter().typeId(), 3},
        {BillAdapter().typeId(), 4},      {PurchaseAdapter().typeId(), 5},
        {ShopAdapter().typeId(), 6},      {DBAdapter().typeId(), 7},
        {NoticeAdapter().typeId(), 9},    {BugAdapter().typeId(), 10},
        {UserAdapter().typeId(), 11},     {PackAdapter().typeId(), 12},
        {NoteAdapter().typeId(), 14},     {CategoryAdapter().typeId(), 17},
        {DeviceAdapter().typeId(), 20},   {PriceHistoryAdapter().typeId(), 55},
        {ExpenseItemAdapter().typeId(), 57}, {PrintSettingsAdapter().typeId(), 101},
        {InvoicePrintModelAdapter().typeId(), 102},
    };
    for (const auto &[actual, expected] : ids)
        EXPECT_EQ(actual, expected);
}

TEST(RecordAdapters, AllNineteenAreRegisteredUnderTheirStoredIds)
{
    CodingEngine coding;
    int registered = 0;
    // An id of 223 gives the type byte 255, the highest a single byte can hold, so the loop covers
    // the whole range open to records.
    for (int id = 0; id <= 223; ++id)
        if (const yurn::ResolvedAdapter *found = coding.engine().findAdapterForTypeId(id + 32)) {
            // Catches an adapter found under an id that is not its own. The total below catches
            // one that was left out or added.
            EXPECT_EQ(found->adapter->typeId(), id);
            ++registered;
        }
    EXPECT_EQ(registered, 19);
}

TEST(RecordAdapters, RegisteringTwiceIsRefused)
{
    CodingEngine coding; // registered once already
    // Creating a CodingEngine already registers the adapters, so this is the second time. A type
    // id can be taken once per engine, and taking it again throws instead of replacing the
    // adapter.
    EXPECT_THROW(RecordAdapters::registerAllAdapters(coding.engine()), yurn::YurnError);
}

// Every record's fields in written order with the type byte of each value, as the field
// tables give them ("number:type"; 43 is an embedded user, 11 + 32).
TEST(RecordCodingBytes, FieldNumbersAndValueTypesFollowTheTables)
{
    const CodingEngine coding;
    // One record with the layout expected of it. Payment and Item are not in the list because
    // tests of their own check them above.
    struct Case
    {
        const char *record;
        Bytes bytes;
        const char *layout;
    };
    // The type bytes read as 0 none, 1 integer, 2 floating point, 3 flag, 4 text, 9 list of texts,
    // 10 list of values, 11 map and 18 date. So "4:0" says that field 4 was written but holds
    // nothing. Where a sample or a default gains or loses a value, the byte here changes with it,
    // though the field number stays.
    const std::vector<Case> cases = {
        {"PriceHistory", coding.encodeRecord(samples::priceHistory()), "0:18 1:2 2:2 3:2 4:0 5:2 6:0"},
        {"RawWare", coding.encodeRecord(samples::rawWare()),
         "0:4 1:4 2:4 3:4 4:2 5:2 6:2 7:18 8:18 9:4 10:3 11:4 12:4 13:2 14:4 15:2 16:2 17:0 18:2 "
         "19:2 20:1 21:2 22:2 23:4 24:4 25:4 26:4 27:2 28:10 29:9 30:9"},
        {"Order", coding.encodeRecord(samples::order()),
         "0:10 1:1 2:10 3:4 4:4 5:18 6:4 7:18 8:18 9:3 10:3 11:1 12:1 13:43 14:43 15:3"},
        {"Bill", coding.encodeRecord(samples::bill()),
         "0:10 1:1 2:10 3:4 4:2 8:2 9:18 10:4 11:18 12:18 13:3 14:3 15:43 16:4 17:18 18:3 19:10 "
         "20:3 21:1 22:3 23:4"},
        {"User", coding.encodeRecord(samples::user()),
         "0:4 1:4 2:4 3:10 4:4 5:4 6:4 7:4 8:4 9:4 10:2 11:18 12:18 13:4 14:4 15:4 16:4 17:9 18:2 "
         "19:4 20:3"},
        {"Purchase", coding.encodeRecord(samples::purchase()),
         "0:4 1:4 2:2 3:4 4:2 5:18 6:4 7:3 9:2 10:2 11:2 12:2 13:4 14:3 15:4 16:18 17:18"},
        {"ExpenseItem", coding.encodeRecord(samples::expenseItem()), "0:4 1:4 2:2 3:18 4:4 5:3 6:18 7:18"},
        {"Note", coding.encodeRecord(samples::note()), "0:4 1:4 2:18 3:18 4:4 5:3"},
        {"Notice", coding.encodeRecord(samples::notice()), "0:4 1:4 2:4 3:4 4:4 5:18 6:3 7:3 8:4"},
        {"Bug", coding.encodeRecord(samples::bug()), "0:4 1:4 2:1 3:4 4:18 5:4 6:4"},
        {"Device", coding.encodeRecord(samples::device()), "0:4 1:4 2:4 3:4"},
        {"Pack", coding.encodeRecord(samples::pack()), "0:4 1:4 2:4 3:10 4:18 5:4"},
        {"DB", coding.encodeRecord(samples::db()), "0:10 1:10 2:10 3:10 4:4 5:10 6:10 7:10"},
        {"Category", coding.encodeRecord(samples::category()), "0:4 1:3 2:4 3:4 4:1"},
        {"Shop", coding.encodeRecord(samples::shop()),
         "0:4 1:4 2:4 3:4 4:4 5:4 6:0 7:0 8:4 9:4 10:2 11:1 12:11 13:0 14:4 15:4 16:4 17:0 18:4 19:43 "
         "20:4 22:1 23:0 24:0 25:0 27:10 28:3 29:10 30:18 31:0 32:3 33:1 34:0 35:0 36:4 37:0 38:0 "
         "39:0 40:3 41:11 42:0 43:4 44:0 45:0 46:0 47:11"},
        {"PrintSettings", coding.encodeRecord(PrintSettings()),
         "0:11 1:3 2:3 3:3 4:4 5:4 6:4 7:2 8:3 9:1 10:0 11:0 12:3 13:0 14:11 15:0 16:0 17:1 18:3 19:3 "
         "20:0 21:0 22:3 23:0 24:0 25:0 26:3 27:0 28:3 29:0 31:3 32:4 34:3 35:3 36:1 37:0 38:3 39:4 40:3"},
        {"InvoicePrintModel", coding.encodeRecord(InvoicePrintModel()),
         "0:3 1:3 2:3 3:3 4:3 5:3 6:3 7:4 8:2 9:3 10:1 11:0 12:0 13:0 14:2 15:1 16:2 17:0 18:0 19:4 "
         "20:2 21:4 22:4 23:3 24:3 25:3 26:3 27:3 28:3 29:3 30:3 31:3 32:3 33:3 34:4 35:3 36:3 37:3 "
         "38:0 39:0 40:0 41:0 42:0 43:0 44:3 45:3 46:0 47:3 48:3 49:3 50:3 51:3"},
    };
    for (const Case &c : cases) {
        std::string actual;
        // The fields are joined into one text so that a failure prints both layouts whole, side by
        // side, and the field that differs is easy to find.
        for (const auto &[number, type] : layoutOf(coding, c.bytes))
            actual += (actual.empty() ? "" : " ") + std::to_string(number) + ":" + std::to_string(type);
        EXPECT_EQ(actual, c.layout) << c.record;
    }
}

TEST(RecordReading, RecordReadAfterAFullerOneTakesNothingOfIt)
{
    const CodingEngine coding;
    // A payment of every field, then one of four whose numbers stay below the first one's
    // count: the second is read into the table the first was read into, on this thread.
    for (int round = 0; round < 3; ++round) {
        const Payment full = coding.roundTrip(samples::payment());
        // If the first payment had no method, its absence from the second would prove nothing, so
        // the test stops here in that case.
        ASSERT_TRUE(full.method.has_value());
        const Payment p = *coding.decode(recordBytes(coding, 3,
            {{0, Value(1.0)}, {2, Value("p")}, {3, Value(samples::at(1))}, {4, Value(false)}})).asObject<Payment>();
        // Method is field 1, which the second record skips between 0 and 2. A value left in the
        // table from the first record would turn up here, and likewise for the description and
        // cheque date.
        EXPECT_FALSE(p.method.has_value()) << round;
        EXPECT_FALSE(p.description.has_value()) << round;
        EXPECT_FALSE(p.chequeDate.has_value()) << round;
        EXPECT_EQ(p.paymentId, QStringLiteral("p"));
    }
}

TEST(RecordReading, RecordsReadAsAThreadEndsReadWhole)
{
    const CodingEngine coding;
    const Order expected = samples::storedForm(samples::order());
    // Filled by the thread as it ends. Being optional, it lets the test tell a last read that
    // never took place from one that gave a wrong order.
    std::optional<Order> readLast;
    // An object of the thread made before the thread reads any record is destroyed after
    // what the reading keeps for the thread: its reading comes last.
    struct ReadsAtEnd {
        std::function<void()> read;
        // Runs while the thread is being taken down. The function is empty until the thread sets
        // it, and the check keeps an unset one from being called, which would throw.
        ~ReadsAtEnd()
        {
            if (read)
                read();
        }
    };
    std::thread thread([&] {
        // Must stay the first statement: objects of a thread are destroyed in reverse order of
        // their creation, so this one goes last only if it exists before the first round trip
        // below.
        thread_local ReadsAtEnd last;
        EXPECT_EQ(coding.roundTrip(samples::order()), expected);
        // Set after a normal read, so that by the time this runs, whatever reading kept for the
        // thread has been both created and destroyed.
        last.read = [&] { readLast = coding.roundTrip(samples::order()); };
    });
    // The join returns only after the thread's own objects are destroyed, so the last read is
    // finished here. It also keeps the variables captured by reference alive for as long as the
    // thread uses them.
    thread.join();
    ASSERT_TRUE(readLast.has_value());
    EXPECT_EQ(*readLast, expected);
}
