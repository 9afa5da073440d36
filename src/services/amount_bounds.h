#pragma once

// The bounds an order's or a bill's amounts keep, on the till, on an order-taker and in
// every editor, so that every figure worked out of them is exact (MoneyRule) and every sum
// of them fits what the program adds in (hundredths of the largest amount):
//   each line's total, |price × quantity| with its tax on top, is at most maxAmount;
//   the record's total, its lines' totals and its charges added without their signs, and
//   its payments' amounts added the same way, are each at most maxAmount;
//   what an order's lines take of one ware (each ingredient's demand × its line's quantity,
//   every line and every entry of that ware added) is at most maxStock, and a ware's stock
//   that the order lowers (or raises) is left within ±maxStock: a stock already beyond
//   that is never moved further out.
// Each check answers why the record is refused, naming the field, its line or its ware
// and the rule: "«جمع نهایی آیتم» سطر ۲ (لاته) پذیرفته نیست؛ ..."; empty when it keeps them.

#include <QList>
#include <QString>

#include "models/bill.h"
#include "models/item.h"
#include "models/payment.h"

namespace AmountBounds {

// The bounds of the till's own fields.
inline constexpr double maxAmount = 1e15;
inline constexpr double maxQuantity = 1000000;
// The largest stock a ware's field holds.
inline constexpr double maxStock = 99999999;
// The largest table number the order editors take.
inline constexpr double maxTable = 1000000;
// The largest order or bill number the number fields take.
inline constexpr double maxNumber = 999999999999.0;

// "«field» where پذیرفته نیست؛ rule" (no `where` when it is empty).
QString refusal(const QString &field, const QString &where, const QString &rule);
// A bound as it is read: grouped, Persian digits.
QString grouped(double bound);
// "سطر ۲ (لاته)": the row, and the name when there is one, in a run of its own.
QString rowLabel(int row, const QString &name);

// |price × quantity| × (1 + tax percent): the most a line's figures reach.
double lineTotal(double price, double quantity, double taxPercent);
// Why a line's total passes the bound; `field` is the editor's name for it.
QString lineRefusal(double price, double quantity, double taxPercent, const QString &where,
                    const QString &field = QStringLiteral("جمع نهایی آیتم"));

// An order's lines (each line's total, then their total) and payments.
QString orderRefusal(const QList<Item> &lines, const QList<Payment> &payments);
// What an order's lines take of each ware.
QString useRefusal(const QList<Item> &lines);
// The stock the order leaves in "ware_db" when its lines go from `before` (the stored
// order's, none for a new one) to `after`. Throws when "ware_db" cannot be read.
QString stockRefusal(const QList<Item> &before, const QList<Item> &after);
// A bill's lines, charges and payments.
QString billRefusal(const Bill &bill);

} // namespace AmountBounds
