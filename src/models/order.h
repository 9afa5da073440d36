#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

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
    std::optional<bool> takeaway; // JSON: "takeaway": true only when set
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
// Texts are kept in the run's text pool (TextPool::shared) and the lines after the
// digest's own fields in one block: a digest is made by OrderDigest::of or by the box's
// adapter only, and handed out shared.
class OrderDigest
{
public:
    using Line = OrderTotals::Line; // a line's quantity and amount count only with totals()

    double payable() const { return payable_; } // Order::payable, unrounded
    double paid() const { return paid_; }       // Order::paymentSum, every kind of payment
    std::int64_t orderMicros() const { return orderMicros_; }
    std::int64_t modifiedMicros() const { return modifiedMicros_; }
    std::optional<std::int64_t> dueMicros() const { return optional(kHasDue, dueMicros_); }
    std::optional<std::int64_t> billNumber() const { return optional(kHasBill, billNumber_); }
    std::optional<std::int64_t> tableNumber() const { return optional(kHasTable, tableNumber_); }
    // The staff user's id; empty when none.
    std::string_view userIdBytes() const { return TextPool::shared().text(userId_); }
    QString userId() const;
    // The customer's name followed directly by the last name (empty without a customer),
    // as the order lists search it.
    TextPool::Id customerNameId() const { return customerName_; }
    bool isDone() const { return flags_ & kDone; }
    bool orderUtc() const { return flags_ & kOrderUtc; } // the order date is meant in UTC (its calendar day is UTC's)
    bool dueUtc() const { return flags_ & kDueUtc; }     // the same of the due date
    int lineCount() const { return int(lineCount_); }
    std::span<const Line> lines() const { return {lines_, lineCount_}; }
    std::string_view itemName(std::size_t line) const { return TextPool::shared().text(lines_[line].name); }
    QString itemNames() const; // the lines' names joined by commas
    // What the analytics figures take of the order; none when its stored bytes hold a
    // field in a form that only decoding the order reads (it is then decoded). Valid
    // while the digest lives.
    std::optional<OrderTotals> totals() const;

    static std::shared_ptr<const OrderDigest> of(const Order &order);

    // What a digest is made of: its own fields, then its lines.
    struct Fields {
        double payable = 0;
        double paid = 0;
        std::int64_t orderMicros = 0;
        std::int64_t modifiedMicros = 0;
        std::optional<std::int64_t> dueMicros;
        std::optional<std::int64_t> billNumber;
        std::optional<std::int64_t> tableNumber;
        TextPool::Id userId = TextPool::shared().emptyId(); // the staff user's id, empty when none
        TextPool::Id customerName = TextPool::shared().emptyId(); // name then last name, empty when none
        bool isDone = false;
        bool orderUtc = false;
        bool dueUtc = false;
        std::optional<OrderTotals> totals; // its lines are not read: the lines are made apart
    };
    static std::shared_ptr<const OrderDigest> make(const Fields &fields, std::span<const Line> lines);

    // Made by make() only (public for the shared pointer's making).
    struct MadeHere {
        explicit MadeHere() = default;
    };
    OrderDigest(MadeHere, const Fields &fields, std::span<const Line> lines, Line *tail);

private:
    enum : std::uint16_t {
        kHasDue = 1, kHasBill = 2, kHasTable = 4, kDone = 8, kOrderUtc = 16, kDueUtc = 32, kHasTotals = 64,
        kHasUser = 128,
    };
    std::optional<std::int64_t> optional(std::uint16_t flag, std::int64_t value) const
    {
        return flags_ & flag ? std::optional<std::int64_t>(value) : std::nullopt;
    }

    double payable_, paid_;
    std::int64_t orderMicros_, modifiedMicros_, dueMicros_, billNumber_, tableNumber_;
    // The totals' own (at is orderMicros_).
    std::int64_t first_, last_;
    std::array<OrderTotals::Shown, 2> shown_;
    double cash_, pos_, card_, cheque_;
    TextPool::Id userId_, userName_, customerName_;
    std::uint32_t lineCount_;
    std::uint16_t flags_;
    const Line *lines_;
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
