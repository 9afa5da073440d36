#pragma once

#include <QString>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "models/date_time.h"
#include "models/encoded_order.h"
#include "models/payment.h"
#include "models/text_pool.h"

class Order;

// What the analytics figures take of an order, summed once: its date, the earliest and
// latest of it and its payments' dates, the lines' gross, discounts and tax, the
// payments by method, the staff user's name, and for each line its ranking key (the
// item id, or the name when there is none), quantity and amount after its discount.
// The order's digest keeps them (OrderDigest::totals), so that the figures of a box just
// opened are taken without reading any order's bytes again. Texts are UTF-8, kept in
// the run's text pool (TextPool::shared); the lines are the digest's own, valid while
// the digest lives.
//
// Made from an Order and from an order read from its stored bytes (EncodedOrder) by
// the same sums (OrderSumming::sum) in the same order, so both give the same bits.
struct OrderTotals {
    struct Line {
        double quantity = 0;
        double amount = 0; // quantity × sale less the line's discount
        TextPool::Id key = 0;  // its ranking key
        TextPool::Id name = 0; // the item name
    };

    std::int64_t at = 0; // the order date
    std::int64_t first = 0;
    std::int64_t last = 0;
    double gross = 0, discounts = 0, tax = 0, cash = 0, pos = 0, card = 0, cheque = 0;
    bool hasUser = false;
    TextPool::Id userName = 0; // with hasUser
    std::span<const Line> lines;

    // The staff user's name; none without a user.
    std::optional<std::string_view> user() const
    {
        if (!hasUser)
            return std::nullopt;
        return TextPool::shared().text(userName);
    }
    std::string_view key(std::size_t line) const { return TextPool::shared().text(lines[line].key); }

    bool operator==(const OrderTotals &o) const
    {
        const auto lineEq = [](const Line &a, const Line &b) {
            return a.quantity == b.quantity && a.amount == b.amount && a.key == b.key;
        };
        return at == o.at && first == o.first && last == o.last && gross == o.gross && discounts == o.discounts
               && tax == o.tax && cash == o.cash && pos == o.pos && card == o.card && cheque == o.cheque
               && hasUser == o.hasUser && (!hasUser || userName == o.userName)
               && std::equal(lines.begin(), lines.end(), o.lines.begin(), o.lines.end(), lineEq);
    }
};

namespace OrderSumming {

// The same for an order's payments and for those read from its bytes.
inline bool isMethod(const std::optional<QString> &method, const QString &want) { return method == want; }
inline bool isMethod(const std::optional<std::string_view> &method, const QString &want)
{
    // The methods are ASCII: equal as Latin-1 only when the bytes are the same.
    return method && want == QLatin1StringView(method->data(), qsizetype(method->size()));
}
inline std::int64_t deliveryOf(const Payment &p) { return DateTimes::micros(p.deliveryDate); }
inline std::int64_t deliveryOf(const EncodedOrder::Payment &p) { return p.deliveryMicros; }

template <class Payments>
double methodSum(const Payments &payments, const QString &method)
{
    double total = 0;
    for (const auto &p : payments)
        if (isMethod(p.method, method))
            total += p.amount;
    return total;
}

// Sets `to`'s dates and sums (members at, first, last, gross, discounts, tax, cash, pos,
// card, cheque) from an order's date, lines and payments, and calls addLine(line,
// quantity, amount) for each line in turn. The sums are Order::itemsSum, itemsDiscount,
// itemsTax and the method sums, added in their order, so that an Order and its stored
// bytes give the same bits.
template <class To, class Lines, class Payments, class AddLine>
void sum(To &to, std::int64_t at, const Lines &items, const Payments &payments, AddLine addLine)
{
    to.at = to.first = to.last = at;
    for (const auto &p : payments) {
        to.first = std::min(to.first, deliveryOf(p));
        to.last = std::max(to.last, deliveryOf(p));
    }
    double gross = 0, itemsDiscount = 0, tax = 0;
    for (const auto &line : items)
        gross += line.sale * line.quantity;
    for (const auto &line : items)
        itemsDiscount += (line.discount.value_or(0) * 0.01) * (line.quantity * line.sale);
    for (const auto &line : items)
        tax += (line.tax.value_or(0) * 0.01) * (line.quantity * line.sale);
    to.gross = gross;
    to.discounts = methodSum(payments, PayMethod::discount) + itemsDiscount;
    to.tax = tax;
    to.cash = methodSum(payments, PayMethod::cash);
    to.pos = methodSum(payments, PayMethod::atm);
    to.card = methodSum(payments, PayMethod::card);
    to.cheque = methodSum(payments, PayMethod::cheque);
    for (const auto &line : items) {
        const double lineGross = line.quantity * line.sale;
        addLine(line, line.quantity, lineGross - line.discount.value_or(0.0) * 0.01 * lineGross);
    }
}

} // namespace OrderSumming
