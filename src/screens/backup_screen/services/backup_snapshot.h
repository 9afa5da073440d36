#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "box/held_values.h"
#include "models/server_models/db.h"
#include "screens/backup_screen/services/store_marks.h"

// One record of a backup as its box held it: the decoded record, or, for a record the
// box still holds in its stored bytes, where they lie in the box file with what keeps
// that file open. Reading it reads and checks those bytes and decodes them anew each
// time, on any thread, without touching the box, so a backup of a freshly opened store
// does not decode the whole store into memory.
template <class R>
class BackupRecord {
public:
    BackupRecord(std::shared_ptr<const R> record) : m_record(std::move(record)) {}
    // `held` must hold bytes and their owner.
    explicit BackupRecord(yurn::HeldValue held) : m_held(std::move(held)) { m_held.decoded = nullptr; }

    // The record (decoded now when held in bytes); throws when the bytes do not decode.
    std::shared_ptr<const R> read() const
    {
        if (m_record)
            return m_record;
        auto record = yurn::decodeHeldAs<R>(m_held);
        if (!record)
            throw yurn::YurnError("A stored record of the backup is empty.");
        return record;
    }
    bool isStoredBytes() const { return !m_record; }
    // Where the stored bytes lie (isStoredBytes() only).
    const yurn::HeldValue &held() const { return m_held; }

private:
    std::shared_ptr<const R> m_record;
    yurn::HeldValue m_held;
};

// The records one backup carries, as the boxes hold them. Taking it copies pointers, not
// records, so it is quick on the window's thread, and a worker may write it while the
// window goes on: a stored record is never changed in place (a put replaces the pointer
// the box holds) and stored bytes are never rewritten, so the records stay as they were
// when it was taken.
struct BackupSnapshot {
    std::vector<BackupRecord<Order>> orders;
    std::vector<BackupRecord<Bill>> bills;
    std::vector<BackupRecord<Item>> items;
    std::vector<BackupRecord<RawWare>> wares;
    std::vector<BackupRecord<User>> customers; // already without any credential
    std::vector<BackupRecord<Note>> notes;
    std::vector<BackupRecord<Payment>> expenses;
    QString databaseId;
    // When the records were taken from the store, in milliseconds since the epoch by the
    // program's clock: every change stored after it is missing from the backup. None for
    // the records of a container, whose moment is not known.
    std::optional<qint64> takenAt;
    // The state of the store's dated records at that moment and the store's folder, for
    // the mark an archive of these records carries (StoreMarks); none for a container's.
    std::shared_ptr<const StoreMarks::State> state;
    std::string marksFolder;
    bool whole = false; // every order, bill and raw ware is in it (no filter left one out)

    // The records of a container (absent lists give none); customers lose their credential.
    static BackupSnapshot of(const DB &db);
    // The container holding copies of the records.
    DB toContainer() const;
    std::size_t recordCount() const;
};
