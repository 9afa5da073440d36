#include "screens/orders_screen/services/order_board.h"

#include "models/local_day.h"
#include "screens/orders_screen/services/order_list_index.h"
#include "screens/orders_screen/services/order_tools.h"

namespace {

// Adds an entry owing `payable` (already rounded) on the calendar day `day`.
template <class Groups, class Entry>
void place(Groups &g, Entry entry, double payable, const QDate &day, const QDate &today)
{
    if (payable <= 0)
        return;
    g.all.push_back(entry);
    if (day == today) {
        g.today.push_back(entry);
        g.todaySum += payable;
    } else {
        g.previous.push_back(entry);
    }
}

} // namespace

OrderBoardGroups OrderBoardGroups::group(const std::vector<std::shared_ptr<Order>> &orders, const QDateTime &now)
{
    OrderBoardGroups g;
    const QDate today = now.date();
    for (const auto &o : orders)
        if (o)
            place(g, o, OrderTools::roundedPayable(*o), DateTimes::dayOf(o->orderDate), today);
    return g;
}

OrderBoardRows OrderBoardRows::group(const std::vector<OrderRow> &rows, const QDateTime &now)
{
    OrderBoardRows g;
    const QDate today = now.date();
    for (const OrderRow &row : rows) {
        if (row.payable <= 0)
            continue; // the day is looked up only for open orders
        place(g, &row, row.payable, row.orderDay(), today);
    }
    return g;
}
