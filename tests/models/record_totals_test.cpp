// Computed totals of orders, bills and their lines, the price-level rule and the views.
#include <gtest/gtest.h>

#include <QUuid>

#include "models/record_id.h"
#include "models/ware.h"
#include "record_samples.h"

namespace {

// Builds small orders, bills, wares and payments in memory and compares the amounts they derive
// with figures worked out by hand. The helpers below fill only the fields that the sums read,
// while the samples header supplies fuller records whose literal values some tests repeat. Orders
// and bills are first checked apart and meet in the OrderToBill tests, where toBill() hands over
// the order's values and both sides must reach the same sums. Discount and tax are percentages,
// and both are taken from the full line sum. The tests share no records, so they can run in any
// order.
Item line(double sale, double quantity, std::optional<double> discount, std::optional<double> tax)
{
    Item i;
    i.itemName = QStringLiteral("line");
    i.sale = sale;
    i.quantity = quantity;
    i.discount = discount;
    i.tax = tax;
    return i;
}

// The method name decides which sum the amount lands in, so the spelling given here matters. It
// goes through fromLatin1, so a Persian label can't be passed this way.
Payment pay(double amount, const char *method)
{
    Payment p;
    p.amount = amount;
    p.method = QString::fromLatin1(method);
    return p;
}

// Sets neither cost, sale nor isCost, so the line is charged at its price. Tests of the other
// price sources set those fields afterwards.
Purchase billLine(double price, double quantity, double discount, double tax)
{
    Purchase p;
    p.price = price;
    p.quantity = quantity;
    p.discount = discount;
    p.tax = tax;
    return p;
}

// The amount is given without a sign; isAddition alone decides whether it raises or lowers the
// bill.
ExpenseItem charge(double amount, bool isAddition)
{
    ExpenseItem e;
    e.amount = amount;
    e.isAddition = isAddition;
    return e;
}

} // namespace

TEST(OrderTotals, ExamplesAndEdgeCases)
{
    struct Case
    {
        const char *what;
        QList<Item> items;
        QList<Payment> payments;
        // One column for each getter checked in the loop, in the order of the checks. Cheque and
        // "other" payments have no column of their own and show only in paymentSum and payable.
        double itemsSum, itemsDiscount, itemsTax, paymentSum, payable, cash, atm, card, discount;
    };
    // In the second row the lines give 100 * 2 + 50 = 250, less 10% of 200 = 20, plus 9% of 200 =
    // 18. Tax is not lowered by the discount, or it would be 16.2. The payments add up to 120, the
    // discount payment included, which leaves 250 - 20 + 18 - 120 = 128. An overpaid order goes
    // below zero instead of stopping there: 250 - 300 = -50.
    const std::vector<Case> cases = {
        {"empty order", {}, {}, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"two lines, cash and a discount payment",
         {line(100, 2, 10, 9), line(50, 1, 0, std::nullopt)},
         {pay(100, "cash"), pay(20, "discount")},
         250, 20, 18, 120, 128, 100, 0, 0, 20},
        {"cheque overpays", {line(250, 1, 0, 0)}, {pay(300, "cheque")}, 250, 0, 0, 300, -50, 0, 0, 0, 0},
        {"card reader and transfer",
         {line(10, 3, std::nullopt, std::nullopt)},
         {pay(12, "atm"), pay(8, "card"), pay(5, "other")},
         30, 0, 0, 25, 5, 0, 12, 8, 0},
    };
    for (const Case &c : cases) {
        Order o;
        o.items = c.items;
        o.payments = c.payments;
        EXPECT_DOUBLE_EQ(o.itemsSum(), c.itemsSum) << c.what;
        EXPECT_DOUBLE_EQ(o.itemsDiscount(), c.itemsDiscount) << c.what;
        EXPECT_DOUBLE_EQ(o.itemsTax(), c.itemsTax) << c.what;
        EXPECT_DOUBLE_EQ(o.paymentSum(), c.paymentSum) << c.what;
        EXPECT_DOUBLE_EQ(o.payable(), c.payable) << c.what;
        EXPECT_DOUBLE_EQ(o.cashSum(), c.cash) << c.what;
        EXPECT_DOUBLE_EQ(o.atmSum(), c.atm) << c.what;
        EXPECT_DOUBLE_EQ(o.cardSum(), c.card) << c.what;
        EXPECT_DOUBLE_EQ(o.paymentDiscount(), c.discount) << c.what;
    }
}

TEST(OrderTotals, AreComputedAgainOnEveryCall)
{
    Order o;
    o.items = {line(100, 1, 0, 0)};
    EXPECT_EQ(o.itemsSum(), 100.0);
    // Changes the line behind the order's back, with no setter or refresh call. A total cached by
    // the first call would still be 300 - 200 = 100 here.
    o.items[0].quantity = 3;
    EXPECT_EQ(o.itemsSum(), 300.0);
    o.payments.append(pay(0.1, "cash"));
    o.payments.append(pay(0.2, "cash"));
    // The exact comparison is on purpose: in doubles 0.1 + 0.2 is slightly more than 0.3, so a sum
    // rounded to any number of decimals would fail.
    EXPECT_EQ(o.paymentSum(), 0.1 + 0.2); // no rounding
}

TEST(OrderToBill, CarriesTheOrdersValues)
{
    const Order o = samples::order();
    const Bill b = o.toBill();
    EXPECT_EQ(b.billNumber, 12);
    EXPECT_EQ(b.billId, o.orderId);
    EXPECT_EQ(b.billDate, o.orderDate);
    EXPECT_EQ(b.modifiedDate, o.modifiedDate);
    EXPECT_EQ(b.dueDate, o.dueDate);
    EXPECT_EQ(b.isChecked, true);
    // The order's type fills two fields of the bill, type and orderType, and both must be kept in
    // step.
    EXPECT_EQ(b.type, o.orderType);
    EXPECT_EQ(b.orderType, o.orderType);
    EXPECT_EQ(b.tableNumber, 7);
    EXPECT_EQ(b.takeaway, true);
    EXPECT_EQ(b.description, QStringLiteral("no sugar"));
    // The sample order names both a customer and a staff user; the customer goes first.
    EXPECT_EQ(b.user->userId, o.customer->userId);
    EXPECT_EQ(b.payments, o.payments);
    EXPECT_TRUE(b.services.isEmpty());
    EXPECT_EQ(b.discount, 0.0);
    // Both are optionals tested for presence, so a stored payable of 0 would fail here too.
    EXPECT_FALSE(b.storedPayable || b.deliveryDate);
    EXPECT_EQ(b.preBill, false);
    EXPECT_EQ(b.isReturned, false);
    // ASSERT ends the test on a wrong size, because the next lines read the first purchase and
    // would go past the end of an empty list.
    ASSERT_EQ(b.purchases.size(), 1);
    const Purchase &p = b.purchases[0];
    const Item &i = o.items[0];
    EXPECT_EQ(p.wareName, i.itemName);
    EXPECT_EQ(p.unit, i.unit);
    EXPECT_EQ(p.description, i.description);
    EXPECT_EQ(p.quantity, i.quantity);
    EXPECT_EQ(p.discount, 10.0);
    EXPECT_EQ(p.tax, 9.0);
    // A purchase made from an order line takes the item's id twice, as the ware's id and as its
    // own.
    EXPECT_EQ(p.wareId, i.itemId);
    EXPECT_EQ(p.purchaseId, i.itemId);
    EXPECT_EQ(p.serial, i.serial);
    EXPECT_EQ(p.createDate, i.createDate);
}

TEST(OrderToBill, NumberComesFromTheIdWhenTheOrderHasNone)
{
    struct Case
    {
        const char *orderId;
        std::int64_t expected;
    };
    // An id that reads as a whole number becomes the bill number, so "17" gives 17. A UUID can't
    // be read that way and gives 0 rather than an error.
    for (const Case &c : std::vector<Case>{{"17", 17}, {"e3b1c2a0-1d2f-11ef-9a5b-0242ac120002", 0}, {"", 0}}) {
        Order o;
        o.orderId = QString::fromLatin1(c.orderId);
        EXPECT_EQ(o.toBill().billNumber, c.expected) << c.orderId;
    }
}

TEST(OrderToBill, NamesTheStaffUserWhenThereIsNoCustomer)
{
    Order o = samples::order();
    // Removes the candidates one at a time: without a customer the bill names the order's waiter,
    // and without either it has no user at all.
    o.customer.reset();
    EXPECT_EQ(o.toBill().user->userType, QStringLiteral("waiter"));
    o.user.reset();
    EXPECT_FALSE(o.toBill().user.has_value());
}

// The invoice of an order shows the order's own sums: each line keeps the unit price that
// the order charged, whatever the item's active price level.
TEST(OrderToBill, InvoiceSumsEqualTheOrdersSums)
{
    // The item's active level price is 75 but the order charged 60. Billing the active price would
    // make the wares 2 * 75 + 50 = 200 instead of 2 * 60 + 50 = 170, and the invoice would no
    // longer match the order.
    Item levelled = line(60, 2, 10, 9);
    levelled.sale2 = 75;
    levelled.saleIndex = 1;
    Order o;
    o.items = {levelled, line(50, 1, 0, std::nullopt)};
    o.payments = {pay(100, "cash"), pay(20, "discount"), pay(10, "atm")};
    const Bill b = o.toBill();
    EXPECT_EQ(b.purchases[0].price, 60.0);
    EXPECT_EQ(b.purchases[0].sale, 60.0);
    EXPECT_DOUBLE_EQ(b.waresSum(), o.itemsSum());
    // A bill counts discount payments among its discounts while an order keeps them apart, so the
    // order's two figures are added: 12 + 20 = 32.
    EXPECT_DOUBLE_EQ(b.discountSum(), o.itemsDiscount() + o.paymentDiscount());
    EXPECT_DOUBLE_EQ(b.taxSum(), o.itemsTax());
    // Both sides come to 38.8. The order takes 170 - 12 + 10.8 - 130; the bill takes 170 - 32 +
    // 10.8 - 110, with the discount payment moved from the payments to the discounts.
    EXPECT_DOUBLE_EQ(b.payable(), o.payable());
}

TEST(BillTotals, ExamplesAndEdgeCases)
{
    struct Case
    {
        const char *what;
        QList<Purchase> lines;
        QList<Payment> payments;
        QList<ExpenseItem> services;
        // purchasesSum already holds line discounts, taxes and service charges; payable then takes
        // off paymentsSum and billDiscount. discountSum is the line discounts plus billDiscount.
        double waresSum, servicesSum, purchasesSum, paymentsSum, billDiscount, discountSum, taxSum,
            payable;
    };
    // The line gives 2000 - 200 + 180 = 1980. With 500 in cash and a discount payment of 100, 1380
    // stays payable, and a deducted charge of 50 brings that to 1330. A bill leaves "other"
    // payments out of its sums, whereas an order's paymentSum counts them.
    const Purchase example = billLine(1000, 2, 10, 9);
    const std::vector<Case> cases = {
        {"empty bill", {}, {}, {}, 0, 0, 0, 0, 0, 0, 0, 0},
        {"one line, cash and discount", {example}, {pay(500, "cash"), pay(100, "discount")}, {},
         2000, 0, 1980, 500, 100, 300, 180, 1380},
        {"with a deducted charge", {example}, {pay(500, "cash"), pay(100, "discount")}, {charge(50, false)},
         2000, -50, 1930, 500, 100, 300, 180, 1330},
        {"with an added charge", {example}, {}, {charge(50, true)}, 2000, 50, 2030, 0, 0, 200, 180, 2030},
        {"other and empty methods change nothing", {example}, {pay(70, "other"), pay(30, "")}, {},
         2000, 0, 1980, 0, 0, 200, 180, 1980},
        {"every paying method", {billLine(100, 1, 0, 0)},
         {pay(10, "cash"), pay(20, "atm"), pay(30, "card"), pay(40, "cheque")}, {},
         100, 0, 100, 100, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        Bill b;
        b.purchases = c.lines;
        b.payments = c.payments;
        b.services = c.services;
        EXPECT_DOUBLE_EQ(b.waresSum(), c.waresSum) << c.what;
        EXPECT_DOUBLE_EQ(b.servicesSum(), c.servicesSum) << c.what;
        EXPECT_DOUBLE_EQ(b.purchasesSum(), c.purchasesSum) << c.what;
        EXPECT_DOUBLE_EQ(b.paymentsSum(), c.paymentsSum) << c.what;
        EXPECT_DOUBLE_EQ(b.billDiscount(), c.billDiscount) << c.what;
        EXPECT_DOUBLE_EQ(b.discountSum(), c.discountSum) << c.what;
        EXPECT_DOUBLE_EQ(b.taxSum(), c.taxSum) << c.what;
        EXPECT_DOUBLE_EQ(b.payable(), c.payable) << c.what;
    }
}

TEST(BillTotals, PayableInJsonIsTheComputedOne)
{
    Bill b;
    b.purchases = {billLine(1000, 2, 10, 9)};
    // A stored value far from the real one shows which of the two is written: the JSON must hold
    // 2000 - 200 + 180 = 1980, not 5.
    b.storedPayable = 5;
    EXPECT_EQ(b.toMap()["payable"].get<double>(), 1980.0);
}

TEST(BillTotals, CustomerIsNeverNone)
{
    Bill b;
    // With no user set, customer() still hands back a record, one with an empty name, so callers
    // need no check before reading it.
    EXPECT_EQ(b.customer().name, QString());
    b.user = samples::user();
    EXPECT_EQ(b.customer().userId, QStringLiteral("u-1"));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments. The order of the names is part of the check.
    EXPECT_EQ(BillType::namesList(), (QStringList{QStringLiteral("cost"), QStringLiteral("sale")}));
    EXPECT_EQ(BillType::toString(BillType::sale), QStringLiteral("BillType.sale"));
}

TEST(BillLineAmounts, ExamplesAndEdgeCases)
{
    struct Case
    {
        const char *what;
        Purchase line;
        double effective, sum, discountSum, taxSum, allSum;
    };
    // Price, cost and sale all differ, so the result tells which one was used. The two copies
    // below change one field each and must be taken after these assignments.
    Purchase costed = billLine(1000, 1, 0, 0);
    costed.cost = 800;
    costed.sale = 1200;
    costed.isCost = true;
    Purchase saleLine = costed;
    saleLine.isCost = false;
    Purchase noCost = costed;
    // With isCost set but no cost, the line falls back to its price of 1000, not to the sale price
    // of 1200.
    noCost.cost.reset();
    // A returned ware has a negative price and a positive quantity; the sign must carry through to
    // the sums, -500 * 2 = -1000.
    Purchase returned = billLine(-500, 2, 0, 0);
    returned.sale = -500;
    const std::vector<Case> cases = {
        {"price only", billLine(1000, 2, 10, 9), 1000, 2000, 200, 180, 1980},
        {"priced at cost", costed, 800, 800, 0, 0, 800},
        {"priced at sale", saleLine, 1200, 1200, 0, 0, 1200},
        {"cost chosen but missing", noCost, 1000, 1000, 0, 0, 1000},
        {"no discount or tax", billLine(3, 1.5, 0, 0), 3, 4.5, 0, 0, 4.5},
        {"returned ware", returned, -500, -1000, 0, 0, -1000},
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(c.line.effectivePrice(), c.effective) << c.what;
        EXPECT_DOUBLE_EQ(c.line.sum(), c.sum) << c.what;
        EXPECT_DOUBLE_EQ(c.line.discountSum(), c.discountSum) << c.what;
        EXPECT_DOUBLE_EQ(c.line.taxSum(), c.taxSum) << c.what;
        EXPECT_DOUBLE_EQ(c.line.allSum(), c.allSum) << c.what;
    }
    // A line read from JSON without "isCost" is false; one made in memory has none.
    EXPECT_FALSE(Purchase().isCost.has_value());
    // An empty optional does not equal false, so this also proves that fromMap filled the value
    // in.
    EXPECT_EQ(Purchase::fromMap(JsonMap::object()).isCost, false);
}

TEST(ServiceCharge, SignedAmount)
{
    EXPECT_EQ(charge(50, false).signedAmount(), -50.0);
    EXPECT_EQ(charge(50, true).signedAmount(), 50.0);
}

TEST(PriceLevels, ActivePriceOfRawWaresAndItems)
{
    struct Case
    {
        std::optional<std::int64_t> index;
        std::optional<double> sale, sale2, sale3, sale5;
        double expected;
    };
    // The index counts from 0, so 1 picks sale2 and 4 picks sale5. A missing index means the base
    // sale price, while an index out of range, such as 7 or -1, picks sale5. When the picked level
    // has no price the base sale price is used, and when that is missing too the result is 0.
    const std::vector<Case> cases = {
        {0, 100, 200, 300, 500, 100},
        {std::nullopt, 100, 200, 300, 500, 100},
        {1, 100, 200, 300, 500, 200},
        {2, 100, 200, std::nullopt, 500, 100},
        {2, std::nullopt, 200, std::nullopt, 500, 0},
        {4, 100, 200, 300, 500, 500},
        {7, 100, 200, 300, 500, 500},
        {-1, 100, 200, 300, 500, 500},
        {9, 100, 200, 300, std::nullopt, 100},
    };
    for (const Case &c : cases) {
        RawWare w;
        w.saleIndex = c.index;
        w.sale = c.sale;
        w.sale2 = c.sale2;
        w.sale3 = c.sale3;
        w.sale5 = c.sale5;
        // -99 marks a missing index in the failure message; no row uses it, so it can't be
        // mistaken for a real index such as -1.
        EXPECT_EQ(w.rawSelectedSale(), c.expected) << c.index.value_or(-99);
        // A row without a base price is checked on the raw ware only, as reading an empty optional
        // is undefined behaviour.
        if (c.sale) {
            Item i;
            i.saleIndex = c.index;
            i.sale = *c.sale;
            i.sale2 = c.sale2;
            i.sale3 = c.sale3;
            i.sale5 = c.sale5;
            EXPECT_EQ(i.activePrice(), c.expected) << c.index.value_or(-99);
        }
    }
}

TEST(PriceLevels, DiscountedPrice)
{
    struct Case
    {
        std::optional<double> discount;
        double ware250, item80;
    };
    // A missing, zero or negative discount leaves the price as it is: -5 gives 250, not 262.5.
    // There is no upper limit, so 150% turns 250 into 250 - 375 = -125.
    for (const Case &c : std::vector<Case>{{10, 225, 72}, {25, 187.5, 60}, {0, 250, 80}, {std::nullopt, 250, 80},
                                           {-5, 250, 80}, {100, 0, 0}, {150, -125, -40}}) {
        RawWare w;
        w.sale = 250;
        w.discount = c.discount;
        EXPECT_DOUBLE_EQ(w.saleConverted(), c.ware250);
        Item i;
        i.sale = 80;
        i.discount = c.discount;
        EXPECT_DOUBLE_EQ(i.saleConverted(), c.item80);
    }
}

TEST(WareView, FromItemAndRawWare)
{
    Item item = samples::item(); // saleIndex 2, sale 45, discount 10
    const Ware fromItem = Ware::fromItem(item);
    EXPECT_EQ(fromItem.wareName, item.itemName);
    EXPECT_EQ(fromItem.cost, 0.0);
    EXPECT_EQ(fromItem.sale, 45.0);
    EXPECT_EQ(fromItem.tags, item.tags);
    EXPECT_EQ(fromItem.createDate, item.createDate);
    // The view keeps the full sale price and takes the discount off only when asked: 45 less 10%
    // is 40.5.
    EXPECT_DOUBLE_EQ(fromItem.saleConverted(), 40.5);

    RawWare ware = samples::rawWare();
    // A raw ware may lack a sale price; the view then shows 0, and its discounted price is 0 as
    // well.
    ware.sale.reset();
    const Ware fromWare = Ware::fromRawWare(ware);
    EXPECT_EQ(fromWare.cost, ware.cost);
    EXPECT_EQ(fromWare.sale, 0.0);
    EXPECT_EQ(fromWare.saleConverted(), 0.0);
}

TEST(WareView, LevelPricesLessTheirDiscount)
{
    struct Case
    {
        std::optional<double> sale2;
        std::optional<double> discount;
        double expected;
    };
    // A level without a price gives 0 whatever the discount. A negative discount is ignored here
    // as well, so -10 leaves 500 as it is.
    for (const Case &c : std::vector<Case>{{std::nullopt, 20, 0}, {500, 20, 400}, {500, -10, 500}, {500, std::nullopt, 500}}) {
        Ware w;
        w.sale2 = c.sale2;
        // Both levels get the same price, so one expected value checks both getters.
        w.sale3 = c.sale2;
        w.discount = c.discount;
        EXPECT_DOUBLE_EQ(w.sale2Converted(), c.expected);
        EXPECT_DOUBLE_EQ(w.sale3Converted(), c.expected);
    }
}

TEST(PaymentRules, SalePaymentAndMethodLabels)
{
    struct Case
    {
        std::optional<QString> type;
        double amount;
        bool sale;
    };
    // A type, when present, decides alone: "cost" with -500 is no sale payment and "sale" with 500
    // is one. Only without a type does the sign count, and then a negative amount means a sale.
    for (const Case &c : std::vector<Case>{{std::nullopt, -500, true}, {std::nullopt, 500, false},
                                           {QStringLiteral("cost"), -500, false}, {QStringLiteral("sale"), 500, true}}) {
        Payment p;
        p.type = c.type;
        p.amount = c.amount;
        EXPECT_EQ(p.isSalePayment(), c.sale);
    }
    EXPECT_EQ(PayMethod::eToP(QStringLiteral("cash")), QStringLiteral("نقدی"));
    EXPECT_EQ(PayMethod::eToP(QStringLiteral("atm")), QStringLiteral("کارتخوان"));
    // The lookup is case-sensitive, and an unknown name gives an empty text in either direction.
    EXPECT_EQ(PayMethod::eToP(QStringLiteral("Cash")), QString());
    EXPECT_EQ(PayMethod::eToP(QString()), QString());
    EXPECT_EQ(PayMethod::pToE(QStringLiteral("متفرقه")), QStringLiteral("other"));
    EXPECT_EQ(PayMethod::pToE(QStringLiteral("به کارت")), QStringLiteral("card"));
    EXPECT_EQ(PayMethod::pToE(QStringLiteral("x")), QString());
}

TEST(SmallRecords, ComputedMembers)
{
    User u;
    u.name = QStringLiteral("A");
    // The space is added even when there is no last name, so the result ends in a blank.
    EXPECT_EQ(u.fullName(), QStringLiteral("A "));
    u.lastName = QStringLiteral("B");
    EXPECT_EQ(u.fullName(), QStringLiteral("A B"));
    EXPECT_EQ(u.phones(), QString());
    // A list that is present but empty prints as "[]", unlike an unset one, which gives an empty
    // text.
    u.phoneNumbers = QStringList();
    EXPECT_EQ(u.phones(), QStringLiteral("[]"));
    u.phoneNumbers = QStringList{QStringLiteral("111"), QStringLiteral("222")};
    EXPECT_EQ(u.phones(), QStringLiteral("[111, 222]"));

    EXPECT_EQ(UserType::englishToPersian(QStringLiteral("waiter")), QStringLiteral("سفارشگیر"));
    // Unlike the payment labels, an unknown user type comes back unchanged, so a text that is
    // already Persian passes through too.
    EXPECT_EQ(UserType::englishToPersian(QStringLiteral("Waiter")), QStringLiteral("Waiter"));
    EXPECT_EQ(UserType::englishToPersian(QStringLiteral("سفارشگیر")), QStringLiteral("سفارشگیر"));
    EXPECT_EQ(UserType::getList(),
              (QStringList{QStringLiteral("مدیر"), QStringLiteral("حسابدار"), QStringLiteral("سفارشگیر")}));

    // The blank after the colon belongs to the name " A": the key is the prefix joined to the name
    // untrimmed. The last constructor argument below switches the prefix to "tag:".
    EXPECT_EQ(Category(QStringLiteral(" A")).storageKey(), QStringLiteral("group: A"));
    EXPECT_EQ(Category(QStringLiteral("B"), QString(), std::nullopt, true).storageKey(), QStringLiteral("tag:B"));

    Notice unseen = samples::notice();
    unseen.seen = false;
    // Called without arguments, copyWith() marks the copy as seen even though the source is not,
    // and carries the id and date over.
    const Notice seen = unseen.copyWith();
    EXPECT_TRUE(seen.seen);
    EXPECT_EQ(seen.noticeId, unseen.noticeId);
    EXPECT_EQ(seen.noticeDate, unseen.noticeDate);

    Bug bug;
    EXPECT_TRUE(bug.toMap()["stacktrace"].is_null());
    EXPECT_EQ(bug.toMap()["count"], 1);

    InvoicePrintModel m;
    // The font size must print with its decimal, as 12.0. The text leaves out the colours and the
    // page size, so their defaults are checked one by one below.
    EXPECT_EQ(m.toString(), QStringLiteral("InvoicePrintModel(showHeader: true, showFooter: true, "
                                           "fontFamily: mitra, fontSize: 12.0, pageOrientation: portrait)"));
    EXPECT_EQ(m.tableBorderColor, 0);
    EXPECT_EQ(m.fontColor, 0xFF000000);
    EXPECT_EQ(m.pageSize, QStringLiteral("a4"));
}

TEST(RecordIds, AreLowerCaseVersionOneUuids)
{
    const QString a = newRecordId();
    const QString b = newRecordId();
    EXPECT_NE(a, b);
    // 32 hex digits and 4 hyphens, without the braces that QUuid::toString() adds by default. The
    // position of the version digit checked below depends on this form.
    EXPECT_EQ(a.size(), 36);
    EXPECT_EQ(a, a.toLower());
    EXPECT_EQ(a.at(14), QLatin1Char('1')); // the version digit
    EXPECT_TRUE(QUuid::fromString(a).version() == QUuid::Time);
}
