#pragma once

// The price refresh of a stored bill's lines without its widgets: each line beside the
// current price of its raw ware or menu item, ticked when the two differ, and the lines
// with the ticked ones replaced by updated copies.

#include <QList>

#include "models/purchase.h"

class BillPriceRefresh {
public:
    struct Entry {
        Purchase line;    // the bill's line as it is
        Purchase updated; // a copy carrying the current price
        double oldPrice = 0;
        double newPrice = 0;
        bool selected = false;
        bool priceChanged() const { return oldPrice != newPrice; }
    };

    // Reads "ware_db" and "item_db" once. A line finds its raw ware by its wareId, else
    // by its trimmed name; then its menu item the same way. On a purchase bill the new
    // price is the raw ware's cost, on a sale bill its sale price (its cost when it has
    // none); a menu item gives its sale price. A returned line (negative price on a sale
    // bill) keeps its minus sign. A line that finds nothing keeps its price. The old price
    // is the one the line reads (Purchase::effectivePrice).
    BillPriceRefresh(const QList<Purchase> &lines, bool isCost);

    QList<Entry> &entries() { return entries_; }
    const QList<Entry> &entries() const { return entries_; }
    int changedCount() const;
    int selectedCount() const;
    void selectAll(bool on);
    void setSelected(int index, bool on);

    // The bill's lines with each selected entry's updated copy in its place. A copy is
    // priced as a line of the bill's kind (its isCost is the bill's), so that its card,
    // its dialog and the bill's sums read the new price.
    QList<Purchase> apply() const;
    // Whether some line of `after` reads another price than the same line of `before`.
    static bool changesFigures(const QList<Purchase> &before, const QList<Purchase> &after);

private:
    QList<Entry> entries_;
};
