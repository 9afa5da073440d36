#include "models/order.h"
#include "models/json_text.h"

#include <QVarLengthArray>

#include "binary/encoded_fields.h"

using namespace JsonFields;

template <class Out>
void JsonFields::writeFields(const Order &r, Out &out)
{
    out.records("items", r.items);
    out.integer("tableNumber", r.tableNumber);
    out.records("payments", r.payments);
    out.date("orderDate", r.orderDate);
    out.text("orderId", r.orderId);
    out.text("orderType", r.orderType);
    out.date("modifiedDate", r.modifiedDate);
    out.date("dueDate", r.dueDate);
    out.flagAsInt("isChecked", r.isChecked);
    out.flagAsInt("isDone", r.isDone);
    out.text("description", r.description);
    out.integer("billNumber", r.billNumber);
    out.integer("tax", r.tax);
    out.user("user", r.user);
    out.user("customer", r.customer);
}

template void JsonFields::writeFields(const Order &, TreeFields &);
template void JsonFields::writeFields(const Order &, TextFields &);

JsonMap Order::toMap() const
{
    JsonFields::TreeFields out;
    writeFields(*this, out);
    return std::move(out.map);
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

OrderDigest OrderDigest::of(const Order &order)
{
    OrderDigest d;
    d.payable = order.payable();
    d.orderMicros = DateTimes::micros(order.orderDate);
    d.orderUtc = DateTimes::isUtc(order.orderDate);
    d.modifiedMicros = DateTimes::micros(order.modifiedDate);
    if (order.dueDate) {
        d.dueMicros = DateTimes::micros(*order.dueDate);
        d.dueUtc = DateTimes::isUtc(*order.dueDate);
    }
    d.billNumber = order.billNumber;
    d.tableNumber = order.tableNumber;
    if (order.user)
        d.userId = order.user->userId;
    d.isDone = order.isDone;
    QStringList names;
    names.reserve(order.items.size());
    for (const Item &line : order.items)
        names.append(line.itemName);
    d.lineCount = int(order.items.size());
    d.itemNames = names.join(QLatin1Char(','));
    d.totals = OrderTotals::of(order);
    return d;
}

std::shared_ptr<const void> OrderAdapter::digest(const yurn::Value &value) const
{
    return std::make_shared<const OrderDigest>(OrderDigest::of(*value.asObject<Order>()));
}

namespace {

std::optional<std::int64_t> microsOf(const yurn::EncodedFields &f)
{
    const yurn::Value v = f.value();
    if (!v.isDateTime())
        return std::nullopt;
    return DateTimes::micros(v.asDateTime());
}

std::optional<std::int64_t> integerOf(const yurn::EncodedFields &f)
{
    if (f.type() != 1)
        return std::nullopt;
    return f.value().asInt();
}

QString textOf(const yurn::EncodedFields &f)
{
    const std::string_view t = f.text();
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

// A staff user's id: the orders of a box are taken by a few users, so the text of the
// last one read on this thread is shared rather than made again.
QString userIdOf(const yurn::EncodedFields &f)
{
    thread_local std::string lastBytes;
    thread_local QString last;
    const std::string_view t = f.text();
    if (t != lastBytes || last.isNull()) {
        last = QString::fromUtf8(t.data(), qsizetype(t.size()));
        lastBytes.assign(t);
    }
    return last;
}

void readOrderDate(yurn::EncodedFields &f, OrderDigest &d)
{
    const yurn::Value v = f.value();
    if (v.isDateTime()) {
        d.orderMicros = DateTimes::micros(v.asDateTime());
        d.orderUtc = DateTimes::isUtc(v.asDateTime());
    }
}

// The digest's own fields of an order, as the order's bytes hold them (fields 1, 5, 7,
// 8, 10, 11 and 13); the rest are passed over.
void readDigestField(yurn::EncodedFields &f, OrderDigest &d)
{
    switch (f.number()) {
    case 1: d.tableNumber = integerOf(f); break;
    case 5: readOrderDate(f, d); break;
    case 7: d.modifiedMicros = microsOf(f).value_or(0); break;
    case 8: {
        const yurn::Value v = f.value();
        if (v.isDateTime()) {
            d.dueMicros = DateTimes::micros(v.asDateTime());
            d.dueUtc = DateTimes::isUtc(v.asDateTime());
        }
        break;
    }
    case 10: d.isDone = f.type() == 3 && f.value().asBool(); break;
    case 11: d.billNumber = integerOf(f); break;
    case 13:
        f.visitRecord([&](yurn::EncodedFields &user) {
            while (user.next())
                if (user.number() == 13)
                    d.userId = userIdOf(user);
        });
        break;
    default: break;
    }
}

// Order::payable's sums, in its order: the lines' gross less their discounts plus their
// tax, less everything paid.
template <class Lines, class Paid>
double payableOf(const Lines &lines, Paid paid)
{
    double sum = 0, discount = 0, tax = 0;
    for (const auto &l : lines)
        sum += l.sale * l.quantity;
    for (const auto &l : lines)
        discount += (l.discount * 0.01) * (l.quantity * l.sale);
    for (const auto &l : lines)
        tax += (l.tax * 0.01) * (l.quantity * l.sale);
    return sum - paid - discount + tax;
}

} // namespace

std::shared_ptr<const void> OrderAdapter::digestEncoded(const std::uint8_t *data, std::size_t size,
                                                        const yurn::TypeRegistry *registry) const
{
    struct Line {
        double sale = 0, quantity = 0, discount = 0, tax = 0;
    };
    auto d = std::make_shared<OrderDigest>();
    {
        // One pass in the usual case: the sums' fields as the analytics figures read
        // them, the digest's own fields handed over on the way.
        EncodedOrder read;
        OrderDigest &digest = *d;
        if (read.readFields(data, size, registry, [&digest](yurn::EncodedFields &f) { readDigestField(f, digest); })) {
            QVarLengthArray<Line, 16> lines;
            std::string names;
            std::size_t room = 0;
            for (const EncodedOrder::Line &l : read.items)
                room += l.itemName.size() + 1;
            names.reserve(room);
            for (const EncodedOrder::Line &l : read.items) {
                lines.append({l.sale, l.quantity, l.discount.value_or(0), l.tax.value_or(0)});
                if (lines.size() > 1)
                    names += ',';
                names += l.itemName;
            }
            double paid = 0;
            for (const EncodedOrder::Payment &p : read.payments)
                paid += p.amount;
            d->payable = payableOf(lines, paid);
            d->lineCount = int(lines.size());
            d->itemNames = QString::fromUtf8(names.data(), qsizetype(names.size()));
            d->totals = OrderTotals::of(read);
            return d;
        }
    }
    // Bytes in a form the sums' reading refuses: every field read as it comes, and no
    // totals (the analytics figures decode such an order whole).
    d = std::make_shared<OrderDigest>();
    QVarLengthArray<Line, 16> lines;
    QStringList names;
    double paid = 0;
    yurn::EncodedFields f(data, size, registry);
    while (f.next()) {
        switch (f.number()) {
        case 0:
            f.forEachRecord([&](yurn::EncodedFields &item) {
                Line line;
                QString name;
                while (item.next()) {
                    switch (item.number()) {
                    case 0: name = textOf(item); break;
                    case 4: line.sale = item.numberValue(); break;
                    case 12: line.quantity = item.numberValue(); break;
                    case 13: line.discount = item.numberValue(); break;
                    case 33: line.tax = item.numberValue(); break;
                    default: break;
                    }
                }
                lines.append(line);
                names.append(name);
            });
            break;
        case 2:
            f.forEachRecord([&](yurn::EncodedFields &payment) {
                while (payment.next())
                    if (payment.number() == 0)
                        paid += payment.numberValue();
            });
            break;
        default: readDigestField(f, *d); break;
        }
    }
    d->payable = payableOf(lines, paid);
    d->lineCount = int(lines.size());
    d->itemNames = names.join(QLatin1Char(','));
    return d;
}

using FieldValues::of;

void OrderAdapter::write(yurn::BinaryWriter &writer, const Order &x)
{
    FieldWriter w(writer, 16);
    yurn::List lines;
    lines.reserve(std::size_t(x.items.size()));
    for (const Item &line : x.items)
        lines.push_back(yurn::Value::object(std::make_shared<Item>(line.asOrderLine())));
    w.field(0, yurn::Value(std::move(lines)));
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
