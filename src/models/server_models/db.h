/*
 * Declares the backup record, its plain fields and the adapter that stores it under type id 7. The
 * JSON functions and the adapter are two separate ways to write the same fields, so a new field
 * has to be added to both.
 */
#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "models/bill.h"
#include "models/item.h"
#include "models/json_fields.h"
#include "models/note.h"
#include "models/order.h"
#include "models/payment.h"
#include "models/raw_ware.h"
#include "models/stored_record.h"
#include "models/user.h"

struct DBFields
{
    QList<Order> orders;
    QList<Bill> bills;
    QList<Item> items;
    QList<RawWare> wares;
    QString databaseId;
    // These three lists start empty, not none; none comes from a binary record that lacks the
    // field or holds null there.
    std::optional<QList<User>> customers = QList<User>();
    std::optional<QList<Note>> notes = QList<Note>();
    std::optional<QList<Payment>> expenses = QList<Payment>();
    bool operator==(const DBFields &) const = default;
};

// The content of a backup: whole lists of records, written as one JSON text.
class DB : public StoredRecord<DBFields>
{
public:
    JsonMap toMap() const;
    QString toJson() const;
    static DB fromMap(const JsonMap &map);
    static DB fromJson(const QString &text);
};

#include "models/record_adapter.h"

class DBAdapter : public RecordAdapter<DB, 7>
{
public:
    std::shared_ptr<DB> read(yurn::BinaryReader &reader) override;
    void write(yurn::BinaryWriter &writer, const DB &db) override;
};
