#pragma once

// What the other expenses' list searches and sorts of each stored record, kept for the
// whole run and brought up to date from the expense box's change events, so that opening
// the list, searching and sorting read no record from the box file again.
//
// Each row holds its record decoded apart from the box (the box goes on holding the bytes
// only), with the texts its search compares, folded once. The index hears of the box's
// changes from its first refresh on: while it has heard of every change the box raised, a
// refresh reads again only the keys those changes named; otherwise (changes not delivered
// yet, too many of them, another box) it walks the box, reading the records' bytes from
// the file a few hundred at a time.

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "models/payment.h"
#include "services/heard_keys.h"
#include "util/key.h"

namespace yurn {
class BoxImpl;
}

struct ExpenseListRow {
    yurn::Key key;
    std::shared_ptr<Payment> record;
    QString foldedAmount;      // ExpenseTools::amountText, folded as the search folds
    QString foldedDescription; // the description, folded as the search folds
    std::int64_t deliveryMicros = 0;

    // The row of a record under `key`.
    static ExpenseListRow of(const yurn::Key &key, std::shared_ptr<Payment> record);
};

class ExpenseListIndex {
public:
    ExpenseListIndex();
    ~ExpenseListIndex();
    ExpenseListIndex(const ExpenseListIndex &) = delete;
    ExpenseListIndex &operator=(const ExpenseListIndex &) = delete;

    // The index the list shares, kept for the whole run.
    static ExpenseListIndex &shared();

    using Rows = std::vector<std::shared_ptr<const ExpenseListRow>>;
    // Brings the rows up to date with "expense_db" (none while it is not open), in key order.
    const Rows &refresh();
    const Rows &rows() const { return rows_; }

    // The records the list shows for a search and a sort label, by the rules of
    // ExpenseTools::filterList.
    static std::vector<std::shared_ptr<Payment>> shown(const Rows &rows, const std::optional<QString> &search,
                                                       const QString &sort);

    // How many records the last refresh() read (for tests), and whether it walked the box.
    std::size_t lastReadCount() const { return lastRead_; }
    bool lastRefreshWalked() const { return lastWalked_; }

private:
    void applyHeard(const std::shared_ptr<yurn::BoxImpl> &box);
    void walk(const std::shared_ptr<yurn::BoxImpl> &box);
    void clear();

    Rows rows_;
    std::size_t lastRead_ = 0;
    bool lastWalked_ = false;
    HeardKeys heard_; // the keys named by the box's change events since the last refresh
};
