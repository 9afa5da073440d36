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

// The smallest figure shown: 1 for whole currencies, 0.01 for the others.
double unit(const QString &currency = QString());

// `amount` rounded to the currency's unit, half away from zero; never -0. A value that is
// not finite comes back as it is.
double figure(double amount, const QString &currency = QString());

// What is still owed of `due` after `paid`: figure(due) - figure(paid), itself a figure
// (no floating-point residue). 0 is settled.
double owed(double due, double paid, const QString &currency = QString());

// Whether `due` less `paid` is settled: owed(...) == 0.
bool settles(double due, double paid, const QString &currency = QString());

// The figure as text: grouped, Persian digits; whole currencies without decimals, the
// others with two ("۴۱,۷۳۸", "۲.۷۵").
QString text(double amount, const QString &currency = QString());

} // namespace MoneyRule
