#pragma once

#include <QString>
#include <optional>

#include "models/date_time.h"
#include "models/json_fields.h"
#include "models/stored_record.h"

struct NoteFields
{
    QString title;
    QString subTitle;
    DateTime deadline = DateTimes::now();
    DateTime registrationDate = DateTimes::now();
    std::optional<QString> noteId;
    bool isDone = false;
    bool operator==(const NoteFields &) const = default;
};

// A reminder note with a deadline, kept in "note_db" under its noteId.
class Note : public StoredRecord<NoteFields>
{
public:
    JsonMap toMap() const;
    QString toJson() const;
    static Note fromMap(const JsonMap &map);
    static Note fromJson(const QString &text);
};

#include "models/record_adapter.h"

class NoteAdapter : public RecordAdapter<Note, 14>
{
public:
    std::shared_ptr<Note> read(yurn::BinaryReader &reader) override;
    void write(yurn::BinaryWriter &writer, const Note &n) override;
};
