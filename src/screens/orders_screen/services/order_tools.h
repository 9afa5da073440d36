#pragma once

// The rules every part of the order area shares: the next number, the stock an order
// consumes by its lines' recipes, and the search and sort of order lists. Plain data in,
// plain data out: the writes themselves go through StockedSave, so an order and the
// wares it moves are stored together.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "models/item.h"
#include "models/order.h"
#include "models/raw_ware.h"

class OrderTools {
public:
    // The number for a new record: the highest of the stored numbers plus 1 (an absent
    // number counts as 0), or 1 when there is none. Orders and bills number this way.
    static std::int64_t nextNumber(const std::vector<std::optional<std::int64_t>> &storedNumbers);
    // The orders of "order_db" in key order; none while the box is not open.
    static std::vector<std::shared_ptr<Order>> storedOrders();
    // nextNumber over the orders of "order_db".
    static std::int64_t getOrderNumber();
    // Whether a stored order other than `exceptOrderId` carries this number.
    static bool isNumberTaken(std::int64_t number, const QString &exceptOrderId);

    // What the lines consume, per wareId: Σ demand × quantity over every ingredient
    // (an ingredient listed twice counts twice). Free lines consume nothing.
    static QHash<QString, double> consumption(const QList<Item> &lines);

    // The one net change per wareId when the stored lines `oldLines` are replaced by
    // `newLines`: what the old lines consumed comes back, what the new ones consume is
    // taken. Wares whose change is exactly 0 are left out. Deleting an order with
    // return is stockDelta(lines, {}).
    static QHash<QString, double> stockDelta(const QList<Item> &oldLines, const QList<Item> &newLines);

    // The stored wares that a delta touches, as new records with their quantities moved
    // (wareIds missing from "ware_db" are skipped), in the box's key order.
    struct WareChange {
        QString wareId;
        double before = 0;
        double after = 0;
    };
    static QList<WareChange> applyDelta(const QHash<QString, double> &delta);

    // The payable rounded to two decimals, the precision every price and payment field
    // takes (rial and toman too), so sums like 0.1 + 0.2 − 0.3 count as settled while
    // half a rial still owed does not. Whether an order is settled, the remainder shown
    // and the amount a new payment offers all come from this one figure.
    static double roundedPayable(const Order &order);
    static double roundToCurrency(double amount);

    // An amount as the order screens show it: rounded as roundToCurrency, with
    // separators, in Persian digits. Rial and toman show their fraction only where there
    // is one ("۴۱,۷۳۷.۵", "۴۵,۰۰۰"); other currencies always two decimals. Paying what is
    // shown settles the order.
    static QString amount(double value);
    // amount, a space and the shop currency's name.
    static QString money(double amount);
    // A count in Persian digits, at most three decimals, no trailing zeros.
    static QString count(double value);

    // Whether the order is for take-away: its flag, no table or table 0, or its order
    // type names take-away.
    static bool isTakeaway(const Order &order);

    // The rows of an order's totals, each an amount above 0 that makes its remaining
    // amount: the lines' sum, the payments (each kind apart when `byMethod`, else one
    // paid row), the discount (discount payments and the lines' own discounts) and the
    // lines' tax. The sum less the payments and the discount plus the tax is the payable.
    struct TotalRow {
        QString title;
        double amount = 0;
    };
    static QList<TotalRow> totalRows(const Order &order, bool byMethod);

    // What the stored order differs in from the copy an editor opened (`opened`), worded
    // for the person about to save over it: lines added, taken away or changed in count,
    // then the table, the number, the payments, the payable, the description and the
    // staff user. StoredChange::otherDetails() when it differs in nothing of these.
    static QStringList storedChange(const Order &opened, const Order &stored);

    // The sort labels offered by the order lists, in their order; the first is the default.
    static QStringList sortLabels();

    // Keeps the orders whose table number, order number, customer's name followed by the
    // last name, or comma-joined item names contain the query (lower-cased, spaces and Persian digits normalised), then sorts
    // by the label: "تاریخ ثبت", "تاریخ ویرایش", "شماره فاکتور", "شماره میز",
    // "تاریخ تسویه" (newest or highest first, absent keys lowest); any other label keeps
    // the given order.
    static std::vector<std::shared_ptr<Order>> filterList(std::vector<std::shared_ptr<Order>> orders,
                                                          const QString &query, const QString &sortLabel);
};
