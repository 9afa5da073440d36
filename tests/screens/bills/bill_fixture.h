/*
 * storeWare and storeItem write to their YurnBoxes box at once, so the store must be open before
 * they are called; line, bill and customer only build values in memory and leave storing to the
 * caller. Each builder draws a new record id, except storeWare when it is given one. That id is
 * also the box key, and stock uses it to read a ware back.
 */
#pragma once

// Small builders for bill tests: raw wares and menu items in the real boxes of a store
// in a temporary folder, bill lines and bills.

#include <memory>

#include "models/bill.h"
#include "models/item.h"
#include "models/raw_ware.h"
#include "models/record_id.h"
#include "services/yurn_boxes.h"

namespace bill_fixture {

inline std::shared_ptr<RawWare> storeWare(const QString &name, double quantity, double cost = 0,
                                          std::optional<double> sale = std::nullopt, QString id = QString())
{
    auto w = std::make_shared<RawWare>();
    w->wareId = id.isEmpty() ? newRecordId() : id;
    w->wareName = name;
    w->quantity = quantity;
    w->cost = cost;
    w->sale = sale;
    YurnBoxes::getRawWare().put(w->wareId.toStdString(), w);
    return w;
}

inline double stock(const std::shared_ptr<RawWare> &w)
{
    // Reads the box, not w, so a test sees the quantity last stored even if w is an older copy.
    // The ware must still be there, as the result is dereferenced at once.
    return YurnBoxes::getRawWare().get(w->wareId.toStdString())->quantity;
}

inline std::shared_ptr<Item> storeItem(const QString &name, double sale)
{
    auto i = std::make_shared<Item>();
    i->itemId = newRecordId();
    i->itemName = name;
    i->sale = sale;
    YurnBoxes::getItem().put(i->itemId.toStdString(), i);
    return i;
}

inline Purchase line(const QString &name, double quantity, double price = 0, std::optional<QString> wareId = std::nullopt)
{
    Purchase p;
    p.purchaseId = newRecordId();
    p.wareName = name;
    p.quantity = quantity;
    // One figure fills price, sale and cost; a test that needs them to differ changes them
    // afterwards.
    p.price = price;
    p.sale = price;
    p.cost = price;
    p.wareId = wareId;
    return p;
}

inline Bill bill(std::optional<QString> type, QList<Purchase> lines, bool returned = false, bool preBill = false)
{
    Bill b;
    b.billId = newRecordId();
    b.type = type;
    b.purchases = std::move(lines);
    b.isReturned = returned;
    b.preBill = preBill;
    return b;
}

inline User customer(const QString &name, const QString &lastName = QString())
{
    User u;
    u.userId = newRecordId();
    u.name = name;
    if (!lastName.isEmpty())
        u.lastName = lastName;
    u.userType = QStringLiteral("customer");
    return u;
}

} // namespace bill_fixture
