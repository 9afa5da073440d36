#pragma once

#include <QString>
#include <QVariantList>
#include <optional>

#include "models/date_time.h"
#include "models/json_fields.h"
#include "models/stored_record.h"

struct PackFields
{
    std::optional<QString> type;    // "order", "respond", "wareList", "itemList"
    std::optional<QString> message; // a text for the user
    std::optional<QString> device;  // the sender's device name
    std::optional<QVariantList> object; // the carried records, each the JSON text of its map
    DateTime date = DateTimes::now();
    QString packId = QStringLiteral("0");
    bool operator==(const PackFields &) const = default;
};

// One message of the LAN order link; the order-taker edition keeps the orders it sent in
// "pack_db" under the packId.
class Pack : public StoredRecord<PackFields>
{
public:
    JsonMap toMap() const;
    QString toJson() const;
    static Pack fromMap(const JsonMap &map);
    static Pack fromJson(const QString &text);
};

#include "models/record_adapter.h"

class PackAdapter : public RecordAdapter<Pack, 12>
{
public:
    std::shared_ptr<Pack> read(yurn::BinaryReader &reader) override;
    void write(yurn::BinaryWriter &writer, const Pack &p) override;
};
