/*
 * Turns a menu item or a raw ware into one flat value. Both factories copy the fields the two
 * records share through viewOf and then fill in name, cost and level-1 price themselves, since the
 * records differ there. The converted prices are worked out from price and discount on each call.
 */
#include "models/ware.h"

#include "models/item.h"
#include "models/price_level.h"
#include "models/raw_ware.h"

namespace {

// Leaves wareName, cost and sale at their defaults, so each caller must set them.
template <class Record>
Ware viewOf(const Record &r)
{
    Ware w;
    w.unit = r.unit;
    w.category = r.category;
    w.description = r.description;
    w.quantity = r.quantity;
    w.sale2 = r.sale2;
    w.sale3 = r.sale3;
    w.sale4 = r.sale4;
    w.sale5 = r.sale5;
    w.discount = r.discount;
    w.imagePath = r.imagePath;
    w.images = r.images;
    w.color = r.color;
    w.weight = r.weight;
    w.weightUnit = r.weightUnit;
    w.size = r.size;
    w.model = r.model;
    w.subUnit = r.subUnit;
    w.subQuantity = r.subQuantity;
    w.serial = r.serial;
    w.tags = r.tags;
    w.modifiedDate = r.modifiedDate;
    w.createDate = r.createDate;
    return w;
}

} // namespace

Ware Ware::fromItem(const Item &item)
{
    Ware w = viewOf(item);
    w.wareName = item.itemName;
    w.cost = 0;
    w.sale = item.sale;
    return w;
}

Ware Ware::fromRawWare(const RawWare &ware)
{
    Ware w = viewOf(ware);
    w.wareName = ware.wareName;
    w.cost = ware.cost;
    w.sale = ware.sale.value_or(0);
    return w;
}

double Ware::saleConverted() const { return PriceLevel::discounted(sale, discount); }

double Ware::sale2Converted() const { return PriceLevel::discounted(sale2.value_or(0), discount); }

double Ware::sale3Converted() const { return PriceLevel::discounted(sale3.value_or(0), discount); }
