#include "models/order_totals.h"

#include "models/order.h"

namespace {

void addKey(OrderTotals &t, std::string_view key, double quantity, double amount)
{
    t.texts.append(key);
    t.lines.push_back({quantity, amount, std::uint32_t(t.texts.size())});
}

} // namespace

OrderTotals OrderTotals::of(const Order &order)
{
    OrderTotals t;
    if (order.user) {
        t.hasUser = true;
        t.texts = order.user->name.toStdString();
        t.userEnd = std::uint32_t(t.texts.size());
    }
    t.lines.reserve(std::size_t(order.items.size()));
    OrderSumming::sum(t, DateTimes::micros(order.orderDate), order.items, order.payments,
                      [&t](const Item &line, double quantity, double amount) {
                          const QString &key = line.itemId.isEmpty() ? line.itemName : line.itemId;
                          addKey(t, key.toStdString(), quantity, amount);
                      });
    return t;
}

OrderTotals OrderTotals::of(const EncodedOrder &order)
{
    OrderTotals t;
    // The texts' room taken at once: every order of a box just opened makes these.
    std::size_t room = order.userName ? order.userName->size() : 0;
    for (const EncodedOrder::Line &line : order.items)
        room += line.itemId.empty() ? line.itemName.size() : line.itemId.size();
    t.texts.reserve(room);
    if (order.userName) {
        t.hasUser = true;
        t.texts.assign(*order.userName);
        t.userEnd = std::uint32_t(t.texts.size());
    }
    t.lines.reserve(std::size_t(order.items.size()));
    OrderSumming::sum(t, order.orderMicros, order.items, order.payments,
                      [&t](const EncodedOrder::Line &line, double quantity, double amount) {
                          addKey(t, line.itemId.empty() ? line.itemName : line.itemId, quantity, amount);
                      });
    return t;
}
