#pragma once

#include <QString>
#include <optional>

#include "models/date_time.h"
#include "models/json_fields.h"
#include "models/stored_record.h"

struct NoticeFields
{
    QString title;
    std::optional<QString> content;
    std::optional<QString> link;
    std::optional<QString> linkTitle;
    std::optional<QString> image;
    std::optional<DateTime> noticeDate = DateTimes::now();
    bool seen = false;
    bool important = false;
    QString noticeId;
    bool operator==(const NoticeFields &) const = default;
};

// A notice from the maker's web service, kept in "notice_db" under its noticeId.
class Notice : public StoredRecord<NoticeFields>
{
public:
    JsonMap toMap() const;
    QString toJson() const;
    static Notice fromMap(const JsonMap &map);
    static Notice fromJson(const QString &text);

    // The same notice, marked seen.
    Notice copyWith() const;
};

#include "models/record_adapter.h"

class NoticeAdapter : public RecordAdapter<Notice, 9>
{
public:
    std::shared_ptr<Notice> read(yurn::BinaryReader &reader) override;
    void write(yurn::BinaryWriter &writer, const Notice &n) override;
};
