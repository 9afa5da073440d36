#pragma once

#include <QString>
#include <optional>

#include "models/date_time.h"
#include "models/json_fields.h"
#include "models/stored_record.h"

struct ExpenseItemFields
{
    QString serviceId;
    QString title;
    double amount = 0; // without sign
    DateTime serviceDate = DateTimes::now();
    std::optional<QString> description;
    bool isAddition = true; // added to the bill; false: deducted from it
    DateTime deliveryDate = serviceDate;
    DateTime modifiedDate = DateTimes::now();
    bool operator==(const ExpenseItemFields &) const = default;
};

// A service or extra charge of a bill, added to it or deducted from it.
class ExpenseItem : public StoredRecord<ExpenseItemFields>
{
public:
    JsonMap toMap() const;
    QString toJson() const;
    static ExpenseItem fromMap(const JsonMap &map);
    static ExpenseItem fromJson(const QString &text);

    // amount when it is added, minus amount when it is deducted.
    double signedAmount() const { return isAddition ? amount : -amount; }
};

#include "models/record_adapter.h"

class ExpenseItemAdapter : public RecordAdapter<ExpenseItem, 57>
{
public:
    std::shared_ptr<ExpenseItem> read(yurn::BinaryReader &reader) override;
    void write(yurn::BinaryWriter &writer, const ExpenseItem &e) override;
};
