#pragma once

#include <QString>

// The one rule for the figure a person reads, is offered, pays and sees printed.
//
// Rials and tomans are counted whole; every other currency in hundredths. An amount is
// rounded to that unit half away from zero (41,737.5 rials read 41,738; 41,737.4 read
// 41,737). The amounts themselves stay stored as typed: only what is shown, offered,
// printed and compared for "settled" goes through here.
//
// What is still owed is the rounded figure due less the rounded payments, so paying the
// figure shown settles, and a residue smaller than the smallest figure shown never leaves
// a record open or overpaid:
//
//   const double left = MoneyRule::owed(order.payable() + order.paidSum(), order.paidSum());
//   left == 0  -> settled;  left > 0 -> owed;  left < 0 -> overpaid
//
// A null currency is the shop's current one (utils::currentCurrency).
namespace MoneyRule {

// Whether amounts of this currency are counted whole (rial, toman; their codes too).
bool isWhole(const QString &currency = QString());

// The two units a figure is counted in: whole (rials, tomans) or hundredths (the others).
// Records summed ahead of the currency being known (a box's digests) keep their figures
// in both.
enum class Unit { whole, hundredths };
Unit unitOf(const QString &currency = QString());

// The smallest figure shown: 1 for whole currencies, 0.01 for the others.
double unit(const QString &currency = QString());

// `amount` rounded to the currency's unit, half away from zero; never -0. A value that is
// not finite comes back as it is.
double figure(double amount, const QString &currency = QString());
double figure(double amount, Unit unit);

// What is still owed of `due` after `paid`: figure(due) - figure(paid), itself a figure
// (no floating-point residue). 0 is settled.
double owed(double due, double paid, const QString &currency = QString());
double owed(double due, double paid, Unit unit);

// Whether `due` less `paid` is settled: owed(...) == 0.
bool settles(double due, double paid, const QString &currency = QString());

// One line of an order or a bill as every view shows it, each a figure, so that its rows
// multiply and add as a reader checks them:
//   unitPrice  the price of one unit, figure(price);
//   amount     unitPrice × quantity, figure of that product;
//   discount   what the discount percent takes off the amount: amount − figure(amount less
//              the percent), so 45,000 at 7.25% reads 3,262 off and 41,738 due;
//   tax        the tax percent of the amount (before the discount), figure;
//   due        amount − discount + tax.
// A record's totals add its lines' figures; what they then differ by from the figure the
// record owes (worked out from its amounts as stored) is shown as a rounding row.
struct Line {
    double unitPrice = 0;
    double amount = 0;
    double discount = 0;
    double tax = 0;
    double due = 0;
};
Line line(double price, double quantity, double discountPercent, double taxPercent,
          const QString &currency = QString());
Line line(double price, double quantity, double discountPercent, double taxPercent, Unit unit);

// The figure as text: grouped, Persian digits; whole currencies without decimals, the
// others with two ("۴۱,۷۳۸", "۲.۷۵").
QString text(double amount, const QString &currency = QString());

} // namespace MoneyRule
