#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "models/date_time.h"
#include "models/item.h"
#include "models/raw_ware.h"
#include "screens/items_screen/services/item_tools.h"

// The texts the item and raw-ware cards, rows and panels show: prices, stock, dates and
// the labelled rows of the details panels.
namespace ItemTexts {

// The shop's currency as shown after an amount.
QString currencySymbol();
// The amount with separators, a blank and the currency.
QString amount(double value);
// The amount with separators only.
QString bare(double value);

// The price of an item at its active level (a level without price falls back to sale).
double levelPrice(const Item &item);
bool hasDiscount(const Item &item);
// "٪" and the discount without trailing zeros, in Persian digits ("٪۱۲.۵").
QString discountBadge(double discount);

// The item a raw ware shows its price through: the level price, or the cost when that
// is 0; the ware's other levels, level and discount. Never stored.
Item priceItemOf(const RawWare &ware);

// A stock amount with at most three decimals, grouped, in Persian digits ("۱۲",
// "۰.۲۵", "۵,۰۰۰").
QString stockText(double quantity);
// Below the warning level (none counts as 0).
bool isLowStock(double quantity, const std::optional<double> &warning);
// A number without trailing zeros (at most three decimals) in Persian digits.
QString plainNumber(double value);

// A Jalali date with hours and minutes in Persian digits: "۱۴۰۳/۰۱/۰۱ ۱۰:۰۵".
QString dateTime(const DateTime &value);

struct InfoRow {
    QString label;
    QString value;
    bool operator==(const InfoRow &) const = default;
};

// The labelled rows of an item's or a raw ware's details, in order; only the rows whose
// field is switched on (and set, where the row needs it) are included.
QList<InfoRow> itemInfo(const Item &item, const FieldMap &fields);
QList<InfoRow> wareInfo(const RawWare &ware, const FieldMap &fields);

} // namespace ItemTexts
