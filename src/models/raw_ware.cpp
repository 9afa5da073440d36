#include "models/raw_ware.h"
#include "models/json_text.h"

#include "models/price_level.h"

using namespace JsonFields;

template <class Out>
void JsonFields::writeFields(const RawWare &r, Out &out)
{
    out.text("wareName", r.wareName);
    out.text("unit", r.unit);
    out.text("category", r.category);
    out.text("description", r.description);
    out.number("cost", r.cost);
    out.number("quantity", r.quantity);
    out.number("demand", r.demand);
    out.date("modifiedDate", r.modifiedDate);
    out.date("createDate", r.createDate);
    out.text("wareId", r.wareId);
    out.boolean("isChecked", r.isChecked);
    out.text("imagePath", r.imagePath);
    out.text("color", r.color);
    out.number("warningQuantity", r.warningQuantity);
    out.text("serial", r.serial);
    out.number("sale", r.sale);
    out.number("sale2", r.sale2);
    out.number("sale3", r.sale3);
    out.number("sale4", r.sale4);
    out.number("sale5", r.sale5);
    out.integer("saleIndex", r.saleIndex);
    out.number("discount", r.discount);
    out.number("weight", r.weight);
    out.text("weightUnit", r.weightUnit);
    out.text("size", r.size);
    out.text("model", r.model);
    out.text("subUnit", r.subUnit);
    out.number("subQuantity", r.subQuantity);
    out.records("saleHistory", r.saleHistory);
    out.texts("tags", r.tags);
    out.texts("images", r.images);
}

template void JsonFields::writeFields(const RawWare &, TreeFields &);
template void JsonFields::writeFields(const RawWare &, TextFields &);

JsonMap RawWare::toMap() const
{
    JsonFields::TreeFields out;
    writeFields(*this, out);
    return std::move(out.map);
}

QString RawWare::toJson() const { return dump(toMap()); }

RawWare RawWare::fromMap(const JsonMap &map)
{
    RawWare w;
    w.wareName = textOr(map, "wareName");
    w.unit = textOr(map, "unit");
    w.category = textOr(map, "category");
    w.description = textOr(map, "description");
    w.cost = numberOr(map, "cost");
    w.quantity = numberOr(map, "quantity");
    w.demand = numberOr(map, "demand");
    w.modifiedDate = dateOrNow(map, "modifiedDate");
    w.createDate = dateOrNow(map, "createDate");
    w.wareId = textOr(map, "wareId");
    w.isChecked = flagAs1OrTrue(map, "isChecked");
    w.imagePath = optText(map, "imagePath");
    w.color = optText(map, "color");
    w.warningQuantity = optNumber(map, "warningQuantity");
    w.serial = optText(map, "serial");
    w.sale = optNumber(map, "sale");
    w.sale2 = optNumber(map, "sale2");
    w.sale3 = optNumber(map, "sale3");
    w.sale4 = optNumber(map, "sale4");
    w.sale5 = optNumber(map, "sale5");
    w.saleIndex = optInteger(map, "saleIndex");
    w.discount = optNumber(map, "discount");
    w.weight = optNumber(map, "weight");
    w.weightUnit = optText(map, "weightUnit");
    w.size = optText(map, "size");
    w.model = optText(map, "model");
    w.subUnit = optText(map, "subUnit");
    w.subQuantity = optNumber(map, "subQuantity");
    w.saleHistory = optRecords<PriceHistory>(map, "saleHistory", &PriceHistory::fromMap);
    w.tags = optTexts(map, "tags");
    w.images = optTexts(map, "images");
    return w;
}

RawWare RawWare::fromJson(const QString &text) { return fromMap(parseObject(text)); }

double RawWare::rawSelectedSale() const
{
    return PriceLevel::select(sale, sale2, sale3, sale4, sale5, saleIndex).value_or(0);
}

double RawWare::saleConverted() const { return PriceLevel::discounted(rawSelectedSale(), discount); }

using FieldValues::of;

void RawWareAdapter::write(yurn::BinaryWriter &writer, const RawWare &x)
{
    FieldWriter w(writer, 31);
    w.field(0, of(x.wareName));
    w.field(1, of(x.unit));
    w.field(2, of(x.category));
    w.field(3, of(x.description));
    w.field(4, of(x.cost));
    w.field(5, of(x.quantity));
    w.field(6, of(x.demand));
    w.field(7, of(x.modifiedDate));
    w.field(8, of(x.createDate));
    w.field(9, of(x.wareId));
    w.field(10, of(x.isChecked));
    w.field(11, of(x.imagePath));
    w.field(12, of(x.color));
    w.field(13, of(x.warningQuantity));
    w.field(14, of(x.serial));
    w.field(15, of(x.sale));
    w.field(16, of(x.sale2));
    w.field(17, of(x.sale3));
    w.field(18, of(x.sale4));
    w.field(19, of(x.sale5));
    w.field(20, of(x.saleIndex));
    w.field(21, of(x.discount));
    w.field(22, of(x.weight));
    w.field(23, of(x.weightUnit));
    w.field(24, of(x.size));
    w.field(25, of(x.model));
    w.field(26, of(x.subUnit));
    w.field(27, of(x.subQuantity));
    w.field(28, of(x.saleHistory));
    w.field(29, of(x.tags));
    w.field(30, of(x.images));
}

std::shared_ptr<RawWare> RawWareAdapter::read(yurn::BinaryReader &reader)
{
    const FieldReader r(reader);
    auto x = std::make_shared<RawWare>();
    x->wareName = r.text(0);
    x->unit = r.text(1);
    x->category = r.text(2);
    x->description = r.text(3);
    x->cost = r.number(4);
    x->quantity = r.number(5);
    x->demand = r.number(6);
    x->modifiedDate = r.date(7);
    x->createDate = r.date(8);
    x->wareId = r.text(9);
    x->isChecked = r.flag(10);
    x->imagePath = r.optText(11);
    x->color = r.optText(12);
    x->warningQuantity = r.optNumber(13);
    x->serial = r.optText(14);
    x->sale = r.optNumber(15);
    x->sale2 = r.optNumber(16);
    x->sale3 = r.optNumber(17);
    x->sale4 = r.optNumber(18);
    x->sale5 = r.optNumber(19);
    x->saleIndex = r.optInteger(20);
    x->discount = r.optNumber(21);
    x->weight = r.optNumber(22);
    x->weightUnit = r.optText(23);
    x->size = r.optText(24);
    x->model = r.optText(25);
    x->subUnit = r.optText(26);
    x->subQuantity = r.optNumber(27);
    x->saleHistory = r.optRecords<PriceHistory>(28);
    x->tags = r.optTexts(29);
    x->images = r.optTexts(30);
    return x;
}
