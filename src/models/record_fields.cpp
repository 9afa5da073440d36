#include "models/record_fields.h"

#include <string>

using yurn::Value;

namespace FieldValues {

namespace {

QString qs(const std::string &s) { return QString::fromStdString(s); }

} // namespace

Value of(const QStringList &v)
{
    yurn::StringList list;
    list.reserve(std::size_t(v.size()));
    for (const QString &s : v)
        list.push_back(s.toStdString());
    return Value(std::move(list));
}

Value of(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return Value();
    case QMetaType::Bool:
        return Value(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return Value(std::int64_t(v.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return Value(v.toDouble());
    case QMetaType::QString:
        return of(v.toString());
    case QMetaType::QStringList:
        return of(v.toStringList());
    case QMetaType::QVariantList:
        return of(v.toList());
    case QMetaType::QVariantMap:
        return of(v.toMap());
    case QMetaType::QDateTime:
        return Value(DateTimes::fromQDateTime(v.toDateTime()));
    default:
        throw RecordTypeError(std::string("a value of type ") + v.typeName() + " cannot be stored");
    }
}

Value of(const QVariantList &v)
{
    yurn::List list;
    list.reserve(std::size_t(v.size()));
    for (const QVariant &element : v)
        list.push_back(of(element));
    return Value(std::move(list));
}

Value of(const QVariantMap &v)
{
    yurn::ValueMap map;
    for (auto it = v.begin(); it != v.end(); ++it)
        map.set(of(it.key()), of(it.value()));
    return Value(std::move(map));
}

Value of(const QList<QVariantMap> &v)
{
    yurn::List list;
    for (const QVariantMap &m : v)
        list.push_back(of(m));
    return Value(std::move(list));
}

Value of(const OrderedMap<QString, bool> &v)
{
    yurn::ValueMap map;
    for (const auto &[key, value] : v)
        map.set(of(key), Value(value));
    return Value(std::move(map));
}

Value of(const OrderedMap<QString, double> &v)
{
    yurn::ValueMap map;
    for (const auto &[key, value] : v)
        map.set(of(key), Value(value));
    return Value(std::move(map));
}

Value of(const OrderedMap<std::int64_t, double> &v)
{
    yurn::ValueMap map;
    for (const auto &[key, value] : v)
        map.set(Value(key), Value(value));
    return Value(std::move(map));
}

QVariant toVariant(const Value &v)
{
    switch (v.kind()) {
    case Value::Kind::Null:
        return QVariant();
    case Value::Kind::Int:
        return qint64(v.asInt());
    case Value::Kind::Double:
        return v.asDouble();
    case Value::Kind::Bool:
        return v.asBool();
    case Value::Kind::String:
        return qs(v.asString());
    case Value::Kind::Map:
        return toVariantMap(v);
    case Value::Kind::DateTime:
    case Value::Kind::DateTimeWithoutTZ:
        return DateTimes::toQDateTime(v.asDateTime());
    case Value::Kind::Bytes:
    case Value::Kind::IntList:
    case Value::Kind::DoubleList:
    case Value::Kind::BoolList:
    case Value::Kind::StringList:
    case Value::Kind::List: {
        QVariantList list;
        for (const Value &element : v.toList())
            list.append(toVariant(element));
        return list;
    }
    case Value::Kind::BigInt:
        return qs(v.asBigInt().toString());
    case Value::Kind::YurnList:
    case Value::Kind::Object:
        break;
    }
    throw RecordTypeError("a stored " + v.typeName() + " where plain values were expected");
}

QVariantMap toVariantMap(const Value &v)
{
    const yurn::ValueMap &map = v.asMap();
    QVariantMap result;
    for (std::size_t i = 0; i < map.size(); ++i) {
        const Value &key = map.keyAt(i);
        const QString text = key.isString() ? qs(key.asString()) : qs(key.toString());
        result.insert(text, toVariant(map.valueAt(i)));
    }
    return result;
}

} // namespace FieldValues

FieldWriter::FieldWriter(yurn::BinaryWriter &writer, int fieldCount) : writer_(writer)
{
    writer_.writeByte(fieldCount);
}

void FieldWriter::field(int number, const Value &value)
{
    writer_.writeByte(number);
    writer_.write(value);
}

namespace {

// Tables given back on this thread, each empty. Readers nest as deep as records do, so a few
// are enough; a table grown far beyond any record's fields is let go.
constexpr std::size_t kSpareTables = 16;
constexpr std::size_t kSpareTableRoom = 256;

// Set once the thread's spare tables are gone, as the thread ends: a record read after that
// (by the destructor of another object of the thread, or of the program's own objects
// after main) takes and frees a table of its own. Plain, so it outlives them.
thread_local bool spareTablesGone = false;

struct SpareTables {
    std::vector<std::vector<Value>> tables;
    ~SpareTables() { spareTablesGone = true; }
};
thread_local SpareTables spareTables;

} // namespace

FieldTable::FieldTable()
{
    if (spareTablesGone)
        return;
    std::vector<std::vector<Value>> &spare = spareTables.tables;
    if (!spare.empty()) {
        values_ = std::move(spare.back());
        spare.pop_back();
    }
}

FieldTable::~FieldTable()
{
    values_.clear();
    if (spareTablesGone)
        return;
    std::vector<std::vector<Value>> &spare = spareTables.tables;
    if (spare.size() >= kSpareTables || values_.capacity() > kSpareTableRoom)
        return;
    try {
        spare.push_back(std::move(values_));
    } catch (...) {
        // No room to keep it: the table is freed with this reader.
    }
}

FieldReader::FieldReader(yurn::BinaryReader &reader)
{
    std::vector<Value> &fields = table_.values();
    const int count = reader.readByte();
    fields.resize(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const auto number = std::size_t(reader.readByte());
        if (number >= fields.size())
            fields.resize(number + 1);
        fields[number] = reader.read(); // a repeated number: the last value counts
    }
}

const Value *FieldReader::get(int number) const
{
    const std::vector<Value> &fields = table_.values();
    if (number < 0 || std::size_t(number) >= fields.size() || fields[std::size_t(number)].isNull())
        return nullptr;
    return &fields[std::size_t(number)];
}

void FieldReader::missing(int number) const
{
    throw RecordTypeError("stored record lacks its required field " + std::to_string(number));
}

const Value &FieldReader::require(int number) const
{
    const Value *v = get(number);
    if (!v)
        missing(number);
    return *v;
}

yurn::List FieldReader::listOf(int number, const Value &v) const
{
    if (!v.isList() || v.kind() == Value::Kind::YurnList)
        throw RecordTypeError("field " + std::to_string(number) + " must hold a list");
    return v.toList();
}

QString FieldReader::text(int number) const
{
    return QString::fromStdString(require(number).asString());
}

std::optional<QString> FieldReader::optText(int number) const
{
    const Value *v = get(number);
    return v ? std::optional<QString>(QString::fromStdString(v->asString())) : std::nullopt;
}

double FieldReader::number(int number) const { return require(number).asNumber(); }

std::optional<double> FieldReader::optNumber(int number) const
{
    const Value *v = get(number);
    return v ? std::optional<double>(v->asNumber()) : std::nullopt;
}

std::int64_t FieldReader::integer(int number) const { return require(number).asInt(); }

std::optional<std::int64_t> FieldReader::optInteger(int number) const
{
    const Value *v = get(number);
    return v ? std::optional<std::int64_t>(v->asInt()) : std::nullopt;
}

bool FieldReader::flag(int number) const { return require(number).asBool(); }

std::optional<bool> FieldReader::optFlag(int number) const
{
    const Value *v = get(number);
    return v ? std::optional<bool>(v->asBool()) : std::nullopt;
}

DateTime FieldReader::date(int number) const { return require(number).asDateTime(); }

std::optional<DateTime> FieldReader::optDate(int number) const
{
    const Value *v = get(number);
    return v ? std::optional<DateTime>(v->asDateTime()) : std::nullopt;
}

std::optional<QStringList> FieldReader::optTexts(int number) const
{
    const Value *v = get(number);
    if (!v)
        return std::nullopt;
    QStringList list;
    for (const std::string &s : v->toStringList())
        list.append(QString::fromStdString(s));
    return list;
}

QVariantList FieldReader::variants(int number) const
{
    std::optional<QVariantList> list = optVariants(number);
    if (!list)
        missing(number);
    return *list;
}

std::optional<QVariantList> FieldReader::optVariants(int number) const
{
    const Value *v = get(number);
    if (!v)
        return std::nullopt;
    QVariantList list;
    for (const Value &element : listOf(number, *v))
        list.append(FieldValues::toVariant(element));
    return list;
}

std::optional<QVariantMap> FieldReader::optVariantMap(int number) const
{
    const Value *v = get(number);
    return v ? std::optional<QVariantMap>(FieldValues::toVariantMap(*v)) : std::nullopt;
}

std::optional<QList<QVariantMap>> FieldReader::optMapList(int number) const
{
    const Value *v = get(number);
    if (!v)
        return std::nullopt;
    QList<QVariantMap> list;
    for (const Value &element : listOf(number, *v))
        list.append(FieldValues::toVariantMap(element));
    return list;
}

std::optional<OrderedMap<QString, bool>> FieldReader::optTextToBool(int number) const
{
    const Value *v = get(number);
    if (!v)
        return std::nullopt;
    const yurn::ValueMap &map = v->asMap();
    OrderedMap<QString, bool> result;
    for (std::size_t i = 0; i < map.size(); ++i)
        result.insert(QString::fromStdString(map.keyAt(i).asString()), map.valueAt(i).asBool());
    return result;
}

std::optional<OrderedMap<QString, double>> FieldReader::optTextToNumber(int number) const
{
    const Value *v = get(number);
    if (!v)
        return std::nullopt;
    const yurn::ValueMap &map = v->asMap();
    OrderedMap<QString, double> result;
    for (std::size_t i = 0; i < map.size(); ++i)
        result.insert(QString::fromStdString(map.keyAt(i).asString()), map.valueAt(i).asNumber());
    return result;
}

std::optional<OrderedMap<std::int64_t, double>> FieldReader::optIntToNumber(int number) const
{
    const Value *v = get(number);
    if (!v)
        return std::nullopt;
    const yurn::ValueMap &map = v->asMap();
    OrderedMap<std::int64_t, double> result;
    for (std::size_t i = 0; i < map.size(); ++i)
        result.insert(map.keyAt(i).asInt(), map.valueAt(i).asNumber());
    return result;
}
