#pragma once

#include <QString>

#include <memory>
#include <vector>

#include "models/server_models/db.h"

// The records one backup carries, as the boxes hold them. Taking it copies pointers, not
// records, so it is quick on the window's thread, and a worker may write it while the
// window goes on: a stored record is never changed in place (a put replaces the pointer
// the box holds), so the records pointed at stay as they were when it was taken.
struct BackupSnapshot {
    std::vector<std::shared_ptr<const Order>> orders;
    std::vector<std::shared_ptr<const Bill>> bills;
    std::vector<std::shared_ptr<const Item>> items;
    std::vector<std::shared_ptr<const RawWare>> wares;
    std::vector<std::shared_ptr<const User>> customers; // already without any credential
    std::vector<std::shared_ptr<const Note>> notes;
    std::vector<std::shared_ptr<const Payment>> expenses;
    QString databaseId;

    // The records of a container (absent lists give none); customers lose their credential.
    static BackupSnapshot of(const DB &db);
    // The container holding copies of the records.
    DB toContainer() const;
    std::size_t recordCount() const;
};
