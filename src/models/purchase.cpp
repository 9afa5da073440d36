#include "models/purchase.h"
#include "models/json_text.h"

using namespace JsonFields;

template <class Out>
void JsonFields::writeFields(const Purchase &r, Out &out)
{
    out.text("wareName", r.wareName);
    out.text("unit", r.unit);
    out.text("description", r.description);
    out.number("price", r.price);
    out.number("quantity", r.quantity);
    out.date("createDate", r.createDate);
    out.text("purchaseId", r.purchaseId);
    out.boolean("isChecked", r.isChecked);
    out.number("discount", r.discount);
    out.number("tax", r.tax);
    out.number("sale", r.sale);
    out.number("cost", r.cost);
    out.text("serial", r.serial);
    out.flag("isCost", r.isCost);
    out.text("wareId", r.wareId);
    out.date("deliveryDate", r.deliveryDate);
    out.date("modifiedDate", r.modifiedDate);
}

template void JsonFields::writeFields(const Purchase &, TreeFields &);
template void JsonFields::writeFields(const Purchase &, TextFields &);

JsonMap Purchase::toMap() const
{
    JsonFields::TreeFields out;
    writeFields(*this, out);
    return std::move(out.map);
}

QString Purchase::toJson() const { return dump(toMap()); }

Purchase Purchase::fromMap(const JsonMap &map)
{
    Purchase p;
    p.wareName = textOr(map, "wareName");
    p.unit = textOr(map, "unit");
    p.description = textOr(map, "description");
    p.purchaseId = textOr(map, "purchaseId");
    p.price = numberOr(map, "price");
    p.discount = numberOr(map, "discount");
    p.tax = numberOr(map, "tax");
    const JsonMap *quantity = find(map, "quantity");
    p.quantity = (quantity && quantity->is_number()) ? quantity->get<double>() : 0.0;
    p.createDate = dateOrNow(map, "createDate");
    p.isChecked = flagAs1OrTrue(map, "isChecked");
    p.sale = optNumber(map, "sale");
    const JsonMap *cost = find(map, "cost");
    p.cost = (cost && cost->is_number()) ? std::optional<double>(cost->get<double>()) : std::nullopt;
    p.serial = optText(map, "serial");
    p.wareId = optText(map, "wareId");
    p.isCost = flagAs1OrTrue(map, "isCost");
    p.deliveryDate = optDateLenient(map, "deliveryDate");
    p.modifiedDate = optDateLenient(map, "modifiedDate");
    return p;
}

Purchase Purchase::fromJson(const QString &text) { return fromMap(parseObject(text)); }

double Purchase::effectivePrice() const
{
    const std::optional<double> chosen = isCost.value_or(false) ? cost : sale;
    return chosen ? *chosen : price;
}

double Purchase::sum() const { return effectivePrice() * quantity; }

double Purchase::discountSum() const { return discount / 100 * (effectivePrice() * quantity); }

double Purchase::taxSum() const { return tax / 100 * sum(); }

double Purchase::allSum() const { return effectivePrice() * quantity - discountSum() + taxSum(); }

using FieldValues::of;

// Fields 0 to 7 and 9 to 17; the number 8 does not occur.
void PurchaseAdapter::write(yurn::BinaryWriter &writer, const Purchase &x)
{
    FieldWriter w(writer, 17);
    w.field(0, of(x.wareName));
    w.field(1, of(x.unit));
    w.field(2, of(x.price));
    w.field(3, of(x.description));
    w.field(4, of(x.quantity));
    w.field(5, of(x.createDate));
    w.field(6, of(x.purchaseId));
    w.field(7, of(x.isChecked));
    w.field(9, of(x.discount));
    w.field(10, of(x.tax));
    w.field(11, of(x.sale));
    w.field(12, of(x.cost));
    w.field(13, of(x.serial));
    w.field(14, of(x.isCost));
    w.field(15, of(x.wareId));
    w.field(16, of(x.deliveryDate));
    w.field(17, of(x.modifiedDate));
}

// Every field is optional in the stored form: an absent one takes the line's default.
std::shared_ptr<Purchase> PurchaseAdapter::read(yurn::BinaryReader &reader)
{
    const FieldReader r(reader);
    auto x = std::make_shared<Purchase>();
    x->wareName = r.optText(0).value_or(QString());
    x->unit = r.optText(1).value_or(QString());
    x->price = r.optNumber(2).value_or(0);
    x->description = r.optText(3).value_or(QString());
    x->quantity = r.optNumber(4).value_or(0);
    if (const std::optional<DateTime> created = r.optDate(5))
        x->createDate = *created;
    x->purchaseId = r.optText(6).value_or(QString());
    x->isChecked = r.optFlag(7).value_or(false);
    x->discount = r.optNumber(9).value_or(0);
    x->tax = r.optNumber(10).value_or(0);
    x->sale = r.optNumber(11);
    x->cost = r.optNumber(12);
    x->serial = r.optText(13);
    x->isCost = r.optFlag(14);
    x->wareId = r.optText(15);
    x->deliveryDate = r.optDate(16);
    x->modifiedDate = r.optDate(17);
    return x;
}

MoneyRule::Line Purchase::figures(const QString &currency) const
{
    return MoneyRule::line(effectivePrice(), quantity, discount, tax, currency);
}
