#pragma once

#include <QString>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "constants/money_rule.h"
#include "models/date_time.h"
#include "models/encoded_order.h"
#include "models/payment.h"
#include "models/text_pool.h"

class Order;

// What the analytics figures take of an order, summed once: its date, the earliest and
// latest of it and its payments' dates, its figures as shown (OrderSumming::figures: the
// lines' sum, the discounts, the tax and the rounding), the payments by method, the staff
// user's name, and for each line its ranking key (RankingKey, models/ranking_key.h), quantity and figure after
// its discount. The figures are kept in both units
// (MoneyRule::Unit), as a box's digests are made before the shop's currency is known.
// The order's digest keeps them (OrderDigest::totals), so that the figures of a box just
// opened are taken without reading any order's bytes again. Texts are UTF-8, kept in
// the run's text pool (TextPool::shared); the lines are the digest's own, valid while
// the digest lives.
//
// Made from an Order and from an order read from its stored bytes (EncodedOrder) by
// the same sums (OrderSumming::sum) in the same order, so both give the same bits.
struct OrderTotals {
    // A figure in each unit, by MoneyRule::Unit.
    using ByUnit = std::array<double, 2>;
    static std::size_t indexOf(MoneyRule::Unit unit) { return unit == MoneyRule::Unit::whole ? 0 : 1; }

    struct Line {
        double quantity = 0;
        ByUnit amount{}; // the line's figure less its discount (MoneyRule::line)
        TextPool::Id key = 0;  // its ranking key
        TextPool::Id name = 0; // the item name
    };
    // The order's figures that the analytics add, in one unit: the lines' sum, the
    // discounts (the lines' and the discount payments), the tax and the rounding.
    struct Shown {
        double sum = 0, discounts = 0, tax = 0, rounding = 0;
        bool operator==(const Shown &) const = default;
    };

    std::int64_t at = 0; // the order date
    std::int64_t first = 0;
    std::int64_t last = 0;
    std::array<Shown, 2> shown{}; // by unit (indexOf)
    double cash = 0, pos = 0, card = 0, cheque = 0;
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
        return at == o.at && first == o.first && last == o.last && shown == o.shown && cash == o.cash && pos == o.pos && card == o.card && cheque == o.cheque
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

template <class Payments>
double paymentsSum(const Payments &payments)
{
    double total = 0;
    for (const auto &p : payments)
        total += p.amount;
    return total;
}

// An order's figures as every view shows them, each a figure of `unit` (MoneyRule), so
// that they add up as a reader adds them: sum − paid − discount + tax + rounding = owed.
// The sum, the lines' discounts and the tax add the lines' figures (MoneyRule::line of
// each line's sale, quantity, discount and tax); paid is every payment but those of the
// discount kind, which count once, in the discount with the lines' discounts; owed is
// what is still owed, MoneyRule::owed of the amounts as stored (Order::payable's sums in
// their order), so that paying the figure shown settles and an order settled before
// stays settled; rounding is what the lines' figures differ by from it. cash, atm and
// card are parts of paid. Made alike from an Order, the order editor's lines and payments
// and an order read from its stored bytes. onLine(line, figures) is called for each line.
struct Figures {
    double sum = 0;
    double paid = 0;
    double cash = 0;
    double atm = 0;
    double card = 0;
    double discount = 0;
    double tax = 0;
    double rounding = 0;
    double owed = 0;
};

template <class Lines, class Payments, class OnLine>
Figures figures(const Lines &items, const Payments &payments, MoneyRule::Unit unit, OnLine onLine)
{
    using MoneyRule::figure;
    Figures f;
    double sum = 0, lineDiscounts = 0, tax = 0;
    for (const auto &line : items) {
        const MoneyRule::Line l =
            MoneyRule::line(line.sale, line.quantity, line.discount.value_or(0), line.tax.value_or(0), unit);
        sum += l.amount;
        lineDiscounts += l.discount;
        tax += l.tax;
        onLine(line, l);
    }
    f.sum = figure(sum, unit);
    f.tax = figure(tax, unit);
    // Order::payable's sums, in its order, so that what is owed is the stored order's.
    double gross = 0, itemsDiscount = 0, itemsTax = 0;
    for (const auto &line : items)
        gross += line.sale * line.quantity;
    for (const auto &line : items)
        itemsDiscount += (line.discount.value_or(0) * 0.01) * (line.quantity * line.sale);
    for (const auto &line : items)
        itemsTax += (line.tax.value_or(0) * 0.01) * (line.quantity * line.sale);
    const double paidAll = paymentsSum(payments);
    const double cash = methodSum(payments, PayMethod::cash);
    const double atm = methodSum(payments, PayMethod::atm);
    const double card = methodSum(payments, PayMethod::card);
    const double discountPaid = methodSum(payments, PayMethod::discount);
    f.cash = figure(cash, unit);
    f.atm = figure(atm, unit);
    f.card = figure(card, unit);
    const double rest = paidAll - discountPaid - cash - atm - card;
    f.paid = figure(f.cash + f.atm + f.card + figure(rest, unit), unit);
    // A payment of the discount kind is counted once: in the discount, not in paid.
    f.discount = figure(lineDiscounts + figure(paidAll, unit) - f.paid, unit);
    const double payable = gross - paidAll - itemsDiscount + itemsTax;
    f.owed = MoneyRule::owed(payable + paidAll, paidAll, unit);
    f.rounding = figure(f.owed - (f.sum - f.paid - f.discount + f.tax), unit);
    return f;
}

// Sets `to`'s dates and sums (members at, first, last, shown, cash, pos, card, cheque)
// from an order's date, lines and payments, and calls addLine(line, quantity, amounts)
// for each line in turn, amounts its figure less its discount in each unit. The figures
// are figures() in each unit, the payments' sums Order's method sums, added in their
// order, so that an Order and its stored bytes give the same bits.
template <class To, class Lines, class Payments, class AddLine>
void sum(To &to, std::int64_t at, const Lines &items, const Payments &payments, AddLine addLine)
{
    to.at = to.first = to.last = at;
    for (const auto &p : payments) {
        to.first = std::min(to.first, deliveryOf(p));
        to.last = std::max(to.last, deliveryOf(p));
    }
    QVarLengthArray<OrderTotals::ByUnit, 16> amounts(items.size());
    for (const MoneyRule::Unit unit : {MoneyRule::Unit::whole, MoneyRule::Unit::hundredths}) {
        const std::size_t u = OrderTotals::indexOf(unit);
        qsizetype i = 0;
        const Figures f = figures(items, payments, unit, [&](const auto &, const MoneyRule::Line &l) {
            amounts[i++][u] = l.amount - l.discount;
        });
        to.shown[u] = {f.sum, f.discount, f.tax, f.rounding};
    }
    to.cash = methodSum(payments, PayMethod::cash);
    to.pos = methodSum(payments, PayMethod::atm);
    to.card = methodSum(payments, PayMethod::card);
    to.cheque = methodSum(payments, PayMethod::cheque);
    qsizetype i = 0;
    for (const auto &line : items)
        addLine(line, line.quantity, amounts[i++]);
}

} // namespace OrderSumming
