/*
 * Turns a whole backup into a JSON map or text and back, and into the engine's numbered binary
 * fields and back. Both ways of writing pass the customers through the same helper, which works on
 * copies, so the DB in memory keeps its users unchanged. The two forms differ for a list that is
 * none: JSON gets an empty list, the binary form a null.
 */
#include "models/server_models/db.h"

using namespace JsonFields;

namespace {

// Backups carry customers without any credential.
std::optional<QList<User>> withoutCredentials(const std::optional<QList<User>> &users)
{
    // None stays none instead of becoming an empty list, so that the binary field 5 can still hold
    // null.
    if (!users)
        return std::nullopt;
    QList<User> copies;
    for (const User &u : *users)
        copies.append(u.withoutCredential());
    return copies;
}

// A list that is none is written like an empty one, so the difference is lost once a backup has
// gone through JSON.
template <class T>
JsonMap listOrEmpty(const std::optional<QList<T>> &list)
{
    return records(list.value_or(QList<T>()));
}

} // namespace

JsonMap DB::toMap() const
{
    JsonMap m = JsonMap::object();
    m["orders"] = records(orders);
    m["bills"] = records(bills);
    m["items"] = records(items);
    m["wares"] = records(wares);
    m["customers"] = listOrEmpty(withoutCredentials(customers));
    m["notes"] = listOrEmpty(notes);
    m["expenses"] = listOrEmpty(expenses);
    m["databaseId"] = text(databaseId);
    return m;
}

QString DB::toJson() const { return dump(toMap()); }

DB DB::fromMap(const JsonMap &map)
{
    DB db;
    db.orders = recordsOrEmpty<Order>(map, "orders", &Order::fromMap);
    db.bills = recordsOrEmpty<Bill>(map, "bills", &Bill::fromMap);
    db.items = recordsOrEmpty<Item>(map, "items", &Item::fromMap);
    db.wares = recordsOrEmpty<RawWare>(map, "wares", &RawWare::fromMap);
    db.customers = recordsOrEmpty<User>(map, "customers", &User::fromMap);
    db.notes = recordsOrEmpty<Note>(map, "notes", &Note::fromMap);
    db.expenses = recordsOrEmpty<Payment>(map, "expenses", &Payment::fromMap);
    db.databaseId = textOr(map, "databaseId");
    return db;
}

DB DB::fromJson(const QString &text) { return fromMap(parseObject(text)); }

using FieldValues::of;

void DBAdapter::write(yurn::BinaryWriter &writer, const DB &x)
{
    // The count must match the field calls below, here 8 for numbers 0 to 7, because the reader
    // takes that many number and value pairs.
    FieldWriter w(writer, 8);
    w.field(0, of(x.orders));
    w.field(1, of(x.bills));
    w.field(2, of(x.items));
    w.field(3, of(x.wares));
    w.field(4, of(x.databaseId));
    w.field(5, of(withoutCredentials(x.customers)));
    w.field(6, of(x.notes));
    w.field(7, of(x.expenses));
}

// Numbers 0 to 4 are required and raise RecordTypeError when absent or null. For 5 to 7 an absent
// number sets the member to none, replacing the empty list a new DB starts with.
std::shared_ptr<DB> DBAdapter::read(yurn::BinaryReader &reader)
{
    // The constructor has decoded every field by the time it returns. The record lists are then
    // moved out of its table, so a second request for the same number could find emptied records.
    const FieldReader r(reader);
    auto x = std::make_shared<DB>();
    x->orders = r.records<Order>(0);
    x->bills = r.records<Bill>(1);
    x->items = r.records<Item>(2);
    x->wares = r.records<RawWare>(3);
    x->databaseId = r.text(4);
    x->customers = r.optRecords<User>(5);
    x->notes = r.optRecords<Note>(6);
    x->expenses = r.optRecords<Payment>(7);
    return x;
}
