#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "models/bill.h"
#include "models/date_time.h"
#include "models/item.h"
#include "models/json_fields.h"
#include "models/order_totals.h"
#include "models/payment.h"
#include "models/stored_record.h"
#include "models/user.h"

struct OrderFields
{
    QList<Item> items; // the lines: sale is the unit price, quantity the count
    std::optional<std::int64_t> tableNumber;
    QList<Payment> payments;
    std::optional<QString> description;
    std::optional<QString> orderType;
    DateTime orderDate = DateTimes::now();
    QString orderId;
    DateTime modifiedDate = DateTimes::now();
    std::optional<DateTime> dueDate;
    bool isChecked = false; // accepted by the main program (order-taker copies)
    bool isDone = false;
    std::optional<std::int64_t> billNumber; // the order's number
    std::optional<std::int64_t> tax;        // carried only; no total uses it
    std::optional<User> user;               // the staff user who took it
    std::optional<User> customer;
    std::optional<bool> takeaway; // kept in the box only
    bool operator==(const OrderFields &) const = default;
};

// A sale to a table or for take-away, kept in "order_db" under its orderId. Its totals are
// computed on every call from its lines and payments, in 64-bit floating point, without
// rounding.
class Order : public StoredRecord<OrderFields>
{
public:
    JsonMap toMap() const;
    QString toJson() const;
    static Order fromMap(const JsonMap &map);
    static Order fromJson(const QString &text);

    double itemsSum() const;      // Σ sale × quantity
    double itemsDiscount() const; // Σ discount percent of the line amount
    double itemsTax() const;      // Σ tax percent of the line amount
    double paymentSum() const;    // every payment, whatever its method
    double cashSum() const;
    double atmSum() const;
    double cardSum() const;
    double paymentDiscount() const;
    double payable() const; // itemsSum − paymentSum − itemsDiscount + itemsTax

    // The bill of the order, for printing it as an invoice.
    Bill toBill() const;

private:
    double methodSum(const QString &method) const;
};

// What lists of orders need of an order, kept beside the box's index (the box's digest
// of each order) so that walking tens of thousands of orders decodes none of them.
struct OrderDigest
{
    double payable = 0; // Order::payable, unrounded
    std::int64_t orderMicros = 0;
    std::int64_t modifiedMicros = 0;
    std::optional<std::int64_t> dueMicros;
    std::optional<std::int64_t> billNumber;
    std::optional<std::int64_t> tableNumber;
    QString userId; // the staff user's id; empty when none
    bool isDone = false;
    bool orderUtc = false; // the order date is meant in UTC (its calendar day is UTC's)
    bool dueUtc = false;   // the same of the due date
    int lineCount = 0;
    QString itemNames; // the lines' names joined by commas
    // What the analytics figures take of the order; none when its stored bytes hold a
    // field in a form that only decoding the order reads (it is then decoded).
    std::optional<OrderTotals> totals;

    static OrderDigest of(const Order &order);
};

#include "models/record_adapter.h"

class OrderAdapter : public RecordAdapter<Order, 2>
{
public:
    std::shared_ptr<Order> read(yurn::BinaryReader &reader) override;
    void write(yurn::BinaryWriter &writer, const Order &o) override;
    bool makesDigests() const override { return true; }
    std::shared_ptr<const void> digest(const yurn::Value &value) const override;
    std::shared_ptr<const void> digestEncoded(const std::uint8_t *data, std::size_t size,
                                              const yurn::TypeRegistry *registry) const override;
};
