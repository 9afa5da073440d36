/*
 * Fills model objects in memory with the fields a test gives, leaving the rest at their defaults.
 * Lines and payments are built first, then handed to an order or bill, which comes back as a
 * shared pointer. Nothing is stored here and orders, bills and expenses get no id, so a test sets
 * one before putting the record in its box.
 */
#pragma once

// Small builders of orders, bills and other expenses for the analytics tests.

#include <QDateTime>

#include <memory>

#include "models/bill.h"
#include "models/order.h"
#include "models/payment.h"
#include "screens/analytics/services/analytics_calculator.h"

namespace analytics_records {

// Noon by default keeps a record given only a day away from the midnights that bound a period.
inline DateTime at(int year, int month, int day, int hour = 12, int minute = 0, int second = 0, int ms = 0)
{
    return DateTimes::local(year, month, day, hour, minute, second, ms);
}

inline Payment pay(const QString &method, double amount)
{
    Payment p;
    p.method = method;
    p.amount = amount;
    return p;
}

// The discount is a percentage: a sale of 45,000 with 7.25 comes to 41,737.5.
inline Item line(const QString &id, const QString &name, double sale, double quantity, double discount = 0,
                 double tax = 0)
{
    Item i;
    i.itemId = id;
    i.itemName = name;
    i.sale = sale;
    i.quantity = quantity;
    i.discount = discount;
    i.tax = tax;
    return i;
}

inline User person(const QString &name)
{
    User u;
    u.name = name;
    return u;
}

inline std::shared_ptr<Order> order(const DateTime &date, QList<Item> lines, QList<Payment> payments,
                                    std::optional<QString> staff = std::nullopt)
{
    auto o = std::make_shared<Order>();
    o->orderDate = date;
    o->items = std::move(lines);
    o->payments = std::move(payments);
    // Without a name the user stays unset, as for a sale made with no one logged in.
    if (staff)
        o->user = person(*staff);
    return o;
}

inline Purchase ware(const QString &id, const QString &name, double price, double quantity, double discount = 0,
                     double tax = 0)
{
    Purchase p;
    p.wareId = id;
    p.wareName = name;
    p.price = price;
    p.quantity = quantity;
    p.discount = discount;
    p.tax = tax;
    return p;
}

// Tests fill this by position, so field order matters: {"sale", false, true} is a returned sale,
// not a pre-bill.
struct BillKind {
    std::optional<QString> type;
    bool preBill = false;
    bool returned = false;
};

inline std::shared_ptr<Bill> bill(const DateTime &date, BillKind kind, QList<Purchase> lines, QList<Payment> payments,
                                  std::optional<QString> counterparty = std::nullopt)
{
    auto b = std::make_shared<Bill>();
    b->billDate = date;
    b->type = kind.type;
    b->preBill = kind.preBill;
    b->isReturned = kind.returned;
    b->purchases = std::move(lines);
    b->payments = std::move(payments);
    if (counterparty)
        b->user = person(*counterparty);
    return b;
}

// The type decides the side it counts on: 200,000 of type "sale" is an income and raises the
// profit.
inline std::shared_ptr<Payment> expense(const DateTime &date, const QString &type, double amount,
                                        const QString &method = PayMethod::cash)
{
    auto p = std::make_shared<Payment>();
    p->deliveryDate = date;
    p->type = type;
    p->amount = amount;
    p->method = method;
    return p;
}

} // namespace analytics_records
