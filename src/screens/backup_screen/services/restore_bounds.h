#pragma once

#include <QString>

#include "models/bill.h"
#include "models/item.h"
#include "models/note.h"
#include "models/order.h"
#include "models/payment.h"
#include "models/raw_ware.h"
#include "models/user.h"
#include "services/amount_bounds.h"

// The bounds a record read from a backup is held to before a restore stores it: those
// the program's own editors and the order-taker link hold the same fields to (amounts
// within ServerOrderDesk::maxAmount, a line's quantity above 0 and up to
// ServerOrderDesk::maxQuantity, a stock within ±ServerOrderDesk::maxStock, percents from
// 0 to 100, a table and a number as their fields take them, the dates a person picks
// within the date picker's days), every number finite and every total of an order or a
// bill within the amount bound. A hand-edited archive can hold anything; a record
// out of bounds would show "NaN" in the lists and sums, or stop every later backup.
//
//   const QString why = RestoreBounds::refusal(order);   // empty: within bounds
//   if (!why.isEmpty()) skip(RestoreBounds::nameOf(order) + ": " + why);
namespace RestoreBounds {

// The largest table and order or bill numbers the editors take.
inline constexpr double maxTable = AmountBounds::maxTable;
inline constexpr double maxNumber = AmountBounds::maxNumber;

// Why the record breaks its bounds, naming the field (and its line or payment row);
// empty when every field keeps them.
QString refusal(const Order &order);
QString refusal(const Bill &bill);
QString refusal(const Item &item);
QString refusal(const RawWare &ware);
QString refusal(const User &customer);
QString refusal(const Note &note);
QString refusal(const Payment &expense);

// The record as a person finds it: "سفارش شماره ۱۲", "کالای «شیر»", ...
QString nameOf(const Order &order);
QString nameOf(const Bill &bill);
QString nameOf(const Item &item);
QString nameOf(const RawWare &ware);
QString nameOf(const User &customer);
QString nameOf(const Note &note);
QString nameOf(const Payment &expense);

} // namespace RestoreBounds
