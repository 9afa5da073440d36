#pragma once

// Small builders for order tests: a ware in stock, a menu item with its recipe, an order
// line and a stored order, all in the real boxes of a store in a temporary folder.

#include <gtest/gtest.h>

#include <memory>

#include "models/item.h"
#include "models/order.h"
#include "models/payment.h"
#include "models/raw_ware.h"
#include "models/record_id.h"
#include "services/yurn_boxes.h"

namespace order_fixture {

inline std::shared_ptr<RawWare> storeWare(const QString &id, double quantity)
{
    auto w = std::make_shared<RawWare>();
    w->wareId = id;
    w->wareName = QStringLiteral("ware ") + id;
    w->quantity = quantity;
    YurnBoxes::getRawWare().put(id.toStdString(), w);
    return w;
}

inline double stock(const QString &id) { return YurnBoxes::getRawWare().get(id.toStdString())->quantity; }

inline RawWare ingredient(const QString &wareId, double demand)
{
    RawWare r;
    r.wareId = wareId;
    r.demand = demand;
    return r;
}

inline Item line(const QString &name, double quantity, double sale = 0, QList<RawWare> recipe = {})
{
    Item i;
    i.itemId = name == QString() ? newRecordId() : QStringLiteral("item-") + name;
    i.itemName = name;
    i.quantity = quantity;
    i.sale = sale;
    i.ingredients = std::move(recipe);
    return i;
}

inline std::shared_ptr<Item> storeItem(const QString &name, double sale, QList<RawWare> recipe = {})
{
    auto i = std::make_shared<Item>(line(name, 1, sale, std::move(recipe)));
    YurnBoxes::getItem().put(i->itemId.toStdString(), i);
    return i;
}

inline Payment payment(double amount, const QString &method)
{
    Payment p;
    p.amount = amount;
    p.method = method;
    return p;
}

inline std::shared_ptr<Order> order(QList<Item> lines, std::optional<std::int64_t> number = std::nullopt)
{
    auto o = std::make_shared<Order>();
    o->orderId = newRecordId();
    o->items = std::move(lines);
    o->billNumber = number;
    o->tableNumber = 1;
    return o;
}

inline std::shared_ptr<Order> storeOrder(QList<Item> lines, std::optional<std::int64_t> number = std::nullopt)
{
    auto o = order(std::move(lines), number);
    YurnBoxes::getOrders().put(o->orderId.toStdString(), o);
    return o;
}

// The order's only stored line is the menu item `menuItem` (its id and its one-ware recipe)
// under `name`, at the price `sale`.
inline void expectOnlyLineIs(const Order &order, const Item &menuItem, const QString &name, double sale)
{
    ASSERT_EQ(order.items.size(), 1);
    const Item &l = order.items[0];
    EXPECT_EQ(l.itemId, menuItem.itemId);
    EXPECT_EQ(l.itemName, name);
    ASSERT_EQ(l.ingredients.size(), 1);
    ASSERT_EQ(menuItem.ingredients.size(), 1);
    EXPECT_EQ(l.ingredients[0].wareId, menuItem.ingredients[0].wareId);
    EXPECT_DOUBLE_EQ(l.sale, sale);
    // The item's price levels come with it.
    EXPECT_EQ(l.sale2, menuItem.sale2);
    EXPECT_EQ(l.sale3, menuItem.sale3);
    EXPECT_EQ(l.sale4, menuItem.sale4);
    EXPECT_EQ(l.sale5, menuItem.sale5);
    EXPECT_EQ(l.saleIndex, menuItem.saleIndex);
}

} // namespace order_fixture
