#pragma once

// What the other expenses' list searches and sorts of each stored record, kept for the
// whole run and brought up to date from the expense box's change events, so that opening
// the list, searching and sorting read no record from the box file again.
//
// Each row holds its record decoded apart from the box (the box goes on holding the bytes
// only), with the texts its search compares, folded once. The rows are kept and followed
// as KeptRows keeps them.

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "models/payment.h"
#include "services/kept_rows.h"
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

    using Rows = KeptRows<ExpenseListRow>::Rows;
    // Brings the rows up to date with "expense_db" (none while it is not open), in key order.
    const Rows &refresh();
    const Rows &rows() const { return kept_.rows(); }

    // The records the list shows for a search and a sort label, by the rules of
    // ExpenseTools::filterList.
    static std::vector<std::shared_ptr<Payment>> shown(const Rows &rows, const std::optional<QString> &search,
                                                       const QString &sort);

    // How many records the last refresh() read (for tests), and whether it walked the box.
    std::size_t lastReadCount() const { return kept_.lastReadCount(); }
    bool lastRefreshWalked() const { return kept_.lastRefreshWalked(); }

private:
    KeptRows<ExpenseListRow> kept_;
};
