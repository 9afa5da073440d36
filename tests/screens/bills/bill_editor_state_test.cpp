#include <gtest/gtest.h>


#include "../../services/test_store.h"
#include "bill_fixture.h"
#include "common/time/clock.h"
#include "screens/bill_screen/services/bill_editor_state.h"
#include "screens/bill_screen/services/bill_lines.h"
#include "screens/bill_screen/services/bill_tools.h"
#include "screens/bill_screen/services/line_draft.h"
#include "constants/money_rule.h"

using namespace bill_fixture;

namespace {

class BillEditorTest : public testing_store::StoreTest {};

Payment pay(double amount, const QString &method)
{
    Payment p;
    p.amount = amount;
    p.method = method;
    p.paymentId = QStringLiteral("0"); // stored payments may share one id
    return p;
}

ExpenseItem charge(double amount, bool addition)
{
    ExpenseItem e;
    e.title = QStringLiteral("حمل");
    e.amount = amount;
    e.isAddition = addition;
    return e;
}

std::optional<Bill> stored(const QString &id)
{
    auto b = YurnBoxes::getBills().get(id.toStdString());
    return b ? std::optional<Bill>(*b) : std::nullopt;
}

} // namespace

TEST_F(BillEditorTest, SummaryOfLinesChargesAndPayments)
{
    BillEditorState s(std::nullopt, std::nullopt, QStringLiteral("sale"));
    Purchase a = line(QStringLiteral("a"), 3, 1000);
    a.discount = 10;
    Purchase b = line(QStringLiteral("b"), 2, 500);
    b.tax = 9;
    s.setLines({a, b});
    s.addService(charge(2000, true));
    s.addService(charge(500, false));
    for (const auto &[amount, method] : std::vector<std::pair<double, QString>>{
             {1000, PayMethod::cash}, {500, PayMethod::atm}, {200, PayMethod::discount}, {300, PayMethod::other}})
        s.addPayment(pay(amount, method));
    const Bill bill = s.bill();
    EXPECT_DOUBLE_EQ(bill.purchasesSum(), 5290);
    EXPECT_DOUBLE_EQ(bill.paymentsSum(), 1500);
    EXPECT_DOUBLE_EQ(bill.discountSum(), 500);
    EXPECT_DOUBLE_EQ(bill.taxSum(), 90);
    EXPECT_DOUBLE_EQ(bill.payable(), 3590);
    EXPECT_DOUBLE_EQ(paymentsTotal(s.payments()), 2000); // the payments island counts all
    EXPECT_DOUBLE_EQ(bill.servicesSum(), 1500);
}

TEST_F(BillEditorTest, NewBillStartsFromItsArguments)
{
    BillEditorState plain;
    EXPECT_EQ(plain.billType(), QStringLiteral("cost"));
    EXPECT_EQ(plain.billNumber(), 1);
    EXPECT_FALSE(plain.didUpdateData());
    BillEditorState sale(std::nullopt, customer(QStringLiteral("Ali")), QStringLiteral("sale"));
    EXPECT_EQ(sale.billType(), QStringLiteral("sale"));
    EXPECT_TRUE(sale.didUpdateData()); // a customer counts as a change
    // two editors opened one after the other propose the same number
    EXPECT_EQ(BillEditorState().billNumber(), BillEditorState().billNumber());
}

TEST_F(BillEditorTest, NewBillChangeTest)
{
    struct Case {
        const char *what;
        std::function<void(BillEditorState &)> act;
    };
    const std::vector<Case> cases = {
        {"line", [](auto &s) { s.setLines({line(QStringLiteral("a"), 1)}); }},
        {"payment", [](auto &s) { s.addPayment(pay(1, PayMethod::cash)); }},
        {"charge", [](auto &s) { s.addService(charge(1, true)); }},
        {"customer", [](auto &s) { s.setCustomer(customer(QStringLiteral("x"))); }},
        {"pre-bill", [](auto &s) { s.setPreBill(true); }},
        {"return", [](auto &s) { s.setReturned(true); }},
    };
    for (const auto &c : cases) {
        BillEditorState s;
        c.act(s);
        EXPECT_TRUE(s.didUpdateData()) << c.what;
    }
}

TEST_F(BillEditorTest, StoredBillChangeTestComparesContentsAndDates)
{
    Bill b = bill(QStringLiteral("cost"), {line(QStringLiteral("a"), 2, 100)});
    b.user = customer(QStringLiteral("Ali"));
    b.payments = {pay(50, PayMethod::cash)};
    b.services = {charge(10, true)};
    b.description = QStringLiteral("note");
    BillTools::saveBill(b);
    const Bill storedBill = *stored(b.billId);

    BillEditorState untouched(storedBill);
    EXPECT_FALSE(untouched.didUpdateData());

    struct Case {
        const char *what;
        std::function<void(BillEditorState &)> act;
    };
    const std::vector<Case> cases = {
        {"line quantity", [](auto &s) { s.lines()[0].quantity = 3; }},
        {"payment amount", [](auto &s) { auto p = s.payments()[0]; p.amount = 60; s.replacePayment(0, p); }},
        {"charge amount", [](auto &s) { auto c = s.services()[0]; c.amount = 11; s.replaceService(0, c); }},
        {"delivery date", [](auto &s) { s.setDeliveryDate(s.deliveryDate().addDays(1)); }},
        {"due date", [](auto &s) { s.setDueDate(QDateTime::currentDateTime()); }},
        {"description", [](auto &s) { s.setDescription(QStringLiteral("other")); }},
        {"customer removed", [](auto &s) { s.setCustomer(std::nullopt); }},
        {"number", [](auto &s) { s.setBillNumber(99); }},
        {"type", [](auto &s) { s.setBillType(QStringLiteral("sale")); }},
    };
    for (const auto &c : cases) {
        BillEditorState s(storedBill);
        c.act(s);
        EXPECT_TRUE(s.didUpdateData()) << c.what;
    }
    // description padding alone is no change
    BillEditorState padded(storedBill);
    padded.setDescription(QStringLiteral("  note "));
    EXPECT_FALSE(padded.didUpdateData());
}

TEST_F(BillEditorTest, SaveNeedsACustomerAndAStoredBillWithoutOneSaves)
{
    auto w = storeWare(QStringLiteral("شیر"), 10);
    BillEditorState s;
    s.setLines({line(QStringLiteral("شیر"), 5)});
    EXPECT_EQ(s.save(), BillEditorState::SaveResult::noCustomer);
    EXPECT_DOUBLE_EQ(stock(w), 10);
    EXPECT_TRUE(YurnBoxes::getBills().values().empty());

    s.setCustomer(customer(QStringLiteral("Ali")));
    ASSERT_EQ(s.save(), BillEditorState::SaveResult::saved);
    EXPECT_DOUBLE_EQ(stock(w), 15);

    Bill noCustomer = bill(QStringLiteral("cost"), {});
    YurnBoxes::getBills().put(noCustomer.billId.toStdString(), std::make_shared<Bill>(noCustomer));
    BillEditorState reopened(*stored(noCustomer.billId));
    ASSERT_TRUE(reopened.customer());
    EXPECT_EQ(reopened.save(), BillEditorState::SaveResult::saved);
}

TEST_F(BillEditorTest, EditingKeepsTheStoredBillUntilTheSave)
{
    auto w = storeWare(QStringLiteral("شیر"), 10);
    BillEditorState first(std::nullopt, customer(QStringLiteral("Ali")));
    first.setLines({line(QStringLiteral("شیر"), 5)});
    ASSERT_EQ(first.save(), BillEditorState::SaveResult::saved);
    const QString id = first.bill().billId;
    ASSERT_DOUBLE_EQ(stock(w), 15);

    {
        BillEditorState edit(*stored(id));
        edit.lines()[0].quantity = 8;
        // leaving without saving: nothing moved
    }
    EXPECT_DOUBLE_EQ(stored(id)->purchases[0].quantity, 5);
    EXPECT_DOUBLE_EQ(stock(w), 15);

    BillEditorState edit(*stored(id));
    edit.lines()[0].quantity = 8;
    ASSERT_EQ(edit.save(), BillEditorState::SaveResult::saved);
    EXPECT_DOUBLE_EQ(stock(w), 18);
    EXPECT_EQ(stored(id)->billId, id);

    // type change: the old effect undone, then the new one applied
    BillEditorState toSale(*stored(id));
    toSale.setBillType(QStringLiteral("sale"));
    ASSERT_EQ(toSale.save(), BillEditorState::SaveResult::saved);
    EXPECT_DOUBLE_EQ(stock(w), 2);

    // pre-bill transitions
    BillEditorState toPre(*stored(id));
    toPre.setPreBill(true);
    ASSERT_EQ(toPre.save(), BillEditorState::SaveResult::saved);
    EXPECT_DOUBLE_EQ(stock(w), 10);
    BillEditorState toFinal(*stored(id));
    toFinal.setPreBill(false);
    ASSERT_EQ(toFinal.save(), BillEditorState::SaveResult::saved);
    EXPECT_DOUBLE_EQ(stock(w), 2);
}

TEST_F(BillEditorTest, NumbersProposedTypedAndTaken)
{
    BillEditorState a(std::nullopt, customer(QStringLiteral("A")));
    BillEditorState b(std::nullopt, customer(QStringLiteral("B")));
    ASSERT_EQ(a.billNumber(), 1);
    ASSERT_EQ(b.billNumber(), 1);
    ASSERT_EQ(a.save(), BillEditorState::SaveResult::saved);
    // b's proposed number was taken meanwhile: it moves on
    ASSERT_EQ(b.save(), BillEditorState::SaveResult::saved);
    EXPECT_EQ(b.billNumber(), 2);

    // a typed duplicate asks, and is saved when accepted
    BillEditorState c(std::nullopt, customer(QStringLiteral("C")));
    c.setBillNumber(1);
    EXPECT_EQ(c.save(), BillEditorState::SaveResult::numberTaken);
    EXPECT_EQ(c.save(true), BillEditorState::SaveResult::saved);
    EXPECT_EQ(c.billNumber(), 1);

    // a stored bill keeps its own number without asking
    BillEditorState again(*stored(a.bill().billId));
    EXPECT_EQ(again.save(), BillEditorState::SaveResult::saved);
}

TEST_F(BillEditorTest, NumberDialogText)
{
    struct Case {
        QString text;
        bool accepted;
        std::int64_t number;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("12.6"), true, 13},   {QStringLiteral("12.5"), true, 13},
        {QStringLiteral("۴۲"), true, 42},     {QStringLiteral("1,204"), true, 1204},
        {QStringLiteral(""), false, 7},       {QStringLiteral("-"), false, 7},
        {QStringLiteral("abc"), false, 7},    {QStringLiteral("-2.5"), true, -3},
    };
    for (const auto &c : cases) {
        BillEditorState s;
        s.setBillNumber(7);
        EXPECT_EQ(s.setBillNumberText(c.text), c.accepted) << c.text.toStdString();
        EXPECT_EQ(s.billNumber(), c.number) << c.text.toStdString();
    }
}

TEST_F(BillEditorTest, ListsAreEditedByPosition)
{
    BillEditorState s;
    s.addPayment(pay(1, PayMethod::cash));
    s.addPayment(pay(2, PayMethod::cash)); // same id "0"
    s.addPayment(pay(3, PayMethod::cash));
    s.removePayment(1);
    ASSERT_EQ(s.payments().size(), 2);
    EXPECT_DOUBLE_EQ(s.payments()[0].amount, 1);
    EXPECT_DOUBLE_EQ(s.payments()[1].amount, 3);
    s.replacePayment(1, pay(9, PayMethod::atm));
    EXPECT_DOUBLE_EQ(s.payments()[1].amount, 9);
    EXPECT_DOUBLE_EQ(s.payments()[0].amount, 1);
    s.removePayment(7); // out of range: nothing
    EXPECT_EQ(s.payments().size(), 2);

    Purchase x = line(QStringLiteral("x"), 1);
    x.purchaseId.clear();
    s.setLines({x, x, x});
    s.lines()[2].quantity = 5;
    s.removeLine(1);
    ASSERT_EQ(s.lines().size(), 2);
    EXPECT_DOUBLE_EQ(s.lines()[1].quantity, 5);
}

TEST_F(BillEditorTest, FailingWriteChangesNothingAndReports)
{
    auto w = storeWare(QStringLiteral("شیر"), 10);
    BillEditorState s(std::nullopt, customer(QStringLiteral("Ali")));
    s.setLines({line(QStringLiteral("شیر"), 5)});
    YurnBoxes::getBills().raw().close(); // the bill box can no longer be written
    EXPECT_EQ(s.save(), BillEditorState::SaveResult::failed);
    EXPECT_FALSE(s.lastError().isEmpty());
    EXPECT_DOUBLE_EQ(stock(w), 10);
}

TEST_F(BillEditorTest, AmbiguousNamesAreReportedAfterTheSave)
{
    storeWare(QStringLiteral("شیر"), 10);
    storeWare(QStringLiteral("شیر"), 10);
    BillEditorState s(std::nullopt, customer(QStringLiteral("Ali")));
    s.setLines({line(QStringLiteral("شیر"), 5)});
    ASSERT_EQ(s.save(), BillEditorState::SaveResult::saved);
    EXPECT_TRUE(s.stockWarning().contains(QStringLiteral("شیر")));
}

TEST(BillLinesMerge, PickedLinesMergeByIdAndSerialThenName)
{
    QList<Purchase> lines = {line(QStringLiteral("شیر "), 2, 0, QStringLiteral("w1")),
                             line(QStringLiteral("قند"), 1)};
    Purchase sameWare = line(QStringLiteral("شیر"), 3, 0, QStringLiteral("w1"));
    Purchase menuItemOfOneName = line(QStringLiteral("شیر"), 1, 0, QStringLiteral("i1"));
    Purchase byName = line(QStringLiteral(" قند"), 4);
    Purchase otherSerial = line(QStringLiteral("قند"), 1);
    otherSerial.serial = QStringLiteral("S2");
    BillLines::merge(lines, {sameWare, menuItemOfOneName, byName, otherSerial});
    ASSERT_EQ(lines.size(), 4);
    EXPECT_DOUBLE_EQ(lines[0].quantity, 5);
    EXPECT_DOUBLE_EQ(lines[1].quantity, 5);
    EXPECT_EQ(lines[2].wareId, QStringLiteral("i1"));
    EXPECT_EQ(lines[3].serial, QStringLiteral("S2"));
}

TEST_F(BillEditorTest, PickerCountsAddsAndTakesAway)
{
    auto ware = storeWare(QStringLiteral("شیر"), 0, 4000, 6000.0);
    auto item = storeItem(QStringLiteral("شیر"), 9000);
    QList<Purchase> lines;
    BillLines::addOne(lines, *ware, false);
    BillLines::addOne(lines, *ware, false);
    BillLines::addOne(lines, *item, false);
    ASSERT_EQ(lines.size(), 2); // a raw ware and a menu item of one name: two lines
    EXPECT_DOUBLE_EQ(lines[0].price, 6000); // a sale bill takes the ware's sale price
    EXPECT_DOUBLE_EQ(BillLines::count(lines, BillLines::keyOf(*ware)), 2);
    EXPECT_DOUBLE_EQ(BillLines::count(lines, BillLines::keyOf(*item)), 1);
    EXPECT_EQ(lines[1].unit, QStringLiteral("عدد"));

    QList<Purchase> purchase;
    BillLines::addOne(purchase, *ware, true);
    EXPECT_DOUBLE_EQ(purchase[0].price, 4000);

    lines[0].quantity = 1.5;
    EXPECT_TRUE(BillLines::takeOne(lines, BillLines::keyOf(*ware)));
    EXPECT_DOUBLE_EQ(lines[0].quantity, 0.5);
    EXPECT_TRUE(BillLines::takeOne(lines, BillLines::keyOf(*ware)));
    EXPECT_EQ(lines.size(), 1);
    EXPECT_FALSE(BillLines::takeOne(lines, BillLines::keyOf(*ware)));

    // a hand-typed line without id counts for the ware of its trimmed name
    QList<Purchase> typed = {line(QStringLiteral("شیر "), 2)};
    EXPECT_DOUBLE_EQ(BillLines::count(typed, BillLines::keyOf(*ware)), 2);
    BillLines::addOne(typed, *ware, true);
    EXPECT_EQ(typed.size(), 1);
    EXPECT_DOUBLE_EQ(typed[0].quantity, 3);
}

// A save built on the bill opened never replaces another version silently: it stores
// nothing and names the other change; the stock follows whatever is stored.
TEST_F(BillEditorTest, SaveOverABillChangedMeanwhileAsksFirst)
{
    auto w = storeWare(QStringLiteral("شیر"), 10);
    BillEditorState first(std::nullopt, customer(QStringLiteral("Ali")));
    first.setLines({line(QStringLiteral("شیر"), 5)});
    ASSERT_EQ(first.save(), BillEditorState::SaveResult::saved);
    const QString id = first.bill().billId;

    BillEditorState mine(*stored(id));
    mine.lines()[0].quantity = 8;
    Bill other = *stored(id);
    other.purchases[0].quantity = 6;
    BillTools::saveBill(other);
    ASSERT_DOUBLE_EQ(stock(w), 16);

    ASSERT_EQ(mine.save(), BillEditorState::SaveResult::storedChanged);
    EXPECT_DOUBLE_EQ(stored(id)->purchases[0].quantity, 6);
    EXPECT_EQ(mine.storedChangeLines(), QStringList{QStringLiteral("شیر: تعداد از ۵ به ۶")});
    mine.saveOverStored();
    ASSERT_EQ(mine.save(), BillEditorState::SaveResult::saved);
    EXPECT_DOUBLE_EQ(stored(id)->purchases[0].quantity, 8);
    EXPECT_DOUBLE_EQ(stock(w), 18);

    BillEditorState taken(*stored(id));
    taken.setDescription(QStringLiteral("x"));
    BillTools::saveBill(other);
    ASSERT_EQ(taken.save(), BillEditorState::SaveResult::storedChanged);
    ASSERT_TRUE(taken.takeStored());
    EXPECT_FALSE(taken.didUpdateData());
    EXPECT_DOUBLE_EQ(taken.lines()[0].quantity, 6);
    EXPECT_EQ(taken.description(), QString());
    EXPECT_EQ(taken.save(), BillEditorState::SaveResult::saved);
}

// Each field within its bound still multiplies and adds past the amount bound: the line
// dialog refuses a line whose total passes it, and the bill's save one whose lines, total
// or payments pass it, each by the field's name, nothing stored and no stock moved; at
// the bound the bill is saved and reads exactly.
TEST_F(BillEditorTest, ALinesAndABillsTotalsBeyondTheAmountBoundAreRefusedByName)
{
    struct Draft {
        const char *what;
        const char *price, *quantity, *tax;
        bool refused;
    };
    for (const Draft &d : std::vector<Draft>{{"a hundred trillion at 1,000", "100000000000000", "1000", "0", true},
                                             {"the bound with a tax", "1000000000000000", "1", "1", true},
                                             {"a billion at a million", "1000000000", "1000000", "0", false},
                                             {"the largest price", "999999999999999", "1", "0", false}}) {
        SCOPED_TRACE(d.what);
        BillLineDraft draft(line(QStringLiteral("شیر"), 1), false, false);
        draft.nameText = QStringLiteral("شیر");
        draft.priceText = QString::fromUtf8(d.price);
        draft.quantityText = QString::fromUtf8(d.quantity);
        draft.taxText = QString::fromUtf8(d.tax);
        EXPECT_EQ(draft.boundRefusal().contains(QStringLiteral("«جمع نهایی کالا»")), d.refused) << draft.boundRefusal().toStdString();
        EXPECT_EQ(draft.save().has_value(), !d.refused);
    }

    auto w = storeWare(QStringLiteral("شیر"), 10);
    struct Case {
        const char *what;
        QList<Purchase> lines;
        QList<Payment> payments;
        const char *field; // nullptr: saved
    };
    const auto priced = [&](double price, double quantity) { return line(QStringLiteral("شیر"), quantity, price, w->wareId); };
    const std::vector<Case> cases = {
        {"a hundred trillion at 1,000", {priced(1e14, 1000)}, {}, "جمع نهایی کالا"},
        {"125 trillion twice over", {priced(125e12, 1), priced(125e12, 8)}, {}, "جمع فاکتور"},
        {"payments past the bound", {priced(1000, 1)}, {pay(6e14, PayMethod::cash), pay(6e14, PayMethod::atm)}, "جمع پرداختی‌ها"},
        {"125 trillion", {priced(125e12, 1)}, {}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        BillEditorState s(std::nullopt, std::nullopt, QStringLiteral("cost"));
        s.setCustomer(customer(QStringLiteral("Ali")));
        s.setLines(c.lines);
        for (const Payment &p : c.payments)
            s.addPayment(p);
        const auto billsBefore = YurnBoxes::getBills().length();
        if (!c.field) {
            ASSERT_EQ(s.save(), BillEditorState::SaveResult::saved);
            EXPECT_DOUBLE_EQ(stock(w), 11);
            // What it owes reads exactly: paying it settles.
            const Bill kept = *stored(s.bill().billId);
            EXPECT_EQ(kept.owed(QStringLiteral("ریال")), 125e12);
            EXPECT_EQ(MoneyRule::text(kept.owed(QStringLiteral("ریال")), QStringLiteral("ریال")), QStringLiteral("۱۲۵,۰۰۰,۰۰۰,۰۰۰,۰۰۰"));
            continue;
        }
        EXPECT_EQ(s.save(), BillEditorState::SaveResult::refused);
        EXPECT_TRUE(s.lastReason().contains(QStringLiteral("«") + QString::fromUtf8(c.field) + QStringLiteral("»")))
            << s.lastReason().toStdString();
        EXPECT_EQ(YurnBoxes::getBills().length(), billsBefore);
        EXPECT_DOUBLE_EQ(stock(w), 10);
    }
}
