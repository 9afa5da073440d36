#pragma once

// The quick-add screen's selection: menu items with their counts, kept here (the menu
// records themselves are never changed). Items are told apart by itemId.

#include <QList>
#include <QString>

#include "models/item.h"
#include "screens/orders_screen/services/order_tools.h"

class QuickAddState {
public:
    // +1 on the item's entry, or a new entry of 1.
    void add(const Item &menuItem);
    // −1, or the entry leaves at 1; nothing without an entry.
    void subtract(const QString &itemId);
    // The stepper: a value below 1 removes the entry.
    void setQuantity(const QString &itemId, double quantity);
    void clear() { entries_.clear(); }

    bool isEmpty() const { return entries_.isEmpty(); }
    double countOf(const QString &itemId) const;
    double totalCount() const;
    // The figures of an order of the entries alone (OrderTools::figures): the entries'
    // amounts as their cards show them (OrderTools::lineFigures) add up to its sum, and its
    // owed is what they come to, the figure the order's band then adds for them.
    OrderTools::Figures figures() const;
    // The entries in order of first addition, each a copy of the menu item carrying its
    // count as quantity and its active price as sale.
    const QList<Item> &entries() const { return entries_; }
    QList<Item> result() const { return entries_; }

private:
    int indexOf(const QString &itemId) const;
    QList<Item> entries_;
};
