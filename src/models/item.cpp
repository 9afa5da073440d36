/*
 * Converts items to and from JSON and numbered binary fields, and works out their prices. One
 * field list, writeFields, serves each JSON output, and fromMap reads the same keys back. The
 * binary adapter has its own list, which also carries the two custom order positions that JSON
 * leaves out. The price methods compute from the current fields and store nothing, so a changed
 * sale, quantity or level shows at once.
 */
#include "models/item.h"
#include "models/json_text.h"

#include "models/price_level.h"

using namespace JsonFields;

// The order of the calls is the order of the keys in the JSON map, since JsonMap keeps insertion
// order. sortIndex and groupIndex are left out, so an item that goes through JSON comes back
// without them. A key added here needs its line in fromMap.
template <class Out>
void JsonFields::writeFields(const Item &r, Out &out)
{
    out.text("itemName", r.itemName);
    out.text("unit", r.unit);
    out.text("category", r.category);
    out.text("description", r.description);
    out.number("sale", r.sale);
    out.records("ingredients", r.ingredients);
    out.date("modifiedDate", r.modifiedDate);
    out.date("createDate", r.createDate);
    out.text("itemId", r.itemId);
    out.flag("isChecked", r.isChecked);
    out.text("imagePath", r.imagePath);
    out.text("color", r.color);
    out.number("quantity", r.quantity);
    out.number("discount", r.discount);
    out.number("tax", r.tax);
    out.texts("images", r.images);
    out.text("serial", r.serial);
    out.number("sale2", r.sale2);
    out.number("sale3", r.sale3);
    out.number("sale4", r.sale4);
    out.number("sale5", r.sale5);
    out.integer("saleIndex", r.saleIndex);
    out.number("weight", r.weight);
    out.text("weightUnit", r.weightUnit);
    out.text("size", r.size);
    out.text("model", r.model);
    out.text("subUnit", r.subUnit);
    out.number("subQuantity", r.subQuantity);
    out.records("saleHistory", r.saleHistory);
    out.texts("tags", r.tags);
    out.number("warningQuantity", r.warningQuantity);
}

// The template body is visible in this source file only, so the two outputs it is used with are
// instantiated here. Another output type needs its own line, or linking fails.
template void JsonFields::writeFields(const Item &, TreeFields &);
template void JsonFields::writeFields(const Item &, TextFields &);

JsonMap Item::toMap() const
{
    JsonFields::TreeFields out;
    writeFields(*this, out);
    // out.map is a member of a local object, which a plain return would copy; std::move avoids
    // copying the whole tree.
    return std::move(out.map);
}

QString Item::toJson() const { return dump(toMap()); }

// Missing or null keys follow the rules of the reader helpers, not the defaults of a new Item.
// Without its key, quantity becomes 0 rather than 1, and discount, tax and saleIndex have no value
// rather than 0. A value of the wrong kind throws for most keys.
Item Item::fromMap(const JsonMap &map)
{
    Item i;
    // The record type is spelled out because it cannot be deduced from a function pointer passed
    // as a std::function.
    i.ingredients = recordsOrEmpty<RawWare>(map, "ingredients", &RawWare::fromMap);
    i.itemName = textOr(map, "itemName");
    i.unit = textOr(map, "unit");
    i.category = textOr(map, "category");
    i.description = textOr(map, "description");
    i.itemId = textOr(map, "itemId");
    i.sale = numberOr(map, "sale");
    // A missing or unreadable date becomes the current time, so reading the same map twice can
    // give items that are not equal.
    i.modifiedDate = dateOrNow(map, "modifiedDate");
    i.createDate = dateOrNow(map, "createDate");
    // Three results are possible: no value for an absent or null key, true for true or 1, and
    // false for anything else, such as 2 or "true".
    i.isChecked = optFlagAs1OrTrue(map, "isChecked");
    i.imagePath = optText(map, "imagePath");
    i.color = optText(map, "color");
    i.quantity = numberOr(map, "quantity");
    i.discount = optNumber(map, "discount");
    i.tax = optNumber(map, "tax");
    i.images = optTexts(map, "images");
    i.tags = optTexts(map, "tags");
    i.serial = optText(map, "serial");
    i.sale2 = optNumber(map, "sale2");
    i.sale3 = optNumber(map, "sale3");
    i.sale4 = optNumber(map, "sale4");
    i.sale5 = optNumber(map, "sale5");
    i.weight = optNumber(map, "weight");
    i.weightUnit = optText(map, "weightUnit");
    i.size = optText(map, "size");
    i.model = optText(map, "model");
    i.subUnit = optText(map, "subUnit");
    i.subQuantity = optNumber(map, "subQuantity");
    i.saleIndex = optInteger(map, "saleIndex");
    i.saleHistory = optRecords<PriceHistory>(map, "saleHistory", &PriceHistory::fromMap);
    i.warningQuantity = optNumber(map, "warningQuantity");
    return i;
}

Item Item::fromJson(const QString &text) { return fromMap(parseObject(text)); }

double Item::sum() const { return quantity * sale; }

Item Item::asOrderLine() const
{
    Item line = *this;
    line.saleHistory.reset();
    // The loop goes over the copy's list. QList shares its data until it is changed, and this
    // non-const access detaches it, so the original item keeps its ingredients' histories.
    for (RawWare &ingredient : line.ingredients)
        ingredient.saleHistory.reset();
    return line;
}

double Item::activePrice() const
{
    // The dereference relies on select giving a value for every saleIndex, even when the chosen
    // level has no price. sale is a plain double, so there is one price to fall back on.
    return *PriceLevel::select(sale, sale2, sale3, sale4, sale5, saleIndex);
}

double Item::saleConverted() const { return PriceLevel::discounted(activePrice(), discount); }

using FieldValues::of;

// Fields 0 to 13, then tax (33), 15 to 32, and last the written sum (14), which is never
// read back.
void ItemAdapter::write(yurn::BinaryWriter &writer, const Item &x)
{
    // Counts 34 fields, indexes 0 to 33, with the computed sum among them. The count must change
    // together with the calls below.
    FieldWriter w(writer, 34);
    w.field(0, of(x.itemName));
    w.field(1, of(x.unit));
    w.field(2, of(x.category));
    w.field(3, of(x.description));
    w.field(4, of(x.sale));
    w.field(5, of(x.ingredients));
    w.field(6, of(x.modifiedDate));
    w.field(7, of(x.createDate));
    w.field(8, of(x.itemId));
    w.field(9, of(x.isChecked));
    w.field(10, of(x.imagePath));
    w.field(11, of(x.color));
    w.field(12, of(x.quantity));
    w.field(13, of(x.discount));
    // The index, not the place in this sequence, identifies a field: tax is written here as 33,
    // and read asks for 33 last.
    w.field(33, of(x.tax));
    w.field(15, of(x.images));
    w.field(16, of(x.serial));
    w.field(17, of(x.sale2));
    w.field(18, of(x.sale3));
    w.field(19, of(x.sale4));
    w.field(20, of(x.sale5));
    w.field(21, of(x.saleIndex));
    w.field(22, of(x.weight));
    w.field(23, of(x.weightUnit));
    w.field(24, of(x.size));
    w.field(25, of(x.model));
    w.field(26, of(x.subUnit));
    w.field(27, of(x.subQuantity));
    w.field(28, of(x.saleHistory));
    w.field(29, of(x.tags));
    w.field(30, of(x.warningQuantity));
    w.field(31, of(x.sortIndex));
    w.field(32, of(x.groupIndex));
    // Derived from quantity and sale, so a loaded item computes it again through sum() and cannot
    // hold a total that disagrees with them.
    w.field(14, of(x.sum()));
}

std::shared_ptr<Item> ItemAdapter::read(yurn::BinaryReader &reader)
{
    const FieldReader r(reader);
    auto x = std::make_shared<Item>();
    x->itemName = r.text(0);
    x->unit = r.text(1);
    x->category = r.text(2);
    x->description = r.text(3);
    x->sale = r.number(4);
    x->ingredients = r.records<RawWare>(5);
    x->modifiedDate = r.date(6);
    x->createDate = r.date(7);
    x->itemId = r.text(8);
    x->isChecked = r.optFlag(9);
    x->imagePath = r.optText(10);
    x->color = r.optText(11);
    x->quantity = r.number(12);
    x->discount = r.optNumber(13);
    // Goes from 13 to 15 because index 14 holds the written sum, which has no member to load into.
    x->images = r.optTexts(15);
    x->serial = r.optText(16);
    x->sale2 = r.optNumber(17);
    x->sale3 = r.optNumber(18);
    x->sale4 = r.optNumber(19);
    x->sale5 = r.optNumber(20);
    x->saleIndex = r.optInteger(21);
    x->weight = r.optNumber(22);
    x->weightUnit = r.optText(23);
    x->size = r.optText(24);
    x->model = r.optText(25);
    x->subUnit = r.optText(26);
    x->subQuantity = r.optNumber(27);
    x->saleHistory = r.optRecords<PriceHistory>(28);
    x->tags = r.optTexts(29);
    x->warningQuantity = r.optNumber(30);
    x->sortIndex = r.optInteger(31);
    x->groupIndex = r.optInteger(32);
    x->tax = r.optNumber(33);
    return x;
}
