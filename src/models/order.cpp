#include "models/order.h"

using namespace JsonFields;

JsonMap Order::toMap() const
{
    JsonMap m = JsonMap::object();
    m["items"] = records(items);
    m["tableNumber"] = integer(tableNumber);
    m["payments"] = records(payments);
    m["orderDate"] = date(orderDate);
    m["orderId"] = text(orderId);
    m["orderType"] = text(orderType);
    m["modifiedDate"] = date(modifiedDate);
    m["dueDate"] = date(dueDate);
    m["isChecked"] = flagAsInt(isChecked);
    m["isDone"] = flagAsInt(isDone);
    m["description"] = text(description);
    m["billNumber"] = integer(billNumber);
    m["tax"] = integer(tax);
    m["user"] = embeddedUserMap(user);
    m["customer"] = embeddedUserMap(customer);
    return m;
}

QString Order::toJson() const { return dump(toMap()); }

Order Order::fromMap(const JsonMap &map)
{
    Order o;
    o.items = recordsOrEmpty<Item>(map, "items", &Item::fromMap);
    o.payments = recordsOrEmpty<Payment>(map, "payments", &Payment::fromMap);
    o.tableNumber = optInteger(map, "tableNumber");
    o.orderDate = dateOrNowStrict(map, "orderDate");
    o.modifiedDate = dateOrNowStrict(map, "modifiedDate");
    o.orderId = textOr(map, "orderId");
    o.orderType = optText(map, "orderType");
    o.dueDate = optDateStrict(map, "dueDate");
    o.isChecked = flagAs1(map, "isChecked");
    o.isDone = flagAs1(map, "isDone");
    o.description = optText(map, "description");
    o.user = optUserFromMap(map, "user");
    o.customer = optUserFromMap(map, "customer");
    o.tax = optInteger(map, "tax");
    o.billNumber = optInteger(map, "billNumber");
    return o;
}

Order Order::fromJson(const QString &text) { return fromMap(parseObject(text)); }

double Order::itemsSum() const
{
    double total = 0;
    for (const Item &line : items)
        total += line.sale * line.quantity;
    return total;
}

double Order::itemsDiscount() const
{
    double total = 0;
    for (const Item &line : items)
        total += (line.discount.value_or(0) * 0.01) * (line.quantity * line.sale);
    return total;
}

double Order::itemsTax() const
{
    double total = 0;
    for (const Item &line : items)
        total += (line.tax.value_or(0) * 0.01) * (line.quantity * line.sale);
    return total;
}

double Order::paymentSum() const { return paymentsTotal(payments); }

double Order::methodSum(const QString &method) const { return paymentsTotal(payments, method); }

double Order::cashSum() const { return methodSum(PayMethod::cash); }

double Order::atmSum() const { return methodSum(PayMethod::atm); }

double Order::cardSum() const { return methodSum(PayMethod::card); }

double Order::paymentDiscount() const { return methodSum(PayMethod::discount); }

double Order::payable() const { return itemsSum() - paymentSum() - itemsDiscount() + itemsTax(); }

Bill Order::toBill() const
{
    Bill bill;
    for (const Item &line : items) {
        Purchase p;
        p.wareName = line.itemName;
        p.unit = line.unit;
        p.description = line.description;
        // The line's own unit price is what the order charged; the invoice carries the
        // same price so that its sums are the order's.
        p.price = line.sale;
        p.sale = line.sale;
        p.quantity = line.quantity;
        p.discount = line.discount.value_or(0);
        p.tax = line.tax.value_or(0);
        p.wareId = line.itemId;
        p.purchaseId = line.itemId;
        p.serial = line.serial;
        p.createDate = line.createDate;
        bill.purchases.append(p);
    }
    bill.payments = payments;
    if (billNumber) {
        bill.billNumber = *billNumber;
    } else {
        bool ok = false;
        const qlonglong n = orderId.toLongLong(&ok, 10);
        bill.billNumber = ok ? n : 0;
    }
    bill.billDate = orderDate;
    bill.billId = orderId;
    bill.modifiedDate = modifiedDate;
    bill.dueDate = dueDate;
    bill.isChecked = isChecked;
    bill.isDone = isDone;
    bill.description = description.value_or(QString());
    if (customer)
        bill.user = customer->withoutCredential();
    else if (user)
        bill.user = user->withoutCredential();
    bill.type = orderType;
    bill.services.clear();
    bill.tableNumber = tableNumber;
    bill.takeaway = takeaway;
    bill.orderType = orderType;
    return bill;
}

using FieldValues::of;

void OrderAdapter::write(yurn::BinaryWriter &writer, const Order &x)
{
    FieldWriter w(writer, 16);
    w.field(0, of(x.items));
    w.field(1, of(x.tableNumber));
    w.field(2, of(x.payments));
    w.field(3, of(x.description));
    w.field(4, of(x.orderType));
    w.field(5, of(x.orderDate));
    w.field(6, of(x.orderId));
    w.field(7, of(x.modifiedDate));
    w.field(8, of(x.dueDate));
    w.field(9, of(x.isChecked));
    w.field(10, of(x.isDone));
    w.field(11, of(x.billNumber));
    w.field(12, of(x.tax));
    w.field(13, of(embeddedUser(x.user)));
    w.field(14, of(embeddedUser(x.customer)));
    w.field(15, of(x.takeaway));
}

std::shared_ptr<Order> OrderAdapter::read(yurn::BinaryReader &reader)
{
    const FieldReader r(reader);
    auto x = std::make_shared<Order>();
    x->items = r.records<Item>(0);
    x->tableNumber = r.optInteger(1);
    x->payments = r.records<Payment>(2);
    x->description = r.optText(3);
    x->orderType = r.optText(4);
    x->orderDate = r.date(5);
    x->orderId = r.text(6);
    x->modifiedDate = r.date(7);
    x->dueDate = r.optDate(8);
    x->isChecked = r.flag(9);
    x->isDone = r.flag(10);
    x->billNumber = r.optInteger(11);
    x->tax = r.optInteger(12);
    x->user = r.optRecord<User>(13);
    x->customer = r.optRecord<User>(14);
    x->takeaway = r.optFlag(15);
    return x;
}
