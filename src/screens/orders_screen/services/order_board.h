#pragma once

// The open-orders board's groups: the stored orders that still owe something, split into
// today's and earlier days', with today's open sum. The board groups the rows of its
// order index (OrderRow, kept from the box's digests), so that building it reads no order;
// the same rules apply to orders themselves.

#include <QDateTime>

#include <memory>
#include <vector>

#include "models/order.h"

enum class OrderDateFilterTab { today, previous, all };

struct OrderRow;

template <class Entry>
struct BoardGroups {
    std::vector<Entry> today;
    std::vector<Entry> previous; // every other day, later days included
    std::vector<Entry> all;
    double todaySum = 0;

    const std::vector<Entry> &of(OrderDateFilterTab tab) const
    {
        switch (tab) {
        case OrderDateFilterTab::today:
            return today;
        case OrderDateFilterTab::previous:
            return previous;
        case OrderDateFilterTab::all:
            break;
        }
        return all;
    }
};

struct OrderBoardGroups : BoardGroups<std::shared_ptr<Order>> {
    // Open orders (payable, rounded to the currency, above 0) in the given order.
    static OrderBoardGroups group(const std::vector<std::shared_ptr<Order>> &orders, const QDateTime &now);
};

struct OrderBoardRows : BoardGroups<const OrderRow *> {
    // The same over an index's rows, in their order.
    static OrderBoardRows group(const std::vector<OrderRow> &rows, const QDateTime &now);
};
