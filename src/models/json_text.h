#pragma once

// Record texts and flags beside the JSON field helpers of json_fields.h.

#include <optional>
#include <string>
#include <string_view>

#include "models/json_fields.h"

class Bill;
class ExpenseItem;
class Item;
class Note;
class Order;
class Payment;
class PriceHistory;
class Purchase;
class RawWare;
class User;

namespace DateTimes {
// The text of toIso appended to a UTF-8 string.
void appendIso(const DateTime &value, std::string &out);
} // namespace DateTimes

namespace JsonFields {

// The JSON text of a map as UTF-8 bytes (the text of dump(), without passing through a
// QString). A number that is not finite cannot be written and raises RecordFormatError.
std::string dumpUtf8(const JsonMap &map);

// A flag read as 1 or true (flagAs1OrTrue), with no value for an absent key or null: an
// optional flag that was written as null comes back absent.
std::optional<bool> optFlagAs1OrTrue(const JsonMap &map, const char *key);

class TreeFields;
class TextFields;

// Each record's fields in the order of its JSON map, to a TreeFields or a TextFields (the
// one list both its map and its text are made from).
template <class Out>
void writeFields(const Bill &record, Out &out);
template <class Out>
void writeFields(const ExpenseItem &record, Out &out);
template <class Out>
void writeFields(const Item &record, Out &out);
template <class Out>
void writeFields(const Note &record, Out &out);
template <class Out>
void writeFields(const Order &record, Out &out);
template <class Out>
void writeFields(const Payment &record, Out &out);
template <class Out>
void writeFields(const PriceHistory &record, Out &out);
template <class Out>
void writeFields(const Purchase &record, Out &out);
template <class Out>
void writeFields(const RawWare &record, Out &out);
template <class Out>
void writeFields(const User &record, Out &out);

// The two ends a record writes its fields to, with the same calls: its JSON map
// (TreeFields), or its JSON text appended straight to a string (TextFields), byte for byte
// the text dumpUtf8 gives for the map, without building the map. Keys keep the order in which they are written; absent optionals are null.
class TreeFields {
public:
    JsonMap map = JsonMap::object();

    void text(const char *key, const QString &value) { map[key] = JsonFields::text(value); }
    void text(const char *key, const std::optional<QString> &value) { map[key] = JsonFields::text(value); }
    void number(const char *key, double value) { map[key] = JsonFields::number(value); }
    void number(const char *key, const std::optional<double> &value) { map[key] = JsonFields::number(value); }
    void integer(const char *key, const std::optional<std::int64_t> &value) { map[key] = JsonFields::integer(value); }
    void flag(const char *key, const std::optional<bool> &value) { map[key] = JsonFields::flag(value); }
    void flagAsInt(const char *key, const std::optional<bool> &value) { map[key] = JsonFields::flagAsInt(value); }
    void boolean(const char *key, bool value) { map[key] = value; }
    void date(const char *key, const DateTime &value) { map[key] = JsonFields::date(value); }
    void date(const char *key, const std::optional<DateTime> &value) { map[key] = JsonFields::date(value); }
    void texts(const char *key, const std::optional<QStringList> &value) { map[key] = JsonFields::texts(value); }
    void variant(const char *key, const QVariant &value) { map[key] = JsonFields::variant(value); }
    void user(const char *key, const std::optional<User> &value); // embedded: without credential
    template <typename T>
    void records(const char *key, const T &list)
    {
        map[key] = JsonFields::records(list);
    }
};

class TextFields {
public:
    explicit TextFields(std::string &out) : m_out(out) {}

    // A whole record: its writeFields between braces.
    template <typename R>
    void record(const R &value)
    {
        beginRecord();
        writeFields(value, *this);
        endRecord();
    }

    void text(const char *key, const QString &value);
    void text(const char *key, const std::optional<QString> &value);
    void number(const char *key, double value);
    void number(const char *key, const std::optional<double> &value);
    void integer(const char *key, const std::optional<std::int64_t> &value);
    void flag(const char *key, const std::optional<bool> &value);
    void flagAsInt(const char *key, const std::optional<bool> &value);
    void boolean(const char *key, bool value);
    void date(const char *key, const DateTime &value);
    void date(const char *key, const std::optional<DateTime> &value);
    void texts(const char *key, const std::optional<QStringList> &value);
    void variant(const char *key, const QVariant &value);
    void user(const char *key, const std::optional<User> &value);
    template <typename T>
    void records(const char *key, const QList<T> &list)
    {
        beginList(key);
        for (const T &element : list)
            record(element);
        endList();
    }
    template <typename T>
    void records(const char *key, const std::optional<QList<T>> &list)
    {
        if (list)
            records(key, *list);
        else
            null(key);
    }

    // A text value on its own (an array's element or the whole text).
    void textValue(const QString &value);

    // The same text given as its UTF-8 bytes (well-formed: no surrogates, no overlong forms),
    // written as they are but for the escapes: the bytes text() writes for the QString
    // decoded from them (which has no byte-order mark first).
    void utf8Text(const char *key, std::string_view utf8);
    void utf8TextValue(std::string_view utf8);

    // The parts of a record and a list, for a writer that does not hold the record itself:
    // beginRecord, its fields, endRecord writes what record() writes.
    void beginRecord() { openValue('{'); }
    void beginRecord(const char *key) { openField(key, '{'); } // a record under a key (an embedded user)
    void endRecord() { close('}'); }
    void beginList(const char *key) { openField(key, '['); }
    void beginListValue() { openValue('['); } // a list as an element of a list
    void endList() { close(']'); }
    void null(const char *key);
    // Plain values of a list, as variant() writes them.
    void nullValue();
    void booleanValue(bool value);
    void integerValue(std::int64_t value);
    void numberValue(double value); // RecordFormatError when it is not finite

private:
    void separate()
    {
        if (m_next)
            m_out += ',';
    }
    void name(const char *key);
    void openValue(char bracket)
    {
        separate();
        m_out += bracket;
        m_next = false;
    }
    void openField(const char *key, char bracket)
    {
        name(key);
        m_out += bracket;
        m_next = false;
    }
    void close(char bracket)
    {
        m_out += bracket;
        m_next = true;
    }
    void quoted(std::string_view utf8);
    void quoted(const QString &value);
    void quotedUtf8(std::string_view utf8); // utf8Text's bytes
    void finite(double value); // RecordFormatError when it is not
    void variantValue(const QVariant &value);

    std::string &m_out;
    bool m_next = false; // a value was written at this level: the next one needs a comma
};

} // namespace JsonFields
