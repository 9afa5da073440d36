/*
 * Maps short stored keys to display labels through small tables built anew on each call. The
 * public functions fetch the localization object for their context, list key and label pairs, and
 * hand them with a fallback label to one shared search. Units go through that search up to twice,
 * first by English code and then by Persian word. An unknown key is not reported: the caller gets
 * an ordinary label back.
 */
#include "constants/translators.h"

#include <initializer_list>
#include <utility>

#include "l10n/l10n.h"

namespace translators {

namespace {

using Row = std::pair<const char *, QString>;

// Scans the rows in order and returns the first exact match, so case and spaces count: "usd"
// misses the "USD" row and a currency lookup then gives the rial label. The keys are decoded as
// UTF-8 because the unit table holds Persian ones.
QString lookUp(const QString &code, std::initializer_list<Row> rows, const QString &fallback)
{
    for (const Row &row : rows) {
        if (code == QString::fromUtf8(row.first))
            return row.second;
    }
    return fallback;
}

} // namespace

QString currencyTranslate(const QObject *context, const QString &code)
{
    const AppLocalizations &l = t(context);
    return lookUp(code,
                  {{"IRR", l.rial()}, {"IRT", l.toman()}, {"USD", l.dollar()}, {"TRY", l.lira()},
                   {"AED", l.dirham()}, {"CNY", l.yuan()}, {"EUR", l.euro()}},
                  l.rial());
}

QString unitTranslate(const QObject *context, const QString &unit)
{
    const AppLocalizations &l = t(context);
    // Fixed Persian text, shared by both tables below, so this label does not follow the interface
    // language.
    const QString milligram = QStringLiteral("میلی‌گرم");
    // A control character that no label in the first table should equal; it tells a miss apart
    // from a found label. With l.piece() as the fallback here, "متر" would stop at the piece label
    // instead of reaching the second table and giving l.meter().
    static const QString noMatch = QStringLiteral("\x01");
    QString label = lookUp(unit,
                           {{"piece", l.piece()}, {"meter", l.meter()}, {"kilogram", l.kilogram()},
                            {"square_meter", l.squareMeter()}, {"cubic_meter", l.cubicMeter()},
                            {"liter", l.liter()}, {"gram", l.gram()}, {"branch", l.branch()},
                            {"pack", l.pack()}, {"bundle", l.bundle()}, {"megabyte", l.megabyte()},
                            {"gigabyte", l.gigabyte()}, {"shell", l.shell()}, {"pair", l.pair()},
                            {"millimeter", l.millimeter()}, {"milligram", milligram}},
                           noMatch);
    if (label != noMatch)
        return label;
    // The Persian words that the editors store.
    return lookUp(unit,
                  {{"عدد", l.piece()}, {"متر", l.meter()}, {"کیلو گرم", l.kilogram()},
                   {"متر مربع", l.squareMeter()}, {"متر مکعب", l.cubicMeter()}, {"لیتر", l.liter()},
                   {"گرم", l.gram()}, {"شاخه", l.branch()}, {"بسته", l.pack()}, {"دسته", l.bundle()},
                   {"مگ", l.megabyte()}, {"گیگ", l.gigabyte()}, {"شل", l.shell()}, {"جفت", l.pair()},
                   {"میلی متر", l.millimeter()}, {"میلیگرم", milligram}, {"کیلو", QStringLiteral("کیلو")},
                   {"سی سی", QStringLiteral("سی سی")}, {"فنجان", QStringLiteral("فنجان")},
                   {"لیوان", QStringLiteral("لیوان")}},
                  l.piece());
}

QString sortTranslate(const QObject *context, const QString &key)
{
    const AppLocalizations &l = t(context);
    return lookUp(key,
                  {{"name", l.name()}, {"createdDate", l.createdDate()}, {"modifiedDate", l.modifiedDate()},
                   {"quantity", l.quantity()}, {"price", l.price()}, {"custom", l.custom()}},
                  l.modifiedDate());
}

QString printTypeTranslate(const QObject *context, const QString &key)
{
    const AppLocalizations &l = t(context);
    return lookUp(key,
                  {{"custom", l.custom()}, {"ticket", l.ticket()}, {"catalog", l.catalog()},
                   {"catalog2", l.catalog2()}, {"simple", l.simple()}, {"modernCustom", l.modernCustom()},
                   {"catalog3", l.catalog3()}, {"catalogFullPage", l.catalogFullPage()},
                   {"imagesOnly", l.imagesOnly()}, {"social", l.social()}},
                  l.custom());
}

QString billTypeTranslate(const QObject *context, const QString &type)
{
    const AppLocalizations &l = t(context);
    // "cost" has the same label as the fallback, so the result cannot show whether the type was
    // known.
    return lookUp(type, {{"cost", l.cost()}, {"sale", l.sale()}}, l.cost());
}

} // namespace translators
