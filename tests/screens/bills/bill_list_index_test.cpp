// The bill list's kept index: its rows agree with the bills decoded afresh after every
// kind of change, it reads only the changed bills while it hears every change, and it
// leaves the box holding the bills' bytes (no decoded copy of every bill).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "../../services/test_store.h"
#include "bill_fixture.h"
#include "box/held_values.h"
#include "registry/yurn.h"
#include "screens/bill_screen/services/bill_list_index.h"
#include "screens/bill_screen/services/bill_list_logic.h"
#include "screens/bill_screen/services/bill_tools.h"

using namespace bill_fixture;

namespace {

class BillListIndexTest : public testing_store::StoreTest {
protected:
    // Opens the bills' box again on the same database. Bills put as objects are then present only
    // as stored bytes, so tests about undecoded bills call this after putBills.
    void reopenBills() { reopenBox(YurnBoxes::getBills(), YurnBoxes::billDb); }
};

Payment paid(double amount, const QString &method)
{
    Payment p;
    p.amount = amount;
    p.method = method;
    return p;
}

// Bills of every shape the list shows: with and without counterparty, type, number,
// due date, charges, payments of each method, discounts and taxes on lines.
std::vector<std::shared_ptr<Bill>> variedBills(int count)
{
    std::vector<std::shared_ptr<Bill>> out;
    const QStringList methods = {PayMethod::cash, PayMethod::card, PayMethod::atm, PayMethod::cheque,
                                 PayMethod::discount};
    // The remainders have different periods, so the shapes mix. Bill 0 has neither type nor
    // number; bill 1 is a returned sale numbered 2 with an added charge; bill 5 is a sale whose
    // charge has isAddition false.
    for (int i = 0; i < count; ++i) {
        Purchase a = line(QStringLiteral("شیر"), 1 + i % 3, 1000 + 250 * i);
        a.discount = i % 4 == 0 ? 10 : 0;
        a.tax = i % 5 == 0 ? 9 : 0;
        a.isCost = i % 2 == 0;
        a.cost = 900.5 + i;
        Purchase b = line(QStringLiteral("قهوه"), 0.5, 3333.3);
        // The builder needs its namespace here: the variable being declared is also called bill
        // and already hides it inside its own initializer.
        auto bill = std::make_shared<Bill>(
            bill_fixture::bill(i % 7 == 0 ? std::nullopt : std::optional<QString>(i % 3 ? QStringLiteral("sale") : QStringLiteral("cost")),
                               {a, b}, i % 6 == 1, i % 5 == 2));
        bill->billNumber = i % 9 == 0 ? std::nullopt : std::optional<std::int64_t>(i + 1);
        if (i % 4 != 3)
            bill->user = customer(QStringLiteral("Ali %1").arg(i), i % 2 ? QStringLiteral("Karimi") : QString());
        bill->description = i % 3 ? QStringLiteral("خرید هفتگی %1").arg(i) : QString();
        // Days stop at 28, so each month from 1 to 12 gets a valid date: bill 29 falls on day 2 of
        // month 6.
        bill->billDate = DateTimes::local(2026, 1 + i % 12, 1 + i % 28, 9);
        bill->modifiedDate = DateTimes::local(2026, 2, 1 + i % 28, i % 24);
        if (i % 3 == 0)
            bill->dueDate = DateTimes::local(2026, 6, 1 + i % 28);
        // The second method lies two places further round the list of five, so a bill never pays
        // twice by the same method: bill 3 pays 503 by cheque and 100 in cash.
        bill->payments = {paid(500 + i, methods[i % methods.size()]), paid(100, methods[(i + 2) % methods.size()])};
        if (i % 4 == 1) {
            ExpenseItem charge;
            charge.title = QStringLiteral("حمل");
            charge.amount = 2000;
            charge.isAddition = i % 8 == 1;
            bill->services = {charge};
        }
        out.push_back(bill);
    }
    return out;
}

// Each bill is keyed by its own billId. variedBills draws new ids on every call, so storing
// another set adds bills and replaces none of the earlier ones.
void putBills(const std::vector<std::shared_ptr<Bill>> &bills)
{
    std::vector<std::pair<yurn::Key, std::shared_ptr<Bill>>> batch;
    for (const auto &b : bills)
        batch.emplace_back(yurn::Key(b->billId.toStdString()), b);
    YurnBoxes::getBills().putAll(batch);
}

// The index's rows against the rows of every stored bill decoded afresh.
void expectSameAsDecoded(const BillListIndex &index)
{
    // Collected in the order of keys() and compared position by position below, so the index must
    // keep its rows in the box's key order as well as hold the right values.
    std::vector<BillListRow> decoded;
    for (const yurn::Key &key : YurnBoxes::getBills().keys()) {
        const yurn::HeldValue held = [&] {
            yurn::HeldValue h;
            yurn::heldValue(YurnBoxes::getBills().raw(), key, h);
            return h;
        }();
        // get would leave the bill decoded in the box, so it is used only where that is already
        // so. Bytes are decoded into a separate object, and the check leaves the box as the index
        // will next find it.
        const auto bill = held.decoded ? YurnBoxes::getBills().get(key) : yurn::decodeHeldAs<Bill>(held);
        decoded.push_back(BillListRow::of(key, *bill));
    }
    // A difference in size ends this helper before the loop could index past the shorter list; the
    // calling test still goes on.
    ASSERT_EQ(index.rows().size(), decoded.size());
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        SCOPED_TRACE(decoded[i].billId.toStdString());
        EXPECT_EQ(*index.rows()[i], decoded[i]);
    }
}

int decodedInBox() { return testing_store::decodedIn(YurnBoxes::getBills().raw()); }

} // namespace

TEST_F(BillListIndexTest, RowsReadFromStoredBytesAgreeWithTheDecodedBillsAndDecodeNone)
{
    putBills(variedBills(60));
    reopenBills();
    // Starting from zero is what gives the same count after refresh its meaning.
    ASSERT_EQ(decodedInBox(), 0);

    BillListIndex index;
    index.refresh();
    EXPECT_TRUE(index.lastRefreshWalked());
    // Has to be asked before the loops below, where values() hands out decoded bills.
    EXPECT_EQ(decodedInBox(), 0) << "the index leaves the bills in their bytes";
    expectSameAsDecoded(index);

    // The figures and the sorts of the list over the rows agree with those over the bills.
    const auto sale = BillListLogic::typeList(index.rows(), QStringLiteral("sale"));
    // The expected figures are added up by hand from the bills: sales only, pre-bills left out,
    // returns subtracted. Rows and bills agree only if figures follows the same rules.
    BillListLogic::Figures f;
    for (const auto &b : YurnBoxes::getBills().values())
        if (BillListLogic::typeOf(*b) == QStringLiteral("sale") && !BillTools::isPreBill(*b)) {
            ++f.finals;
            f.finalBalance += BillTools::isReturn(*b) ? -b->owed() : b->owed(); // each bill as its card reads it
        }
    EXPECT_EQ(BillListLogic::figures(sale).finals, f.finals);
    // Compared exactly, with no tolerance, so the rows must carry the very amounts the bills give.
    EXPECT_EQ(BillListLogic::figures(sale).finalBalance, f.finalBalance);
    // Each sort runs without a search, with a lower-case text against names such as "Ali 1", and
    // with a bare digit. The sort by bill number is appended to the labels by hand.
    for (const QString &sort : BillListLogic::sortLabels() + QStringList{QStringLiteral("شماره فاکتور")})
        for (const std::optional<QString> &search : {std::optional<QString>(), std::optional<QString>(QStringLiteral("ali 1")),
                                                     std::optional<QString>(QStringLiteral("2"))}) {
            SCOPED_TRACE((sort + QStringLiteral(" / ") + search.value_or(QString())).toStdString());
            std::vector<std::shared_ptr<Bill>> bills;
            for (const auto &b : YurnBoxes::getBills().values())
                if (BillListLogic::typeOf(*b) == QStringLiteral("sale"))
                    bills.push_back(b);
            // Lists of ids show order as well as membership, so bills that tie in a sort must also
            // come out in the same order from both sides.
            QStringList expected, got;
            for (const auto &b : BillTools::filterList(bills, search, sort))
                expected << b->billId;
            for (const auto &r : BillListLogic::shown(sale, search, sort, 0))
                got << r->billId;
            EXPECT_EQ(got, expected);
        }
}

// The shop's bills come from a few counterparties: rows of the same type and counterparty
// hold one copy of those texts, read from the bytes or from a bill the box holds decoded.
TEST_F(BillListIndexTest, RowsOfOneCounterpartyShareItsTexts)
{
    auto bills = variedBills(12);
    // All 12 bills get one type, and the counterparties alternate between two: Reza without a last
    // name on even places and with one on odd places.
    for (std::size_t i = 0; i < bills.size(); ++i) {
        bills[i]->type = QStringLiteral("cost");
        bills[i]->user = customer(QStringLiteral("Reza"), i % 2 ? QStringLiteral("Karimi") : QString());
    }
    putBills(bills);
    reopenBills();
    (void)YurnBoxes::getBills().get(yurn::Key(bills[0]->billId.toStdString())); // held decoded from now on
    BillListIndex index;
    index.refresh();
    expectSameAsDecoded(index);
    const auto &rows = index.rows();
    ASSERT_EQ(rows.size(), bills.size());
    for (const auto &r : rows) {
        // Finds the first row with an equal name. isSharedWith then asks for the same string
        // buffer, which equal text in a separate copy would not satisfy.
        const BillListRow &like = **std::find_if(rows.begin(), rows.end(),
                                                 [&](const auto &o) { return o->customerName == r->customerName; });
        SCOPED_TRACE(r->billId.toStdString());
        EXPECT_TRUE(r->type.isSharedWith(rows[0]->type));
        EXPECT_TRUE(r->customerName.isSharedWith(like.customerName));
        EXPECT_TRUE(r->searchName.isSharedWith(like.searchName));
    }
}

TEST_F(BillListIndexTest, KeptIndexFollowsTheBoxByItsChanges)
{
    auto stored = variedBills(30);
    putBills(stored);
    reopenBills();
    BillListIndex kept;
    kept.refresh();
    // Lets the notices of the box's changes reach the index, so that the next refresh can rely on
    // them instead of walking the box.
    testing_store::drainEvents();
    kept.refresh();
    EXPECT_FALSE(kept.lastRefreshWalked());
    EXPECT_EQ(kept.lastReadCount(), 0u) << "nothing changed, nothing read";

    struct Change {
        const char *name;
        std::function<void()> make;
    };
    // The steps run in this order on one index, but each that alters stored bills takes different
    // ones, so none depends on what an earlier step wrote.
    const std::vector<Change> changes = {
        {"a new bill", [] { putBills(variedBills(1)); }},
        {"a bill edited", [&] {
             auto b = std::make_shared<Bill>(*stored[1]);
             b->payments = {paid(99999, PayMethod::cash)};
             b->user = customer(QStringLiteral("Reza"));
             b->billNumber = 500;
             YurnBoxes::getBills().put(b->billId.toStdString(), b);
         }},
        {"a bill turned into a pre-bill of the other type", [&] {
             auto b = std::make_shared<Bill>(*stored[2]);
             b->preBill = true;
             b->type = QStringLiteral("cost");
             YurnBoxes::getBills().put(b->billId.toStdString(), b);
         }},
        {"a bill deleted", [&] { YurnBoxes::getBills().deleteKey(stored[3]->billId.toStdString()); }},
        {"bills deleted together", [&] {
             YurnBoxes::getBills().deleteAll(
                 {yurn::Key(stored[4]->billId.toStdString()), yurn::Key(stored[5]->billId.toStdString())});
         }},
        {"a bill put twice", [&] {
             auto b = std::make_shared<Bill>(*stored[6]);
             b->description = QStringLiteral("یک");
             YurnBoxes::getBills().put(b->billId.toStdString(), b);
             // A second object is made so that the one already put is not altered in place. The
             // index hears of the same key twice and must end with the later description.
             b = std::make_shared<Bill>(*b);
             b->description = QStringLiteral("دو");
             YurnBoxes::getBills().put(b->billId.toStdString(), b);
         }},
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(changes[i].name);
        changes[i].make();
        // The odd steps (the edit, the single delete and the double put) refresh once before their
        // notices arrive; the even ones go straight to the drained case.
        if (i % 2) {
            // Asked before the change was heard of: it walks, and is right.
            kept.refresh();
            EXPECT_TRUE(kept.lastRefreshWalked());
            expectSameAsDecoded(kept);
        }
        // On odd steps the notices come after a walk has already taken in the change, and they
        // must not cause another walk.
        testing_store::drainEvents();
        kept.refresh();
        EXPECT_FALSE(kept.lastRefreshWalked());
        // Two is the widest step: deleting together names two keys, while the double put names one
        // key twice.
        EXPECT_LE(kept.lastReadCount(), 2u) << "only the bills named by the changes";
        expectSameAsDecoded(kept);
    }

    // Many changes at once (a restore's batches): a walk.
    putBills(variedBills(600));
    // The notices are delivered before the refresh, so here the walk comes from the number of
    // changes and not from asking too early, as in the loop.
    testing_store::drainEvents();
    kept.refresh();
    EXPECT_TRUE(kept.lastRefreshWalked());
    expectSameAsDecoded(kept);

    // The store opened again (as after a restore): another box, a walk.
    reopenBills();
    kept.refresh();
    EXPECT_TRUE(kept.lastRefreshWalked());
    expectSameAsDecoded(kept);
    // One heard change after the reopening shows that the index now follows the new box, not just
    // that it could walk it once.
    putBills(variedBills(1));
    testing_store::drainEvents();
    kept.refresh();
    EXPECT_FALSE(kept.lastRefreshWalked());
    expectSameAsDecoded(kept);

    // The box closed: no rows; a bill is none.
    const yurn::Key first = kept.rows().front()->key;
    // The key was copied out first because the refresh after closing empties the rows. It names a
    // bill that was stored, so the null below comes from the closed box and not from an unknown
    // key.
    YurnBoxes::getBills().close();
    EXPECT_TRUE(kept.refresh().empty());
    EXPECT_EQ(BillListIndex::billOf(first), nullptr);
}

TEST_F(BillListIndexTest, ABillReadForShowingLeavesTheBoxHoldingItsBytes)
{
    auto stored = variedBills(3);
    putBills(stored);
    reopenBills();
    const auto bill = BillListIndex::billOf(yurn::Key(stored[1]->billId.toStdString()));
    ASSERT_NE(bill, nullptr);
    EXPECT_EQ(bill->billId, stored[1]->billId);
    // payable() is worked out from the bill's contents, so this checks more of the decoded bill
    // than its id.
    EXPECT_EQ(bill->payable(), stored[1]->payable());
    EXPECT_EQ(decodedInBox(), 0);
    // In an open box an unknown key also gives null, so callers must check the result before using
    // it.
    EXPECT_EQ(BillListIndex::billOf(yurn::Key("no-such-bill")), nullptr);
}
