// Values of the engine (keys: util/key.h).
//
// A Value is what a box stores and what record adapters hand to
// BinaryWriter::write / get back from BinaryReader::read:
//
//   Value()                      null
//   Value(42)                    integer (64-bit)        -> type 1
//   Value(2.5)                   floating-point number   -> type 2
//   Value(true)                  bool                    -> type 3
//   Value("text")                UTF-8 text              -> type 4
//   Value(Bytes{...})            byte list               -> type 5
//   Value(IntList{...}) / Value(DoubleList{...}) / Value(BoolList{...}) / Value(StringList{...})
//                                typed lists             -> types 6..9
//   Value(List{...})             list of values          -> type 10
//   Value(ValueMap{...})         insertion-ordered map   -> type 11
//   Value(DateTime::utc(us)) / Value(DateTime::local(us))          -> type 18
//   Value(DateTimeWithoutTZ{us})                                   -> type 16
//   Value(BigInt::parse("-123"))                                   -> type 17
//   Value::object(std::make_shared<Payment>(...))   a record with a registered adapter
//
// Records hold lists of other records as a List of object values:
//
//   List payments;
//   for (auto &p : order.payments) payments.push_back(Value::object(p));
//   writer.write(Value(std::move(payments)));
//   ...
//   for (const Value &v : reader.read().asList()) order.payments.push_back(v.asObject<Payment>());
//
// Accessors (asInt, asString, ...) throw TypeError when the value is of another kind;
// asNumber accepts an integer or a floating-point number.
#pragma once

#include <compare>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include "util/errors.h"
#include "util/key.h"

namespace yurn {

class YurnObject;
class YurnListImpl;
class Value;

// ---------------------------------------------------------------- special values

// An instant with microsecond precision; isUtc tells whether it is shown in UTC
// or in the machine's local time. Stored files keep whole milliseconds.
struct DateTime {
    std::int64_t microsecondsSinceEpoch = 0;
    bool isUtc = false;

    static DateTime utc(std::int64_t us) { return {us, true}; }
    static DateTime local(std::int64_t us) { return {us, false}; }
    static DateTime fromMillisecondsSinceEpoch(std::int64_t ms, bool isUtc) { return {ms * 1000, isUtc}; }
    static DateTime now(bool isUtc = false);
    // Microseconds divided by 1000, rounded toward negative infinity.
    std::int64_t millisecondsSinceEpoch() const;
    friend bool operator==(const DateTime &, const DateTime &) = default;
};

// A local date-time that is stored without its UTC flag (type 16).
struct DateTimeWithoutTZ {
    std::int64_t microsecondsSinceEpoch = 0;
    std::int64_t millisecondsSinceEpoch() const;
    friend bool operator==(const DateTimeWithoutTZ &, const DateTimeWithoutTZ &) = default;
};

// An integer of any size, kept as its canonical decimal text ("-12", "0").
class BigInt {
public:
    BigInt() : text_("0") {}
    // Accepts an optional sign and decimal digits; throws FormatError otherwise.
    static BigInt parse(std::string_view text);
    static BigInt fromInt(std::int64_t v);
    const std::string &toString() const { return text_; }
    friend bool operator==(const BigInt &, const BigInt &) = default;

private:
    std::string text_;
};

// A record held by a value: the pointer, its run-time type and, for records
// derived from YurnObject, the object base (used to bind it to its box).
struct ObjectValue {
    std::shared_ptr<void> ptr;          // the most-derived object
    std::type_index type = typeid(void); // its run-time type
    std::shared_ptr<YurnObject> object;  // set when the record derives from YurnObject
    friend bool operator==(const ObjectValue &a, const ObjectValue &b) { return a.ptr == b.ptr; }
};

// ---------------------------------------------------------------- collections

using Bytes = std::vector<std::uint8_t>;
using IntList = std::vector<std::int64_t>;
using DoubleList = std::vector<double>;
using BoolList = std::vector<bool>;
using StringList = std::vector<std::string>;
using List = std::vector<Value>;

// A map from values to values that keeps the order in which keys were first inserted.
// Setting a key that is present replaces its value in place. Small maps are searched
// in order; from 16 entries on, a hash index of the positions makes lookups constant
// time, so reading or building a map of n entries takes linear time.
class ValueMap {
public:
    ValueMap() = default;
    ValueMap(std::initializer_list<std::pair<Value, Value>> entries);

    std::size_t size() const;
    bool empty() const;
    void set(Value key, Value value);
    const Value *find(const Value &key) const;     // nullptr when absent
    bool contains(const Value &key) const { return find(key) != nullptr; }
    bool remove(const Value &key);
    // Value at the key; a null value when absent.
    const Value &at(const Value &key) const;

    const std::vector<Value> &keys() const { return keys_; }
    const std::vector<Value> &values() const { return values_; }
    const Value &keyAt(std::size_t i) const;
    const Value &valueAt(std::size_t i) const;

    friend bool operator==(const ValueMap &a, const ValueMap &b);

private:
    static constexpr std::size_t kIndexFrom = 16;
    std::ptrdiff_t indexOf(const Value &key, std::size_t hash) const;
    void insertIndex(std::size_t position, std::size_t hash);
    void rebuildIndex();

    std::vector<Value> keys_;
    std::vector<Value> values_;
    // Open addressing: position + 1 of a key, 0 for a free slot; empty below kIndexFrom.
    std::vector<std::uint32_t> index_;
};

// ---------------------------------------------------------------- values

class Value {
public:
    enum class Kind {
        Null, Int, Double, Bool, String, Bytes, IntList, DoubleList, BoolList, StringList,
        List, Map, YurnList, DateTime, DateTimeWithoutTZ, BigInt, Object
    };

    Value() = default;
    Value(std::nullptr_t) {}
    template <std::integral I>
        requires(!std::same_as<I, bool> && !std::same_as<I, char>)
    Value(I i) : v_(static_cast<std::int64_t>(i)) {}
    template <std::floating_point F>
    Value(F d) : v_(static_cast<double>(d)) {}
    Value(bool b) : v_(b) {}
    Value(const char *s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(Bytes b) : v_(std::move(b)) {}
    Value(IntList l) : v_(std::move(l)) {}
    Value(DoubleList l) : v_(std::move(l)) {}
    Value(BoolList l) : v_(std::move(l)) {}
    Value(StringList l) : v_(std::move(l)) {}
    Value(List l) : v_(std::move(l)) {}
    Value(ValueMap m) : v_(std::move(m)) {}
    Value(std::shared_ptr<YurnListImpl> l) : v_(std::move(l)) {}
    Value(DateTime d) : v_(d) {}
    Value(DateTimeWithoutTZ d) : v_(d) {}
    Value(BigInt b) : v_(std::move(b)) {}
    Value(ObjectValue o) : v_(std::move(o)) {}

    // A record value. T is the record's class (usually derived from YurnObject).
    template <class T>
    static Value object(std::shared_ptr<T> p);

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isNull() const { return kind() == Kind::Null; }
    bool isInt() const { return kind() == Kind::Int; }
    bool isDouble() const { return kind() == Kind::Double; }
    bool isNumber() const { return isInt() || isDouble(); }
    bool isBool() const { return kind() == Kind::Bool; }
    bool isString() const { return kind() == Kind::String; }
    bool isList() const; // any of the list kinds (5..10, 12)
    bool isMap() const { return kind() == Kind::Map; }
    bool isDateTime() const { return kind() == Kind::DateTime || kind() == Kind::DateTimeWithoutTZ; }
    bool isObject() const { return kind() == Kind::Object; }
    template <class T>
    bool isObjectOf() const;

    std::int64_t asInt() const;
    double asDouble() const;
    double asNumber() const; // an integer or a floating-point number, as a double
    bool asBool() const;
    const std::string &asString() const;
    const Bytes &asBytes() const;
    const IntList &asIntList() const;
    const DoubleList &asDoubleList() const;
    const BoolList &asBoolList() const;
    const StringList &asStringList() const;
    const List &asList() const;
    const ValueMap &asMap() const;
    const std::shared_ptr<YurnListImpl> &asYurnList() const;
    // A date-time of type 18, or one of type 16 (then always local).
    DateTime asDateTime() const;
    const DateTimeWithoutTZ &asDateTimeWithoutTZ() const;
    const BigInt &asBigInt() const;
    const ObjectValue &asObjectValue() const;
    // The record as T; TypeError when the value holds no record of type T (or derived from it).
    template <class T>
    std::shared_ptr<T> asObject() const;

    // Texts of a list of text (type 9) or of a list of values holding only texts (type 10).
    StringList toStringList() const;
    // Elements of any list kind as values.
    List toList() const;

    // Mutable access for building values in place.
    List &list();
    ValueMap &map();

    friend bool operator==(const Value &a, const Value &b);
    std::size_t hash() const;
    std::string toString() const; // a short text for messages and logs
    std::string typeName() const;  // the kind's name, or the record's class name

    template <class T>
    const T *getIf() const { return std::get_if<T>(&v_); }

private:
    using Variant = std::variant<std::monostate, std::int64_t, double, bool, std::string, Bytes, IntList,
                                 DoubleList, BoolList, StringList, List, ValueMap,
                                 std::shared_ptr<YurnListImpl>, DateTime, DateTimeWithoutTZ, BigInt,
                                 ObjectValue>;
    [[noreturn]] void wrongKind(const char *wanted) const;
    std::shared_ptr<YurnObject> objectBase() const;
    Variant v_;
};

inline std::size_t ValueMap::size() const { return keys_.size(); }
inline bool ValueMap::empty() const { return keys_.empty(); }
inline const Value &ValueMap::keyAt(std::size_t i) const { return keys_[i]; }
inline const Value &ValueMap::valueAt(std::size_t i) const { return values_[i]; }

struct ValueHash {
    std::size_t operator()(const Value &v) const { return v.hash(); }
};

// ---------------------------------------------------------------- templates

} // namespace yurn

#include "object/yurn_object.h"

namespace yurn {

template <class T>
Value Value::object(std::shared_ptr<T> p)
{
    if (!p)
        return Value();
    ObjectValue o;
    if constexpr (std::is_base_of_v<YurnObject, T>)
        o.object = std::static_pointer_cast<YurnObject>(p);
    // p is handed on, not copied: one reference count change fewer per record.
    if constexpr (std::is_polymorphic_v<T>) {
        o.type = std::type_index(typeid(*p));
        void *most = dynamic_cast<void *>(p.get());
        o.ptr = std::shared_ptr<void>(std::move(p), most);
    } else {
        o.type = std::type_index(typeid(T));
        o.ptr = std::static_pointer_cast<void>(std::move(p));
    }
    return Value(std::move(o));
}

template <class T>
bool Value::isObjectOf() const
{
    const auto *o = std::get_if<ObjectValue>(&v_);
    if (!o)
        return false;
    if (o->type == std::type_index(typeid(T)))
        return true;
    if constexpr (std::is_base_of_v<YurnObject, T>)
        return o->object && dynamic_cast<T *>(o->object.get()) != nullptr;
    return false;
}

template <class T>
std::shared_ptr<T> Value::asObject() const
{
    const auto *o = std::get_if<ObjectValue>(&v_);
    if (o) {
        if (o->type == std::type_index(typeid(T)))
            return std::shared_ptr<T>(o->ptr, static_cast<T *>(o->ptr.get()));
        if constexpr (std::is_base_of_v<YurnObject, T>) {
            if (o->object) {
                if (auto cast = std::dynamic_pointer_cast<T>(o->object))
                    return cast;
            }
        }
    }
    wrongKind(typeid(T).name());
}

} // namespace yurn

template <>
struct std::hash<yurn::Value> {
    std::size_t operator()(const yurn::Value &v) const { return v.hash(); }
};
