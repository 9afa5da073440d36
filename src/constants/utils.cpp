/*
 * Formats figures, reads typed numbers, and does small file, date and navigation chores. For
 * finite values addSeparator and showNumber build a Latin text, group it and turn its digits
 * Persian as the last step; stringToDouble goes the other way, through toLatinDigits. The file
 * helpers give an empty optional or false on failure instead of throwing, while the date pickers
 * throw on an empty list. The one thing remembered between calls is the currency source, which
 * addSeparator reaches through currentCurrency when it gets a null code.
 */
#include "constants/utils.h"

#include "constants/money_rule.h"

#include "constants/bidi_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "constants/error_handler.h"
#include "constants/extensions.h"
#include "services/user_permission.h"

namespace utils {

namespace {

QString (*gCurrencySource)() = nullptr;

// "#,##0.00" with ',' between groups and '.' before two decimals.
QString groupedTwoDecimals(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-∞") : QStringLiteral("∞");
    QString fixed = QString::number(value, 'f', 2);
    // The sign is taken off before the zero test and the grouping: -0.004 becomes "-0.00", then
    // "0.00", and is shown unsigned.
    bool negative = fixed.startsWith(QLatin1Char('-'));
    if (negative)
        fixed.remove(0, 1);
    // A value that rounds to zero is shown without a sign.
    if (negative && fixed == QLatin1String("0.00"))
        negative = false;
    const qsizetype point = fixed.indexOf(QLatin1Char('.'));
    return (negative ? QStringLiteral("-") : QString()) + groupThousands(fixed.left(point)) + fixed.mid(point);
}

// Takes an optional leading minus, digits and at most one point. Only the digit count is checked
// at the end, so "5." and ".5" pass while "-" and "." fail.
bool isDecimalNumber(const QString &s)
{
    qsizetype i = 0;
    if (i < s.size() && s.at(i) == QLatin1Char('-'))
        ++i;
    int digits = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            ++digits;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digits > 0;
}

} // namespace

QString groupThousands(const QString &digits)
{
    // A leading sign stays in front of the groups ("-500", not "-,500").
    const qsizetype start = !digits.isEmpty() && (digits.front() == u'-' || digits.front() == u'+') ? 1 : 0;
    const qsizetype count = digits.size() - start;
    QString out;
    out.reserve(digits.size() + count / 3);
    out.append(digits.left(start));
    for (qsizetype i = 0; i < count; ++i) {
        // A comma goes in where the digits still to come are a multiple of three: with "1234567"
        // before i = 1 (six left) and i = 4 (three left). The i > 0 test keeps "123456" from
        // starting with a comma.
        if (i > 0 && (count - i) % 3 == 0)
            out.append(QLatin1Char(','));
        out.append(digits.at(start + i));
    }
    return out;
}

// The match is exact and case-sensitive: "irr" is not a whole currency and would be shown with two
// decimals.
bool isWholeCurrency(const QString &currencyCode)
{
    return currencyCode == QLatin1String("IRT") || currencyCode == QLatin1String("IRR")
        || currencyCode == QStringLiteral("ریال") || currencyCode == QStringLiteral("تومان");
}

QString addSeparator(double value, const QString &currencyCode, bool showDecimal)
{
    // Only a null code means the current currency; an empty but non-null one is used as it is and
    // matches no whole currency.
    const QString code = currencyCode.isNull() ? currentCurrency() : currencyCode;
    // NaN and infinities must leave here: their text has no point, and the cut at the point
    // further down would empty it.
    if (!std::isfinite(value) || !(isWholeCurrency(code) || !showDecimal))
        return toPersianDigits(groupedTwoDecimals(value));
    // Whole: one rounding, the half away from zero, as MoneyRule::figure rounds (no "-0").
    const double whole = MoneyRule::figure(value, MoneyRule::Unit::whole);
    QString text = groupedTwoDecimals(whole);
    // The value is already whole, so only ".00" is cut: 1234.5 was rounded to 1235, grouped as
    // "1,235.00" and ends as "1,235".
    text.truncate(text.indexOf(QLatin1Char('.')));
    return toPersianDigits(text);
}

QString showNumber(double value, int decimals)
{
    if (std::isnan(value) || std::isinf(value))
        return toPersianDigits(NumFormatting::withoutTrailingZeros(value));
    // Out-of-range precision is pulled into 0 to 9, so 12 asks for nine decimals and -1 for none.
    decimals = std::clamp(decimals, 0, 9);
    QString fixed = QString::number(value, 'f', decimals);
    bool negative = fixed.startsWith(QLatin1Char('-'));
    if (negative)
        fixed.remove(0, 1);
    // With zero decimals there is no point, so the fraction stays empty and the zero trimming
    // below can't touch the whole part: 100 stays 100.
    const qsizetype point = fixed.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? fixed : fixed.left(point);
    QString fraction = point < 0 ? QString() : fixed.mid(point + 1);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // A value that rounds to zero is shown without a sign.
    if (whole == QLatin1String("0") && fraction.isEmpty())
        negative = false;
    QString out = (negative ? QStringLiteral("-") : QString()) + groupThousands(whole);
    if (!fraction.isEmpty())
        out += QLatin1Char('.') + fraction;
    return toPersianDigits(out);
}

QString showCount(qint64 value) { return toPersianDigits(NumFormatting::withoutTrailingZeros(value)); }

QString listSeparator() { return QStringLiteral("\u060C "); }

QString fieldNumber(double value) { return showNumber(value, 6); }

double roundQuantity(double value)
{
    // From 1e12 on, neighbouring doubles lie about 0.0001 apart, coarser than the sixth decimal,
    // so rounding there has nothing to gain. NaN and infinities also come back unchanged.
    if (!std::isfinite(value) || std::fabs(value) >= 1e12)
        return value;
    const double r = std::round(value * 1e6) / 1e6;
    return r == 0 ? 0.0 : r; // no "-0"
}

QString imageNameFilter() { return QStringLiteral("تصاویر (*.png *.jpg *.jpeg *.webp *.bmp *.gif)"); }

QString showPhones(const QStringList &phones, const QString &separator)
{
    QStringList shown;
    for (const QString &phone : phones)
        if (!phone.trimmed().isEmpty())
            shown << QChar(0x2066) + toPersianDigits(phone.trimmed()) + QChar(0x2069);
    return shown.join(separator);
}

QString toPersianDigits(const QString &text)
{
    QString out = text;
    int open = 0;     // isolates open at this point
    int verbatim = 0; // the depth of the left-to-right isolate we are in (a path), or 0
    // One pass over the text, with `open` counting nested isolates. The outermost left-to-right
    // isolate stores its depth in `verbatim`: if it opens at depth 1 and holds another isolate,
    // the inner end mark arrives at depth 2 and changes nothing, and conversion resumes only after
    // the mark that closes depth 1.
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= 0x2066 && u <= 0x2068) {
            ++open;
            if (u == 0x2066 && verbatim == 0)
                verbatim = open;
        } else if (u == 0x2069) {
            if (open == verbatim)
                verbatim = 0;
            // A stray end mark must not push the depth below zero, or the isolates after it would
            // be counted wrongly.
            open = std::max(0, open - 1);
        } else if (verbatim == 0 && u >= u'0' && u <= u'9') {
            c = QChar(char16_t(0x06F0 + (u - u'0')));
        }
    }
    return out;
}

QString verbatim(const QString &text) { return BidiText::path(text); }

QString toLatinDigits(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(char16_t(u'0' + (u - 0x06F0)));
        else if (u >= 0x0660 && u <= 0x0669)
            c = QChar(char16_t(u'0' + (u - 0x0660)));
    }
    return out;
}

bool isSafeWebAddress(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

std::optional<double> stringToDouble(const QString &text)
{
    // Only a text of no characters counts as 0. Blanks or a currency word alone leave `kept`
    // empty, which fails the number test and gives no value.
    if (text.isEmpty())
        return 0.0;
    const QString latin = toLatinDigits(text);
    QString kept;
    kept.reserve(latin.size());
    // For example "۱٬۲۵۰/۵" becomes "1250.5": the thousands sign is dropped and the slash turns
    // into a point. A comma is dropped too, so "1,5" reads as 15.
    for (const QChar c : latin) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('-'))
            kept.append(c);
        else if (c == QChar(0x066B) || c == QLatin1Char('/')) // the Persian keyboard's decimal signs
            kept.append(QLatin1Char('.'));
        else if (c == QChar(0x2212)) // the minus sign
            kept.append(QLatin1Char('-'));
    }
    if (!isDecimalNumber(kept))
        return std::nullopt;
    bool ok = false;
    const double value = kept.toDouble(&ok);
    // A run of several hundred digits has the shape of a number but overflows a double, and gives
    // no value.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double stringToDoubleOr(const QString &text, double fallback)
{
    return stringToDouble(text).value_or(fallback);
}

ScreenType screenType(double width)
{
    if (width < 500)
        return ScreenType::mobile;
    if (width < 1000)
        return ScreenType::tablet;
    return ScreenType::desktop;
}

QString currentCurrency()
{
    if (gCurrencySource)
        return gCurrencySource();
    return QStringLiteral("ریال");
}

// The source is asked again at each currentCurrency call, so a changed currency shows without
// setting it anew. Setting null brings back the rial.
void setCurrentCurrencySource(QString (*source)()) { gCurrencySource = source; }

std::optional<QString> getFileName(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return p;
    return p.mid(slash + 1);
}

namespace {

// Whether two files hold the same bytes (the same file counts too).
bool sameFileContent(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    // A missing file has an empty canonical path, so two missing files must not pass as the same
    // one.
    if (fa.canonicalFilePath() == fb.canonicalFilePath() && !fa.canonicalFilePath().isEmpty())
        return true;
    // Equal sizes are needed by the loop below, which tests only the first file for its end.
    if (fa.size() != fb.size())
        return false;
    QFile x(a), y(b);
    if (!x.open(QIODevice::ReadOnly) || !y.open(QIODevice::ReadOnly))
        return false;
    while (!x.atEnd()) {
        // Compared in blocks of 65536 bytes, so a large picture is never held whole in memory.
        if (x.read(1 << 16) != y.read(1 << 16))
            return false;
    }
    return true;
}

} // namespace

std::optional<QString> saveImage(const std::optional<QString> &sourcePath, const QString &targetFolder)
{
    if (!sourcePath)
        return std::nullopt;
    QString target = QDir(targetFolder).filePath(getFileName(*sourcePath).value_or(QStringLiteral("none")));
    // A file of that name is reused only when it holds the same picture; another picture
    // of the same name gets a numbered name ("cake-2.jpg") instead of being shadowed.
    for (int n = 2; QFileInfo::exists(target); ++n) {
        // The loop ends at the first name that is free or already holds this picture, trying
        // "cake.jpg", "cake-2.jpg", "cake-3.jpg" in turn.
        if (sameFileContent(*sourcePath, target))
            return target;
        // Each round starts from the source's own name, not from the last target, so the third try
        // is "cake-3.jpg" and not "cake-2-3.jpg". Only the last suffix is split off: "a.b.jpg"
        // gives "a.b-2.jpg".
        const QFileInfo info(QDir(targetFolder).filePath(getFileName(*sourcePath).value_or(QStringLiteral("none"))));
        const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
        target = QDir(targetFolder).filePath(info.completeBaseName() + QStringLiteral("-%1").arg(n) + suffix);
    }
    QFile source(*sourcePath);
    // QFile::copy doesn't overwrite, so it relies on the loop having found a free name.
    if (!source.copy(target)) {
        ErrorHandler::errorManger(nullptr, source.errorString(),
                                  {.errorText = QStringLiteral("خطا در کپی کردن تصویر در مسیر جدید"),
                                   .route = QStringLiteral("util saveImage function error ")});
        return std::nullopt;
    }
    return target;
}

bool deleteImageFile(const std::optional<QString> &path)
{
    // A missing file or a folder gives false without a log entry; only a failed removal is logged.
    if (!path || !QFileInfo(*path).isFile())
        return false;
    QFile file(*path);
    if (!file.remove()) {
        ErrorHandler::errorManger(nullptr, file.errorString(),
                                  {.errorText = QStringLiteral("خطا در حذف تصویر از حافظه")});
        return false;
    }
    QTextStream(stdout) << "File deleted successfully" << Qt::endl;
    return true;
}

namespace {

// The first date-time that no later one beats; `better` compares instants.
template <class Better>
QDateTime pickDate(const QList<QDateTime> &dates, const char *what, Better better)
{
    if (dates.isEmpty())
        throw std::out_of_range(std::string(what) + ": empty list");
    QDateTime best = dates.first();
    for (qsizetype i = 1; i < dates.size(); ++i) {
        // Epoch milliseconds leave the time zone out: 12:00 at +03:30 and 08:30 UTC are equal, and
        // with the strict comparisons passed in, the earlier list entry stays.
        if (better(dates.at(i).toMSecsSinceEpoch(), best.toMSecsSinceEpoch()))
            best = dates.at(i);
    }
    return best;
}

} // namespace

QDateTime findMaxDate(const QList<QDateTime> &dates)
{
    return pickDate(dates, "findMaxDate", [](qint64 a, qint64 b) { return a > b; });
}

QDateTime findMinDate(const QList<QDateTime> &dates)
{
    return pickDate(dates, "findMinDate", [](qint64 a, qint64 b) { return a < b; });
}

// The cache folder holds copy 0 ("0 shop_logo.png") and the current numbered copy. A
// new pick replaces the current copy n by copy n + 1, so each pick gets a file name
// the pick before it did not use (views that cache images by path see the change).
std::optional<QString> keepPickedFile(const QString &pickedPath, const QString &cacheFolder)
{
    auto copyName = [&](int n) { return QDir(cacheFolder).filePath(QString::number(n) + QStringLiteral(" shop_logo.png")); };
    auto fail = [](const QString &why) -> std::optional<QString> {
        QTextStream(stdout) << "file picker error:::::: " << why << Qt::endl;
        return std::nullopt;
    };
    if (!QDir().mkpath(cacheFolder))
        return fail(QStringLiteral("cannot create ") + cacheFolder);
    // Copy 0 marks a folder already set up. The first pick writes both copy 0 and copy 1; later
    // picks leave copy 0 as it is and move only the numbered one.
    if (!QFileInfo::exists(copyName(0))) {
        if (!QFile::copy(pickedPath, copyName(0)))
            return fail(QStringLiteral("cannot copy ") + pickedPath);
        // QFile::copy fails on an existing target, so a leftover copy 1 is removed first. The
        // result is ignored because usually there is none.
        QFile::remove(copyName(1));
        if (!QFile::copy(pickedPath, copyName(1)))
            return fail(QStringLiteral("cannot copy ") + pickedPath);
        return copyName(1);
    }
    int n = 1000;
    // The lowest number found is the current copy. On the second pick copy 1 is found, deleted and
    // followed by copy 2; on the third, 1 is absent, 2 is found and 3 is written.
    for (int i = 1; i <= 1000; ++i) {
        if (QFileInfo::exists(copyName(i))) {
            n = i;
            break;
        }
    }
    if (!QFile::remove(copyName(n)))
        return fail(QStringLiteral("cannot delete ") + copyName(n));
    // A leftover file under the next number would make the copy below fail.
    QFile::remove(copyName(n + 1));
    if (!QFile::copy(pickedPath, copyName(n + 1)))
        return fail(QStringLiteral("cannot copy ") + pickedPath);
    return copyName(n + 1);
}

bool goTo(QObject *context, const QString &route, const QVariant &arguments, Navigator::ResultCallback onResult)
{
    Navigator *navigator = GlobalTask::navigator();
    // The navigator is tested first, so without one the permission check, and the dialog it may
    // show, is not run.
    if (!navigator || !UserTools::userPermission(context, route, true)) {
        if (onResult)
            onResult(std::nullopt);
        return false;
    }
    // The callback is handed over to the navigator here and must not be used in this function
    // afterwards.
    navigator->pushNamed(route, arguments, std::move(onResult));
    return true;
}

void popFunction(QObject *)
{
    if (Navigator *navigator = GlobalTask::navigator(); navigator && navigator->canPop())
        navigator->pop();
}

void reSizeImage() {}

} // namespace utils
