#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <string>

// What a store knows of the archives written from it, so that a restore tells what changed
// in the store after an archive was written by what the store did, never by what a clock
// said (a clock set ahead and corrected, or a second computer's clock a year behind).
//
// Each archive written from the store's records (BackupSnapshot) is a point in the store's
// history: before its text is written, the store records a new mark of its own for it, as
// a file beside the boxes ("keep_marks"): the store's identity (made with its first mark),
// the marks of the archives it wrote (the newest 64), and, for the newest, the state of
// each record that carries a change date (raw wares, items, customers, bills and orders)
// at the moment the archive's records were taken: a fingerprint of its change date and,
// for raw wares and items, its stock. The archive carries the store's identity, its own
// mark and the marks written before it (ArchiveMark, in its data entry's comment).
//
// A restore reads both (Lineage):
//  - the store wrote the archive (it holds the archive's mark): the store went on from the
//    archive's records, so a stored record that differs from the archive's copy (another
//    change date, another stock) was changed since;
//  - the archive was written after the store's newest mark, from the same store (it
//    carries that mark: a second or recovered computer holding an older copy of the
//    store): a stored record that differs from the archive's copy was changed since only
//    where it differs from its state at that mark; otherwise the archive's is newer;
//  - the same store, neither holding the other's mark (two copies that went on apart):
//    which one is newer cannot be told, and every differing record is asked about;
//  - an archive without a mark (written before marks existed, a plain container): nothing
//    tells what changed since it was written (its dates were set by a clock that may have
//    run ahead or behind), so, as for two copies apart, every differing record is asked about;
//  - another store, or a store without marks (an earlier copy of the store): nothing tells
//    but the change dates.
//
// A restore of a marked archive onto a store without marks, or of the same store, leaves the
// store going on from the archive (adopt): a restore of it, or of a later archive of that
// store, is then judged by the marks.
namespace StoreMarks {

// What an archive carries.
struct ArchiveMark {
    QString store;   // the identity of the store it was written from
    QString archive; // its own mark
    QStringList before; // the marks the store had written before it, oldest first
    // It holds every order, bill and raw ware the store held (no filter left any out).
    bool whole = false;
    friend bool operator==(const ArchiveMark &, const ArchiveMark &) = default;
};

// The text an archive carries its mark in, and the mark a text tells (none for any other
// text: a missing or damaged mark tells nothing).
QByteArray text(const ArchiveMark &mark);
std::optional<ArchiveMark> fromText(QByteArrayView text);

// The state of a record, as compared with an earlier one: its change date (ms) and stock.
quint64 fingerprint(std::optional<qint64> changeDate, std::optional<double> stock);
// The letter each kind of dated record goes by in the marks.
inline constexpr char wareKind = 'w', itemKind = 'i', customerKind = 'c', billKind = 'b', orderKind = 'o';
// The key of a record of a kind (the letters above) in a State.
quint64 keyOf(char kind, QStringView id);

// The records' states at a moment: keyOf → fingerprint.
using State = QHash<quint64, quint64>;

// The state of every dated record of the store now (from the stored bytes, decoding
// nothing it need not). The window's thread, as the records are taken.
std::shared_ptr<const State> readState();

// The store's folder, where its marks lie. The window's thread.
std::string folder();

// Records a new mark for an archive of the records whose state is `state`, durably, in the
// store's folder `at`, before the archive is written; returns what the archive carries.
// Throws when the store's file cannot be written (the archive is then written without a
// mark). Any thread.
ArchiveMark record(const State &state, const std::string &at);

// The store's side, as it stands.
struct Ledger {
    QString store;
    QStringList archives; // the marks written, oldest first
    State newest;         // the records' states at the newest mark
};
// The store's marks; none when it has none, or its file does not read.
std::optional<Ledger> read();

// After a restore of an archive carrying `mark`, the records then being in `state`: where the
// store in the folder `at` has no marks, or the archive's identity, it goes on from the
// archive: it takes the archive's identity, the marks before it and its own as its newest,
// and `state` as the records' state at it, durably and whole. A store that wrote the archive
// keeps its marks as they are (those of the archives it wrote later still tell what it
// changed since each). Another store's marks are left as they are (false). Throws when the file cannot be written (the marks are then as they
// were). Any thread.
bool adopt(const ArchiveMark &mark, const State &state, const std::string &at);
// The file's name in the store's folder.
inline constexpr const char *fileName = "keep_marks";

// How a restore of an archive compares its records with the stored ones (above).
class Lineage {
public:
    enum class Kind { byDates, storeWroteIt, storeIsOlder, apart, unmarked };
    Lineage() = default;
    Lineage(const std::optional<ArchiveMark> &mark, const std::optional<Ledger> &ledger);
    Kind kind() const { return m_kind; }

    // Whether the stored copy of a record was changed after the archive's: none where
    // only the change dates tell (byDates). Both copies' change dates and stocks.
    std::optional<bool> changedSince(char kind, QStringView id, std::optional<qint64> storedDate,
                                     std::optional<double> storedStock, std::optional<qint64> copyDate,
                                     std::optional<double> copyStock) const;

private:
    Kind m_kind = Kind::byDates;
    std::shared_ptr<const State> m_newest; // storeIsOlder: the store's records at its newest mark
};

} // namespace StoreMarks
