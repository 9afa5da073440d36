#pragma once

// The open-orders board's groups: the stored orders that still owe something, split into
// today's and earlier days', with today's open sum.

#include <QDateTime>

#include <memory>
#include <vector>

#include "models/order.h"

enum class OrderDateFilterTab { today, previous, all };

struct OrderBoardGroups {
    std::vector<std::shared_ptr<Order>> today;
    std::vector<std::shared_ptr<Order>> previous; // every other day, later days included
    std::vector<std::shared_ptr<Order>> all;
    double todaySum = 0;

    // Open orders (payable, rounded to the currency, above 0) in the given order.
    static OrderBoardGroups group(const std::vector<std::shared_ptr<Order>> &orders, const QDateTime &now);
    const std::vector<std::shared_ptr<Order>> &of(OrderDateFilterTab tab) const;
};
