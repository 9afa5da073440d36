#pragma once

#include <QString>
#include <optional>

#include "models/date_time.h"
#include "models/json_fields.h"
#include "models/stored_record.h"

struct BugFields
{
    std::optional<QString> title;
    std::optional<QString> errorText;
    std::int64_t count = 1;
    std::optional<QString> directory; // the route where the error happened
    DateTime bugDate = DateTimes::now();
    QString bugId;
    std::optional<QString> stacktrace;
    bool operator==(const BugFields &) const = default;
};

// One caught error, kept in "bug_db" under its bugId. Written out as JSON, never read back.
class Bug : public StoredRecord<BugFields>
{
public:
    JsonMap toMap() const;
    QString toJson() const;
};

#include "models/record_adapter.h"

class BugAdapter : public RecordAdapter<Bug, 10>
{
public:
    std::shared_ptr<Bug> read(yurn::BinaryReader &reader) override;
    void write(yurn::BinaryWriter &writer, const Bug &b) override;
};
