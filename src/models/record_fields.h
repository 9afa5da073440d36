#pragma once

// How the record adapters write and read their fields through the engine.
//
// Every record is written as one byte with the number of fields, then for each field its
// number and its value with the value's type byte:
//
//   FieldWriter w(writer, 3);
//   w.field(0, FieldValues::of(p.title));       // text            -> type 4
//   w.field(1, FieldValues::of(p.amount));      // number          -> type 2
//   w.field(2, FieldValues::of(p.chequeDate));  // date-time/none  -> type 18 or 0
//
// and read back into a table of values by field number, from which the record takes its
// fields by number (numbers it does not know are ignored); nested records are moved out
// of the table, not copied:
//
//   FieldReader r(reader);
//   p.title = r.text(0);                  // RecordTypeError when absent or not a text
//   p.chequeDate = r.optDate(2);          // none when absent

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>
#include <optional>

#include "binary/binary_reader.h"
#include "binary/binary_writer.h"
#include "models/date_time.h"
#include "models/ordered_map.h"
#include "models/record_errors.h"
#include "util/value.h"

// Conversions from record fields to engine values.
namespace FieldValues {

inline yurn::Value of(const QString &v) { return yurn::Value(v.toStdString()); }
inline yurn::Value of(double v) { return yurn::Value(v); }
inline yurn::Value of(std::int64_t v) { return yurn::Value(v); }
inline yurn::Value of(bool v) { return yurn::Value(v); }
inline yurn::Value of(const DateTime &v) { return yurn::Value(v); }
yurn::Value of(const QStringList &v);
yurn::Value of(const QVariant &v);
yurn::Value of(const QVariantList &v);
yurn::Value of(const QVariantMap &v);
yurn::Value of(const QList<QVariantMap> &v);
yurn::Value of(const OrderedMap<QString, bool> &v);
yurn::Value of(const OrderedMap<QString, double> &v);
yurn::Value of(const OrderedMap<std::int64_t, double> &v);

template <class T>
yurn::Value record(const T &r)
{
    return yurn::Value::object(std::make_shared<T>(r));
}

template <class T>
yurn::Value of(const QList<T> &records)
{
    yurn::List list;
    list.reserve(std::size_t(records.size()));
    for (const T &r : records)
        list.push_back(record(r));
    return yurn::Value(std::move(list));
}

// An optional field: null when empty; an embedded record through its own adapter.
template <class T>
yurn::Value of(const std::optional<T> &v)
{
    if (!v)
        return yurn::Value();
    if constexpr (std::is_base_of_v<yurn::YurnObject, T>)
        return record(*v);
    else
        return of(*v);
}

// Conversions from engine values back to Qt values (RecordTypeError for other kinds).
QVariant toVariant(const yurn::Value &v);
QVariantMap toVariantMap(const yurn::Value &v);

} // namespace FieldValues

class FieldWriter
{
public:
    // Writes the number of fields that follow.
    FieldWriter(yurn::BinaryWriter &writer, int fieldCount);
    void field(int number, const yurn::Value &value);

private:
    yurn::BinaryWriter &writer_;
};

// The table of one record's fields by number, lent from the thread's spare tables: every
// record, order line and ingredient read needs one, and records nest (an order's lines, a
// line's ingredients), so each reader takes a table of its own. A table given back is
// emptied, its values released, but keeps its room for the next record.
class FieldTable
{
public:
    FieldTable();
    ~FieldTable();
    FieldTable(const FieldTable &) = delete;
    FieldTable &operator=(const FieldTable &) = delete;

    std::vector<yurn::Value> &values() { return values_; }
    const std::vector<yurn::Value> &values() const { return values_; }

private:
    std::vector<yurn::Value> values_;
};

class FieldReader
{
public:
    // Reads the number of fields and every field number and value.
    explicit FieldReader(yurn::BinaryReader &reader);

    // The value of a field, or nullptr when the number is absent or holds null.
    const yurn::Value *get(int number) const;
    bool has(int number) const { return get(number) != nullptr; }

    // Required fields raise RecordTypeError when absent or of another kind; the opt...
    // forms give no value when the number is absent or holds null.
    QString text(int number) const;
    std::optional<QString> optText(int number) const;
    double number(int number) const; // an integer or a floating-point value
    std::optional<double> optNumber(int number) const;
    std::int64_t integer(int number) const; // an integer value only
    std::optional<std::int64_t> optInteger(int number) const;
    bool flag(int number) const;
    std::optional<bool> optFlag(int number) const;
    DateTime date(int number) const;
    std::optional<DateTime> optDate(int number) const;
    std::optional<QStringList> optTexts(int number) const;
    QVariantList variants(int number) const;
    std::optional<QVariantList> optVariants(int number) const;
    std::optional<QVariantMap> optVariantMap(int number) const;
    std::optional<QList<QVariantMap>> optMapList(int number) const;
    std::optional<OrderedMap<QString, bool>> optTextToBool(int number) const;
    std::optional<OrderedMap<QString, double>> optTextToNumber(int number) const;
    std::optional<OrderedMap<std::int64_t, double>> optIntToNumber(int number) const;

    // Records are taken out of the reader: ask for each record field once.
    template <class T>
    std::optional<T> optRecord(int number) const
    {
        const yurn::Value *v = get(number);
        if (!v)
            return std::nullopt;
        return take<T>(*v);
    }

    template <class T>
    std::optional<QList<T>> optRecords(int number) const
    {
        const yurn::Value *v = get(number);
        if (!v)
            return std::nullopt;
        QList<T> records;
        if (v->kind() == yurn::Value::Kind::List) {
            records.reserve(qsizetype(v->asList().size()));
            for (const yurn::Value &element : v->asList())
                records.append(take<T>(element));
        } else {
            for (const yurn::Value &element : listOf(number, *v))
                records.append(take<T>(element));
        }
        return records;
    }

    template <class T>
    QList<T> records(int number) const
    {
        std::optional<QList<T>> r = optRecords<T>(number);
        if (!r)
            missing(number);
        return *r;
    }

private:
    [[noreturn]] void missing(int number) const;
    const yurn::Value &require(int number) const;
    yurn::List listOf(int number, const yurn::Value &v) const;

    // The record held by a value: moved out when the reader holds the only reference.
    template <class T>
    static T take(const yurn::Value &v)
    {
        std::shared_ptr<T> p = v.asObject<T>();
        // The value holds the record once, and once more as its object base.
        const long held = v.asObjectValue().object ? 2 : 1;
        if (p.use_count() == held + 1)
            return T(std::move(*p));
        return T(*p);
    }

    FieldTable table_; // by field number; null where absent
};
