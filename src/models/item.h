#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "models/date_time.h"
#include "models/json_fields.h"
#include "models/price_history.h"
#include "models/raw_ware.h"
#include "models/stored_record.h"

struct ItemFields
{
    QString itemName;
    QString unit;
    QString category;
    QString description;
    double sale = 0; // in an order line: the unit price charged
    QList<RawWare> ingredients;
    DateTime modifiedDate = DateTimes::now();
    DateTime createDate = DateTimes::now();
    QString itemId;
    std::optional<bool> isChecked = false;
    std::optional<QString> imagePath;
    std::optional<QString> color;
    double quantity = 1; // in an order line: the number of units ordered
    std::optional<double> discount = 0.0;
    std::optional<QStringList> images;
    std::optional<QString> serial;
    std::optional<double> sale2;
    std::optional<double> sale3;
    std::optional<double> sale4;
    std::optional<double> sale5;
    std::optional<std::int64_t> saleIndex = 0;
    std::optional<double> weight;
    std::optional<QString> weightUnit;
    std::optional<QString> size;
    std::optional<QString> model;
    std::optional<QString> subUnit;
    std::optional<double> subQuantity;
    std::optional<QList<PriceHistory>> saleHistory;
    std::optional<QStringList> tags;
    std::optional<double> warningQuantity;
    std::optional<std::int64_t> sortIndex;  // place in the custom order; kept in the box only
    std::optional<std::int64_t> groupIndex; // place of the category in the custom order
    std::optional<double> tax = 0.0;
    bool operator==(const ItemFields &) const = default;
};

// A menu item, kept in "item_db" under its itemId; also an order line when an order holds
// a copy of it (sale is then the unit price, quantity the number of units).
class Item : public StoredRecord<ItemFields>
{
public:
    JsonMap toMap() const;
    QString toJson() const;
    static Item fromMap(const JsonMap &map);
    static Item fromJson(const QString &text);

    // quantity × sale, computed on every call.
    double sum() const;
    // The item as an order keeps it in a line: without its price history and without
    // its ingredients' price histories (the ingredients, their ware ids and demands stay).
    Item asOrderLine() const;
    // The price of the active level (never none: sale is the fallback).
    double activePrice() const;
    // The active price less the discount percent.
    double saleConverted() const;
};

#include "models/record_adapter.h"

class ItemAdapter : public RecordAdapter<Item, 1>
{
public:
    std::shared_ptr<Item> read(yurn::BinaryReader &reader) override;
    void write(yurn::BinaryWriter &writer, const Item &item) override;
};
