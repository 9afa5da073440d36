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

#include "constants/money_rule.h"
#include "models/item.h"
#include "models/order.h"
#include "models/order_totals.h"
#include "models/raw_ware.h"

class OrderEditorState;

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

    // What is still owed of an order as a person reads it (MoneyRule::owed of what was
    // due before the payments, payable + paid, less the payments, every kind of payment
    // counted): whole rials and tomans, hundredths in other currencies. 0 is settled,
    // above 0 owed, below 0 overpaid. The board, the history, its filters and sum, the
    // details, the editor's band and the payment offered all read it, so paying the
    // figure shown settles, and an order a residue under the smallest figure left open
    // before (41,737.4 rials paid 41,737) stays settled.
    static double roundedPayable(const Order &order);
    // The same of an order's unrounded payable and payments (a digest's sums); a null
    // currency is the shop's.
    static double owed(double payable, double paid, const QString &currency = QString());
    // MoneyRule::figure in the shop currency.
    static double roundToCurrency(double amount);

    // An amount as the order screens show it: MoneyRule::text in the shop currency
    // ("۴۱,۷۳۸" in rial and toman, "۲.۷۵" in dollars).
    static QString amount(double value);
    // amount, a space and the shop currency's name.
    static QString money(double amount);
    // A count or a line's quantity as stored (NumFormatting::quantity), Persian digits.
    static QString count(double value);

    // Whether the order is for take-away: its flag, no table or table 0, or its order
    // type names take-away.
    static bool isTakeaway(const Order &order);

    // A line's figures as its card, the papers and the analytics show them: MoneyRule::line
    // of its sale, quantity, discount and tax in the shop currency.
    using LineFigures = MoneyRule::Line;
    static LineFigures lineFigures(const Item &line);

    // An order's totals as shown, each a figure in the shop currency
    // (OrderSumming::figures), so that they add up as a reader adds them:
    // sum − paid − discount + tax + rounding = owed (roundedPayable). The sum, the lines'
    // discounts and the tax add the lines' figures (lineFigures), as their cards show
    // them; rounding is what those differ by from the figure owed.
    using Figures = OrderSumming::Figures;
    static Figures figures(const Order &order);
    static Figures figures(const OrderEditorState &state);

    // The rows of an order's totals, each a figure of figures() that is not 0 (a payment
    // row below 0, cash given back as change, keeps its sign): the lines' sum, the payments (each kind apart when `byMethod`, else one
    // paid row), the discount (discount payments and the lines' own discounts), the
    // lines' tax and the rounding. The sum less the payments and the discount plus the
    // tax and the rounding is the remainder shown.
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
