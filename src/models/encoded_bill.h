#pragma once

#include <QString>
#include <QVarLengthArray>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace yurn {
class TypeRegistry;
}

// What the sums of a bill take from it, read straight from the bill's stored bytes
// without decoding the bill (as EncodedOrder does for orders): its date, type, pre-bill
// and returned flags, its lines' ware ids, names, prices, quantities, discounts and
// taxes, its services' amounts, its payments and its user's name. Texts are views into the bytes. The sums are
// Bill's and Purchase's, worked out the same way.
struct EncodedBill {
    struct Line {
        std::optional<std::string_view> wareId;
        std::string_view wareName;
        double price = 0, quantity = 0, discount = 0, tax = 0;
        std::optional<double> sale, cost;
        std::optional<bool> isCost;
        double effectivePrice() const; // as Purchase::effectivePrice
    };
    struct Payment {
        double amount = 0;
        std::optional<std::string_view> method;
    };

    std::int64_t billMicros = 0;
    std::optional<std::string_view> type;
    std::optional<bool> preBill, isReturned;
    std::optional<std::string_view> userName; // none without a user
    QVarLengthArray<Line, 8> purchases;
    QVarLengthArray<Payment, 2> payments;
    QVarLengthArray<double, 2> services; // each service's signed amount (ExpenseItem::signedAmount)

    // Bill::waresSum, servicesSum, discountSum, taxSum and the method sums.
    double waresSum() const;
    double servicesSum() const;
    double discountSum() const;
    double taxSum() const;
    double methodSum(const QString &method) const; // a PayMethod
    double cashSum() const;
    double atmSum() const;
    double cardSum() const;
    double chequeSum() const;
    // Bill::purchasesSum, paymentsSum, billDiscount and paidSum, summed in the same order.
    double purchasesSum() const;
    double paymentsSum() const;
    double billDiscount() const;
    double paidSum() const;

    // Reads a bill's bytes as the box holds them. False when they hold no bill, a bill
    // without a date, or a field read here in a form the bill's own reading would refuse
    // or read otherwise (decode the bill whole then).
    bool read(const std::uint8_t *data, std::size_t size, const yurn::TypeRegistry *registry);

    // The ware name and unit of the bill's line `line`, from the same bytes; false when
    // there is no such line or it holds them in another form.
    struct LineTexts {
        std::string_view wareName, unit;
    };
    static bool lineTexts(const std::uint8_t *data, std::size_t size, const yurn::TypeRegistry *registry, int line,
                          LineTexts &texts);
};
