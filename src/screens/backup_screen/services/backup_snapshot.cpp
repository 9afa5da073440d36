#include "screens/backup_screen/services/backup_snapshot.h"

namespace {

template <class R>
std::vector<BackupRecord<R>> pointers(const QList<R> &list)
{
    std::vector<BackupRecord<R>> out;
    out.reserve(std::size_t(list.size()));
    for (const R &r : list)
        out.push_back(std::make_shared<const R>(r));
    return out;
}

template <class R>
QList<R> copies(const std::vector<BackupRecord<R>> &list)
{
    QList<R> out;
    out.reserve(qsizetype(list.size()));
    for (const auto &r : list)
        out.append(*r.read());
    return out;
}

} // namespace

BackupSnapshot BackupSnapshot::of(const DB &db)
{
    BackupSnapshot s;
    s.orders = pointers(db.orders);
    s.bills = pointers(db.bills);
    s.items = pointers(db.items);
    s.wares = pointers(db.wares);
    for (const User &u : db.customers.value_or(QList<User>()))
        s.customers.push_back(std::make_shared<const User>(u.withoutCredential()));
    s.notes = pointers(db.notes.value_or(QList<Note>()));
    s.expenses = pointers(db.expenses.value_or(QList<Payment>()));
    s.databaseId = db.databaseId;
    return s;
}

DB BackupSnapshot::toContainer() const
{
    DB db;
    db.orders = copies(orders);
    db.bills = copies(bills);
    db.items = copies(items);
    db.wares = copies(wares);
    db.customers = copies(customers);
    db.notes = copies(notes);
    db.expenses = copies(expenses);
    db.databaseId = databaseId;
    return db;
}

std::size_t BackupSnapshot::recordCount() const
{
    return orders.size() + bills.size() + items.size() + wares.size() + customers.size() + notes.size()
           + expenses.size();
}
