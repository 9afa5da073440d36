/*
 * Keeps a light row for each readable expense and makes from these rows the filtered, sorted list
 * to show. rowOf() is the function kept_ is given to turn a held value into a row, with the folded
 * search texts worked out once there. refresh() gives the kept rows, shown() picks and orders
 * shared pointers to them without copying the rows, and recordOf() goes back to the box for a full
 * record.
 */
#include "screens/other_expenses_screen/services/expense_list_index.h"

#include <algorithm>

#include "box/box.h"
#include "box/held_values.h"
#include "screens/other_expenses_screen/services/expense_tools.h"
#include "services/kept_rows_impl.h"
#include "services/yurn_boxes.h"

namespace {

// The record of a held value: the box's own when it holds it decoded, else decoded from
// its bytes apart from the box. nullptr when it does not read as an expense.
std::shared_ptr<Payment> recordOf(const yurn::BoxImpl &box, const yurn::Key &key, const yurn::HeldValue &v)
{
    try {
        if (v.decoded || !v.isStored()) {
            const yurn::Value value = box.get(key);
            return value.isObjectOf<Payment>() ? value.asObject<Payment>() : nullptr;
        }
        return yurn::decodeHeldAs<Payment>(v);
    } catch (const std::exception &) {
        return nullptr;
    }
}

std::shared_ptr<const ExpenseListRow> rowOf(const yurn::BoxImpl &box, const yurn::Key &key, const yurn::HeldValue &v)
{
    const std::shared_ptr<Payment> record = recordOf(box, key, v);
    return record ? std::make_shared<const ExpenseListRow>(ExpenseListRow::of(key, *record)) : nullptr;
}

} // namespace

ExpenseListRow ExpenseListRow::of(const yurn::Key &key, const Payment &record)
{
    ExpenseListRow r;
    r.key = key;
    r.paymentId = record.paymentId;
    r.description = record.description.value_or(QString());
    // The amount is folded from its text form, so a search matches part of the figure as text, not
    // its numeric value.
    r.foldedAmount = ExpenseTools::folded(ExpenseTools::amountText(record.amount));
    r.foldedDescription = ExpenseTools::folded(r.description);
    if (r.foldedDescription == r.description)
        r.foldedDescription = r.description; // one copy when folding changes nothing
    r.amount = record.amount;
    r.deliveryDate = record.deliveryDate;
    r.income = record.isSalePayment();
    return r;
}

// Gives nullptr when the box is closed, the key is not there, the lookup throws or the value does
// not read as an expense, so callers must check.
std::shared_ptr<Payment> ExpenseListIndex::recordOf(const yurn::Key &key)
{
    if (!YurnBoxes::isOpen(YurnBoxes::expenseDb))
        return nullptr;
    const auto box = YurnBoxes::getExpenses();
    yurn::HeldValue held;
    try {
        if (!yurn::heldValue(box.raw(), key, held))
            return nullptr;
    } catch (const std::exception &) {
        return nullptr;
    }
    // The leading :: picks the file's own helper; the plain name would find this member instead.
    return ::recordOf(box.raw(), key, held);
}

ExpenseListIndex::ExpenseListIndex() : kept_(rowOf) {}
ExpenseListIndex::~ExpenseListIndex() = default;

ExpenseListIndex &ExpenseListIndex::shared()
{
    // Made at the first call and kept until the program ends, so its rows outlive any one screen.
    static ExpenseListIndex index;
    return index;
}

const ExpenseListIndex::Rows &ExpenseListIndex::refresh()
{
    // A closed box is passed on as a null pointer and is not opened here.
    return kept_.refresh(YurnBoxes::isOpen(YurnBoxes::expenseDb) ? YurnBoxes::getExpenses().impl() : nullptr);
}

ExpenseListIndex::Rows ExpenseListIndex::shown(const Rows &rows, const std::optional<QString> &search,
                                               const QString &sort)
{
    const bool searched = search && !search->isEmpty();
    const QString key = searched ? ExpenseTools::folded(*search) : QString();
    // Typing part of a kind's word is enough to match all entries of that kind. Both tests depend
    // only on the search, so they are made once before the loop.
    const bool incomeKind = searched && ExpenseTools::kindWord(true).contains(key);
    const bool expenseKind = searched && ExpenseTools::kindWord(false).contains(key);
    Rows kept;
    kept.reserve(rows.size());
    for (const auto &r : rows) {
        // rowOf() gives nullptr for an unreadable record; skipping those lets the screen use its
        // shown rows without checks.
        if (!r)
            continue;
        if (searched) {
            const bool kind = r->income ? incomeKind : expenseKind;
            if (!kind && !r->foldedAmount.contains(key) && !r->foldedDescription.contains(key))
                continue;
        }
        kept.push_back(r);
    }
    // Entries that sort as equal keep the order they had in `rows`, so the list does not shuffle
    // them between rebuilds.
    std::stable_sort(kept.begin(), kept.end(), [&sort](const auto &a, const auto &b) {
        return ExpenseTools::sortsBefore(sort, a->deliveryDate, a->amount, b->deliveryDate, b->amount);
    });
    return kept;
}
