#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "models/date_time.h"
#include "models/json_fields.h"
#include "models/stored_record.h"

struct PaymentFields
{
    double amount = 0;
    std::optional<QString> method = QString(); // a PayMethod code
    QString paymentId = QStringLiteral("0");
    DateTime deliveryDate = DateTimes::now();
    bool isChecked = false;
    std::optional<QString> description;
    std::optional<DateTime> chequeDate;
    std::optional<QString> chequeSerial = QString();
    std::optional<QString> ownerName;
    std::optional<QString> ownerPhone;
    std::optional<bool> isDone = false;
    std::optional<QString> type; // "cost" or "sale" for another expense or income
    bool operator==(const PaymentFields &) const = default;
};

// One payment: a part payment or discount line of an order or a bill, or, kept alone in
// "expense_db", another expense or income of the shop.
class Payment : public StoredRecord<PaymentFields>
{
public:
    JsonMap toMap() const;
    QString toJson() const;
    static Payment fromMap(const JsonMap &map);
    static Payment fromJson(const QString &text);

    // Whether an expense or income record counts as income.
    bool isSalePayment() const;
};

// The sum of the amounts of the payments, in list order; with a method, of those of that
// method only.
double paymentsTotal(const QList<Payment> &payments);
double paymentsTotal(const QList<Payment> &payments, const QString &method);

// The payment method codes and their Persian labels.
class PayMethod
{
public:
    static const QString cash;
    static const QString atm;
    static const QString cheque;
    static const QString discount;
    static const QString card;
    static const QString other;

    // The label of a code; the empty text for any other text.
    static QString eToP(const QString &code);
    // The code of a label; the empty text for any other text.
    static QString pToE(const QString &label);
};

#include "models/record_adapter.h"

class PaymentAdapter : public RecordAdapter<Payment, 3>
{
public:
    std::shared_ptr<Payment> read(yurn::BinaryReader &reader) override;
    void write(yurn::BinaryWriter &writer, const Payment &p) override;
};
