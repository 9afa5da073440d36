// The other expenses' kept index: its rows agree with the records decoded afresh after
// every kind of change, it reads only the changed records while it hears every change,
// its search and sorts give what the list's rules give over the stored records, and it
// leaves the box holding the records' bytes.
#include <gtest/gtest.h>

#include <functional>

#include "../../services/test_store.h"
#include "box/held_values.h"
#include "registry/yurn.h"
#include "screens/other_expenses_screen/services/expense_list_index.h"
#include "screens/other_expenses_screen/services/expense_tools.h"
#include "services/yurn_boxes.h"

namespace {

class ExpenseListIndexTest : public testing_store::StoreTest {
protected:
    void reopenExpenses() { reopenBox(YurnBoxes::getExpenses(), YurnBoxes::expenseDb); }
};

// Expenses and incomes of every shape the list shows: with and without description and
// type, whole and fractional amounts, dates out of key order.
std::vector<std::shared_ptr<Payment>> variedExpenses(int count, int from = 0)
{
    std::vector<std::shared_ptr<Payment>> out;
    for (int i = from; i < from + count; ++i) {
        auto p = std::make_shared<Payment>();
        p->paymentId = QStringLiteral("exp-%1").arg(i, 4, 10, QLatin1Char('0'));
        p->type = i % 5 == 4 ? std::nullopt
                             : std::optional<QString>(i % 3 ? QStringLiteral("cost") : QStringLiteral("sale"));
        p->amount = i % 4 == 1 ? 1250.5 + i : 12000.0 * (1 + i % 7);
        p->method = PayMethod::other;
        if (i % 6)
            p->description = i % 2 ? QStringLiteral("Rent Shop %1").arg(i) : QStringLiteral("خرید نان %1").arg(i);
        p->deliveryDate = DateTimes::local(2026, 1 + (i * 7) % 12, 1 + (i * 5) % 28, i % 24);
        out.push_back(p);
    }
    return out;
}

void putExpenses(const std::vector<std::shared_ptr<Payment>> &records)
{
    std::vector<std::pair<yurn::Key, std::shared_ptr<Payment>>> batch;
    for (const auto &p : records)
        batch.emplace_back(yurn::Key(p->paymentId.toStdString()), p);
    YurnBoxes::getExpenses().putAll(batch);
}

int decodedInBox() { return testing_store::decodedIn(YurnBoxes::getExpenses().raw()); }

// The stored records, each decoded afresh apart from the box, in key order.
std::vector<std::shared_ptr<Payment>> decodedAfresh()
{
    std::vector<std::shared_ptr<Payment>> out;
    for (const yurn::Key &key : YurnBoxes::getExpenses().keys()) {
        yurn::HeldValue held;
        yurn::heldValue(YurnBoxes::getExpenses().raw(), key, held);
        out.push_back(held.decoded ? YurnBoxes::getExpenses().get(key) : yurn::decodeHeldAs<Payment>(held));
    }
    return out;
}

// The index's rows against the stored records: the same records with the same fields.
void expectSameAsDecoded(const ExpenseListIndex &index)
{
    const auto decoded = decodedAfresh();
    ASSERT_EQ(index.rows().size(), decoded.size());
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        const Payment &want = *decoded[i];
        SCOPED_TRACE(want.paymentId.toStdString());
        const ExpenseListRow &row = *index.rows()[i];
        EXPECT_EQ(row.key, yurn::Key(want.paymentId.toStdString()));
        EXPECT_EQ(row.paymentId, want.paymentId);
        EXPECT_EQ(row.amount, want.amount);
        EXPECT_EQ(row.income, want.isSalePayment());
        EXPECT_EQ(row.description, want.description.value_or(QString()));
        EXPECT_EQ(row.deliveryDate, want.deliveryDate);
        EXPECT_EQ(row, ExpenseListRow::of(row.key, want));
    }
}

template <class Shown>
QStringList idsOf(const Shown &shown)
{
    QStringList ids;
    for (const auto &p : shown)
        ids << p->paymentId;
    return ids;
}

} // namespace

TEST_F(ExpenseListIndexTest, RowsAgreeWithTheStoredRecordsAndSearchAndSortAsTheListRules)
{
    putExpenses(variedExpenses(60));
    reopenExpenses();
    ASSERT_EQ(decodedInBox(), 0);

    ExpenseListIndex index;
    index.refresh();
    EXPECT_TRUE(index.lastRefreshWalked());
    EXPECT_EQ(index.lastReadCount(), 60u);
    EXPECT_EQ(decodedInBox(), 0) << "the index leaves the records in their bytes";
    expectSameAsDecoded(index);

    const std::vector<std::optional<QString>> searches = {
        std::nullopt, QString(), QStringLiteral("rent shop"), QStringLiteral("نان"), QStringLiteral("درآمد"),
        QStringLiteral("هزینه خرید"), QStringLiteral("12000.0"), QStringLiteral(".5"), QStringLiteral("0f"),
        QStringLiteral("nothing like it")};
    for (const QString &sort : ExpenseTools::sortLabels())
        for (const std::optional<QString> &search : searches) {
            SCOPED_TRACE((sort + QStringLiteral(" / ") + search.value_or(QStringLiteral("(none)"))).toStdString());
            const QStringList expected = idsOf(ExpenseTools::filterList(decodedAfresh(), search, sort));
            EXPECT_EQ(idsOf(ExpenseListIndex::shown(index.rows(), search, sort)), expected);
        }
    EXPECT_EQ(decodedInBox(), 0);
}

// The rows hold only what the list shows; the details and a deletion read the record
// itself, which leaves the box holding its bytes.
TEST_F(ExpenseListIndexTest, ARecordReadForShowingIsTheStoredOneAndLeavesTheBoxHoldingItsBytes)
{
    const auto stored = variedExpenses(8);
    putExpenses(stored);
    reopenExpenses();
    ExpenseListIndex index;
    index.refresh();
    const auto afresh = decodedAfresh();
    ASSERT_EQ(index.rows().size(), afresh.size());
    for (std::size_t i = 0; i < afresh.size(); ++i) {
        const std::shared_ptr<Payment> read = ExpenseListIndex::recordOf(index.rows()[i]->key);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(*read, *afresh[i]);
    }
    EXPECT_EQ(decodedInBox(), 0) << "reading a record for the details leaves it in its bytes";

    // A record the box holds decoded is its own; a key no longer stored gives none.
    const yurn::Key first(stored[0]->paymentId.toStdString());
    const auto own = YurnBoxes::getExpenses().get(first);
    EXPECT_EQ(ExpenseListIndex::recordOf(first), own);
    YurnBoxes::getExpenses().deleteKey(first);
    EXPECT_EQ(ExpenseListIndex::recordOf(first), nullptr);
    EXPECT_EQ(ExpenseListIndex::recordOf(yurn::Key("no such record")), nullptr);
}

TEST_F(ExpenseListIndexTest, KeptIndexFollowsTheBoxByItsChanges)
{
    auto stored = variedExpenses(30);
    putExpenses(stored);
    reopenExpenses();
    ExpenseListIndex kept;
    kept.refresh();
    testing_store::drainEvents();
    kept.refresh();
    EXPECT_FALSE(kept.lastRefreshWalked());
    EXPECT_EQ(kept.lastReadCount(), 0u) << "nothing changed, nothing read";

    struct Change {
        const char *name;
        std::function<void()> make;
    };
    const std::vector<Change> changes = {
        {"a new record", [] { putExpenses(variedExpenses(1, 100)); }},
        {"a record edited", [&] {
             auto p = std::make_shared<Payment>(*stored[1]);
             p->amount = 99999;
             p->description = QStringLiteral("ویرایش شده");
             p->type = QStringLiteral("sale");
             ExpenseTools::save(*p);
         }},
        {"a record deleted", [&] { YurnBoxes::getExpenses().deleteKey(stored[3]->paymentId.toStdString()); }},
        {"records deleted together", [&] {
             YurnBoxes::getExpenses().deleteAll(
                 {yurn::Key(stored[4]->paymentId.toStdString()), yurn::Key(stored[5]->paymentId.toStdString())});
         }},
        {"a record put twice", [&] {
             auto p = std::make_shared<Payment>(*stored[6]);
             p->description = QStringLiteral("یک");
             ExpenseTools::save(*p);
             p->description = QStringLiteral("دو");
             ExpenseTools::save(*p);
         }},
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(changes[i].name);
        changes[i].make();
        if (i % 2) {
            // Asked before the change was heard of: it walks, and is right.
            kept.refresh();
            EXPECT_TRUE(kept.lastRefreshWalked());
            expectSameAsDecoded(kept);
        }
        testing_store::drainEvents();
        kept.refresh();
        EXPECT_FALSE(kept.lastRefreshWalked());
        EXPECT_LE(kept.lastReadCount(), 2u) << "only the records named by the changes";
        expectSameAsDecoded(kept);
    }

    // Many changes at once (a restore's batches): a walk.
    putExpenses(variedExpenses(600, 1000));
    testing_store::drainEvents();
    kept.refresh();
    EXPECT_TRUE(kept.lastRefreshWalked());
    expectSameAsDecoded(kept);

    // The store opened again (as after a restore): another box, a walk.
    reopenExpenses();
    kept.refresh();
    EXPECT_TRUE(kept.lastRefreshWalked());
    expectSameAsDecoded(kept);
    putExpenses(variedExpenses(1, 5000));
    testing_store::drainEvents();
    kept.refresh();
    EXPECT_FALSE(kept.lastRefreshWalked());
    expectSameAsDecoded(kept);

    // The box closed: no rows.
    YurnBoxes::getExpenses().close();
    EXPECT_TRUE(kept.refresh().empty());
}
