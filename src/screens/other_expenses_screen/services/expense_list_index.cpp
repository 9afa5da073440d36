#include "screens/other_expenses_screen/services/expense_list_index.h"

#include <algorithm>

#include "box/box.h"
#include "box/held_values.h"
#include "screens/other_expenses_screen/services/expense_tools.h"
#include "services/yurn_boxes.h"

namespace {

// Records whose bytes are read from the box file together.
constexpr std::size_t kReadTogether = 256;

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
    std::shared_ptr<Payment> record = recordOf(box, key, v);
    return record ? std::make_shared<const ExpenseListRow>(ExpenseListRow::of(key, std::move(record))) : nullptr;
}

// Records left out because their bytes could not be read: read through the box, which
// tells the engine's error hook of each one (once), after the walk, as the hook may
// write to a box.
void reportUnreadable(const yurn::BoxImpl &box, const std::vector<yurn::Key> &keys)
{
    for (const yurn::Key &key : keys) {
        try {
            box.get(key);
        } catch (const std::exception &) {
        }
    }
}

} // namespace

ExpenseListRow ExpenseListRow::of(const yurn::Key &key, std::shared_ptr<Payment> record)
{
    ExpenseListRow r;
    r.key = key;
    r.foldedAmount = ExpenseTools::folded(ExpenseTools::amountText(record->amount));
    r.foldedDescription = ExpenseTools::folded(record->description.value_or(QString()));
    r.deliveryMicros = DateTimes::micros(record->deliveryDate);
    r.record = std::move(record);
    return r;
}

ExpenseListIndex::ExpenseListIndex() = default;
ExpenseListIndex::~ExpenseListIndex() = default;

ExpenseListIndex &ExpenseListIndex::shared()
{
    static ExpenseListIndex index;
    return index;
}

void ExpenseListIndex::clear()
{
    rows_.clear();
    heard_.stop();
}

const ExpenseListIndex::Rows &ExpenseListIndex::refresh()
{
    lastRead_ = 0;
    lastWalked_ = false;
    if (!YurnBoxes::isOpen(YurnBoxes::expenseDb)) {
        clear();
        return rows_;
    }
    const std::shared_ptr<yurn::BoxImpl> box = YurnBoxes::getExpenses().impl();
    if (heard_.heardAll(box)) {
        applyHeard(box);
        return rows_;
    }
    if (heard_.follows(box))
        heard_.forget();
    else
        heard_.follow(box);
    walk(box);
    return rows_;
}

void ExpenseListIndex::applyHeard(const std::shared_ptr<yurn::BoxImpl> &box)
{
    std::vector<yurn::Key> keys = heard_.take();
    if (keys.empty())
        return;
    std::sort(keys.begin(), keys.end(), yurn::KeyLess());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    std::vector<std::uint8_t> scratch;
    std::vector<yurn::Key> unreadable;
    for (const yurn::Key &key : keys) {
        const auto at = std::lower_bound(rows_.begin(), rows_.end(), key, [](const auto &row, const yurn::Key &k) {
            return yurn::compareKeys(row->key, k) < 0;
        });
        const bool here = at != rows_.end() && (*at)->key == key;
        std::shared_ptr<const ExpenseListRow> row;
        yurn::HeldValue held;
        if (yurn::heldValue(*box, key, held)) {
            try {
                row = rowOf(*box, key, yurn::loadHeld(held, scratch));
            } catch (const std::exception &) {
                row = nullptr;
            }
            if (!row)
                unreadable.push_back(key);
        }
        ++lastRead_;
        if (row && here)
            *at = std::move(row);
        else if (row)
            rows_.insert(at, std::move(row));
        else if (here)
            rows_.erase(at);
    }
    reportUnreadable(*box, unreadable);
}

void ExpenseListIndex::walk(const std::shared_ptr<yurn::BoxImpl> &box)
{
    lastWalked_ = true;
    std::vector<std::pair<const yurn::Key *, yurn::HeldValue>> held;
    held.reserve(box->length());
    yurn::forEachHeld(*box, [&](const yurn::Key &key, const yurn::HeldValue &value) {
        held.emplace_back(&key, value);
        return true;
    });
    Rows next;
    next.reserve(held.size());
    std::vector<yurn::Key> unreadable;
    std::vector<yurn::HeldValue> stored, loaded;
    std::vector<std::uint8_t> bytes, scratch;
    for (std::size_t from = 0; from < held.size(); from += kReadTogether) {
        const std::size_t to = std::min(held.size(), from + kReadTogether);
        stored.clear();
        for (std::size_t i = from; i < to; ++i)
            stored.push_back(held[i].second);
        yurn::loadHeldMany(stored, bytes, loaded);
        for (std::size_t i = from; i < to; ++i) {
            const yurn::HeldValue &v = loaded[i - from];
            std::shared_ptr<const ExpenseListRow> row;
            if (v.inFile) {
                // its bytes are not in the file as written: read as the box reads it
                try {
                    row = rowOf(*box, *held[i].first, yurn::loadHeld(v, scratch));
                } catch (const std::exception &) {
                }
            } else {
                row = rowOf(*box, *held[i].first, v);
            }
            ++lastRead_;
            if (row)
                next.push_back(std::move(row));
            else
                unreadable.push_back(*held[i].first);
        }
    }
    rows_ = std::move(next);
    reportUnreadable(*box, unreadable);
}

std::vector<std::shared_ptr<Payment>> ExpenseListIndex::shown(const Rows &rows, const std::optional<QString> &search,
                                                              const QString &sort)
{
    const bool searched = search && !search->isEmpty();
    const QString key = searched ? ExpenseTools::folded(*search) : QString();
    const bool incomeKind = searched && ExpenseTools::kindWord(true).contains(key);
    const bool expenseKind = searched && ExpenseTools::kindWord(false).contains(key);
    std::vector<const ExpenseListRow *> kept;
    kept.reserve(rows.size());
    for (const auto &r : rows) {
        if (!r || !r->record)
            continue;
        if (searched) {
            const bool kind = r->record->isSalePayment() ? incomeKind : expenseKind;
            if (!kind && !r->foldedAmount.contains(key) && !r->foldedDescription.contains(key))
                continue;
        }
        kept.push_back(r.get());
    }
    if (sort == QStringLiteral("تاریخ ثبت"))
        std::stable_sort(kept.begin(), kept.end(), [](const ExpenseListRow *a, const ExpenseListRow *b) {
            return a->deliveryMicros > b->deliveryMicros;
        });
    std::vector<std::shared_ptr<Payment>> out;
    out.reserve(kept.size());
    for (const ExpenseListRow *r : kept)
        out.push_back(r->record);
    return out;
}
