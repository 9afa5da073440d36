#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "models/date_time.h"
#include "models/json_fields.h"
#include "models/price_history.h"
#include "models/stored_record.h"

struct RawWareFields
{
    QString wareName;
    QString unit;
    QString category;
    QString description;
    double cost = 0;
    double quantity = 0;
    double demand = 0; // in an ingredient copy: the amount used for one unit of the item
    DateTime modifiedDate = DateTimes::now();
    DateTime createDate = DateTimes::now();
    QString wareId;
    bool isChecked = false;
    std::optional<QString> imagePath;
    std::optional<QString> color;
    std::optional<double> warningQuantity;
    std::optional<QString> serial;
    std::optional<double> sale = 0.0;
    std::optional<double> sale2;
    std::optional<double> sale3;
    std::optional<double> sale4;
    std::optional<double> sale5;
    std::optional<std::int64_t> saleIndex = 0;
    std::optional<double> discount = 0.0;
    std::optional<double> weight;
    std::optional<QString> weightUnit;
    std::optional<QString> size;
    std::optional<QString> model;
    std::optional<QString> subUnit;
    std::optional<double> subQuantity;
    std::optional<QList<PriceHistory>> saleHistory;
    std::optional<QStringList> tags;
    std::optional<QStringList> images;
    bool operator==(const RawWareFields &) const = default;
};

// A stock ware or raw material, kept in "ware_db" under its wareId; also a recipe
// ingredient when an item holds a copy of it.
class RawWare : public StoredRecord<RawWareFields>
{
public:
    JsonMap toMap() const;
    QString toJson() const;
    static RawWare fromMap(const JsonMap &map);
    static RawWare fromJson(const QString &text);

    // The price of the active level, 0 when there is none.
    double rawSelectedSale() const;
    // The active price less the discount percent.
    double saleConverted() const;
};

#include "models/record_adapter.h"

class RawWareAdapter : public RecordAdapter<RawWare, 0>
{
public:
    std::shared_ptr<RawWare> read(yurn::BinaryReader &reader) override;
    void write(yurn::BinaryWriter &writer, const RawWare &w) override;
};
