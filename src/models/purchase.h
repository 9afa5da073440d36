#pragma once

#include <QString>
#include <optional>

#include "constants/money_rule.h"
#include "models/date_time.h"
#include "models/json_fields.h"
#include "models/stored_record.h"

struct PurchaseFields
{
    QString wareName;
    QString unit;
    double price = 0; // the price that counts when the chosen one of sale and cost is none
    QString description;
    double quantity = 0;
    DateTime createDate = DateTimes::now();
    QString purchaseId;
    bool isChecked = false;
    double discount = 0; // percent of the line amount
    double tax = 0;      // percent of the line amount before its discount
    std::optional<double> sale;
    std::optional<double> cost;
    std::optional<QString> serial;
    std::optional<bool> isCost; // priced at cost (purchase bills) instead of the sale price
    std::optional<QString> wareId;
    std::optional<DateTime> deliveryDate;
    std::optional<DateTime> modifiedDate;
    bool operator==(const PurchaseFields &) const = default;
};

// One line of a bill: a raw ware or menu item bought or sold. Its amounts are computed on
// every call, in 64-bit floating point, without rounding.
class Purchase : public StoredRecord<PurchaseFields>
{
public:
    JsonMap toMap() const;
    QString toJson() const;
    static Purchase fromMap(const JsonMap &map);
    static Purchase fromJson(const QString &text);

    double effectivePrice() const; // cost when isCost, else sale; price when that is none
    double sum() const;            // effectivePrice × quantity
    double discountSum() const;    // discount percent of the line amount
    double taxSum() const;         // tax percent of the line amount before its discount
    double allSum() const;         // line amount − discount + tax
    // The line as every view shows it: MoneyRule::line of its effective price, quantity,
    // discount and tax (a null currency is the shop's).
    MoneyRule::Line figures(const QString &currency = QString()) const;
};

#include "models/record_adapter.h"

class PurchaseAdapter : public RecordAdapter<Purchase, 5>
{
public:
    std::shared_ptr<Purchase> read(yurn::BinaryReader &reader) override;
    void write(yurn::BinaryWriter &writer, const Purchase &p) override;
};
