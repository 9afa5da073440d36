#pragma once

#include "models/user.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

#include "models/invoice_print_model.h"
#include "models/item.h"
#include "models/purchase.h"

// The invoice's rules that do not depend on drawing: paper choice, templates, fonts,
// sizes and colours taken from the invoice print settings, and the merging of lines.
namespace InvoiceRules {

enum class Paper { a4, a5, roll80, roll72, roll57 };
enum class Template { classic, minimal, modern, retail, official };

// "pA4", "pA5", "p72mm", "p57mm" by exact comparison; anything else is the 80 mm roll.
Paper paperOf(const QString &pageSize);
bool isRoll(Paper paper);
double rollScale(Paper paper);            // 1, 0.85, 0.7; 1 on A4 and A5
double paperWidth(Paper paper);           // portrait width in points
double paperHeight(Paper paper);          // portrait height in points; 0 for the rolls
Template templateOf(const QString &name); // unknown names are classic

// Font keys: the selected key, the files of its regular and bold faces.
QString selectedFontKey(const QString &fontFamily);
QString regularFontName(const QString &fontFamily);
QString boldFontName(const QString &fontFamily);

// base × scale × clamp(fontSize / 12, 0.5, 2).
double scaledFontSize(double base, double scale, double fontSize);

// A stored ARGB number as a colour; `opaque` drops the alpha, as fills and lines are painted.
QColor argb(std::int64_t value, bool opaque = false);
// The automatic rule: the background blended over white, black above a luma of 0.55.
QColor resolveTextColor(const InvoicePrintModel &s, std::optional<std::int64_t> own, std::int64_t background);

std::optional<std::int64_t> headerSurface(const InvoicePrintModel &s); // opaque header colour only
std::optional<std::int64_t> footerSurface(const InvoicePrintModel &s);
std::int64_t tableHeaderColor(const InvoicePrintModel &s);
QColor headerFontColor(const InvoicePrintModel &s);
QColor bodyFontColor(const InvoicePrintModel &s);
QColor tableHeaderFontColor(const InvoicePrintModel &s);
QColor footerFontColor(const InvoicePrintModel &s);
QColor borderColor(const InvoicePrintModel &s); // painted opaque: the default 0 is black
std::int64_t infoRowShade(const InvoicePrintModel &s);

// Whether two lines read the same wherever a line is listed: the same ware or item id (or
// none on both) and serial, the same name (blanks around it aside), and the same price,
// sale, cost, isCost, discount, tax and unit. A line renamed for one order ("چای بدون شکر")
// is not the item's plain line. Only such lines are ever merged, on paper and in an editor.
bool readSame(const Purchase &a, const Purchase &b);
// The same rule for two lines of an order, each read as the order's bill lists it: the
// order editor's tap and quick add only ever raise a line that every paper would print as
// one with the line added.
bool readSame(const Item &a, const Item &b);

// Lines that read the same become one line: their quantities add up and their descriptions
// are joined by "، ". Order of first appearance is kept. (A paper lists them through
// InvoiceFigures, which also keeps each row's figures the sum of its lines'.)
QList<Purchase> mergePurchases(const QList<Purchase> &lines);
// Adds `line`, which reads the same, to `merged`: its quantity, and its description when
// not empty and not in the merged one already.
void join(Purchase &merged, const Purchase &line);

// The customer as an invoice names them: the full name, and the nickname in brackets only
// when there is one.
QString customerName(const User &customer);
// The counterparty's first phone as its own list shows it: a staff user's mobile number
// with the leading "0" its record is kept without, a customer's as typed. Latin digits.
QString shownPhone(const User &counterparty);
// The customer's phones in Persian digits, each left to right, joined by " - ".
QString customerPhones(const User &customer);

} // namespace InvoiceRules
