#pragma once

// What the other expenses' list searches and sorts of each stored record, kept for the
// whole run and brought up to date from the expense box's change events, so that opening
// the list, searching and sorting read no record from the box file again.
//
// Each row holds what the list shows, searches and sorts of its record, read apart from
// the box (the box goes on holding the bytes only), with the texts its search compares
// folded once; the record itself is read again for what the row does not hold (the
// details, a deletion): recordOf(). The rows are kept and followed as KeptRows keeps them.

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
    QString paymentId;
    QString description;       // empty when the record has none
    QString foldedAmount;      // ExpenseTools::amountText, folded as the search folds
    QString foldedDescription; // the description, folded as the search folds
    double amount = 0;
    DateTime deliveryDate;
    bool income = false; // Payment::isSalePayment

    // The row of a record under `key`.
    static ExpenseListRow of(const yurn::Key &key, const Payment &record);
    bool operator==(const ExpenseListRow &) const = default;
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
    static Rows shown(const Rows &rows, const std::optional<QString> &search, const QString &sort);

    // The record stored under the key, read for showing or deleting it: the box's own
    // record when it holds it decoded, else decoded from its bytes without binding it to
    // the box. nullptr when the box is closed, no longer holds it or it does not read as
    // an expense.
    static std::shared_ptr<Payment> recordOf(const yurn::Key &key);

    // How many records the last refresh() read (for tests), and whether it walked the box.
    std::size_t lastReadCount() const { return kept_.lastReadCount(); }
    bool lastRefreshWalked() const { return kept_.lastRefreshWalked(); }

private:
    KeptRows<ExpenseListRow> kept_;
};
