#include "models/stored_text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <optional>
#include <string_view>
#include <typeindex>
#include <vector>

#include "binary/binary_reader_impl.h"
#include "binary/value_scan.h"
#include "models/item.h"
#include "models/json_text.h"
#include "models/order.h"
#include "models/payment.h"
#include "models/price_history.h"
#include "models/raw_ware.h"
#include "models/user.h"
#include "registry/type_registry.h"

// Each record's fields are taken by number as its adapter's read() takes them, with the
// same conversions (a value is decoded and asked as FieldReader asks it, but for texts,
// lists of texts and lists of records, which are read where they lie), and written in the
// order of its writeFields. Whatever read() would refuse ends the writing: the caller then
// decodes the record, which refuses it the same way or writes it its own way.

namespace {

using JsonFields::TextFields;
using yurn::Value;

// Thrown when the bytes are not in the plain form; caught by append().
struct NotPlain {};

// The bytes of one stored value, checked by a ValueScan before any field is read.
struct Bytes {
    const std::uint8_t *data;
    std::size_t size;
    const yurn::TypeRegistry *registry;

    std::uint32_t u32(std::size_t at) const
    {
        std::uint32_t v;
        std::memcpy(&v, data + at, 4);
        return v;
    }
    // Where the value at `at` ends.
    std::size_t end(std::size_t at) const { return yurn::ValueScan(data, size, registry, false).value(at); }
    Value decode(std::size_t at) const
    {
        yurn::BinaryReaderImpl reader(data, size, registry);
        reader.seek(at);
        return reader.read();
    }
    // The text of a type-4 value at `at`.
    std::string_view text(std::size_t at) const
    {
        return std::string_view(reinterpret_cast<const char *>(data + at + 5), u32(at + 1));
    }
    // Whether the type byte at `at` is a record of R written in fields, as read() of R's
    // adapter gives it.
    template <class R>
    bool isRecord(std::size_t at) const
    {
        const yurn::ResolvedAdapter *resolved = registry ? registry->findAdapterForTypeId(data[at]) : nullptr;
        return resolved && resolved->scan == yurn::ResolvedAdapter::Scan::fields
               && resolved->adapter->valueType() == std::type_index(typeid(R));
    }
};

constexpr int kMost = 64; // no record reads a number beyond

// One record's fields: where each value's type byte is by number (0 for none), the last
// value of a number counting, as in FieldReader.
struct Table {
    std::size_t at = 0;  // the record's type byte
    std::size_t end = 0; // where its fields end
    bool beyond = false; // a number beyond kMost holds what mayHoldRecords
    std::array<std::uint32_t, kMost> fields{};
};

// A list, a map, or a value of an adapter other than the engine's own plain ones.
bool mayHoldRecords(const Bytes &b, std::size_t at)
{
    const int t = b.data[at];
    if (t == 10 || t == 11)
        return true;
    if (t <= 12)
        return false;
    const yurn::ResolvedAdapter *resolved = b.registry ? b.registry->findAdapterForTypeId(t) : nullptr;
    return !resolved || resolved->scan == yurn::ResolvedAdapter::Scan::fields
           || resolved->scan == yurn::ResolvedAdapter::Scan::decode;
}

// The tables of a record and of every record of fields within it (in its fields and in
// lists, at any depth), made in one walk over its bytes, so that the bytes of a nested
// record are not walked again for each level above it. The tables come in the order of
// their places in the bytes.
class Index {
public:
    void build(const Bytes &bytes)
    {
        m_bytes = bytes;
        m_tables.clear();
        record(0);
    }
    const Bytes &bytes() const { return m_bytes; }
    const Table &table(std::size_t at) const
    {
        const auto it = std::lower_bound(m_tables.begin(), m_tables.end(), at,
                                         [](const Table &t, std::size_t a) { return t.at < a; });
        if (it == m_tables.end() || it->at != at)
            throw NotPlain();
        return *it;
    }

private:
    // The record whose type byte is at `at`; where it ends.
    std::size_t record(std::size_t at)
    {
        const std::size_t slot = m_tables.size();
        m_tables.emplace_back();
        m_tables[slot].at = at;
        const int count = m_bytes.data[at + 1];
        std::size_t next = at + 2;
        for (int i = 0; i < count; ++i) {
            const int number = m_bytes.data[next];
            if (number < kMost)
                m_tables[slot].fields[std::size_t(number)] = std::uint32_t(next + 1);
            else if (mayHoldRecords(m_bytes, next + 1))
                m_tables[slot].beyond = true;
            next = value(next + 1);
        }
        m_tables[slot].end = next;
        return next;
    }
    std::size_t value(std::size_t at)
    {
        const int t = m_bytes.data[at];
        if (t == 10) {
            const std::uint32_t count = m_bytes.u32(at + 1);
            std::size_t next = at + 5;
            for (std::uint32_t i = 0; i < count; ++i)
                next = value(next);
            return next;
        }
        if (t > 12) {
            const yurn::ResolvedAdapter *resolved = m_bytes.registry ? m_bytes.registry->findAdapterForTypeId(t) : nullptr;
            if (resolved && resolved->scan == yurn::ResolvedAdapter::Scan::fields)
                return record(at);
        }
        return m_bytes.end(at);
    }

    Bytes m_bytes{};
    std::vector<Table> m_tables;
};

// One record's fields by number, as its adapter's read() takes them: null counts as absent.
class Fields {
public:
    // The record whose type byte is at `at`.
    Fields(const Index &index, std::size_t at) : m_index(index), m_bytes(index.bytes()), m_table(index.table(at)) {}

    // Decoding a record decodes every field it holds, those its read() never asks for too,
    // and a record held there may refuse its own fields: such fields (numbers outside
    // `read`, bit n for number n) must hold plain values only.
    void onlyPlainBeyond(std::uint64_t read) const
    {
        if (m_table.beyond)
            throw NotPlain();
        for (int n = 0; n < kMost; ++n)
            if (!(read >> n & 1) && type(n) != 0 && mayHoldRecords(m_bytes, at(n)))
                throw NotPlain();
    }

    const Index &index() const { return m_index; }
    const Bytes &bytes() const { return m_bytes; }
    // Where the record ends.
    std::size_t end() const { return m_table.end; }
    // The type byte of the field's value; 0 when absent.
    int type(int number) const
    {
        const std::uint32_t a = m_table.fields[std::size_t(number)];
        return a ? m_bytes.data[a] : 0;
    }
    std::size_t at(int number) const { return m_table.fields[std::size_t(number)]; }

    std::string_view text(int number) const
    {
        if (type(number) != 4)
            throw NotPlain(); // absent, or not a text
        return m_bytes.text(at(number));
    }
    std::optional<std::string_view> optText(int number) const
    {
        const int t = type(number);
        if (t == 0)
            return std::nullopt;
        if (t != 4)
            throw NotPlain();
        return m_bytes.text(at(number));
    }
    double number(int number) const
    {
        if (type(number) == 0)
            throw NotPlain();
        return *optNumber(number);
    }
    std::optional<double> optNumber(int number) const
    {
        switch (type(number)) {
        case 0: return std::nullopt;
        case 2: {
            double v;
            std::memcpy(&v, m_bytes.data + at(number) + 1, 8);
            return v;
        }
        default: return m_bytes.decode(at(number)).asNumber();
        }
    }
    std::optional<std::int64_t> optInteger(int number) const
    {
        if (type(number) == 0)
            return std::nullopt;
        return m_bytes.decode(at(number)).asInt();
    }
    bool flag(int number) const
    {
        if (type(number) == 0)
            throw NotPlain();
        return *optFlag(number);
    }
    std::optional<bool> optFlag(int number) const
    {
        switch (type(number)) {
        case 0: return std::nullopt;
        case 3: return m_bytes.data[at(number) + 1] != 0;
        default: return m_bytes.decode(at(number)).asBool();
        }
    }
    DateTime date(int number) const
    {
        if (type(number) == 0)
            throw NotPlain();
        return *optDate(number);
    }
    std::optional<DateTime> optDate(int number) const
    {
        if (type(number) == 0)
            return std::nullopt;
        return m_bytes.decode(at(number)).asDateTime();
    }

private:
    const Index &m_index;
    const Bytes &m_bytes;
    const Table &m_table;
};

// Bit n for each number from `first` to `last`.
constexpr std::uint64_t numbers(int first, int last)
{
    std::uint64_t bits = 0;
    for (int n = first; n <= last; ++n)
        bits |= std::uint64_t(1) << n;
    return bits;
}

void writeRecord(const Fields &f, TextFields &out, const Item *);
void writeRecord(const Fields &f, TextFields &out, const RawWare *);
void writeRecord(const Fields &f, TextFields &out, const Payment *);
void writeRecord(const Fields &f, TextFields &out, const PriceHistory *);

void text(TextFields &out, const char *key, const std::optional<std::string_view> &value)
{
    if (value)
        out.utf8Text(key, *value);
    else
        out.null(key);
}

// A list of texts (optTexts): null when absent.
void texts(const Fields &f, TextFields &out, const char *key, int number)
{
    const int t = f.type(number);
    if (t == 0) {
        out.null(key);
        return;
    }
    if (t != 9)
        throw NotPlain();
    const Bytes &b = f.bytes();
    std::size_t at = f.at(number) + 1;
    const std::uint32_t count = b.u32(at);
    at += 4;
    out.beginList(key);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t length = b.u32(at);
        out.utf8TextValue(std::string_view(reinterpret_cast<const char *>(b.data + at + 4), length));
        at += 4 + length;
    }
    out.endList();
}

// A list of records of R (records / optRecords): each element must be such a record.
template <class R>
void records(const Fields &f, TextFields &out, const char *key, int number, bool required)
{
    const int t = f.type(number);
    if (t == 0) {
        if (required)
            throw NotPlain();
        out.null(key);
        return;
    }
    if (t != 10)
        throw NotPlain();
    const Bytes &b = f.bytes();
    std::size_t at = f.at(number) + 1;
    const std::uint32_t count = b.u32(at);
    at += 4;
    out.beginList(key);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!b.template isRecord<R>(at))
            throw NotPlain();
        const Fields record(f.index(), at);
        out.beginRecord();
        writeRecord(record, out, static_cast<const R *>(nullptr));
        out.endRecord();
        at = record.end();
    }
    out.endList();
}

void writeRecord(const Fields &f, TextFields &out, const PriceHistory *)
{
    f.onlyPlainBeyond(numbers(0, 6));
    out.date("date", f.date(0));
    out.number("cost", f.number(1));
    out.number("sale", f.number(2));
    out.number("sale2", f.optNumber(3));
    out.number("sale3", f.optNumber(4));
    out.number("sale4", f.optNumber(5));
    out.number("sale5", f.optNumber(6));
}

void writeRecord(const Fields &f, TextFields &out, const RawWare *)
{
    f.onlyPlainBeyond(numbers(0, 30));
    out.utf8Text("wareName", f.text(0));
    out.utf8Text("unit", f.text(1));
    out.utf8Text("category", f.text(2));
    out.utf8Text("description", f.text(3));
    out.number("cost", f.number(4));
    out.number("quantity", f.number(5));
    out.number("demand", f.number(6));
    out.date("modifiedDate", f.date(7));
    out.date("createDate", f.date(8));
    out.utf8Text("wareId", f.text(9));
    out.boolean("isChecked", f.flag(10));
    text(out, "imagePath", f.optText(11));
    text(out, "color", f.optText(12));
    out.number("warningQuantity", f.optNumber(13));
    text(out, "serial", f.optText(14));
    out.number("sale", f.optNumber(15));
    out.number("sale2", f.optNumber(16));
    out.number("sale3", f.optNumber(17));
    out.number("sale4", f.optNumber(18));
    out.number("sale5", f.optNumber(19));
    out.integer("saleIndex", f.optInteger(20));
    out.number("discount", f.optNumber(21));
    out.number("weight", f.optNumber(22));
    text(out, "weightUnit", f.optText(23));
    text(out, "size", f.optText(24));
    text(out, "model", f.optText(25));
    text(out, "subUnit", f.optText(26));
    out.number("subQuantity", f.optNumber(27));
    records<PriceHistory>(f, out, "saleHistory", 28, false);
    texts(f, out, "tags", 29);
    texts(f, out, "images", 30);
}

void writeRecord(const Fields &f, TextFields &out, const Item *)
{
    // Number 14 (the line's sum as written) is never read back.
    f.onlyPlainBeyond(numbers(0, 13) | numbers(15, 33));
    // Read but not written: the place of a line in its order.
    f.optInteger(31);
    f.optInteger(32);
    out.utf8Text("itemName", f.text(0));
    out.utf8Text("unit", f.text(1));
    out.utf8Text("category", f.text(2));
    out.utf8Text("description", f.text(3));
    out.number("sale", f.number(4));
    records<RawWare>(f, out, "ingredients", 5, true);
    out.date("modifiedDate", f.date(6));
    out.date("createDate", f.date(7));
    out.utf8Text("itemId", f.text(8));
    out.flag("isChecked", f.optFlag(9));
    text(out, "imagePath", f.optText(10));
    text(out, "color", f.optText(11));
    out.number("quantity", f.number(12));
    out.number("discount", f.optNumber(13));
    out.number("tax", f.optNumber(33));
    texts(f, out, "images", 15);
    text(out, "serial", f.optText(16));
    out.number("sale2", f.optNumber(17));
    out.number("sale3", f.optNumber(18));
    out.number("sale4", f.optNumber(19));
    out.number("sale5", f.optNumber(20));
    out.integer("saleIndex", f.optInteger(21));
    out.number("weight", f.optNumber(22));
    text(out, "weightUnit", f.optText(23));
    text(out, "size", f.optText(24));
    text(out, "model", f.optText(25));
    text(out, "subUnit", f.optText(26));
    out.number("subQuantity", f.optNumber(27));
    records<PriceHistory>(f, out, "saleHistory", 28, false);
    texts(f, out, "tags", 29);
    out.number("warningQuantity", f.optNumber(30));
}

void writeRecord(const Fields &f, TextFields &out, const Payment *)
{
    f.onlyPlainBeyond(numbers(0, 11));
    out.number("amount", f.number(0));
    text(out, "method", f.optText(1));
    out.utf8Text("paymentId", f.text(2));
    out.date("deliveryDate", f.date(3));
    out.date("chequeDate", f.optDate(6));
    text(out, "chequeSerial", f.optText(7));
    text(out, "ownerName", f.optText(8));
    text(out, "ownerPhone", f.optText(9));
    text(out, "description", f.optText(5));
    out.flagAsInt("isDone", f.optFlag(10));
    out.flagAsInt("isChecked", f.flag(4));
    text(out, "type", f.optText(11));
}

// The list of plain values of a user's access list (variants), as variant() writes it.
void variants(const Fields &f, TextFields &out, const char *key, int number)
{
    if (f.type(number) != 10)
        throw NotPlain(); // absent (required), or another kind of list
    const Bytes &b = f.bytes();
    std::size_t at = f.at(number) + 1;
    const std::uint32_t count = b.u32(at);
    at += 4;
    out.beginList(key);
    for (std::uint32_t i = 0; i < count; ++i) {
        switch (b.data[at]) {
        case 0: out.nullValue(); break;
        case 1: out.integerValue(b.decode(at).asInt()); break;
        case 2: out.numberValue(b.decode(at).asDouble()); break;
        case 3: out.booleanValue(b.data[at + 1] != 0); break;
        case 4: out.utf8TextValue(b.text(at)); break;
        default: throw NotPlain(); // maps, dates, lists: rare, the usual way
        }
        at = b.end(at);
    }
    out.endList();
}

// An embedded user (optRecord<User>) as the order's text writes it: without its credential.
void user(const Fields &order, TextFields &out, const char *key, int number)
{
    if (order.type(number) == 0) {
        out.null(key);
        return;
    }
    const Bytes &b = order.bytes();
    if (!b.isRecord<User>(order.at(number)))
        throw NotPlain();
    const Fields f(order.index(), order.at(number));
    f.onlyPlainBeyond(numbers(0, 20));
    f.text(2); // the credential: read, never written
    out.beginRecord(key);
    out.utf8Text("name", f.text(0));
    text(out, "userName", f.optText(1));
    out.utf8Text("password", std::string_view());
    variants(f, out, "accessList", 3);
    out.utf8Text("userType", f.text(4));
    text(out, "image", f.optText(5));
    text(out, "socialCode", f.optText(6));
    text(out, "email", f.optText(7));
    text(out, "phone", f.optText(8));
    text(out, "description", f.optText(9));
    out.number("score", f.optNumber(10));
    out.date("createDate", f.date(11));
    out.date("modifiedDate", f.date(12));
    out.utf8Text("userId", f.text(13));
    text(out, "userDevice", f.optText(14));
    text(out, "lastName", f.optText(15));
    text(out, "nickName", f.optText(16));
    texts(f, out, "phoneNumbers", 17);
    out.number("preDiscount", f.optNumber(18));
    text(out, "address", f.optText(19));
    out.boolean("isChecked", f.optFlag(20).value_or(false));
    out.endRecord();
}

void writeRecord(const Fields &f, TextFields &out, const Order *)
{
    f.onlyPlainBeyond(numbers(0, 15));
    const std::optional<bool> takeaway = f.optFlag(15);
    records<Item>(f, out, "items", 0, true);
    out.integer("tableNumber", f.optInteger(1));
    records<Payment>(f, out, "payments", 2, true);
    out.date("orderDate", f.date(5));
    out.utf8Text("orderId", f.text(6));
    text(out, "orderType", f.optText(4));
    out.date("modifiedDate", f.date(7));
    out.date("dueDate", f.optDate(8));
    out.flagAsInt("isChecked", f.flag(9));
    out.flagAsInt("isDone", f.flag(10));
    text(out, "description", f.optText(3));
    out.integer("billNumber", f.optInteger(11));
    out.integer("tax", f.optInteger(12));
    user(f, out, "user", 13);
    user(f, out, "customer", 14);
    if (takeaway.value_or(false))
        out.flag("takeaway", true);
}

template <class R>
bool appendRecord(const std::uint8_t *data, std::size_t size, const yurn::TypeRegistry *registry, std::string &out)
{
    const std::size_t mark = out.size();
    try {
        if (!data || size == 0)
            return false;
        // What decoding would refuse at the level of values is refused here first, so that
        // each field below is read from bytes known whole.
        yurn::ValueScan(data, size, registry).value(0);
        const Bytes bytes{data, size, registry};
        if (!bytes.isRecord<R>(0))
            return false;
        thread_local Index index;
        index.build(bytes);
        TextFields text(out);
        text.beginRecord();
        writeRecord(Fields(index, 0), text, static_cast<const R *>(nullptr));
        text.endRecord();
        return true;
    } catch (const NotPlain &) {
    } catch (const std::exception &) {
    }
    out.resize(mark);
    return false;
}

} // namespace

namespace StoredText {

template <>
bool append<Order>(const std::uint8_t *data, std::size_t size, const yurn::TypeRegistry *registry, std::string &out)
{
    return appendRecord<Order>(data, size, registry, out);
}

template <>
bool append<Item>(const std::uint8_t *data, std::size_t size, const yurn::TypeRegistry *registry, std::string &out)
{
    return appendRecord<Item>(data, size, registry, out);
}

template <>
bool append<RawWare>(const std::uint8_t *data, std::size_t size, const yurn::TypeRegistry *registry, std::string &out)
{
    return appendRecord<RawWare>(data, size, registry, out);
}

template <>
bool append<Payment>(const std::uint8_t *data, std::size_t size, const yurn::TypeRegistry *registry, std::string &out)
{
    return appendRecord<Payment>(data, size, registry, out);
}

} // namespace StoredText
