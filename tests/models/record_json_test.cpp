// The JSON forms of the records: exact texts, round trips and the rules for missing,
// null and mistyped keys.
#include <gtest/gtest.h>

#include "record_samples.h"

namespace {

// Every literal handed to this helper is well-formed JSON, so a throw expected around it comes
// from the record reader and not from the parsing of the text.
JsonMap parse(const char *text) { return JsonMap::parse(text); }

// now() was taken while the test ran.
void expectNowish(const DateTime &d, std::int64_t before)
{
    // The caller has to take `before` ahead of building the record. Both bounds are inclusive,
    // since two readings of the clock can fall in the same microsecond.
    EXPECT_GE(d.microsecondsSinceEpoch, before);
    EXPECT_LE(d.microsecondsSinceEpoch, DateTimes::now().microsecondsSinceEpoch);
    // A default stamp is local time; marked as UTC it would be written with a trailing Z.
    EXPECT_FALSE(d.isUtc);
}

} // namespace

// ---- date-times -----------------------------------------------------------------------

TEST(DateTimeText, WritesTheIsoFormsOfTheRecords)
{
    const DateTime local = DateTimes::local(2024, 3, 5, 10, 20, 30);
    // The fraction has three digits when the microsecond part is zero and six otherwise: 7 ms and
    // 42 µs become .007042, while a whole second still gets .000.
    EXPECT_EQ(DateTimes::toIso(local), QStringLiteral("2024-03-05T10:20:30.000"));
    EXPECT_EQ(DateTimes::toIso(DateTimes::local(2024, 3, 5, 10, 20, 30, 7, 42)),
              QStringLiteral("2024-03-05T10:20:30.007042"));
    // UTC values carry a Z and local ones carry no suffix at all, so the suffix is what tells a
    // reader which kind it has.
    EXPECT_EQ(DateTimes::toIso(DateTimes::fromMicros(0, true)), QStringLiteral("1970-01-01T00:00:00.000Z"));
    // One microsecond before the epoch belongs to the previous second, with a fraction of 999999.
    // Division that rounds toward zero would give second 0 and a negative fraction.
    EXPECT_EQ(DateTimes::toIso(DateTimes::fromMicros(-1, true)), QStringLiteral("1969-12-31T23:59:59.999999Z"));
}

// Reading is wider than writing: a date alone, a space in place of T, missing seconds and short
// fractions are accepted too, and a bad text gives an empty optional instead of an exception.
TEST(DateTimeText, ReadsDatesTimesFractionsAndZones)
{
    struct Case
    {
        const char *text;
        std::optional<DateTime> expected;
    };
    // A text with an offset is turned into UTC by subtracting the offset: 03:30 at +03:30 is the
    // epoch itself, and 00:00 at -0100 is 01:00 UTC, or 3600 s. The LL keeps that product,
    // 3,600,000,000, from overflowing a 32-bit int. A fraction of .5 means 500 ms, not 5. Month 13
    // and 30 February are refused rather than rolled over into a later date.
    const std::vector<Case> cases = {
        {"2024-03-05T10:20:30.000", DateTimes::local(2024, 3, 5, 10, 20, 30)},
        {"2024-03-05", DateTimes::local(2024, 3, 5)},
        {"2024-03-05 10:20", DateTimes::local(2024, 3, 5, 10, 20)},
        {"2024-03-05T10:20:30.123456", DateTimes::local(2024, 3, 5, 10, 20, 30, 123, 456)},
        {"2024-03-05T10:20:30.5", DateTimes::local(2024, 3, 5, 10, 20, 30, 500)},
        {"1970-01-01T00:00:01Z", DateTimes::fromMicros(1000000, true)},
        {"1970-01-01T03:30:00+03:30", DateTimes::fromMicros(0, true)},
        {"1970-01-01T00:00:00-0100", DateTimes::fromMicros(3600LL * 1000000, true)},
        {"not a date", std::nullopt},
        {"2024-13-01", std::nullopt},
        {"2024-02-30T10:00", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DateTimes::parseIso(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// ---- exact texts ----------------------------------------------------------------------

TEST(RecordJson, NewBackupContainerHasSevenEmptyListsInOrder)
{
    EXPECT_EQ(DB().toJson(), QStringLiteral("{\"orders\":[],\"bills\":[],\"items\":[],\"wares\":[],"
                                            "\"customers\":[],\"notes\":[],\"expenses\":[],\"databaseId\":\"\"}"));
}

// Whole-text comparison pins key order, number form and the treatment of empty fields at once, so
// any change to the writer shows up here.
TEST(RecordJson, PaymentTextShowsFlagsAsNumbersAndWholeAmountsWithAFraction)
{
    // Fields left unset are still written: the optional ones as null, chequeSerial as an empty
    // text and isDone as 0. No key is dropped.
    Payment p;
    p.amount = 5;
    p.method = QStringLiteral("cash");
    p.paymentId = QStringLiteral("p1");
    p.deliveryDate = DateTimes::local(2024, 3, 5, 10, 20, 30);
    p.isChecked = true;
    EXPECT_EQ(p.toJson(),
              QStringLiteral("{\"amount\":5.0,\"method\":\"cash\",\"paymentId\":\"p1\","
                             "\"deliveryDate\":\"2024-03-05T10:20:30.000\",\"chequeDate\":null,"
                             "\"chequeSerial\":\"\",\"ownerName\":null,\"ownerPhone\":null,"
                             "\"description\":null,\"isDone\":0,\"isChecked\":1,\"type\":null}"));
}

TEST(RecordJson, ChargeAndMessageTexts)
{
    // Unlike the payment's flags, isAddition is written as a JSON true or false, and its reader
    // refuses a number.
    ExpenseItem e;
    e.serviceId = QStringLiteral("s1");
    e.title = QStringLiteral("پیک");
    e.amount = 50;
    e.serviceDate = DateTimes::local(2024, 3, 5, 10, 20, 30);
    e.deliveryDate = e.serviceDate;
    // A UTC stamp among local ones shows that each date keeps its own zone mark: 1500 µs after the
    // epoch gives .001500Z.
    e.modifiedDate = DateTimes::fromMicros(1500, true);
    e.isAddition = false;
    EXPECT_EQ(e.toJson(),
              QStringLiteral("{\"serviceId\":\"s1\",\"title\":\"پیک\",\"amount\":50.0,"
                             "\"serviceDate\":\"2024-03-05T10:20:30.000\",\"description\":null,"
                             "\"isAddition\":false,\"deliveryDate\":\"2024-03-05T10:20:30.000\","
                             "\"modifiedDate\":\"1970-01-01T00:00:00.001500Z\"}"));

    Pack p;
    p.type = QStringLiteral("respond");
    // Each entry of the list is a JSON text held as a string, not a nested object, so its quotes
    // come out escaped inside the outer text.
    p.object = QVariantList{QStringLiteral("{\"a\":1}")};
    p.date = DateTimes::local(2024, 3, 5, 10, 20, 30);
    EXPECT_EQ(p.toJson(), QStringLiteral("{\"type\":\"respond\",\"message\":null,\"device\":null,"
                                         "\"object\":[\"{\\\"a\\\":1}\"],\"date\":\"2024-03-05T10:20:30.000\","
                                         "\"packId\":\"0\"}"));
}

TEST(RecordJson, PersianTextStaysAsItIs)
{
    Note n = samples::note();
    EXPECT_TRUE(n.toJson().contains(QStringLiteral("\"title\":\"سفارش شیر\"")));
}

// The order of keys is part of the written form, so a new field needs its key added here at the
// place where toMap() writes it.
TEST(RecordJson, KeysStandInTheRecordsOrder)
{
    // Joins the top-level keys in iteration order. This relies on JsonMap keeping keys as they
    // were inserted; a map that sorted them would fail every comparison below.
    auto keysOf = [](const JsonMap &m) {
        QStringList keys;
        for (auto it = m.begin(); it != m.end(); ++it)
            keys.append(QString::fromStdString(it.key()));
        return keys.join(QLatin1Char(','));
    };
    // The takeaway key appears in this list because the sample order has the mark set; without it
    // the writer leaves the key out.
    EXPECT_EQ(keysOf(samples::order().toMap()),
              QStringLiteral("items,tableNumber,payments,orderDate,orderId,orderType,modifiedDate,dueDate,"
                             "isChecked,isDone,description,billNumber,tax,user,customer,takeaway"));
    EXPECT_EQ(keysOf(samples::item().toMap()),
              QStringLiteral("itemName,unit,category,description,sale,ingredients,modifiedDate,createDate,"
                             "itemId,isChecked,imagePath,color,quantity,discount,tax,images,serial,sale2,"
                             "sale3,sale4,sale5,saleIndex,weight,weightUnit,size,model,subUnit,subQuantity,"
                             "saleHistory,tags,warningQuantity"));
    EXPECT_EQ(keysOf(samples::bill().toMap()),
              QStringLiteral("purchases,payments,payable,discount,billDate,billId,modifiedDate,dueDate,"
                             "isChecked,isDone,description,billNumber,user,type,deliveryDate,preBill,"
                             "services,isReturned,tableNumber,takeaway,orderType"));
    EXPECT_EQ(keysOf(samples::purchase().toMap()),
              QStringLiteral("wareName,unit,description,price,quantity,createDate,purchaseId,isChecked,"
                             "discount,tax,sale,cost,serial,isCost,wareId,deliveryDate,modifiedDate"));
    EXPECT_EQ(keysOf(samples::notice().toMap()),
              QStringLiteral("title,content,link,linkTitle,image,seen,important,noticeDate,noticeId"));
    EXPECT_EQ(keysOf(samples::bug().toMap()),
              QStringLiteral("title,errorText,count,directory,bugDate,bugId,stacktrace"));
    EXPECT_EQ(keysOf(samples::expenseItem().toMap()),
              QStringLiteral("serviceId,title,amount,serviceDate,description,isAddition,deliveryDate,modifiedDate"));
    EXPECT_EQ(keysOf(samples::pack().toMap()), QStringLiteral("type,message,device,object,date,packId"));
    EXPECT_EQ(keysOf(samples::device().toMap()), QStringLiteral("platform,name,brand,id"));
    EXPECT_EQ(keysOf(samples::rawWare().toMap()),
              QStringLiteral("wareName,unit,category,description,cost,quantity,demand,modifiedDate,"
                             "createDate,wareId,isChecked,imagePath,color,warningQuantity,serial,sale,"
                             "sale2,sale3,sale4,sale5,saleIndex,discount,weight,weightUnit,size,model,"
                             "subUnit,subQuantity,saleHistory,tags,images"));
    EXPECT_EQ(keysOf(samples::user().toMap()),
              QStringLiteral("name,userName,password,accessList,userType,image,socialCode,email,phone,"
                             "description,score,createDate,modifiedDate,userId,userDevice,lastName,"
                             "nickName,phoneNumbers,preDiscount,address,isChecked"));
    EXPECT_EQ(keysOf(samples::payment().toMap()),
              QStringLiteral("amount,method,paymentId,deliveryDate,chequeDate,chequeSerial,ownerName,"
                             "ownerPhone,description,isDone,isChecked,type"));
    EXPECT_EQ(keysOf(samples::priceHistory().toMap()), QStringLiteral("date,cost,sale,sale2,sale3,sale4,sale5"));
    EXPECT_EQ(keysOf(samples::note().toMap()),
              QStringLiteral("title,subTitle,deadline,registrationDate,noteId,isDone"));
    EXPECT_EQ(keysOf(samples::db().toMap()),
              QStringLiteral("orders,bills,items,wares,customers,notes,expenses,databaseId"));
    // For print settings toJson() gives a map and not a text, so it goes to keysOf directly. A
    // default object is enough, as keys are written for empty fields too.
    EXPECT_EQ(keysOf(PrintSettings().toJson()),
              QStringLiteral("showMap,showHeader,showFooter,separateGroups,printType,pageOrientation,"
                             "pdfFont,textScale,headerTextBright,tableBorderColor,tableBackgroundColor,"
                             "backgroundImagePath,useBrightText,headerImagePath,columnWidths,sortItem,"
                             "watermarkImagePath,alternateRowColor,showCurrentDate,showHeaderBorder,"
                             "fileName,coverPagePath,separatePagesForGroups,pageSize,containerWidth,"
                             "containerHeight,isCircle,itemBackgroundColor,pdfTextDirection,"
                             "showPageNumbers,imageFitMode,imagesOnlyShowName,imagesOnlyShowPrice,"
                             "imagesOnlyColumns,margin,showAlternativeCurrency,alternativeCurrencyMode,"
                             "showCategoryImage"));
}

// JSON has no form for infinity, so writing throws instead of putting out a text that could not be
// read back as the same amount.
TEST(RecordJson, NumberThatIsNotFiniteCannotBeWritten)
{
    Payment p;
    p.amount = std::numeric_limits<double>::infinity();
    EXPECT_THROW(p.toJson(), RecordFormatError);
}

// Two kinds of failure are kept apart: text that is not JSON gives a format error, while valid
// JSON of the wrong shape gives a type error. The last two cases show that the shape is checked
// inside a list key as well, both for the value itself and for its elements.
TEST(RecordJson, TextThatIsNotAnObjectFails)
{
    EXPECT_THROW(Order::fromJson(QStringLiteral("{not json")), RecordFormatError);
    EXPECT_THROW(Order::fromJson(QStringLiteral("[1,2]")), RecordTypeError);
    EXPECT_THROW(DB::fromJson(QStringLiteral("{\"items\":{}}")), RecordTypeError);
    EXPECT_THROW(DB::fromJson(QStringLiteral("{\"items\":[1]}")), RecordTypeError);
}

// ---- round trips ----------------------------------------------------------------------

TEST(RecordJsonRoundTrip, RecordsComeBackFieldByField)
{
    // Fields that have no JSON key, or that the readers fill in, are set apart per record.
    Item item = samples::item();
    // sortIndex and groupIndex have no key in the item's map, so they come back empty. The
    // original is stripped of them only after it has been written, and then the rest can be
    // compared as a whole.
    Item itemBack = Item::fromJson(item.toJson());
    EXPECT_FALSE(itemBack.sortIndex || itemBack.groupIndex);
    item.sortIndex.reset();
    item.groupIndex.reset();
    EXPECT_TRUE(itemBack == item);

    EXPECT_TRUE(RawWare::fromJson(samples::rawWare().toJson()) == samples::rawWare());
    EXPECT_TRUE(Purchase::fromJson(samples::purchase().toJson()) == samples::purchase());
    EXPECT_TRUE(ExpenseItem::fromJson(samples::expenseItem().toJson()) == samples::expenseItem());
    EXPECT_TRUE(Note::fromJson(samples::note().toJson()) == samples::note());
    Notice noticeBack = Notice::fromJson(samples::notice().toJson());
    noticeBack.seen = noticeBack.important = true; // flags are read as 1 (see below)
    EXPECT_TRUE(noticeBack == samples::notice());
    EXPECT_TRUE(Pack::fromJson(samples::pack().toJson()) == samples::pack());
    // Device is taken through its map here, without the step through text.
    EXPECT_TRUE(Device::fromMap(samples::device().toMap()) == samples::device());
    EXPECT_TRUE(User::fromJson(samples::user().toJson()) == samples::user());
    EXPECT_TRUE(Payment::fromJson(samples::payment().toJson()) == samples::payment());

    Order order = samples::order();
    Order orderBack = Order::fromJson(order.toJson());
    // Checked apart from the full comparison, so that a lost mark is reported by name and not just
    // as two unequal orders.
    EXPECT_EQ(orderBack.takeaway, std::optional<bool>(true));
    // Items nested in an order lose the same two fields as a single item, so they are cleared on
    // the original before comparing.
    for (Item &line : order.items)
        line.sortIndex = line.groupIndex = std::nullopt;
    EXPECT_TRUE(orderBack == order);

    Bill bill = samples::bill();
    Bill billBack = Bill::fromJson(bill.toJson());
    // The payable key is written from the computed payable() and read into storedPayable, so the
    // copy holds a value the original need not have. After this check the field is set back,
    // leaving the comparison to cover the other fields.
    EXPECT_EQ(billBack.storedPayable, bill.payable());
    billBack.storedPayable = bill.storedPayable;
    EXPECT_TRUE(billBack == bill);

    const DB db = samples::db();
    const DB dbBack = DB::fromJson(db.toJson());
    // Compared through the texts, which leaves out fields that have no key, such as an item's
    // sortIndex. The sizes below make sure that the lists were not empty on both sides.
    EXPECT_EQ(dbBack.toJson(), db.toJson());
    EXPECT_EQ(dbBack.orders.size(), 1);
    EXPECT_EQ(dbBack.customers->size(), 1);
}

// The take-away mark travels as "takeaway": true, and only when set: a text without the
// key (an earlier order-taker's, an older archive's) is an order that is not take-away,
// and a reader that does not know the key has nothing else to miss.
TEST(RecordJsonRoundTrip, TheTakeAwayMarkIsWrittenOnlyWhenSetAndReadBack)
{
    struct Row {
        const char *name;
        std::optional<bool> set;
        const char *written; // the key's text, or nullptr for no key
        bool readBack;
    };
    // False and unset are both written as no key, so they cannot be told apart after reading. That
    // is why the value read back is compared through value_or(false).
    for (const Row &row : std::vector<Row>{{"set", true, "true", true},
                                           {"cleared", false, nullptr, false},
                                           {"never set", std::nullopt, nullptr, false}}) {
        SCOPED_TRACE(row.name);
        Order order = samples::order();
        order.takeaway = row.set;
        const JsonMap map = order.toMap();
        EXPECT_EQ(map.contains("takeaway"), row.written != nullptr);
        // A failed EXPECT does not end the test, so the key is looked for again before at() is
        // used on it.
        if (row.written && map.contains("takeaway"))
            EXPECT_EQ(map.at("takeaway").dump(), row.written);
        EXPECT_EQ(Order::fromJson(order.toJson()).takeaway.value_or(false), row.readBack);
        // The map is also read directly, so a fault in the reader can be told from one in the step
        // through text.
        EXPECT_EQ(Order::fromMap(map).takeaway.value_or(false), row.readBack);
    }
    // Texts from other writers: 1 counts as true, and a value of another kind such as "yes" reads
    // as not take-away without throwing.
    for (const auto &[text, takeaway] : std::vector<std::pair<const char *, bool>>{
             {R"({"orderId":"a","tableNumber":6})", false},
             {R"({"orderId":"a","tableNumber":6,"takeaway":true})", true},
             {R"({"orderId":"a","tableNumber":6,"takeaway":1})", true},
             {R"({"orderId":"a","tableNumber":6,"takeaway":false})", false},
             {R"({"orderId":"a","tableNumber":6,"takeaway":"yes"})", false}}) {
        SCOPED_TRACE(text);
        const Order read = Order::fromJson(QString::fromUtf8(text));
        EXPECT_EQ(read.takeaway.value_or(false), takeaway);
        // The table number must survive whatever the takeaway key holds.
        EXPECT_EQ(read.tableNumber, 6);
    }
}

TEST(RecordJsonRoundTrip, NoticeSeenFlagTravelsAsBoolButIsReadAsOne)
{
    // The web service's notices carry 1 for a seen notice; our own true does not count.
    const Notice back = Notice::fromJson(samples::notice().toJson());
    // Because true is not counted as 1 by this reader, the round trip above sets both flags by
    // hand before it compares.
    EXPECT_FALSE(back.seen);
    EXPECT_FALSE(back.important);
    EXPECT_TRUE(Notice::fromMap(parse(R"({"seen":1,"important":1.0})")).seen);
}

// 4 ms and 5 µs need the six-digit fraction .004005; the three-digit form would lose the 5.
TEST(RecordJsonRoundTrip, DateTimesKeepTheirMicroseconds)
{
    RawWare w = samples::rawWare();
    w.createDate = DateTimes::local(2024, 3, 5, 1, 2, 3, 4, 5);
    EXPECT_EQ(RawWare::fromJson(w.toJson()).createDate, w.createDate);
}

TEST(RecordJsonRoundTrip, PrintSettingsComeBackWithJsonDefaultsForEmptyFields)
{
    const PrintSettings full = samples::printSettings();
    PrintSettings back = PrintSettings::fromJson(full.toJson());
    // reservedFlag28 has no key among those the settings write, and the reader sets it to true.
    // The sample's own value is put back so that the remaining fields can be compared.
    EXPECT_EQ(back.reservedFlag28, true);
    back.reservedFlag28 = full.reservedFlag28;
    EXPECT_TRUE(back == full);
    // value() gives a default for a missing entry instead of failing, so the 40.0 shows that entry
    // 3 really came through.
    EXPECT_EQ(back.columnWidths.value(3), 40.0);

    // Settings with empty fields do not come back equal to themselves: the reader fills in its
    // defaults, such as a margin of 10.0. A missing key, as in the empty map below, gives the same
    // margin.
    const PrintSettings fresh = PrintSettings::fromJson(PrintSettings().toJson());
    EXPECT_EQ(fresh.margin, 10.0);
    EXPECT_EQ(fresh.alternateRowColor, 0xFFD0DEFF);
    EXPECT_EQ(fresh.showMap, PrintSettings::defaultShowMap());
    EXPECT_EQ(PrintSettings::fromJson(parse("{}")).margin, 10.0);
    // Flags of the settings must be real booleans; 1 is refused here, although several record
    // flags accept it.
    EXPECT_THROW(PrintSettings::fromJson(parse(R"({"showHeader":1})")), RecordTypeError);
    // A showMap that holds just one entry reads as equal to the full default map.
    EXPECT_EQ(PrintSettings::fromJson(parse(R"({"showMap":{"sale":false}})")).showMap,
              PrintSettings::defaultShowMap());
}

// ---- missing and mistyped keys ---------------------------------------------------------

TEST(RecordFromMap, EmptyMapsGiveTheReadersDefaults)
{
    // Taken once ahead of all the reads, so it is a valid lower bound for each default date
    // checked in this test.
    const std::int64_t before = DateTimes::now().microsecondsSinceEpoch;
    const JsonMap empty = JsonMap::object();

    const RawWare w = RawWare::fromMap(empty);
    // In Qt a null QString equals an empty one, so this accepts either.
    EXPECT_EQ(w.wareName, QString());
    EXPECT_EQ(w.quantity, 0.0);
    // Optional fields that are absent stay absent.
    EXPECT_FALSE(w.imagePath || w.color || w.saleIndex);
    EXPECT_FALSE(w.sale || w.discount || w.saleHistory || w.tags || w.images);
    // With neither a sale price nor an index to choose one, the selected price falls back to zero.
    EXPECT_EQ(w.rawSelectedSale(), 0.0);
    expectNowish(w.createDate, before);

    const Item i = Item::fromMap(empty);
    EXPECT_TRUE(i.ingredients.isEmpty());
    EXPECT_EQ(i.quantity, 0.0);
    EXPECT_FALSE(i.discount || i.tax || i.isChecked || i.imagePath || i.color || i.saleIndex);
    expectNowish(i.modifiedDate, before);

    const Order o = Order::fromMap(empty);
    EXPECT_TRUE(o.items.isEmpty() && o.payments.isEmpty());
    EXPECT_FALSE(o.tableNumber || o.billNumber || o.tax || o.description);
    EXPECT_FALSE(o.dueDate || o.user || o.customer);
    expectNowish(o.orderDate, before);

    const Payment p = Payment::fromMap(empty);
    EXPECT_EQ(p.paymentId, QString());
    // The reader's default differs from the constructor's: a map without the key gives an empty
    // id, a fresh payment has "0".
    EXPECT_EQ(Payment().paymentId, QStringLiteral("0"));
    // A payment that is no cheque has no cheque date.
    EXPECT_FALSE(p.chequeDate || p.method);
    expectNowish(p.deliveryDate, before);

    const Note n = Note::fromMap(empty);
    EXPECT_FALSE(n.noteId);
    EXPECT_FALSE(n.isDone);

    const Notice notice = Notice::fromMap(empty);
    // Here a missing id becomes "0", while a note's stays absent and a payment's becomes empty.
    // The default belongs to each reader and cannot be shared between them.
    EXPECT_EQ(notice.noticeId, QStringLiteral("0"));
    EXPECT_EQ(notice.content, QString());

    const Pack pack = Pack::fromMap(empty);
    EXPECT_FALSE(pack.type || pack.message || pack.device || pack.object);
    EXPECT_EQ(pack.packId, QStringLiteral("0"));

    const PriceHistory h = PriceHistory::fromMap(empty);
    EXPECT_EQ(h.cost, 0.0);
    EXPECT_FALSE(h.sale2.has_value());

    const ExpenseItem e = ExpenseItem::fromMap(empty);
    // A charge without the key counts as an addition, so a false value has to be written out to be
    // kept.
    EXPECT_TRUE(e.isAddition);
    // Equal to the microsecond: two separate readings of the clock for the two dates could differ
    // and make this fail now and then.
    EXPECT_EQ(e.deliveryDate, e.serviceDate);

    const Purchase line = Purchase::fromMap(empty);
    // isCost gets a definite false, while deliveryDate on the same line stays absent.
    EXPECT_EQ(line.isCost, false);
    EXPECT_FALSE(line.deliveryDate.has_value());

    const Bill b = Bill::fromMap(empty);
    // storedPayable stays empty without its key, so a missing amount can be told from an amount of
    // zero.
    EXPECT_FALSE(b.preBill || b.isReturned || b.takeaway || b.billNumber || b.storedPayable || b.discount);

    const DB db = DB::fromMap(parse(R"({"items":[{"itemName":"a"}]})"));
    EXPECT_EQ(db.items.size(), 1);
    // Lists whose keys are missing come back empty but present; customers and expenses are
    // dereferenced here without a check.
    EXPECT_TRUE(db.orders.isEmpty() && db.customers->isEmpty() && db.expenses->isEmpty());
}

// accessList is the one key whose absence fails: an empty map throws, and adding an empty list is
// enough to make it pass.
TEST(RecordFromMap, UserNeedsAnAccessListAndTakesDefaultsForTheRest)
{
    const std::int64_t before = DateTimes::now().microsecondsSinceEpoch;
    const User u = User::fromMap(parse(R"({"accessList":[]})"));
    EXPECT_EQ(u.name, QString());
    EXPECT_EQ(u.userId, QStringLiteral("0"));
    EXPECT_FALSE(u.preDiscount || u.phoneNumbers);
    EXPECT_EQ(u.isChecked, false);
    expectNowish(u.createDate, before);
    EXPECT_THROW(User::fromMap(parse("{}")), RecordTypeError);
    // The access list is given here so that the mistyped name is what causes the throw.
    EXPECT_THROW(User::fromMap(parse(R"({"accessList":[],"name":5})")), RecordTypeError);
    // a whole score written as an integer by another writer is still a score
    EXPECT_EQ(User::fromMap(parse(R"({"accessList":[],"score":10})")).score, 10.0);
}

// Two rules are in use: orders and payments count only the number 1, bills and raw wares count
// true as well. Each text is read by all four records, so a change that merges the rules fails on
// the row holding true.
TEST(RecordFromMap, FlagsFollowTheirRecordsRule)
{
    struct Case
    {
        const char *json;
        bool orderChecked; // read as 1
        bool billChecked;  // read as 1 or true
    };
    // 1.0 equals 1 under both rules. The text "true" and null read as false under both, without
    // throwing.
    const std::vector<Case> cases = {
        {R"({"isChecked":1})", true, true},
        {R"({"isChecked":1.0})", true, true},
        {R"({"isChecked":true})", false, true},
        {R"({"isChecked":0})", false, false},
        {R"({"isChecked":"true"})", false, false},
        {R"({"isChecked":null})", false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Order::fromMap(parse(c.json)).isChecked, c.orderChecked) << c.json;
        EXPECT_EQ(Bill::fromMap(parse(c.json)).isChecked, c.billChecked) << c.json;
        EXPECT_EQ(RawWare::fromMap(parse(c.json)).isChecked, c.billChecked) << c.json;
        EXPECT_EQ(Payment::fromMap(parse(c.json)).isChecked, c.orderChecked) << c.json;
    }
    // Flags outside the table: isReturned and isCost accept 1, and a note's isDone accepts true.
    EXPECT_EQ(Bill::fromMap(parse(R"({"isReturned":1})")).isReturned, true);
    EXPECT_EQ(Purchase::fromMap(parse(R"({"isCost":1})")).isCost, true);
    EXPECT_TRUE(Note::fromMap(parse(R"({"isDone":true})")).isDone);
}

// Strict readers throw on a date text they cannot parse. Lenient ones carry on, so one bad date
// does not cost the whole record.
TEST(RecordFromMap, DateTextsThatDoNotParse)
{
    const std::int64_t before = DateTimes::now().microsecondsSinceEpoch;
    // Holds a bad text under many date keys, so one map serves the lenient readers. The strict
    // ones get a text with a single key each, which ties the throw to that key.
    const JsonMap bad = parse(R"({"orderDate":"x","deliveryDate":"x","date":"x","billDate":"x",
                                  "noticeDate":"x","createDate":"x","serviceDate":"x","dueDate":"x"})");
    // strict readers
    EXPECT_THROW(Order::fromMap(parse(R"({"orderDate":"x"})")), RecordFormatError);
    EXPECT_THROW(Order::fromMap(parse(R"({"dueDate":"x"})")), RecordFormatError);
    EXPECT_THROW(Payment::fromMap(parse(R"({"deliveryDate":"x"})")), RecordFormatError);
    EXPECT_THROW(Notice::fromMap(parse(R"({"noticeDate":"x"})")), RecordFormatError);
    EXPECT_THROW(Pack::fromMap(parse(R"({"date":"x"})")), RecordFormatError);
    // lenient readers
    expectNowish(Bill::fromMap(bad).billDate, before);
    // The lenient fallback depends on the field: billDate becomes the current time, but the
    // optional dueDate becomes empty, since a made-up due date would look like a real one.
    EXPECT_FALSE(Bill::fromMap(bad).dueDate.has_value());
    expectNowish(RawWare::fromMap(bad).createDate, before);
    expectNowish(Item::fromMap(bad).createDate, before);
    expectNowish(Purchase::fromMap(bad).createDate, before);
    expectNowish(ExpenseItem::fromMap(bad).serviceDate, before);
    expectNowish(PriceHistory::fromMap(parse(R"({"date":"x"})")).date, before);
    // A good text must still be read as written; otherwise a reader that gave the current time for
    // everything would pass the line above.
    EXPECT_EQ(PriceHistory::fromMap(parse(R"({"date":"2024-03-05T10:20:30.000"})")).date,
              DateTimes::local(2024, 3, 5, 10, 20, 30));
    // a date key holding a number is a value of the wrong kind
    EXPECT_THROW(PriceHistory::fromMap(parse(R"({"date":5})")), RecordTypeError);
}

// A missing key gets a default, but a present one of the wrong kind throws. Numeric texts are not
// converted, so "1" is no cost and "3" no bill number.
TEST(RecordFromMap, ValuesOfTheWrongKindFail)
{
    EXPECT_THROW(RawWare::fromMap(parse(R"({"wareName":1})")), RecordTypeError);
    EXPECT_THROW(RawWare::fromMap(parse(R"({"cost":"1"})")), RecordTypeError);
    EXPECT_THROW(Bill::fromMap(parse(R"({"billId":3})")), RecordTypeError);
    EXPECT_THROW(Bill::fromMap(parse(R"({"billNumber":"3"})")), RecordTypeError);
    // a floating-point value under an integer key, even a whole one
    EXPECT_THROW(Bill::fromMap(parse(R"({"billNumber":3.0})")), RecordTypeError);
    EXPECT_THROW(Order::fromMap(parse(R"({"tableNumber":2.0})")), RecordTypeError);
    EXPECT_THROW(RawWare::fromMap(parse(R"({"saleIndex":1.5})")), RecordTypeError);
    EXPECT_THROW(PrintSettings::fromJson(parse(R"({"imagesOnlyColumns":2.0})")), RecordTypeError);
    // A charge's flag takes only a boolean, unlike isChecked, where 1 is a valid form.
    EXPECT_THROW(ExpenseItem::fromMap(parse(R"({"isAddition":1})")), RecordTypeError);
    EXPECT_THROW(Pack::fromMap(parse(R"({"type":1})")), RecordTypeError);
    // The object key must hold a list, even though its name suggests a JSON object.
    EXPECT_THROW(Pack::fromMap(parse(R"({"object":{}})")), RecordTypeError);
    EXPECT_THROW(Item::fromMap(parse(R"({"ingredients":[1]})")), RecordTypeError);
    EXPECT_THROW(Purchase::fromMap(parse(R"({"price":"1"})")), RecordTypeError);
    // quantity and cost of a line never fail
    const Purchase line = Purchase::fromMap(parse(R"({"quantity":"2","cost":1200})"));
    // The text "2" is not converted to 2 but replaced by zero, while the whole number 1200 is
    // widened to 1200.0.
    EXPECT_EQ(line.quantity, 0.0);
    EXPECT_EQ(line.cost, 1200.0);
    // An unreadable cost becomes absent and not zero, so it differs from quantity in the same
    // reader. The price of the line has no such leniency and throws, as shown above.
    EXPECT_FALSE(Purchase::fromMap(parse(R"({"cost":"x"})")).cost.has_value());
}

// 18446744073709551615 is 2^64 - 1: it fits an unsigned 64-bit integer but lies beyond the signed
// maximum of 9223372036854775807. A plain cast would turn it into -1, so the reader has to check
// the range first.
TEST(RecordFromMap, IntegerBeyond64BitsIsRefused)
{
    EXPECT_THROW(Order::fromMap(parse(R"({"billNumber":18446744073709551615})")), RecordTypeError);
    EXPECT_EQ(Order::fromMap(parse(R"({"billNumber":42})")).billNumber, 42);
}

// The change goes one way: 5 is accepted for a floating-point field and written back as 5.0, so a
// text from another writer may differ after a round trip although the value is the same.
TEST(RecordFromMap, IntegersBecomeFloatingPointNumbers)
{
    const RawWare w = RawWare::fromMap(parse(R"({"quantity":5})"));
    EXPECT_EQ(w.quantity, 5.0);
    // indexOf gives -1 when the text is not found.
    EXPECT_NE(w.toJson().indexOf(QStringLiteral("\"quantity\":5.0")), -1);
}

// The entries stay strings from end to end. Writing escapes their quotes and reading undoes that,
// so each inner text must come back character for character, Persian letters included, ready for
// its own record's fromJson.
TEST(RecordFromMap, MessageCarriesRecordTextsUnchanged)
{
    Pack p;
    p.packId = QStringLiteral("x");
    p.date = DateTimes::local(2024, 1, 1);
    const QString a = QStringLiteral("{\"itemName\":\"چای\"}");
    const QString b = QStringLiteral("{\"wareName\":\"قند\"}");
    p.object = QVariantList{a, b};
    const Pack back = Pack::fromJson(p.toJson());
    // The lists compare entry by entry as variants, so an entry that came back parsed into a map
    // instead of a text would fail too.
    EXPECT_EQ(back.object, (QVariantList{a, b}));
}
