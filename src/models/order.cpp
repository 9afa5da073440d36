#include "models/order.h"
#include "models/ranking_key.h"
#include "models/json_text.h"

#include <QVarLengthArray>

#include <memory>
#include <stdexcept>

#include "binary/encoded_fields.h"
#include "models/encoded_order.h"
#include "models/encoded_reading.h"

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
    // Written only when set: a reader that does not know the key has nothing to miss.
    if (r.takeaway.value_or(false))
        out.flag("takeaway", true);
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
    // Absent (an earlier writer) or anything but true: not take-away.
    if (flagAs1OrTrue(map, "takeaway"))
        o.takeaway = true;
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

namespace {

// The digest's block: the shared pointer's own counts and the digest, then its lines.
// Stateless (what to add lies in thread-locals set just before the one allocation), so
// that the shared pointer keeps no copy of it.
thread_local std::size_t tailBytes = 0;
thread_local OrderDigest::Line *tailAt = nullptr;

template <class T>
struct WithTail {
    using value_type = T;
    WithTail() = default;
    template <class U>
    WithTail(const WithTail<U> &) noexcept
    {
    }
    T *allocate(std::size_t n)
    {
        constexpr std::size_t align = alignof(OrderDigest::Line);
        const std::size_t head = (n * sizeof(T) + align - 1) / align * align;
        char *block = static_cast<char *>(::operator new(head + tailBytes));
        tailAt = reinterpret_cast<OrderDigest::Line *>(block + head);
        tailBytes = 0;
        return reinterpret_cast<T *>(block);
    }
    void deallocate(T *p, std::size_t) noexcept { ::operator delete(p); }
    template <class U>
    bool operator==(const WithTail<U> &) const noexcept
    {
        return true;
    }
};

TextPool::Id interned(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return TextPool::shared().intern(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

} // namespace

OrderDigest::OrderDigest(MadeHere, const Fields &f, std::span<const Line> lines, Line *tail)
    : payable_(f.payable), paid_(f.paid), orderMicros_(f.orderMicros), modifiedMicros_(f.modifiedMicros),
      dueMicros_(f.dueMicros.value_or(0)), billNumber_(f.billNumber.value_or(0)), tableNumber_(f.tableNumber.value_or(0)),
      first_(0), last_(0), shown_{}, cash_(0), pos_(0), card_(0), cheque_(0), userId_(f.userId),
      userName_(0), customerName_(f.customerName), lineCount_(std::uint32_t(lines.size())), flags_(0), lines_(tail)
{
    flags_ = std::uint16_t((f.dueMicros ? kHasDue : 0) | (f.billNumber ? kHasBill : 0) | (f.tableNumber ? kHasTable : 0)
                           | (f.isDone ? kDone : 0) | (f.orderUtc ? kOrderUtc : 0) | (f.dueUtc ? kDueUtc : 0));
    // The totals are kept with the order date as theirs: totals of another date (bytes
    // read in two ways that disagree) are left out, and the order is decoded instead.
    if (const auto &t = f.totals; t && t->at == f.orderMicros) {
        flags_ |= kHasTotals | (t->hasUser ? kHasUser : 0);
        first_ = t->first;
        last_ = t->last;
        shown_ = t->shown;
        cash_ = t->cash;
        pos_ = t->pos;
        card_ = t->card;
        cheque_ = t->cheque;
        userName_ = t->hasUser ? t->userName : 0;
    }
    std::uninitialized_copy(lines.begin(), lines.end(), tail);
}

std::shared_ptr<const OrderDigest> OrderDigest::make(const Fields &fields, std::span<const Line> lines)
{
    if (lines.size() > 0xffffffffu)
        throw std::length_error("too many lines");
    tailBytes = lines.size() * sizeof(Line);
    tailAt = nullptr;
    // The tail is where the allocator put it; the constructor runs after it allocated.
    struct Made : OrderDigest {
        Made(const Fields &f, std::span<const Line> l) : OrderDigest(MadeHere(), f, l, tailAt) {}
    };
    return std::allocate_shared<const Made>(WithTail<Made>(), fields, lines);
}

std::optional<OrderTotals> OrderDigest::totals() const
{
    if (!(flags_ & kHasTotals))
        return std::nullopt;
    OrderTotals t;
    t.at = orderMicros_;
    t.first = first_;
    t.last = last_;
    t.shown = shown_;
    t.cash = cash_;
    t.pos = pos_;
    t.card = card_;
    t.cheque = cheque_;
    t.hasUser = flags_ & kHasUser;
    t.userName = userName_;
    t.lines = lines();
    return t;
}

QString OrderDigest::userId() const
{
    const std::string_view t = userIdBytes();
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

QString OrderDigest::itemNames() const
{
    std::string names;
    for (std::size_t i = 0; i < lineCount_; ++i) {
        if (i > 0)
            names += ',';
        names += itemName(i);
    }
    return QString::fromUtf8(names.data(), qsizetype(names.size()));
}

std::shared_ptr<const OrderDigest> OrderDigest::of(const Order &order)
{
    Fields d;
    d.payable = order.payable();
    d.paid = order.paymentSum();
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
        d.userId = interned(order.user->userId);
    if (order.customer)
        d.customerName = interned(order.customer->name + order.customer->lastName.value_or(QString()));
    d.isDone = order.isDone;
    QVarLengthArray<Line, 16> lines;
    OrderTotals &t = d.totals.emplace();
    if (order.user) {
        t.hasUser = true;
        t.userName = interned(order.user->name);
    }
    OrderSumming::sum(t, DateTimes::micros(order.orderDate), order.items, order.payments,
                      [&lines](const Item &line, double quantity, const OrderTotals::ByUnit &amount) {
                          lines.append({quantity, amount, interned(RankingKey::of(line.itemId, line.itemName, line.sale)),
                                        interned(line.itemName)});
                      });
    return make(d, lines);
}

std::shared_ptr<const void> OrderAdapter::digest(const yurn::Value &value) const
{
    return OrderDigest::of(*value.asObject<Order>());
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

void readOrderDate(yurn::EncodedFields &f, OrderDigest::Fields &d)
{
    const yurn::Value v = f.value();
    if (v.isDateTime()) {
        d.orderMicros = DateTimes::micros(v.asDateTime());
        d.orderUtc = DateTimes::isUtc(v.asDateTime());
    }
}

// The customer's name and last name from the user record of field 14, joined; nothing
// for a field in another form (the order's own reading then keeps no customer either,
// or refuses the order).
void readCustomerName(yurn::EncodedFields &f, OrderDigest::Fields &d)
{
    if (f.type() != EncodedReading::recordByte(UserAdapter::id))
        return;
    std::string joined;
    std::string_view last;
    f.visitRecord([&](yurn::EncodedFields &user) {
        std::optional<std::string_view> text;
        while (user.next(EncodedReading::fields({0, 15}))) {
            if (!EncodedReading::optText(user, text) || !text)
                continue;
            if (user.number() == 0)
                joined.assign(*text);
            else
                last = *text;
        }
    });
    joined.append(last);
    d.customerName = TextPool::shared().intern(joined);
}

// The digest's own fields of an order, as the order's bytes hold them (fields 1, 5, 7,
// 8, 10, 11, 13 and 14); the rest are passed over.
void readDigestField(yurn::EncodedFields &f, OrderDigest::Fields &d)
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
                    d.userId = TextPool::shared().intern(user.text());
        });
        break;
    case 14: readCustomerName(f, d); break;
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
    TextPool &pool = TextPool::shared();
    QVarLengthArray<OrderDigest::Line, 16> kept;
    {
        // One pass in the usual case: the sums' fields as the analytics figures read
        // them, the digest's own fields handed over on the way.
        EncodedOrder read;
        OrderDigest::Fields d;
        if (read.readFields(data, size, registry, [&d](yurn::EncodedFields &f) { readDigestField(f, d); })) {
            QVarLengthArray<Line, 16> lines;
            for (const EncodedOrder::Line &l : read.items)
                lines.append({l.sale, l.quantity, l.discount.value_or(0), l.tax.value_or(0)});
            double paid = 0;
            for (const EncodedOrder::Payment &p : read.payments)
                paid += p.amount;
            d.payable = payableOf(lines, paid);
            d.paid = paid;
            OrderTotals &t = d.totals.emplace();
            if (read.userName) {
                t.hasUser = true;
                t.userName = pool.intern(*read.userName);
            }
            OrderSumming::sum(t, read.orderMicros, read.items, read.payments,
                              [&](const EncodedOrder::Line &line, double quantity, const OrderTotals::ByUnit &amount) {
                                  const TextPool::Id name = pool.intern(line.itemName);
                                  kept.append({quantity, amount, pool.intern(RankingKey::of(line.itemId, line.itemName, line.sale)), name});
                              });
            return OrderDigest::make(d, kept);
        }
    }
    // Bytes in a form the sums' reading refuses: every field read as it comes, and no
    // totals (the analytics figures decode such an order whole).
    OrderDigest::Fields d;
    kept.clear();
    QVarLengthArray<Line, 16> lines;
    double paid = 0;
    yurn::EncodedFields f(data, size, registry);
    while (f.next()) {
        switch (f.number()) {
        case 0:
            f.forEachRecord([&](yurn::EncodedFields &item) {
                Line line;
                TextPool::Id name = pool.emptyId();
                while (item.next()) {
                    switch (item.number()) {
                    case 0: name = pool.intern(item.text()); break;
                    case 4: line.sale = item.numberValue(); break;
                    case 12: line.quantity = item.numberValue(); break;
                    case 13: line.discount = item.numberValue(); break;
                    case 33: line.tax = item.numberValue(); break;
                    default: break;
                    }
                }
                lines.append(line);
                kept.append({0, {}, name, name});
            });
            break;
        case 2:
            f.forEachRecord([&](yurn::EncodedFields &payment) {
                while (payment.next())
                    if (payment.number() == 0)
                        paid += payment.numberValue();
            });
            break;
        default: readDigestField(f, d); break;
        }
    }
    d.payable = payableOf(lines, paid);
    d.paid = paid;
    return OrderDigest::make(d, kept);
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
