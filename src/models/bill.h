#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "models/date_time.h"
#include "models/expense_item.h"
#include "models/json_fields.h"
#include "models/payment.h"
#include "models/purchase.h"
#include "models/stored_record.h"
#include "models/user.h"

struct BillFields
{
    QList<Purchase> purchases;
    std::optional<std::int64_t> billNumber = 0;
    QList<Payment> payments;
    QString description;
    // Carried in storage and read from JSON ("payable"); no total reads it.
    std::optional<double> storedPayable;
    std::optional<double> discount = 0.0; // carried only; discounts are payment lines
    DateTime billDate = DateTimes::now();
    QString billId;
    std::optional<DateTime> modifiedDate = DateTimes::now();
    std::optional<DateTime> dueDate;
    std::optional<bool> isChecked = false;
    std::optional<bool> isDone = false;
    std::optional<User> user; // the counterparty
    std::optional<QString> type; // a BillType name
    std::optional<DateTime> deliveryDate;
    std::optional<bool> preBill = false;
    QList<ExpenseItem> services;
    std::optional<bool> isReturned = false;
    std::optional<std::int64_t> tableNumber;
    std::optional<bool> takeaway = false;
    std::optional<QString> orderType;
    bool operator==(const BillFields &) const = default;
};

// A sale or purchase bill (also a pre-bill or a return), kept in "bill_db" under its
// billId. Its totals are computed on every call from its lists, in 64-bit floating point,
// without rounding.
class Bill : public StoredRecord<BillFields>
{
public:
    JsonMap toMap() const;
    QString toJson() const;
    static Bill fromMap(const JsonMap &map);
    static Bill fromJson(const QString &text);

    double waresSum() const;     // lines before their discount and tax
    double servicesSum() const;  // charges with their signs
    double purchasesSum() const; // lines after discount and tax, plus the charges
    double cashSum() const;
    double atmSum() const;
    double cardSum() const;
    double chequeSum() const;
    double paymentsSum() const;  // cash + card reader + cheque + card transfer
    double billDiscount() const; // payments with the method "discount"
    double discountSum() const;  // billDiscount + the lines' discounts
    double taxSum() const;
    double payable() const;      // purchasesSum − paymentsSum − billDiscount, unrounded
    double paidSum() const;      // paymentsSum + billDiscount: what settles the purchasesSum
    // What is still owed, as a person reads it: MoneyRule::owed(purchasesSum, paidSum) in
    // the currency (the shop's current one when null). 0 settled, < 0 overpaid.
    double owed(const QString &currency = QString()) const;

    // The counterparty, or an empty user when the bill has none.
    User customer() const;

private:
    double methodSum(const QString &method) const;
};

// The two kinds of bill, in this order.
class BillType
{
public:
    enum Value { cost, sale };
    static QString name(Value value);
    // "BillType." followed by the name.
    static QString toString(Value value);
    static QStringList namesList();
};

#include "models/record_adapter.h"

class BillAdapter : public RecordAdapter<Bill, 4>
{
public:
    std::shared_ptr<Bill> read(yurn::BinaryReader &reader) override;
    void write(yurn::BinaryWriter &writer, const Bill &b) override;
};
