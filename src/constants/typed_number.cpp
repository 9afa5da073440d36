#include "constants/typed_number.h"

#include "constants/utils.h"

#include <cmath>
#include <limits>

namespace TypedNumbers {

namespace {

const QChar kSeparator = u',';

// Marks that give text its direction and joiners: invisible, and copied along with
// numbers from other programs.
bool isInvisibleMark(char16_t u)
{
    return u == 0x200C || u == 0x200D || u == 0x200E || u == 0x200F || u == 0x061C || u == 0xFEFF
        || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

QString persian(const QString &latin) { return utils::toPersianDigits(latin); }

// One character of a typed number in its plain form ('0'-'9', '.', '-', ','), an
// invisible mark to leave out, or a character that is no part of a number.
enum class CharKind { kept, invisible, foreign };

CharKind plainChar(QChar c, QChar &out)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        out = c;
    } else if (u >= 0x06F0 && u <= 0x06F9) {
        out = QChar(char16_t(u'0' + (u - 0x06F0)));
    } else if (u >= 0x0660 && u <= 0x0669) {
        out = QChar(char16_t(u'0' + (u - 0x0660)));
    } else if (u == u'.' || u == u'/' || u == 0x066B) {
        out = u'.';
    } else if (u == u'-' || u == 0x2212 || u == 0xFE63 || u == 0xFF0D) {
        out = u'-';
    } else if (u == u',' || u == 0x066C) {
        out = kSeparator;
    } else if (isInvisibleMark(u)) {
        return CharKind::invisible;
    } else {
        return CharKind::foreign;
    }
    return CharKind::kept;
}

QString foreignReason(QChar c, const NumberRules &rules)
{
    QString shown;
    if (c.isSpace())
        shown = QStringLiteral("فاصله");
    else
        shown = QStringLiteral("«") + c + QStringLiteral("»");
    QString allowed = rules.decimals > 0 ? QStringLiteral("فقط رقم و «/» برای اعشار") : QStringLiteral("فقط رقم");
    if (rules.allowsNegative())
        allowed += QStringLiteral(" و «-»");
    return shown + QStringLiteral(" عدد نیست؛ ") + allowed + QStringLiteral(" پذیرفته است");
}

QString misplacedSeparator()
{
    return QStringLiteral("«,» فقط میان هزارگان می‌آید و فیلد خود آن را می‌گذارد؛ برای اعشار «/» بزنید");
}

// A text in plain form, without invisible marks; `cursor` (when given) is moved along.
// Sets `error` and gives a null text on a foreign character.
QString plainForm(const QString &text, const NumberRules &rules, QString &error, int *cursor = nullptr)
{
    QString out;
    out.reserve(text.size());
    int newCursor = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (cursor && i == *cursor)
            newCursor = int(out.size());
        QChar c;
        switch (plainChar(text.at(i), c)) {
        case CharKind::kept:
            out.append(c);
            break;
        case CharKind::invisible:
            break;
        case CharKind::foreign:
            error = foreignReason(text.at(i), rules);
            return QString();
        }
    }
    if (cursor)
        *cursor = *cursor >= text.size() ? int(out.size()) : newCursor;
    return out.isNull() ? QStringLiteral("") : out;
}

// Whether the separators of a whole part stand between groups of three digits.
bool wellGrouped(const QString &whole)
{
    if (!whole.contains(kSeparator))
        return true;
    const QStringList groups = whole.split(kSeparator);
    if (groups.first().isEmpty() || groups.first().size() > 3)
        return false;
    for (qsizetype i = 1; i < groups.size(); ++i)
        if (groups.at(i).size() != 3)
            return false;
    return true;
}

QString tooManyDecimals(const NumberRules &rules)
{
    return QStringLiteral("بیش از ") + utils::showCount(rules.decimals) + QStringLiteral(" رقم اعشار پذیرفته نیست");
}

// The parts of a number in plain form, checked against the rules.
struct Parts {
    bool negative = false;
    QString whole;    // digits only
    bool point = false;
    QString fraction; // digits only
    bool hasDigits() const { return !whole.isEmpty() || !fraction.isEmpty(); }
};

// Splits and checks a plain text. `checkGroups`: separators must stand where they belong;
// otherwise they are dropped.
std::optional<Parts> split(const QString &plain, const NumberRules &rules, bool checkGroups, QString &error)
{
    Parts parts;
    QString body = plain;
    if (body.startsWith(u'-')) {
        parts.negative = true;
        body.remove(0, 1);
    }
    if (body.contains(u'-')) {
        error = QStringLiteral("علامت منفی فقط پیش از عدد می‌آید");
        return std::nullopt;
    }
    if (parts.negative && !rules.allowsNegative()) {
        error = QStringLiteral("عدد منفی پذیرفته نیست؛ ") + belowMinimum(rules);
        return std::nullopt;
    }
    const qsizetype point = body.indexOf(u'.');
    if (point >= 0 && body.indexOf(u'.', point + 1) >= 0) {
        error = QStringLiteral("عدد فقط یک علامت اعشار دارد");
        return std::nullopt;
    }
    QString whole = point < 0 ? body : body.left(point);
    QString fraction = point < 0 ? QString() : body.mid(point + 1);
    if (fraction.contains(kSeparator) || (checkGroups && !wellGrouped(whole))) {
        error = misplacedSeparator();
        return std::nullopt;
    }
    whole.remove(kSeparator);
    if (point >= 0 && rules.decimals <= 0) {
        error = QStringLiteral("این مقدار عدد صحیح است و اعشار ندارد");
        return std::nullopt;
    }
    if (fraction.size() > rules.decimals) {
        error = tooManyDecimals(rules);
        return std::nullopt;
    }
    parts.whole = whole;
    parts.point = point >= 0;
    parts.fraction = fraction;
    return parts;
}

double valueOf(const Parts &parts)
{
    QString latin = parts.whole.isEmpty() ? QStringLiteral("0") : parts.whole;
    if (!parts.fraction.isEmpty())
        latin += u'.' + parts.fraction;
    const double v = latin.toDouble();
    return parts.negative ? -v : v;
}

// The shown text of checked parts: leading zeros gone, the whole part grouped when the
// rules group.
QString format(Parts parts, const NumberRules &rules)
{
    while (parts.whole.size() > 1 && parts.whole.startsWith(u'0'))
        parts.whole.remove(0, 1);
    QString out = parts.negative ? QStringLiteral("-") : QString();
    out += rules.grouped ? utils::groupThousands(parts.whole) : parts.whole;
    if (parts.point)
        out += u'.' + parts.fraction;
    return persian(out);
}

QString rangeError(double value, const NumberRules &rules, bool typing)
{
    if (value > rules.maxValue)
        return aboveMaximum(rules);
    // While typing, a positive value below a positive bound may still grow into range.
    if (value < rules.minValue && (!typing || value < 0))
        return belowMinimum(rules);
    return {};
}

} // namespace

QString aboveMaximum(double maxValue) { return QStringLiteral("بیشترین مقدار ") + show(maxValue) + QStringLiteral(" است"); }

QString belowMinimum(double minValue) { return QStringLiteral("کمترین مقدار ") + show(minValue) + QStringLiteral(" است"); }

QString aboveMaximum(const NumberRules &rules)
{
    return QStringLiteral("بیشترین مقدار ") + show(rules.maxValue, NumberRules{6, 0, 0, rules.grouped}) + QStringLiteral(" است");
}

QString belowMinimum(const NumberRules &rules)
{
    return QStringLiteral("کمترین مقدار ") + show(rules.minValue, NumberRules{6, 0, 0, rules.grouped}) + QStringLiteral(" است");
}

QString show(double value, int decimals) { return utils::showNumber(value, decimals); }

QString show(double value, const NumberRules &rules)
{
    QString shown = show(value, std::max(rules.decimals, 0));
    if (!rules.grouped)
        shown.remove(kSeparator);
    return shown;
}

TypedNumber read(const QString &text, const NumberRules &rules)
{
    TypedNumber result;
    QString plain = plainForm(text.trimmed(), rules, result.error);
    if (plain.isNull())
        return result;
    if (plain.isEmpty())
        return result;
    const std::optional<Parts> parts = split(plain, rules, true, result.error);
    if (!parts)
        return result;
    if (!parts->hasDigits()) {
        result.error = QStringLiteral("عدد کامل نیست");
        return result;
    }
    const double v = valueOf(*parts);
    if (!std::isfinite(v)) {
        result.error = aboveMaximum(rules);
        return result;
    }
    result.error = rangeError(v, rules, false);
    if (result.error.isEmpty())
        result.value = v == 0 ? 0.0 : v; // no "-0"
    return result;
}

NumberEditResult edit(const QString &oldText, const QString &newText, int cursor, const NumberRules &rules)
{
    NumberEditResult refused{oldText, int(oldText.size()), {}};
    // What the edit put in: the new text less what it shares with the old at both ends.
    qsizetype head = 0;
    while (head < oldText.size() && head < newText.size() && oldText.at(head) == newText.at(head))
        ++head;
    qsizetype tail = 0;
    while (tail < oldText.size() - head && tail < newText.size() - head
           && oldText.at(oldText.size() - 1 - tail) == newText.at(newText.size() - 1 - tail))
        ++tail;
    const QString inserted = newText.mid(head, newText.size() - head - tail);

    QString error;
    const QString insertedPlain = plainForm(inserted, rules, error);
    if (insertedPlain.isNull()) {
        refused.error = error;
        return refused;
    }
    if (insertedPlain.contains(kSeparator)) {
        // A separator typed alone is a decimal comma or a slip; a pasted number must
        // have its separators where they belong.
        const NumberRules loose{99, -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
        if (insertedPlain == QString(kSeparator) || !split(insertedPlain, loose, true, error)) {
            refused.error = misplacedSeparator();
            return refused;
        }
    }

    int plainCursor = std::clamp(cursor, 0, int(newText.size()));
    const QString plain = plainForm(newText, rules, error, &plainCursor);
    if (plain.isNull()) {
        refused.error = error;
        return refused;
    }
    // The caret stays after the same number of digits and signs.
    int kept = 0;
    for (int i = 0; i < plainCursor && i < plain.size(); ++i)
        if (plain.at(i) != kSeparator)
            ++kept;
    const std::optional<Parts> parts = split(plain, rules, false, error);
    if (!parts) {
        refused.error = error;
        // One digit typed past the precision: the text before it stands, as the number
        // cut to the precision.
        refused.keyOnly = rules.decimals > 0 && error == tooManyDecimals(rules) && inserted.size() == 1;
        return refused;
    }
    if (parts->hasDigits()) {
        const double v = valueOf(*parts);
        const QString range = std::isfinite(v) ? rangeError(v, rules, true) : aboveMaximum(rules);
        if (!range.isEmpty()) {
            refused.error = range;
            return refused;
        }
    }
    NumberEditResult result;
    result.text = format(*parts, rules);
    // Leading zeros that went take the caret's count with them.
    int dropped = 0;
    for (qsizetype i = parts->negative ? 1 : 0; i + 1 < plain.size() && plain.at(i) == u'0'; ++i) {
        if (plain.at(i + 1) == u'.' )
            break;
        ++dropped;
    }
    kept = std::max(0, kept - std::min(dropped, kept));
    int pos = 0;
    for (int seen = 0; pos < result.text.size() && seen < kept; ++pos)
        if (result.text.at(pos) != kSeparator)
            ++seen;
    result.cursor = pos;
    return result;
}

QString shownText(const QString &text, const NumberRules &rules)
{
    const NumberRules loose{std::max(rules.decimals, 9), -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::infinity()};
    const TypedNumber typed = read(text, loose);
    if (typed.value) {
        QString shown = show(*typed.value, std::max(rules.decimals, 6));
        if (!rules.grouped)
            shown.remove(kSeparator);
        return shown;
    }
    return persian(text);
}

} // namespace TypedNumbers
