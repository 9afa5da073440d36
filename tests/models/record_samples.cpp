/*
 * Builds fixed records of each kind for comparison and passes records through the binary engine in
 * memory. The builders nest, so a value changed in a small one turns up wherever it is used:
 * rawWare() goes into item(), item() into order(), and db() takes order(), bill() and others. Each
 * call builds its result afresh from constants, so a test may change what it gets without touching
 * the next caller's copy. storedForm gives the shape to expect back from storage. CodingEngine
 * registers the adapters when it is built, and its encode and decode both work through that one
 * engine.
 */
#include "record_samples.h"

#include "models/register_adapters.h"

namespace samples {

// Year and month are fixed at March 2024, so the builders can give each date its own day number
// and a mixed-up date shows by its day. With the default arguments at(1) is 1 March 2024,
// 10:20:30.000. Days run from 1 to 31.
DateTime at(int day, int hour, int minute, int second, int ms)
{
    return DateTimes::local(2024, 3, day, hour, minute, second, ms);
}

// The two nulls sit between and after set prices, so a reader that closed up a gap would put 150
// in the wrong place and the comparison would show it.
PriceHistory priceHistory()
{
    return PriceHistory(at(1), 80.5, 120, 130, std::nullopt, 150, std::nullopt);
}

// Neighbouring fields hold different values, such as 50000, 52000, 56000 and 58000 for the sale
// prices, so two swapped fields cannot pass unnoticed. item() and db() both use this record.
RawWare rawWare()
{
    RawWare w;
    w.wareName = QStringLiteral("شیر");
    w.unit = QStringLiteral("لیتر");
    w.category = QStringLiteral("لبنیات");
    w.description = QStringLiteral("پرچرب");
    w.cost = 42000;
    w.quantity = 12.5;
    w.demand = 0.25;
    // Here the milliseconds are not zero, unlike in the plain at(1) below, so a loss of the part
    // under a second becomes visible.
    w.modifiedDate = at(2, 9, 0, 0, 120);
    w.createDate = at(1);
    w.wareId = QStringLiteral("b8f1c2a0-0000-11ef-8000-000000000001");
    w.isChecked = true;
    w.imagePath = QStringLiteral("milk.jpg");
    w.color = QStringLiteral("white");
    w.warningQuantity = 3;
    w.serial = QStringLiteral("6260000000012");
    w.sale = 50000;
    w.sale2 = 52000;
    // A null between set prices: sale4 must still come back as 56000 and not slide into this
    // place.
    w.sale3 = std::nullopt;
    w.sale4 = 56000;
    w.sale5 = 58000;
    w.saleIndex = 1;
    w.discount = 5;
    w.weight = 1.03;
    w.weightUnit = QStringLiteral("kg");
    w.size = QStringLiteral("1L");
    w.model = QStringLiteral("pasteurised");
    w.subUnit = QStringLiteral("pack");
    w.subQuantity = 6;
    // The second entry uses the shorter constructor, so the list holds one entry with many prices
    // and one with few.
    w.saleHistory = QList<PriceHistory>{priceHistory(), PriceHistory(at(3), 43000, 51000)};
    w.tags = QStringList{QStringLiteral("cold"), QStringLiteral("fresh")};
    w.images = QStringList{QStringLiteral("milk2.jpg")};
    return w;
}

// The two ingredients differ on purpose in how much they carry: milk is the filled ware, while
// beans sets a handful of fields and leaves the rest at their defaults.
Item item()
{
    Item i;
    i.itemName = QStringLiteral("لاته");
    i.unit = QStringLiteral("cup");
    i.category = QStringLiteral("قهوه");
    i.description = QStringLiteral("with milk");
    i.sale = 45;
    RawWare milk = rawWare();
    RawWare beans;
    beans.wareName = QStringLiteral("coffee");
    beans.unit = QStringLiteral("g");
    beans.category = QStringLiteral("beans");
    beans.createDate = at(1);
    beans.modifiedDate = at(1);
    beans.wareId = QStringLiteral("w2");
    beans.demand = 18;
    // QString() is Qt's null string. It compares equal to an empty one under ==, so getting an
    // empty text back still counts as a match.
    beans.imagePath = QString();
    beans.color = QString();
    i.ingredients = {milk, beans};
    i.modifiedDate = at(4, 8, 30, 0, 5);
    i.createDate = at(1, 8);
    i.itemId = QStringLiteral("i-1");
    i.isChecked = false;
    i.imagePath = QStringLiteral("latte.png");
    i.color = QStringLiteral("brown");
    i.quantity = 3;
    i.discount = 10;
    i.images = QStringList{QStringLiteral("a.png"), QStringLiteral("b.png")};
    i.serial = QStringLiteral("L-1");
    i.sale2 = 50;
    i.sale3 = 55;
    i.sale4 = std::nullopt;
    i.sale5 = 65;
    i.saleIndex = 2;
    i.weight = 250;
    i.weightUnit = QStringLiteral("ml");
    i.size = QStringLiteral("M");
    i.model = QStringLiteral("hot");
    i.subUnit = QStringLiteral("shot");
    i.subQuantity = 2;
    i.saleHistory = QList<PriceHistory>{priceHistory()};
    i.tags = QStringList{QStringLiteral("hot")};
    i.warningQuantity = 1;
    i.sortIndex = 4;
    i.groupIndex = 2;
    i.tax = 9;
    return i;
}

Payment payment()
{
    Payment p;
    p.amount = 1500;
    p.method = QStringLiteral("cheque");
    p.paymentId = QStringLiteral("p-1");
    p.deliveryDate = at(5);
    p.isChecked = true;
    p.description = QStringLiteral("first part");
    p.chequeDate = at(20);
    p.chequeSerial = QStringLiteral("123456");
    p.ownerName = QStringLiteral("رضا");
    p.ownerPhone = QStringLiteral("0912");
    p.isDone = true;
    // Left null here; db() fills it in on its own copy for an expense.
    p.type = std::nullopt;
    return p;
}

User user()
{
    User u;
    u.name = QStringLiteral("سارا");
    u.userName = QStringLiteral("sara");
    u.password = QString();
    // qint64 fixes the type held in the QVariant. A bare 2 would make an int variant, which is
    // another type even though the number is the same.
    u.accessList = QVariantList{QStringLiteral("x"), qint64(2)};
    u.userType = QStringLiteral("customer");
    u.image = QStringLiteral("sara.jpg");
    u.socialCode = QStringLiteral("001");
    u.email = QStringLiteral("s@example.org");
    u.phone = QStringLiteral("0912000");
    u.description = QStringLiteral("regular");
    u.score = 10;
    u.createDate = at(1);
    u.modifiedDate = at(6);
    u.userId = QStringLiteral("u-1");
    u.userDevice = QStringLiteral("desk");
    u.lastName = QStringLiteral("کریمی");
    u.nickName = QStringLiteral("sa");
    u.phoneNumbers = QStringList{QStringLiteral("111"), QStringLiteral("222")};
    u.preDiscount = 5;
    u.address = QStringLiteral("Tehran");
    u.isChecked = false;
    return u;
}

Purchase purchase()
{
    Purchase p;
    p.wareName = QStringLiteral("شکر");
    p.unit = QStringLiteral("kg");
    p.price = 1000;
    p.description = QStringLiteral("white");
    p.quantity = 2.5;
    p.createDate = at(7);
    p.purchaseId = QStringLiteral("l-1");
    p.isChecked = true;
    p.discount = 10;
    p.tax = 9;
    p.sale = 1200;
    p.cost = 800;
    p.serial = QStringLiteral("S");
    p.isCost = true;
    p.wareId = QStringLiteral("w-9");
    p.deliveryDate = at(8);
    p.modifiedDate = at(9);
    return p;
}

ExpenseItem expenseItem()
{
    ExpenseItem e;
    e.serviceId = QStringLiteral("s-1");
    e.title = QStringLiteral("پیک");
    e.amount = 50;
    e.serviceDate = at(10);
    e.description = QStringLiteral("courier");
    e.isAddition = false;
    e.deliveryDate = at(11);
    e.modifiedDate = at(12);
    return e;
}

// Joins one filled purchase with a nearly empty one, so both extremes pass through the same list.
Bill bill()
{
    Bill b;
    b.purchases = {purchase(), Purchase()};
    // These two fields are set by hand on the default purchase; what else it holds comes from
    // Purchase's own defaults.
    b.purchases[1].createDate = at(7);
    b.purchases[1].isCost = false;
    b.billNumber = 17;
    b.payments = {payment()};
    b.description = QStringLiteral("desc");
    // Does not follow from the lines: the first purchase alone is 2.5 × 1000 = 2500. A payable
    // worked out anew can thus be told from the stored 99.
    b.storedPayable = 99;
    b.discount = 3;
    b.billDate = at(13);
    b.billId = QStringLiteral("b-1");
    b.modifiedDate = at(14);
    b.dueDate = at(15);
    b.isChecked = true;
    b.isDone = false;
    b.user = user();
    b.type = QStringLiteral("sale");
    b.deliveryDate = at(16);
    b.preBill = false;
    b.services = {expenseItem()};
    b.isReturned = true;
    b.tableNumber = 4;
    b.takeaway = false;
    b.orderType = QStringLiteral("dine-in");
    return b;
}

Order order()
{
    Order o;
    o.items = {item()};
    o.tableNumber = 7;
    o.payments = {payment()};
    o.description = QStringLiteral("no sugar");
    o.orderType = QStringLiteral("table");
    o.orderDate = at(17);
    o.orderId = QStringLiteral("o-1");
    o.modifiedDate = at(18);
    o.dueDate = at(19);
    o.isChecked = true;
    o.isDone = false;
    o.billNumber = 12;
    o.tax = 0;
    // Both people come from user() and share the id u-1. They differ in userType, "waiter" against
    // "customer", which is what tells them apart if the two fields are ever swapped.
    User staff = user();
    staff.userType = QStringLiteral("waiter");
    o.user = staff;
    o.customer = user();
    o.takeaway = true;
    return o;
}

Order storedForm(const Order &order)
{
    Order stored = order;
    // The loop needs a reference, since with a plain Item the changed line would be lost at the
    // end of each round. It works on the copy, so the caller's order keeps its full lines.
    for (Item &line : stored.items)
        line = line.asOrderLine();
    return stored;
}

DB storedForm(const DB &db)
{
    DB stored = db;
    // The call picks the Order overload above, because a plain function wins over the header's
    // template when both match equally. Without that overload the template would hand each order
    // back unchanged.
    for (Order &order : stored.orders)
        order = storedForm(order);
    return stored;
}

// Covers the nested kinds of setting as well as the flat ones: a map of mixed values, lists of
// maps, a list inside such a map, and ordered maps with number and flag values.
Shop shop()
{
    Shop s;
    s.logoImage = QStringLiteral("logo.png");
    s.shopCode = QStringLiteral("C-7");
    s.preDiscount = 2.5;
    s.reservedNumber = 3;
    s.printer = QVariantMap{{QStringLiteral("url"), QStringLiteral("ipp://printer")},
                            {QStringLiteral("default"), true}};
    s.printerIp2 = QStringLiteral("127.0.0.1:9101");
    s.printFrame = QStringLiteral("pA4");
    s.fontFamily = QStringLiteral("Vazirmatn");
    s.activeUser = user();
    s.appType = QStringLiteral("main");
    s.serverPort = 4000;
    s.backupOnExit = true;
    s.descriptionList = QList<QVariantMap>{QVariantMap{{QStringLiteral("id"), QStringLiteral("public")},
                                                       {QStringLiteral("value"), QStringLiteral("hot")},
                                                       {QStringLiteral("isPrivate"), false}}};
    s.userTypes = QList<QVariantMap>{QVariantMap{
        {QStringLiteral("name"), QStringLiteral("waiter")},
        {QStringLiteral("routes"), QVariantList{QStringLiteral("deleteOrder")}}}};
    s.reservedDate30 = at(21);
    s.useAlternativeCurrency = false;
    s.reservedNumber33 = 33;
    s.listViewMode = QStringLiteral("grid");
    s.useIpPrinting = true;
    s.currencyRates = OrderedMap<QString, double>{{QStringLiteral("دلار"), 600000.0}};
    s.saleLabel2 = QStringLiteral("همکار");
    // One flag is true and one false, so a map that came back with its values lost or all alike
    // would differ.
    s.itemFieldVisibility = OrderedMap<QString, bool>{{QStringLiteral("image"), true},
                                                      {QStringLiteral("color"), false}};
    return s;
}

Category category()
{
    return Category(QStringLiteral("نوشیدنی"), QStringLiteral("cold drinks"),
                    QStringLiteral("drinks.png"), true, 3);
}

Note note()
{
    Note n;
    n.title = QStringLiteral("سفارش شیر");
    n.subTitle = QStringLiteral("two crates");
    n.deadline = at(22);
    n.registrationDate = at(21);
    n.noteId = QStringLiteral("n-1");
    n.isDone = true;
    return n;
}

Notice notice()
{
    Notice n;
    n.title = QStringLiteral("نسخه جدید");
    n.content = QStringLiteral("details");
    n.link = QStringLiteral("https://example.org");
    n.linkTitle = QStringLiteral("open");
    n.image = QStringLiteral("https://example.org/a.png");
    n.noticeDate = at(23);
    n.seen = true;
    n.important = true;
    n.noticeId = QStringLiteral("42");
    return n;
}

Bug bug()
{
    Bug b;
    b.title = QStringLiteral("OrderTools - save error");
    b.errorText = QStringLiteral("boom");
    b.directory = QStringLiteral("/order-screen");
    b.bugDate = at(24);
    b.bugId = QStringLiteral("bug-1");
    b.stacktrace = QStringLiteral("#0 main");
    return b;
}

Device device()
{
    return Device(QStringLiteral("linux"), QStringLiteral("till-1"), QStringLiteral("ThinkCentre"),
                  QStringLiteral("abc"));
}

Pack pack()
{
    Pack p;
    p.type = QStringLiteral("order");
    p.message = QStringLiteral("سفارش ارسال شد");
    p.device = QStringLiteral("tablet");
    // Two elements, an order's JSON and an object without keys. The packId set below, o-1, is the
    // id of that same order.
    p.object = QVariantList{order().toJson(), QStringLiteral("{}")};
    p.date = at(25);
    p.packId = QStringLiteral("o-1");
    return p;
}

DB db()
{
    DB d;
    d.orders = {order()};
    d.bills = {bill()};
    d.items = {item()};
    d.wares = {rawWare()};
    d.databaseId = QStringLiteral("main");
    d.customers = QList<User>{user()};
    d.notes = QList<Note>{note()};
    // Changes a copy, so the payments inside order() and bill() keep the method "cheque" and their
    // null type.
    Payment expense = payment();
    expense.method = QStringLiteral("other");
    expense.type = QStringLiteral("cost");
    d.expenses = QList<Payment>{expense};
    return d;
}

PrintSettings printSettings()
{
    PrintSettings s;
    // insert touches this one key and leaves whatever else a new PrintSettings has in the map;
    // assigning a map would drop it.
    s.showMap.insert(QStringLiteral("cost"), true);
    s.showHeader = false;
    s.printType = QStringLiteral("catalog3");
    s.pageOrientation = QStringLiteral("landscape");
    s.pdfFont = QStringLiteral("vazir");
    s.textScale = 1.25;
    s.headerTextBright = true;
    // With the top byte at FF the number is 4279312947, above the signed 32-bit limit of
    // 2147483647. It would turn negative if it were squeezed into such an integer on the way.
    s.tableBorderColor = 0xFF112233;
    s.tableBackgroundColor = 0x80FFFFFF;
    s.backgroundImagePath = QStringLiteral("bg.png");
    s.useBrightText = true;
    s.headerImagePath = QStringLiteral("header.png");
    // The keys skip from 0 to 3, so a width tied to its position in the map instead of its key
    // would be found out.
    s.columnWidths = OrderedMap<std::int64_t, double>{{0, 120.5}, {3, 40.0}};
    s.sortItem = QStringLiteral("نام");
    s.watermarkImagePath = QStringLiteral("wm.png");
    s.alternateRowColor = 0xFFEEEEEE;
    s.showCurrentDate = false;
    s.showHeaderBorder = false;
    s.fileName = QStringLiteral("menu");
    s.coverPagePath = QStringLiteral("cover.pdf");
    s.separatePagesForGroups = true;
    s.pageSize = QStringLiteral("A5");
    s.containerWidth = 50;
    s.containerHeight = 70;
    s.isCircle = true;
    s.itemBackgroundColor = 0xFF00FF00;
    s.reservedFlag28 = false;
    s.pdfTextDirection = QStringLiteral("rtl");
    s.showPageNumbers = true;
    s.imageFitMode = QStringLiteral("contain");
    s.imagesOnlyShowName = false;
    s.imagesOnlyShowPrice = false;
    s.imagesOnlyColumns = 3;
    s.margin = 14;
    s.showAlternativeCurrency = true;
    s.alternativeCurrencyMode = QStringLiteral("replace");
    s.showCategoryImage = true;
    return s;
}

InvoicePrintModel invoicePrintModel()
{
    InvoicePrintModel m;
    m.showHeader = false;
    m.fontFamily = QStringLiteral("vazir");
    m.fontSize = 10.5;
    m.fontColor = 0xFF333333;
    m.headerImagePath = QStringLiteral("h.png");
    m.watermarkOpacity = 0.5;
    m.tableHeaderColor = 0xFFABCDEF;
    m.pageSize = QStringLiteral("pA5");
    m.showDiscountPercent = true;
    m.footerFontColor = 0xFF000001;
    m.tableAlternateRowColor = 0xFF101010;
    m.showBackgroundImage = false;
    return m;
}

} // namespace samples

// The engine is made in the initialiser list, so it exists before the body hands it over.
// Registration has to come before the first encode or decode of a record, and doing it here
// guarantees that order.
CodingEngine::CodingEngine() : engine_(std::make_unique<yurn::YurnImpl>())
{
    RecordAdapters::registerAllAdapters(*engine_);
}

std::vector<std::uint8_t> CodingEngine::encode(const yurn::Value &value) const
{
    yurn::BinaryWriterImpl writer(engine_.get());
    writer.write(value);
    const std::span<const std::uint8_t> bytes = writer.toBytes();
    // The span is a view that owns nothing, so the bytes are copied into the returned vector while
    // the writer is still alive.
    return {bytes.begin(), bytes.end()};
}

yurn::Value CodingEngine::decode(const std::vector<std::uint8_t> &bytes) const
{
    yurn::BinaryReaderImpl reader(bytes.data(), bytes.size(), engine_.get());
    yurn::Value v = reader.read();
    // One value must use up the whole input. With a single stray byte after it, availableBytes()
    // gives 1 and this throws, so a writer and reader that disagree on length are noticed even
    // when the value itself looks right.
    if (reader.availableBytes() != 0)
        throw std::runtime_error("bytes left after the value");
    return v;
}
