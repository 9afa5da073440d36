#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "models/date_time.h"
#include "models/record_errors.h"

// The JSON maps of the records: ordered objects (keys stay in the order in which a record
// writes them), integers kept apart from floating-point numbers.
using JsonMap = nlohmann::ordered_json;

// Helpers that write record fields into JSON values and read them back with the
// record's rule for missing keys. A present value of the wrong kind raises RecordTypeError.
namespace JsonFields {

// --- writing ---------------------------------------------------------------------------
JsonMap text(const QString &value);
JsonMap text(const std::optional<QString> &value);
JsonMap number(double value);
JsonMap number(const std::optional<double> &value);
JsonMap integer(std::int64_t value);
JsonMap integer(const std::optional<std::int64_t> &value);
JsonMap flag(const std::optional<bool> &value); // true, false or null
JsonMap flagAsInt(const std::optional<bool> &value); // 1 when true, else 0
JsonMap date(const DateTime &value);
JsonMap date(const std::optional<DateTime> &value);
JsonMap texts(const std::optional<QStringList> &value);
JsonMap variant(const QVariant &value);
JsonMap variants(const std::optional<QVariantList> &value);

template <typename T>
JsonMap records(const QList<T> &list)
{
    JsonMap array = JsonMap::array();
    for (const T &record : list)
        array.push_back(record.toMap());
    return array;
}

template <typename T>
JsonMap records(const std::optional<QList<T>> &list)
{
    return list ? records(*list) : JsonMap();
}

// The JSON text of a map: no added white space, characters outside ASCII as they are.
// A number that is not finite cannot be written and raises RecordFormatError.
QString dump(const JsonMap &map);

// Parses a JSON text: RecordFormatError when it is not JSON, RecordTypeError when it is
// not a JSON object.
JsonMap parseObject(const QString &text);

// --- reading ---------------------------------------------------------------------------
// The value under a key, or nullptr for an absent key or a null value.
const JsonMap *find(const JsonMap &map, const char *key);

QString textOr(const JsonMap &map, const char *key, const QString &fallback = QString());
std::optional<QString> optText(const JsonMap &map, const char *key);
double numberOr(const JsonMap &map, const char *key, double fallback = 0);
std::optional<double> optNumber(const JsonMap &map, const char *key);
std::int64_t integerOr(const JsonMap &map, const char *key, std::int64_t fallback = 0);
std::optional<std::int64_t> optInteger(const JsonMap &map, const char *key);
std::optional<bool> optBool(const JsonMap &map, const char *key);
bool boolOr(const JsonMap &map, const char *key, bool fallback);

// True only when the key holds the number 1 (1 or 1.0).
bool flagAs1(const JsonMap &map, const char *key);
// True when the key holds the number 1 or the JSON value true.
bool flagAs1OrTrue(const JsonMap &map, const char *key);

// A date-time text: absent or null gives no value; a text that is no date-time gives no
// value (lenient) or raises RecordFormatError (strict); a value that is not a text raises
// RecordTypeError.
std::optional<DateTime> optDateLenient(const JsonMap &map, const char *key);
std::optional<DateTime> optDateStrict(const JsonMap &map, const char *key);
DateTime dateOrNow(const JsonMap &map, const char *key);       // lenient, now when missing
DateTime dateOrNowStrict(const JsonMap &map, const char *key); // strict, now when missing

std::optional<QStringList> optTexts(const JsonMap &map, const char *key);
std::optional<QVariantList> optVariants(const JsonMap &map, const char *key);

QVariant toVariant(const JsonMap &value);

// The elements of the array under a key through a record's reader; no value when the key
// is absent or null. Every element must be a JSON object.
template <typename T>
std::optional<QList<T>> optRecords(const JsonMap &map, const char *key,
                                   const std::function<T(const JsonMap &)> &read)
{
    const JsonMap *value = find(map, key);
    if (!value)
        return std::nullopt;
    if (!value->is_array())
        throw RecordTypeError(std::string("expected a list under \"") + key + "\"");
    QList<T> list;
    list.reserve(qsizetype(value->size()));
    for (const JsonMap &element : *value) {
        if (!element.is_object())
            throw RecordTypeError(std::string("expected maps in the list under \"") + key + "\"");
        list.append(read(element));
    }
    return list;
}

template <typename T>
QList<T> recordsOrEmpty(const JsonMap &map, const char *key,
                        const std::function<T(const JsonMap &)> &read)
{
    return optRecords<T>(map, key, read).value_or(QList<T>());
}

} // namespace JsonFields
