#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

#include "constants/enums.h"
#include "constants/global_task.h"

// The program's common helpers: money formatting, reading typed numbers, digit
// conversion, the window's size class and small file helpers. Widget-bound helpers
// (snack bars, guarded navigation, the divider) are in constants/utils_ui.h.
namespace utils {

// Formats an amount with thousands separators and Persian digits: two decimals
// ("#,##0.00" with ',' and '.'), or no decimals for rial and toman ("IRT", "IRR",
// "ریال", "تومان") or when showDecimal is false. A whole figure is rounded half away
// from zero, as MoneyRule::figure rounds (1234.5 in toman gives ۱,۲۳۵, 1234.4 gives
// ۱,۲۳۴, -0.4 gives ۰), so a figure reads the same in every list and paper. A null
// currencyCode means the current shop currency (see currentCurrency).
QString addSeparator(double value, const QString &currencyCode = QString(), bool showDecimal = true);

// A figure as the user reads it: Persian digits, ',' between groups of three, at most
// `decimals` fraction digits with trailing zeros dropped, so floating-point noise and a
// needless ".0" never show (19.400000000000002 -> ۱۹.۴, 5000.0 -> ۵,۰۰۰, 0.2 -> ۰.۲,
// -0.0001 -> ۰). Quantities, weights, percentages and counts are shown through it.
QString showNumber(double value, int decimals = 3);

// A count or another whole number: Persian digits with ',' between groups ("۱,۲۰۰").
QString showCount(qint64 value);

// What stands between two parts of one line ("۳ مورد، ۳,۶۰۰,۰۰۰ ریال"): the Persian
// comma and a blank. A middle dot beside Persian digits reads as a zero ("۰").
QString listSeparator();

// The text a number field starts with: showNumber with up to six decimals, so editing a
// record and saving it again keeps what was stored (a demand of 0.0005 stays).
QString fieldNumber(double value);

// A stock quantity after a move, freed from the drift of adding decimals (20 less 0.2
// less 0.2 ... is kept as 19.4, not 19.400000000000002): rounded to six decimals.
double roundQuantity(double value);

// Phone numbers as the user reads them: the non-blank ones joined by `separator`, each
// in Persian digits and kept left to right inside a Persian line (a Unicode isolate),
// so "0912 123 4567" never reads backwards. The empty text when there is none.
QString showPhones(const QStringList &phones, const QString &separator = QStringLiteral(" - "));

// The picture filter of the file pickers: "تصاویر (*.png *.jpg ...)".
QString imageNameFilter();

// Puts ',' between groups of three digits of a run of digits ("1234567" -> "1,234,567");
// a leading sign stays in front ("-1500" -> "-1,500").
QString groupThousands(const QString &digits);

// Whether amounts of this currency are shown without decimals.
bool isWholeCurrency(const QString &currencyCode);

// Reads a number typed by the user: Persian and Arabic-Indic digits count as digits, the
// Persian decimal signs '٫' and '/' as '.', the minus sign U+2212 as '-', every character other than a digit, '.' or '-' is dropped (separators, currency
// words), and the rest must be a decimal number. The empty text gives 0. Leftovers
// that are no number ("-", ".", "1.2.3", "1-2") give no value.
std::optional<double> stringToDouble(const QString &text);

// The same, with a fallback for texts that are no number.
double stringToDoubleOr(const QString &text, double fallback);

// Digit conversions: Latin 0-9 to Persian ۰-۹, and Persian or Arabic-Indic digits to
// Latin. Other characters are left alone, and so are the digits inside a left-to-right
// isolate (a path or an address, BidiText::path), whatever isolates it holds.
QString toPersianDigits(const QString &text);

// A text shown as it is inside a Persian one (a path, an address): BidiText::path.
QString verbatim(const QString &text);
QString toLatinDigits(const QString &text);

// Whether an address from outside (a notice's picture or link, the maker's service)
// may be fetched or opened: HTTPS, or plain HTTP only to this machine (tests).
bool isSafeWebAddress(const QUrl &url);

// The size class of a window of the given width in logical pixels: below 500 mobile,
// below 1000 tablet, otherwise desktop.
ScreenType screenType(double width);

// The currency shown beside amounts when no currency is given. Falls back to "ریال"
// until the app-wide user state sets a source.
QString currentCurrency();
void setCurrentCurrencySource(QString (*source)());

// The file name of a path ('\\' counts as '/'): the part after the last '/', the
// empty text for a path ending in '/', the path itself when it has no '/'. None for
// a null or empty path.
std::optional<QString> getFileName(const QString &path);

// Copies an image into a folder, reusing an earlier copy of the same name and content;
// another picture of that name is copied under a numbered name ("cake-2.jpg"). Returns
// the copy's path, or none when there is no source or copying fails (logged).
std::optional<QString> saveImage(const std::optional<QString> &sourcePath, const QString &targetFolder);

// Deletes an image file. True when a file was deleted; a failure is logged.
bool deleteImageFile(const std::optional<QString> &path);

// The latest and the earliest date-time of a list, compared as instants; of equal ones
// the first wins. The list must not be empty (std::out_of_range).
QDateTime findMaxDate(const QList<QDateTime> &dates);
QDateTime findMinDate(const QList<QDateTime> &dates);

// Keeps a private copy of a picked picture in `cacheFolder` under the numbered names
// "<n> shop_logo.png" (see the helper's notes in utils.cpp). Returns the copy's path,
// or none on failure (printed).
std::optional<QString> keepPickedFile(const QString &pickedPath, const QString &cacheFolder);

// Opens a route behind the permission check: asks the check for the route name (the
// access-denied dialog shows on a denial) and, when allowed, pushes the route through
// the installed navigator. Returns false, calling `onResult` with none at once, when
// the check refuses or no navigator is installed. ("goto" is a reserved word in C++.)
bool goTo(QObject *context, const QString &route, const QVariant &arguments = QVariant(),
          Navigator::ResultCallback onResult = {});

// Closes the current route when the navigator can go back.
void popFunction(QObject *context = nullptr);

// Does nothing; kept for the callers that wait for it.
void reSizeImage();

} // namespace utils
