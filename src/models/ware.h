#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "models/date_time.h"

class Item;
class RawWare;

// The shape in which menu items and raw wares reach the ware-list documents. A plain value
// built from its record when a document is made; never stored.
struct Ware
{
    QString wareName;
    QString unit;
    QString category;
    QString description;
    double cost = 0;
    double quantity = 0;
    double sale = 0;
    std::optional<double> sale2;
    std::optional<double> sale3;
    std::optional<double> sale4;
    std::optional<double> sale5;
    std::optional<double> discount;
    std::optional<QString> imagePath;
    std::optional<QStringList> images;
    std::optional<QString> color;
    std::optional<double> weight;
    std::optional<QString> weightUnit;
    std::optional<QString> size;
    std::optional<QString> model;
    std::optional<QString> subUnit;
    std::optional<double> subQuantity;
    std::optional<QString> serial;
    std::optional<QStringList> tags;
    DateTime modifiedDate;
    DateTime createDate;

    bool operator==(const Ware &) const = default;

    // The view of a menu item: cost 0, sale the item's level-1 price whatever its level.
    static Ware fromItem(const Item &item);
    // The view of a raw ware: sale its level-1 price, 0 when it has none.
    static Ware fromRawWare(const RawWare &ware);

    // The prices of levels 1 to 3 less the discount percent (a missing price counts 0).
    double saleConverted() const;
    double sale2Converted() const;
    double sale3Converted() const;
};
