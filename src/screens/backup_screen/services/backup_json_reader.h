#pragma once

#include <QtGlobal>

#include <functional>
#include <optional>
#include <string>

#include "models/server_models/db.h"

// Reads the JSON text of a backup container as a stream: bytes are pulled a buffer at a
// time, and each record is built alone from its own small tree, so the whole text and a
// tree of the whole document never exist at once.
//
//   auto db = BackupJsonReader::read(pull);   // none: not a plain container (see below)
//
// The reader takes only the form the program writes: one object whose keys are the seven
// lists and "databaseId", each at most once, every list null or a list of objects, each
// of which its record type reads. On anything else it stops and gives none, and the
// caller reads the text the thorough way, which says what is wrong (or, for the odd text
// that reads fine that way, gives the same container). A failure of the pull itself
// (damaged or oversized input) is thrown through as it is.
class BackupJsonReader {
public:
    // Fills the buffer with up to `size` bytes; 0 at the end.
    using Pull = std::function<qint64(char *buffer, qint64 size)>;

    enum Section { orders, bills, items, wares, customers, notes, expenses, sectionCount };
    // Gets each record's tree as it is read, with its list (the sink may take the tree).
    using Sink = std::function<void(Section section, JsonMap &record)>;

    // Streams the records to the sink; false (the sink having had some records perhaps)
    // when the text is not a plain container. `databaseId` gets the id's text.
    static bool read(const Pull &pull, const Sink &sink, QString *databaseId = nullptr);

    // Records of one list, built from their trees, in the text's order (only the list of
    // `section` holds any).
    struct Batch {
        Section section = Section::orders;
        QList<Order> orders;
        QList<Bill> bills;
        QList<Item> items;
        QList<RawWare> wares;
        QList<User> customers;
        QList<Note> notes;
        QList<Payment> expenses;
        bool failed = false; // a record of the batch could not be built
        qint64 bytes = 0;    // the size of the records' text
    };
    // Gets the batches in the text's order, on the reading thread.
    using BatchSink = std::function<void(Batch &batch)>;

    // Streams the records, built from their trees on a few threads while the text is
    // read, to the sink; false when the text is not a plain container (the sink having
    // had some batches perhaps). Keeps no record once the sink has had it.
    static bool readBatches(const Pull &pull, const BatchSink &sink, QString *databaseId = nullptr);

    // The container, or none when the text is not a plain container.
    static std::optional<DB> read(const Pull &pull);
};
