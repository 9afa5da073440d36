#pragma once

// The rules every part of the bill area shares: the number of a new bill, deep copies,
// the stock a bill moves, saving and deleting a bill together with that stock, and the
// search and sort of bill lists. The writes go through StockedSave, so a bill and the
// wares it moves are stored as one unit.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "models/bill.h"
#include "models/raw_ware.h"

class BillTools {
public:
    // The bills of "bill_db" in key order; none while the box is not open.
    static std::vector<std::shared_ptr<Bill>> storedBills();
    // The highest stored number plus one (an absent number counts as 0), 1 for none.
    // Sale and purchase bills, pre-bills and returns share one sequence.
    static std::int64_t getBillNumber();
    // Whether a stored bill other than `exceptBillId` carries this number.
    static bool isNumberTaken(std::int64_t number, const QString &exceptBillId);

    // What the stored bill differs in from the copy an editor opened (`opened`), worded for
    // the person about to save over it: lines added, taken away or changed in count, then
    // the counterparty, the number, the payments, the payable and the description.
    // StoredChange::otherDetails() when it differs in nothing of these.
    static QStringList storedChange(const Bill &opened, const Bill &stored);

    // A deep copy through the JSON form; none gives none.
    static std::optional<Bill> copyToNewBill(const std::optional<Bill> &bill);

    // +1 when a bill of this type and return flag adds its lines to stock, −1 when it
    // takes them away: a purchase adds, a sale (or a bill without type) takes, a return
    // does the opposite.
    static double direction(const std::optional<QString> &type, bool returned);

    // What a bill moves, per wareId of "ware_db". A line moves the raw ware its wareId
    // names; without one, the single raw ware whose trimmed name equals the line's
    // trimmed name. A line whose name two or more raw wares bear moves nothing and is
    // listed in `ambiguous` (its trimmed name, once). On a sale bill a line of negative
    // price (a returned ware) moves the other way. A pre-bill moves nothing.
    struct StockEffect {
        QHash<QString, double> delta;
        QStringList ambiguous;
    };
    static StockEffect effectOf(const Bill &bill, bool undo = false);
    // The net change when `before` (none for a new bill) is replaced by `after` (none for
    // a deletion): the old effect undone, the new one applied, one change per ware.
    static StockEffect replaceEffect(const std::optional<Bill> &before, const std::optional<Bill> &after);

    // Stores the bill under its billId with the net stock change against the version
    // stored now. Throws when a write fails; nothing stays changed then. Gives back the
    // names of lines that moved no stock because several raw wares bear their name.
    static QStringList saveBill(const Bill &bill);
    // Deletes the stored bill; with `restoreInventory` its stock effect is undone (never
    // for a pre-bill). Nothing happens when no bill of that id is stored. Throws when a
    // write fails; nothing stays changed then.
    static void deleteBill(const QString &billId, bool restoreInventory);

    // Keeps the bills whose counterparty's name and last name, or whose number, contain
    // the search text (lower-cased, blanks removed), then sorts by the label (Persian or
    // English key): "حروف الفبا"/"name", "شماره فاکتور"/"billNumber",
    // "تاریخ ثبت"/"createdDate", "تاریخ تسویه"/"dueDate" (missing due dates last), any
    // other by the modified date, newest first.
    static std::vector<std::shared_ptr<Bill>> filterList(std::vector<std::shared_ptr<Bill>> bills,
                                                         const std::optional<QString> &search,
                                                         const QString &sort);

    // A text as the bill searches compare it: lower case, without blanks.
    static QString folded(const QString &text);

    // Whether a bill counts as a pre-bill or a return (only true counts).
    static bool isPreBill(const Bill &bill) { return bill.preBill.value_or(false); }
    static bool isReturn(const Bill &bill) { return bill.isReturned.value_or(false); }
    static bool isCostBill(const Bill &bill) { return bill.type && *bill.type == QStringLiteral("cost"); }
};
