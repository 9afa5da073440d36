#pragma once

// What the bill list shows of each stored bill, kept for the whole run and brought up to
// date from the bill box's change events, so that opening the list again, switching its
// type or view chips, searching and sorting decode no bill.
//
// A row is read from the bill's stored bytes (its sums, flags, number, counterparty,
// description and dates; EncodedBill and a few fields beside it), without decoding the
// bill and without leaving a decoded copy in the box; a bill the box holds decoded
// already, or whose bytes hold a field in a form only its own reading takes, gives its
// row from the decoded bill. The bill itself is read only for what the row does not hold
// (the details panel, an unfolded card, its actions): billOf().
//
// The rows are kept and followed as KeptRows keeps them.

#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "models/bill.h"
#include "services/kept_rows.h"
#include "util/key.h"

namespace yurn {
class BoxImpl;
struct HeldValue;
}

struct BillListRow {
    yurn::Key key;
    QString billId;
    QString type; // BillListLogic::typeOf: "sale" for a bill without type
    bool preBill = false;
    bool returned = false;
    std::optional<std::int64_t> billNumber;
    QString customerName; // Bill::customer().fullName()
    QString searchName;   // the counterparty's name and last name as searches compare them (BillTools::folded)
    QString description;
    double due = 0;  // Bill::purchasesSum
    double paid = 0; // Bill::paidSum
    std::int64_t billMicros = 0;
    std::int64_t modifiedMicros = 0;
    std::optional<std::int64_t> dueMicros;

    // The row of a decoded bill under `key`.
    static BillListRow of(const yurn::Key &key, const Bill &bill);
    // What is still owed, in the shop's current currency (Bill::owed): read when shown, so
    // a change of currency shows at once.
    double owed() const;
    // The balance as every view shows it (InvoiceFigures::balanceOf): negative on a return.
    double balance() const;
    bool operator==(const BillListRow &) const = default;
};

class BillListIndex {
public:
    BillListIndex();
    ~BillListIndex();
    BillListIndex(const BillListIndex &) = delete;
    BillListIndex &operator=(const BillListIndex &) = delete;

    // The index the bill list shares, kept for the whole run.
    static BillListIndex &shared();

    using Rows = KeptRows<BillListRow>::Rows;
    // Brings the rows up to date with "bill_db" (none while it is not open), in key order.
    const Rows &refresh();
    const Rows &rows() const { return kept_.rows(); }

    // The bill stored under the key, read for showing or changing it: the box's own
    // record when it holds it decoded, else decoded from its bytes without binding it to
    // the box (the box goes on holding the bytes only). nullptr when the box is closed, no
    // longer holds it or its bytes do not decode.
    static std::shared_ptr<Bill> billOf(const yurn::Key &key);

    // How many rows the last refresh() read (for tests), and whether it walked the box.
    std::size_t lastReadCount() const { return kept_.lastReadCount(); }
    bool lastRefreshWalked() const { return kept_.lastRefreshWalked(); }
    // Counts every change of the rows.
    std::uint64_t generation() const { return kept_.generation(); }

private:
    // One copy of each text the rows hold, shared by every row that holds it.
    class TextPool {
    public:
        QString shared(const QString &text);

    private:
        QSet<QString> texts_;
    };

    std::shared_ptr<const BillListRow> rowOf(const yurn::Key &key, const yurn::HeldValue &v);

    TextPool texts_;
    KeptRows<BillListRow> kept_;
};
