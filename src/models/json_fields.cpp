/*
 * Converts single record values to JSON and back, and turns whole maps into text and text into
 * maps. An optional without a value is mostly written as null, and find treats null like an absent
 * key, so such a field comes back without a value. The plain readers build on the optional ones
 * and add a fallback, which covers missing values but not values of the wrong kind. Wrong kinds
 * raise RecordTypeError, except in the flagAs1 family, which reads them as false.
 */
#include "models/json_fields.h"
#include "models/json_guard.h"
#include "models/json_text.h"

#include <cmath>

namespace JsonFields {

namespace {

// Marked noreturn so that the readers can call it as a guard and go straight on to the conversion.
// The message names the key, as in: expected a number under "sale".
[[noreturn]] void wrongKind(const char *key, const char *expected)
{
    throw RecordTypeError(std::string("expected ") + expected + " under \"" + key + "\"");
}

// Walks through nested arrays and objects, as a bad number may sit at any depth. The library's
// dump would write NaN or infinity as null without an error, and the value would later read as
// missing.
void requireFinite(const JsonMap &value)
{
    if (value.is_number_float()) {
        if (!std::isfinite(value.get<double>()))
            throw RecordFormatError("a number that is not finite cannot be written as JSON");
    } else if (value.is_structured()) {
        for (const JsonMap &element : value)
            requireFinite(element);
    }
}

} // namespace

JsonMap text(const QString &value) { return value.toStdString(); }

JsonMap text(const std::optional<QString> &value) { return value ? text(*value) : JsonMap(); }

// Stays a floating-point value even when whole: 3.0 is written as 3.0, which optInteger refuses.
// Fields that are read as integers must be written with integer.
JsonMap number(double value) { return value; }

JsonMap number(const std::optional<double> &value) { return value ? JsonMap(*value) : JsonMap(); }

JsonMap integer(std::int64_t value) { return value; }

JsonMap integer(const std::optional<std::int64_t> &value)
{
    return value ? JsonMap(*value) : JsonMap();
}

JsonMap flag(const std::optional<bool> &value) { return value ? JsonMap(*value) : JsonMap(); }

// No value and false both become 0, so the difference between them is lost here; flag keeps it by
// writing null.
JsonMap flagAsInt(const std::optional<bool> &value)
{
    return JsonMap(std::int64_t(value.value_or(false) ? 1 : 0));
}

JsonMap date(const DateTime &value) { return text(DateTimes::toIso(value)); }

JsonMap date(const std::optional<DateTime> &value) { return value ? date(*value) : JsonMap(); }

JsonMap texts(const std::optional<QStringList> &value)
{
    if (!value)
        return JsonMap();
    // Starts as an explicit array so that an empty list is written as [] and not as null, which
    // optTexts would read as no list at all.
    JsonMap array = JsonMap::array();
    for (const QString &s : *value)
        array.push_back(s.toStdString());
    return array;
}

// Chooses the JSON form by the type held in the QVariant and calls itself for the elements of
// lists and maps. toVariant is the way back, though dates return as plain text.
JsonMap variant(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return JsonMap();
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // The integer types share one signed 64-bit form, kept apart from the floating-point
        // numbers below.
        return std::int64_t(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QString:
        return value.toString().toStdString();
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        JsonMap array = JsonMap::array();
        for (const QVariant &element : value.toList())
            array.push_back(variant(element));
        return array;
    }
    case QMetaType::QVariantMap: {
        JsonMap object = JsonMap::object();
        // Held in a local because toMap returns a new map on each call, while begin and end must
        // come from the same one. A QVariantMap is sorted by key, so the object is written in that
        // order.
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            object[it.key().toStdString()] = variant(it.value());
        return object;
    }
    // Needs its own case: a QDateTime also converts to QString, so the default branch would write
    // Qt's text form instead of the one from DateTimes.
    case QMetaType::QDateTime:
        return date(DateTimes::fromQDateTime(value.toDateTime()));
    default:
        // Other types are written as text if Qt can convert them, and read back as text. The rest
        // throw rather than vanish from the output.
        if (value.canConvert<QString>())
            return value.toString().toStdString();
        throw RecordTypeError(std::string("a value of type ") + value.typeName()
                              + " has no JSON form");
    }
}

JsonMap variants(const std::optional<QVariantList> &value)
{
    return value ? variant(QVariant(*value)) : JsonMap();
}

QString dump(const JsonMap &map) { return QString::fromStdString(dumpUtf8(map)); }

std::string dumpUtf8(const JsonMap &map)
{
    // Has to run before dump, which raises no error for such numbers.
    requireFinite(map);
    return map.dump();
}

JsonMap parseObject(const QString &text)
{
    const JsonMap parsed = JsonGuard::parse(text.toStdString());
    // Valid JSON such as [1] or 5 is refused here, so the field readers start from an object.
    if (!parsed.is_object())
        throw RecordTypeError("the JSON text does not hold an object");
    return parsed;
}

// The pointer leads into the map itself, so it holds only while the map lives and is not changed.
const JsonMap *find(const JsonMap &map, const char *key)
{
    // Without this check the library's find would report each key of a non-object as absent, and a
    // record of defaults would be built from wrong data.
    if (!map.is_object())
        throw RecordTypeError("expected a JSON object");
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return nullptr;
    return &*it;
}

// The fallback stands in for an absent or null value only. An empty text that is present stays
// empty, and a number under the key throws.
QString textOr(const JsonMap &map, const char *key, const QString &fallback)
{
    return optText(map, key).value_or(fallback);
}

std::optional<QString> optText(const JsonMap &map, const char *key)
{
    const JsonMap *value = find(map, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        wrongKind(key, "a text");
    return QString::fromStdString(value->get<std::string>());
}

double numberOr(const JsonMap &map, const char *key, double fallback)
{
    return optNumber(map, key).value_or(fallback);
}

std::optional<double> optNumber(const JsonMap &map, const char *key)
{
    const JsonMap *value = find(map, key);
    if (!value)
        return std::nullopt;
    // Accepts integers too, so 12 reads as 12.0; a text such as "12" throws.
    if (!value->is_number())
        wrongKind(key, "a number");
    return value->get<double>();
}

std::int64_t integerOr(const JsonMap &map, const char *key, std::int64_t fallback)
{
    return optInteger(map, key).value_or(fallback);
}

std::optional<std::int64_t> optInteger(const JsonMap &map, const char *key)
{
    const JsonMap *value = find(map, key);
    if (!value)
        return std::nullopt;
    // Must come before the conversion, which would turn a larger value negative:
    // 9223372036854775807 passes, 9223372036854775808 throws. Negative numbers are held as signed
    // and skip this test.
    if (value->is_number_unsigned() && value->get<std::uint64_t>() > std::uint64_t(INT64_MAX))
        wrongKind(key, "an integer within 64 bits");
    // A floating-point value, even a whole one (3.0), is a number, not an integer.
    if (!value->is_number_integer())
        wrongKind(key, "an integer");
    return value->get<std::int64_t>();
}

// Takes JSON true and false only. The number 1 throws here, while flagAs1OrTrue accepts it.
std::optional<bool> optBool(const JsonMap &map, const char *key)
{
    const JsonMap *value = find(map, key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        wrongKind(key, "true or false");
    return value->get<bool>();
}

bool boolOr(const JsonMap &map, const char *key, bool fallback)
{
    return optBool(map, key).value_or(fallback);
}

bool flagAs1(const JsonMap &map, const char *key)
{
    const JsonMap *value = find(map, key);
    // The order of the tests matters: the null pointer is ruled out first, then values that are
    // not numbers, on which get<double> would throw. So true and "1" give false without an error.
    return value && value->is_number() && value->get<double>() == 1.0;
}

bool flagAs1OrTrue(const JsonMap &map, const char *key)
{
    const JsonMap *value = find(map, key);
    if (!value)
        return false;
    if (value->is_boolean())
        return value->get<bool>();
    return value->is_number() && value->get<double>() == 1.0;
}

std::optional<bool> optFlagAs1OrTrue(const JsonMap &map, const char *key)
{
    // Looks for the key first because flagAs1OrTrue gives false for a missing one, which would
    // hide the difference between unset and false.
    if (!find(map, key))
        return std::nullopt;
    return flagAs1OrTrue(map, key);
}

std::optional<DateTime> optDateLenient(const JsonMap &map, const char *key)
{
    const std::optional<QString> s = optText(map, key);
    // Only an unreadable text is forgiven; a number under the key has already thrown in optText.
    return s ? DateTimes::parseIso(*s) : std::nullopt;
}

std::optional<DateTime> optDateStrict(const JsonMap &map, const char *key)
{
    const std::optional<QString> s = optText(map, key);
    if (!s)
        return std::nullopt;
    const std::optional<DateTime> parsed = DateTimes::parseIso(*s);
    // An absent key has returned above, so this reports a text that is present but unreadable, and
    // quotes it.
    if (!parsed)
        throw RecordFormatError(std::string("not a date-time under \"") + key
                                + "\": " + s->toStdString());
    return parsed;
}

DateTime dateOrNow(const JsonMap &map, const char *key)
{
    const std::optional<DateTime> d = optDateLenient(map, key);
    // The current time also replaces a text that cannot be read, not only a missing one. The
    // strict form below throws in that case.
    return d ? *d : DateTimes::now();
}

DateTime dateOrNowStrict(const JsonMap &map, const char *key)
{
    const std::optional<DateTime> d = optDateStrict(map, key);
    return d ? *d : DateTimes::now();
}

std::optional<QStringList> optTexts(const JsonMap &map, const char *key)
{
    const JsonMap *value = find(map, key);
    if (!value)
        return std::nullopt;
    if (!value->is_array())
        wrongKind(key, "a list of texts");
    QStringList list;
    for (const JsonMap &element : *value) {
        // A null inside the list throws, although a null in place of the list means no value. One
        // bad element rejects the whole list.
        if (!element.is_string())
            wrongKind(key, "a list of texts");
        list.append(QString::fromStdString(element.get<std::string>()));
    }
    return list;
}

std::optional<QVariantList> optVariants(const JsonMap &map, const char *key)
{
    const JsonMap *value = find(map, key);
    if (!value)
        return std::nullopt;
    if (!value->is_array())
        wrongKind(key, "a list");
    // Elements may be of mixed kinds. A null becomes an invalid QVariant and keeps its place, and
    // variant writes it as null again.
    return toVariant(*value).toList();
}

QVariant toVariant(const JsonMap &value)
{
    switch (value.type()) {
    case JsonMap::value_t::null:
    case JsonMap::value_t::discarded:
        return QVariant();
    case JsonMap::value_t::boolean:
        return value.get<bool>();
    case JsonMap::value_t::number_integer:
    case JsonMap::value_t::number_unsigned:
        // qint64 keeps integers apart from doubles, so variant writes them back as integers.
        return qint64(value.get<std::int64_t>());
    case JsonMap::value_t::number_float:
        return value.get<double>();
    case JsonMap::value_t::string:
        return QString::fromStdString(value.get<std::string>());
    case JsonMap::value_t::array: {
        QVariantList list;
        for (const JsonMap &element : value)
            list.append(toVariant(element));
        return list;
    }
    case JsonMap::value_t::object: {
        QVariantMap object;
        // QVariantMap sorts its keys, so the order they had in the JSON object is not kept.
        for (auto it = value.begin(); it != value.end(); ++it)
            object.insert(QString::fromStdString(it.key()), toVariant(it.value()));
        return object;
    }
    // JSON text has no binary kind; such a value can only come from a map built in code, and it
    // leaves the switch to reach the throw.
    case JsonMap::value_t::binary:
        break;
    }
    throw RecordTypeError("a JSON value without a record form");
}

} // namespace JsonFields
