#include "screens/orders_screen/services/order_board.h"

#include "screens/orders_screen/services/order_tools.h"

OrderBoardGroups OrderBoardGroups::group(const std::vector<std::shared_ptr<Order>> &orders, const QDateTime &now)
{
    OrderBoardGroups g;
    const QDate today = now.date();
    for (const auto &o : orders) {
        if (!o)
            continue;
        const double payable = OrderTools::roundedPayable(*o);
        if (payable <= 0)
            continue;
        g.all.push_back(o);
        if (DateTimes::toQDateTime(o->orderDate).date() == today) {
            g.today.push_back(o);
            g.todaySum += payable;
        } else {
            g.previous.push_back(o);
        }
    }
    return g;
}

const std::vector<std::shared_ptr<Order>> &OrderBoardGroups::of(OrderDateFilterTab tab) const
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
