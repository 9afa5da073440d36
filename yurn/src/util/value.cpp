#include "util/value.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <sstream>

#include "object/yurn_list.h"

namespace yurn {

namespace {

std::size_t mix(std::size_t h, std::size_t v)
{
    return h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

// Spreads a hash over all bits, so that the low bits pick a well-mixed slot.
std::size_t spread(std::size_t x)
{
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
}

// Decodes the code point that contains byte i (walking back over continuation bytes).
std::uint32_t codePointAround(std::string_view s, std::size_t &i)
{
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        --i;
    const auto b0 = static_cast<unsigned char>(s[i]);
    int extra = 0;
    std::uint32_t cp = b0;
    if (b0 >= 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else if (b0 >= 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if (b0 >= 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    }
    for (int k = 1; k <= extra && i + k < s.size(); ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
}

// The UTF-16 code units of a code point: (first, second), second 0 for one unit.
std::pair<std::uint32_t, std::uint32_t> utf16Units(std::uint32_t cp)
{
    if (cp < 0x10000)
        return {cp, 0};
    cp -= 0x10000;
    return {0xD800 + (cp >> 10), 0xDC00 + (cp & 0x3FF)};
}

} // namespace

// ---------------------------------------------------------------- Key

std::int64_t Key::asInt() const
{
    if (!isInt())
        throw TypeError("The key \"" + std::get<1>(v_) + "\" is not an integer.");
    return std::get<0>(v_);
}

const std::string &Key::asString() const
{
    if (!isString())
        throw TypeError("The key " + std::to_string(std::get<0>(v_)) + " is not a text.");
    return std::get<1>(v_);
}

std::string Key::toString() const
{
    return isInt() ? std::to_string(std::get<0>(v_)) : std::get<1>(v_);
}

std::size_t Key::hashOfInt(std::int64_t i) { return std::hash<std::int64_t>()(i); }

std::size_t Key::hashOfText(std::string_view s) { return std::hash<std::string_view>()(s) ^ 0x5bd1e995; }

std::size_t Key::hash() const { return isInt() ? hashOfInt(std::get<0>(v_)) : hashOfText(std::get<1>(v_)); }

int compareUtf16Order(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    if (i == n)
        return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
    std::size_t ia = i, ib = i;
    const auto ua = utf16Units(codePointAround(a, ia));
    const auto ub = utf16Units(codePointAround(b, ib));
    if (ua.first != ub.first)
        return ua.first < ub.first ? -1 : 1;
    if (ua.second != ub.second)
        return ua.second < ub.second ? -1 : 1;
    // Malformed input: fall back to byte order.
    return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
}

int compareKeys(const Key &a, const Key &b)
{
    if (a.isInt()) {
        if (!b.isInt())
            return -1;
        const auto x = a.asInt(), y = b.asInt();
        return x > y ? 1 : (x < y ? -1 : 0);
    }
    if (b.isInt())
        return 1;
    return compareUtf16Order(a.asString(), b.asString());
}

// ---------------------------------------------------------------- dates and big integers

DateTime DateTime::now(bool isUtc)
{
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    return {static_cast<std::int64_t>(us), isUtc};
}

static std::int64_t floorDiv1000(std::int64_t us)
{
    std::int64_t q = us / 1000;
    if (us % 1000 != 0 && us < 0)
        --q;
    return q;
}

std::int64_t DateTime::millisecondsSinceEpoch() const { return floorDiv1000(microsecondsSinceEpoch); }
std::int64_t DateTimeWithoutTZ::millisecondsSinceEpoch() const { return floorDiv1000(microsecondsSinceEpoch); }

BigInt BigInt::parse(std::string_view text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size())
        throw FormatError("Could not parse BigInt: \"" + std::string(text) + "\"");
    for (std::size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9')
            throw FormatError("Could not parse BigInt: \"" + std::string(text) + "\"");
    while (i + 1 < text.size() && text[i] == '0')
        ++i;
    BigInt b;
    b.text_ = std::string(text.substr(i));
    if (negative && b.text_ != "0")
        b.text_.insert(b.text_.begin(), '-');
    return b;
}

BigInt BigInt::fromInt(std::int64_t v) { return parse(std::to_string(v)); }

// ---------------------------------------------------------------- ValueMap

ValueMap::ValueMap(std::initializer_list<std::pair<Value, Value>> entries)
{
    for (const auto &[k, v] : entries)
        set(k, v);
}

std::ptrdiff_t ValueMap::indexOf(const Value &key, std::size_t hash) const
{
    if (index_.empty()) {
        for (std::size_t i = 0; i < keys_.size(); ++i)
            if (keys_[i] == key)
                return static_cast<std::ptrdiff_t>(i);
        return -1;
    }
    const std::size_t mask = index_.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t at = index_[slot];
        if (at == 0)
            return -1;
        if (keys_[at - 1] == key)
            return static_cast<std::ptrdiff_t>(at - 1);
    }
}

void ValueMap::insertIndex(std::size_t position, std::size_t hash)
{
    const std::size_t mask = index_.size() - 1;
    std::size_t slot = hash & mask;
    while (index_[slot] != 0)
        slot = (slot + 1) & mask;
    index_[slot] = static_cast<std::uint32_t>(position + 1);
}

void ValueMap::rebuildIndex()
{
    index_.clear();
    if (keys_.size() < kIndexFrom)
        return;
    std::size_t slots = 64;
    while (slots < keys_.size() * 2)
        slots *= 2;
    index_.assign(slots, 0);
    for (std::size_t i = 0; i < keys_.size(); ++i)
        insertIndex(i, spread(keys_[i].hash()));
}

void ValueMap::set(Value key, Value value)
{
    const std::size_t hash = index_.empty() ? 0 : spread(key.hash());
    if (const std::ptrdiff_t at = indexOf(key, hash); at >= 0) {
        values_[static_cast<std::size_t>(at)] = std::move(value);
        return;
    }
    if (keys_.size() >= 0xFFFFFFFEu)
        throw std::length_error("A map cannot hold more entries.");
    keys_.push_back(std::move(key));
    values_.push_back(std::move(value));
    if (index_.empty()) {
        if (keys_.size() >= kIndexFrom)
            rebuildIndex();
    } else if (keys_.size() * 2 > index_.size()) {
        rebuildIndex();
    } else {
        insertIndex(keys_.size() - 1, hash);
    }
}

const Value *ValueMap::find(const Value &key) const
{
    const std::ptrdiff_t at = indexOf(key, index_.empty() ? 0 : spread(key.hash()));
    return at < 0 ? nullptr : &values_[static_cast<std::size_t>(at)];
}

bool ValueMap::remove(const Value &key)
{
    const std::ptrdiff_t at = indexOf(key, index_.empty() ? 0 : spread(key.hash()));
    if (at < 0)
        return false;
    keys_.erase(keys_.begin() + at);
    values_.erase(values_.begin() + at);
    rebuildIndex();
    return true;
}

const Value &ValueMap::at(const Value &key) const
{
    static const Value null;
    const Value *v = find(key);
    return v ? *v : null;
}

bool operator==(const ValueMap &a, const ValueMap &b)
{
    return a.keys_ == b.keys_ && a.values_ == b.values_;
}

// ---------------------------------------------------------------- Value

bool Value::isList() const
{
    switch (kind()) {
    case Kind::Bytes:
    case Kind::IntList:
    case Kind::DoubleList:
    case Kind::BoolList:
    case Kind::StringList:
    case Kind::List:
    case Kind::YurnList:
        return true;
    default:
        return false;
    }
}

void Value::wrongKind(const char *wanted) const
{
    throw TypeError("type '" + typeName() + "' is not a subtype of type '" + wanted + "'");
}

std::int64_t Value::asInt() const
{
    if (const auto *p = std::get_if<std::int64_t>(&v_))
        return *p;
    wrongKind("int");
}

double Value::asDouble() const
{
    if (const auto *p = std::get_if<double>(&v_))
        return *p;
    wrongKind("double");
}

double Value::asNumber() const
{
    if (const auto *p = std::get_if<double>(&v_))
        return *p;
    if (const auto *p = std::get_if<std::int64_t>(&v_))
        return static_cast<double>(*p);
    wrongKind("num");
}

bool Value::asBool() const
{
    if (const auto *p = std::get_if<bool>(&v_))
        return *p;
    wrongKind("bool");
}

#define YURN_AS(Type, Method, Name)                                                                 \
    const Type &Value::Method() const                                                               \
    {                                                                                               \
        if (const auto *p = std::get_if<Type>(&v_))                                                 \
            return *p;                                                                              \
        wrongKind(Name);                                                                            \
    }
YURN_AS(std::string, asString, "String")
YURN_AS(Bytes, asBytes, "Uint8List")
YURN_AS(IntList, asIntList, "List<int>")
YURN_AS(DoubleList, asDoubleList, "List<double>")
YURN_AS(BoolList, asBoolList, "List<bool>")
YURN_AS(StringList, asStringList, "List<String>")
YURN_AS(List, asList, "List<dynamic>")
YURN_AS(ValueMap, asMap, "Map<dynamic, dynamic>")
YURN_AS(std::shared_ptr<YurnListImpl>, asYurnList, "YurnList")
YURN_AS(DateTimeWithoutTZ, asDateTimeWithoutTZ, "DateTimeWithoutTZ")
YURN_AS(BigInt, asBigInt, "BigInt")
YURN_AS(ObjectValue, asObjectValue, "Object")
#undef YURN_AS

DateTime Value::asDateTime() const
{
    if (const auto *p = std::get_if<DateTime>(&v_))
        return *p;
    if (const auto *p = std::get_if<DateTimeWithoutTZ>(&v_))
        return DateTime::local(p->microsecondsSinceEpoch);
    wrongKind("DateTime");
}

StringList Value::toStringList() const
{
    if (const auto *p = std::get_if<StringList>(&v_))
        return *p;
    if (const auto *p = std::get_if<List>(&v_)) {
        StringList out;
        out.reserve(p->size());
        for (const Value &e : *p)
            out.push_back(e.asString());
        return out;
    }
    wrongKind("List<String>");
}

List Value::toList() const
{
    List out;
    switch (kind()) {
    case Kind::List:
        return std::get<List>(v_);
    case Kind::Bytes:
        for (auto b : std::get<Bytes>(v_))
            out.emplace_back(static_cast<std::int64_t>(b));
        return out;
    case Kind::IntList:
        for (auto x : std::get<IntList>(v_))
            out.emplace_back(x);
        return out;
    case Kind::DoubleList:
        for (auto x : std::get<DoubleList>(v_))
            out.emplace_back(x);
        return out;
    case Kind::BoolList:
        for (bool x : std::get<BoolList>(v_))
            out.emplace_back(x);
        return out;
    case Kind::StringList:
        for (const auto &x : std::get<StringList>(v_))
            out.emplace_back(x);
        return out;
    case Kind::YurnList:
        for (const auto &o : std::get<std::shared_ptr<YurnListImpl>>(v_)->delegate())
            out.push_back(Value::object(o));
        return out;
    default:
        wrongKind("List<dynamic>");
    }
}

List &Value::list()
{
    if (auto *p = std::get_if<List>(&v_))
        return *p;
    wrongKind("List<dynamic>");
}

ValueMap &Value::map()
{
    if (auto *p = std::get_if<ValueMap>(&v_))
        return *p;
    wrongKind("Map<dynamic, dynamic>");
}

bool operator==(const Value &a, const Value &b)
{
    if (a.v_.index() != b.v_.index())
        return false;
    if (a.kind() == Value::Kind::YurnList)
        return std::get<std::shared_ptr<YurnListImpl>>(a.v_) == std::get<std::shared_ptr<YurnListImpl>>(b.v_);
    return a.v_ == b.v_;
}

std::size_t Value::hash() const
{
    std::size_t h = std::hash<std::size_t>()(v_.index());
    switch (kind()) {
    case Kind::Null:
        return h;
    case Kind::Int:
        return mix(h, std::hash<std::int64_t>()(std::get<std::int64_t>(v_)));
    case Kind::Double:
        return mix(h, std::hash<double>()(std::get<double>(v_)));
    case Kind::Bool:
        return mix(h, std::get<bool>(v_) ? 1 : 0);
    case Kind::String:
        return mix(h, std::hash<std::string>()(std::get<std::string>(v_)));
    case Kind::Bytes:
        return mix(h, std::hash<std::string_view>()(std::string_view(
                          reinterpret_cast<const char *>(std::get<Bytes>(v_).data()), std::get<Bytes>(v_).size())));
    case Kind::IntList:
        for (auto x : std::get<IntList>(v_))
            h = mix(h, std::hash<std::int64_t>()(x));
        return h;
    case Kind::DoubleList:
        for (auto x : std::get<DoubleList>(v_))
            h = mix(h, std::hash<double>()(x));
        return h;
    case Kind::BoolList:
        return mix(h, std::hash<std::vector<bool>>()(std::get<BoolList>(v_)));
    case Kind::StringList:
        for (const auto &x : std::get<StringList>(v_))
            h = mix(h, std::hash<std::string>()(x));
        return h;
    case Kind::List:
        for (const auto &x : std::get<List>(v_))
            h = mix(h, x.hash());
        return h;
    case Kind::Map:
        for (std::size_t i = 0; i < std::get<ValueMap>(v_).size(); ++i) {
            h = mix(h, std::get<ValueMap>(v_).keyAt(i).hash());
            h = mix(h, std::get<ValueMap>(v_).valueAt(i).hash());
        }
        return h;
    case Kind::YurnList:
        return mix(h, std::hash<void *>()(std::get<std::shared_ptr<YurnListImpl>>(v_).get()));
    case Kind::DateTime:
        return mix(mix(h, std::hash<std::int64_t>()(std::get<DateTime>(v_).microsecondsSinceEpoch)),
                   std::get<DateTime>(v_).isUtc);
    case Kind::DateTimeWithoutTZ:
        return mix(h, std::hash<std::int64_t>()(std::get<DateTimeWithoutTZ>(v_).microsecondsSinceEpoch));
    case Kind::BigInt:
        return mix(h, std::hash<std::string>()(std::get<BigInt>(v_).toString()));
    case Kind::Object:
        return mix(h, std::hash<void *>()(std::get<ObjectValue>(v_).ptr.get()));
    }
    return h;
}

std::string Value::typeName() const
{
    switch (kind()) {
    case Kind::Null:
        return "Null";
    case Kind::Int:
        return "int";
    case Kind::Double:
        return "double";
    case Kind::Bool:
        return "bool";
    case Kind::String:
        return "String";
    case Kind::Bytes:
        return "Uint8List";
    case Kind::IntList:
        return "List<int>";
    case Kind::DoubleList:
        return "List<double>";
    case Kind::BoolList:
        return "List<bool>";
    case Kind::StringList:
        return "List<String>";
    case Kind::List:
        return "List<dynamic>";
    case Kind::Map:
        return "Map<dynamic, dynamic>";
    case Kind::YurnList:
        return "YurnList";
    case Kind::DateTime:
        return "DateTime";
    case Kind::DateTimeWithoutTZ:
        return "DateTimeWithoutTZ";
    case Kind::BigInt:
        return "BigInt";
    case Kind::Object:
        return std::get<ObjectValue>(v_).type.name();
    }
    return "?";
}

std::string Value::toString() const
{
    std::ostringstream out;
    switch (kind()) {
    case Kind::Null:
        return "null";
    case Kind::Int:
        return std::to_string(std::get<std::int64_t>(v_));
    case Kind::Double:
        out << std::get<double>(v_);
        return out.str();
    case Kind::Bool:
        return std::get<bool>(v_) ? "true" : "false";
    case Kind::String:
        return std::get<std::string>(v_);
    case Kind::BigInt:
        return std::get<BigInt>(v_).toString();
    case Kind::DateTime:
        return "DateTime(" + std::to_string(std::get<DateTime>(v_).microsecondsSinceEpoch) +
               (std::get<DateTime>(v_).isUtc ? "us UTC)" : "us)");
    case Kind::DateTimeWithoutTZ:
        return "DateTimeWithoutTZ(" + std::to_string(std::get<DateTimeWithoutTZ>(v_).microsecondsSinceEpoch) + "us)";
    case Kind::List: {
        out << '[';
        bool first = true;
        for (const auto &e : std::get<List>(v_)) {
            out << (first ? "" : ", ") << e.toString();
            first = false;
        }
        out << ']';
        return out.str();
    }
    case Kind::Map: {
        const auto &m = std::get<ValueMap>(v_);
        out << '{';
        for (std::size_t i = 0; i < m.size(); ++i)
            out << (i ? ", " : "") << m.keyAt(i).toString() << ": " << m.valueAt(i).toString();
        out << '}';
        return out.str();
    }
    default:
        return "Instance of '" + typeName() + "'";
    }
}

} // namespace yurn
