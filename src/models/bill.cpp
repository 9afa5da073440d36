/*
 * Turns a Bill into JSON and into a numbered binary record and back, and works out its money
 * totals. The totals are computed on each call from the purchases, services and payments lists, so
 * they follow any change to those lists. Payments are summed per method, a discount being one such
 * method, and payable() and owed() build on those sums. The storedPayable field stands apart: it
 * carries the value that was read and enters none of the totals here.
 */
#include "models/bill.h"
#include "models/json_text.h"
#include "constants/money_rule.h"

using namespace JsonFields;

template <class Out>
void JsonFields::writeFields(const Bill &r, Out &out)
{
    out.records("purchases", r.purchases);
    out.records("payments", r.payments);
    // Writes the computed amount, not storedPayable. A bill read with a payable of 500 whose lists
    // give 300 is therefore written out with 300.
    out.number("payable", r.payable());
    out.number("discount", r.discount);
    out.date("billDate", r.billDate);
    out.text("billId", r.billId);
    out.date("modifiedDate", r.modifiedDate);
    out.date("dueDate", r.dueDate);
    out.flagAsInt("isChecked", r.isChecked);
    out.flagAsInt("isDone", r.isDone);
    out.text("description", r.description);
    out.integer("billNumber", r.billNumber);
    out.user("user", r.user);
    out.text("type", r.type);
    out.date("deliveryDate", r.deliveryDate);
    out.flag("preBill", r.preBill);
    out.records("services", r.services);
    out.flag("isReturned", r.isReturned);
    out.integer("tableNumber", r.tableNumber);
    out.flag("takeaway", r.takeaway);
    out.text("orderType", r.orderType);
}

// The template's body is visible only in this source file, so each writer type used elsewhere
// needs its instantiation here.
template void JsonFields::writeFields(const Bill &, TreeFields &);
template void JsonFields::writeFields(const Bill &, TextFields &);

JsonMap Bill::toMap() const
{
    JsonFields::TreeFields out;
    writeFields(*this, out);
    // A member of a local object is not moved implicitly on return; without std::move the map
    // would be copied.
    return std::move(out.map);
}

QString Bill::toJson() const { return dump(toMap()); }

Bill Bill::fromMap(const JsonMap &map)
{
    Bill b;
    b.purchases = recordsOrEmpty<Purchase>(map, "purchases", &Purchase::fromMap);
    b.payments = recordsOrEmpty<Payment>(map, "payments", &Payment::fromMap);
    b.services = recordsOrEmpty<ExpenseItem>(map, "services", &ExpenseItem::fromMap);
    b.storedPayable = optNumber(map, "payable");
    b.discount = optNumber(map, "discount");
    b.billDate = dateOrNow(map, "billDate");
    b.billId = textOr(map, "billId");
    b.modifiedDate = dateOrNow(map, "modifiedDate");
    b.dueDate = optDateLenient(map, "dueDate");
    b.deliveryDate = optDateLenient(map, "deliveryDate");
    b.isChecked = flagAs1OrTrue(map, "isChecked");
    b.isDone = flagAs1OrTrue(map, "isDone");
    b.description = textOr(map, "description");
    b.billNumber = optInteger(map, "billNumber");
    b.user = optUserFromMap(map, "user");
    b.type = optText(map, "type");
    b.tableNumber = optInteger(map, "tableNumber");
    b.orderType = optText(map, "orderType");
    b.preBill = optFlagAs1OrTrue(map, "preBill");
    b.isReturned = optFlagAs1OrTrue(map, "isReturned");
    b.takeaway = optFlagAs1OrTrue(map, "takeaway");
    return b;
}

Bill Bill::fromJson(const QString &text) { return fromMap(parseObject(text)); }

double Bill::waresSum() const
{
    double total = 0;
    for (const Purchase &p : purchases)
        total += p.effectivePrice() * p.quantity;
    return total;
}

double Bill::servicesSum() const
{
    double total = 0;
    for (const ExpenseItem &s : services)
        total += s.signedAmount();
    return total;
}

double Bill::purchasesSum() const
{
    double total = 0;
    for (const Purchase &p : purchases)
        total += p.allSum();
    // Services are part of this sum despite the name, so payable() and owed() cover them too.
    return total + servicesSum();
}

double Bill::methodSum(const QString &method) const { return paymentsTotal(payments, method); }

double Bill::cashSum() const { return methodSum(PayMethod::cash); }

double Bill::atmSum() const { return methodSum(PayMethod::atm); }

double Bill::cardSum() const { return methodSum(PayMethod::card); }

double Bill::chequeSum() const { return methodSum(PayMethod::cheque); }

// Discount entries are left out here and added by paidSum(). A new payment method has to be added
// to this sum, or payable() will not subtract it.
double Bill::paymentsSum() const { return atmSum() + cashSum() + chequeSum() + cardSum(); }

double Bill::billDiscount() const { return methodSum(PayMethod::discount); }

double Bill::discountSum() const
{
    double lines = 0;
    for (const Purchase &p : purchases)
        lines += p.discountSum();
    // Joins the discount given on the whole bill with those on its lines. Only the billDiscount()
    // part is subtracted in payable().
    return billDiscount() + lines;
}

double Bill::taxSum() const
{
    double total = 0;
    for (const Purchase &p : purchases)
        total += p.taxSum();
    return total;
}

// With purchases of 1000, cash of 600 and a discount entry of 100 this gives 300. It is not held
// at zero: cash of 1200 would give -300.
double Bill::payable() const { return purchasesSum() - paymentsSum() - billDiscount(); }

double Bill::paidSum() const { return paymentsSum() + billDiscount(); }

double Bill::owed(const QString &currency) const { return MoneyRule::owed(purchasesSum(), paidSum(), currency); }

// Returns a copy, or a default User when the bill has none, so test the user field itself to tell
// the two apart.
User Bill::customer() const { return user ? *user : User(); }

QString BillType::name(Value value)
{
    return value == cost ? QStringLiteral("cost") : QStringLiteral("sale");
}

QString BillType::toString(Value value) { return QStringLiteral("BillType.") + name(value); }

QStringList BillType::namesList() { return {name(cost), name(sale)}; }

using FieldValues::of;

// Fields 0 to 4 and 8 to 23; the numbers 5, 6 and 7 do not occur.
void BillAdapter::write(yurn::BinaryWriter &writer, const Bill &x)
{
    // The count must equal the number of field calls below: 5 for fields 0 to 4 and 16 for 8 to
    // 23, making 21. Raise it with each field added.
    FieldWriter w(writer, 21);
    w.field(0, of(x.purchases));
    w.field(1, of(x.billNumber));
    w.field(2, of(x.payments));
    w.field(3, of(x.description));
    // Unlike the JSON form, the record keeps storedPayable as it stands, so a value once read
    // survives being saved even when the lists now give another amount.
    w.field(4, of(x.storedPayable));
    w.field(8, of(x.discount));
    w.field(9, of(x.billDate));
    w.field(10, of(x.billId));
    w.field(11, of(x.modifiedDate));
    w.field(12, of(x.dueDate));
    w.field(13, of(x.isChecked));
    w.field(14, of(x.isDone));
    w.field(15, of(embeddedUser(x.user)));
    w.field(16, of(x.type));
    w.field(17, of(x.deliveryDate));
    w.field(18, of(x.preBill));
    w.field(19, of(x.services));
    w.field(20, of(x.isReturned));
    w.field(21, of(x.tableNumber));
    w.field(22, of(x.takeaway));
    w.field(23, of(x.orderType));
}

// Only the description is required; an absent list reads as empty, an absent date as the
// time of reading, an absent id as the empty text, anything else absent as none.
std::shared_ptr<Bill> BillAdapter::read(yurn::BinaryReader &reader)
{
    // Values are fetched by number, so each number and type must match write(). A field added
    // later needs an optional read, since records saved earlier do not hold it.
    const FieldReader r(reader);
    auto x = std::make_shared<Bill>();
    x->purchases = r.optRecords<Purchase>(0).value_or(QList<Purchase>());
    x->billNumber = r.optInteger(1);
    x->payments = r.optRecords<Payment>(2).value_or(QList<Payment>());
    x->description = r.text(3);
    x->storedPayable = r.optNumber(4);
    x->discount = r.optNumber(8);
    // A record without this date gets a new one at every read, until the bill is written back.
    const std::optional<DateTime> billDate = r.optDate(9);
    x->billDate = billDate ? *billDate : DateTimes::now();
    x->billId = r.optText(10).value_or(QString());
    const std::optional<DateTime> modified = r.optDate(11);
    x->modifiedDate = modified ? *modified : DateTimes::now();
    x->dueDate = r.optDate(12);
    x->isChecked = r.optFlag(13);
    x->isDone = r.optFlag(14);
    x->user = r.optRecord<User>(15);
    x->type = r.optText(16);
    x->deliveryDate = r.optDate(17);
    x->preBill = r.optFlag(18);
    x->services = r.optRecords<ExpenseItem>(19).value_or(QList<ExpenseItem>());
    x->isReturned = r.optFlag(20);
    x->tableNumber = r.optInteger(21);
    x->takeaway = r.optFlag(22);
    x->orderType = r.optText(23);
    return x;
}
