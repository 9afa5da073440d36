#pragma once

#include <QtGlobal>

#include <functional>
#include <optional>
#include <string>

#include "models/json_guard.h"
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
//
// Every record is held to recordLimits before its tree is made: a record nested deeper
// refuses the whole text (JsonGuard::LimitError is thrown, and no other way of reading it
// is worth trying); a record larger, or with a list longer, than any real cafe's is
// skipped and counted (Batch::skipped), its text never held whole.
class BackupJsonReader {
public:
    // Fills the buffer with up to `size` bytes; 0 at the end.
    using Pull = std::function<qint64(char *buffer, qint64 size)>;

    enum Section { orders, bills, items, wares, customers, notes, expenses, sectionCount };

    // One record's text: far above any real cafe's record (an order of ten thousand
    // lines), far below what would strain the memory of a restore.
    static constexpr JsonGuard::Limits recordLimits{.maxDepth = JsonGuard::maxDepth,
                                                    .maxBytes = std::size_t(16) << 20,
                                                    .maxElements = 10000};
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
        bool refused = false; // ... because it was nested too deep
        int skipped = 0;      // records over recordLimits, left out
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

    // What is wrong with the text as JSON (JsonGuard::damageOf), read through once,
    // building nothing; what the pull throws comes through.
    static JsonGuard::Damage damageOf(const Pull &pull);
};
