/*
 * Converts a service entry to JSON and to numbered binary fields, and back from both. writeFields
 * names the JSON fields once for two kinds of output, and toJson and fromJson go through the map.
 * Both ways of reading set the service date before the delivery date, which falls back on it.
 */
#include "models/expense_item.h"
#include "models/json_text.h"

using namespace JsonFields;

template <class Out>
void JsonFields::writeFields(const ExpenseItem &r, Out &out)
{
    out.text("serviceId", r.serviceId);
    out.text("title", r.title);
    out.number("amount", r.amount);
    out.date("serviceDate", r.serviceDate);
    out.text("description", r.description);
    out.boolean("isAddition", r.isAddition);
    out.date("deliveryDate", r.deliveryDate);
    out.date("modifiedDate", r.modifiedDate);
}

// The template's body is in this source file, so other sources link to these two instantiations; a
// new output type needs its own line.
template void JsonFields::writeFields(const ExpenseItem &, TreeFields &);
template void JsonFields::writeFields(const ExpenseItem &, TextFields &);

JsonMap ExpenseItem::toMap() const
{
    JsonFields::TreeFields out;
    writeFields(*this, out);
    // The map is a member of out, so without std::move the return would copy the whole tree.
    return std::move(out.map);
}

QString ExpenseItem::toJson() const { return dump(toMap()); }

ExpenseItem ExpenseItem::fromMap(const JsonMap &map)
{
    ExpenseItem e;
    e.serviceId = textOr(map, "serviceId");
    e.title = textOr(map, "title");
    e.amount = numberOr(map, "amount");
    e.serviceDate = dateOrNow(map, "serviceDate");
    const std::optional<DateTime> delivery = optDateLenient(map, "deliveryDate");
    e.deliveryDate = delivery ? *delivery : e.serviceDate;
    e.modifiedDate = dateOrNow(map, "modifiedDate");
    e.description = optText(map, "description");
    e.isAddition = boolOr(map, "isAddition", true);
    return e;
}

ExpenseItem ExpenseItem::fromJson(const QString &text) { return fromMap(parseObject(text)); }

using FieldValues::of;

// EncodedBill reads the title, amount and addition flag by the numbers 1, 2 and 5, so these cannot
// change here alone.
void ExpenseItemAdapter::write(yurn::BinaryWriter &writer, const ExpenseItem &x)
{
    FieldWriter w(writer, 8);
    w.field(0, of(x.serviceId));
    w.field(1, of(x.title));
    w.field(2, of(x.amount));
    w.field(3, of(x.serviceDate));
    w.field(4, of(x.description));
    w.field(5, of(x.isAddition));
    w.field(6, of(x.deliveryDate));
    w.field(7, of(x.modifiedDate));
}

std::shared_ptr<ExpenseItem> ExpenseItemAdapter::read(yurn::BinaryReader &reader)
{
    const FieldReader r(reader);
    auto x = std::make_shared<ExpenseItem>();
    x->serviceId = r.optText(0).value_or(QString());
    x->title = r.text(1);
    x->amount = r.number(2);
    const std::optional<DateTime> service = r.optDate(3);
    // An entry stored without a service date takes the moment of reading, so a later reading gives
    // a later date.
    x->serviceDate = service ? *service : DateTimes::now();
    x->description = r.optText(4);
    x->isAddition = r.flag(5);
    const std::optional<DateTime> delivery = r.optDate(6);
    x->deliveryDate = delivery ? *delivery : x->serviceDate;
    const std::optional<DateTime> modified = r.optDate(7);
    x->modifiedDate = modified ? *modified : DateTimes::now();
    return x;
}
