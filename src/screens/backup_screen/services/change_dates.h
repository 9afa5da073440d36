#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include <optional>

#include "box/box.h"
#include "models/bill.h"
#include "models/item.h"
#include "models/note.h"
#include "models/order.h"
#include "models/payment.h"
#include "models/raw_ware.h"
#include "models/user.h"
#include "models/server_models/db.h"
#include "screens/backup_screen/services/store_marks.h"

// When a record was last changed, for a restore's comparison of a backup's copy with the
// stored one. Raw wares, items, customers, bills and orders carry a change date
// (modifiedDate); notes and other expenses and incomes carry none, so no copy of theirs
// counts as newer than another. Dates are compared to the millisecond, as a box keeps
// them. A stock move (an order, a bill) changes a raw ware's quantity and leaves its
// change date as it was, so the stock of raw wares and items is compared too: a stored
// copy whose stock differs from the backup's was changed since, whatever its date, where
// the store moved it after the backup was written (StockMoves).
namespace ChangeDates {

// The program's clock now, in milliseconds since the epoch.
qint64 nowMillis();

// The record's change date in milliseconds since the epoch; none when it has none.
std::optional<qint64> of(const RawWare &r);
std::optional<qint64> of(const Item &r);
std::optional<qint64> of(const User &r);
std::optional<qint64> of(const Bill &r);
std::optional<qint64> of(const Order &r);
inline std::optional<qint64> of(const Note &) { return std::nullopt; }
inline std::optional<qint64> of(const Payment &) { return std::nullopt; }

// The change date of the record stored under `key`, read without decoding it: an order's
// from the box's digest, another record's from its one field in the stored bytes (the
// record is decoded only when they hold it in another form). None when nothing is stored
// under the key, the stored record has no change date, or it cannot be read.
std::optional<qint64> stored(const yurn::Box<RawWare> &box, const yurn::Key &key);
std::optional<qint64> stored(const yurn::Box<Item> &box, const yurn::Key &key);
std::optional<qint64> stored(const yurn::Box<User> &box, const yurn::Key &key);
std::optional<qint64> stored(const yurn::Box<Bill> &box, const yurn::Key &key);
std::optional<qint64> stored(const yurn::Box<Order> &box, const yurn::Key &key);
inline std::optional<qint64> stored(const yurn::Box<Note> &, const yurn::Key &) { return std::nullopt; }
inline std::optional<qint64> stored(const yurn::Box<Payment> &, const yurn::Key &) { return std::nullopt; }

// The stock a record holds: a raw ware's or an item's quantity; none for other records.
inline std::optional<double> stockOf(const RawWare &r) { return r.quantity; }
inline std::optional<double> stockOf(const Item &r) { return r.quantity; }
template <class R>
std::optional<double> stockOf(const R &)
{
    return std::nullopt;
}

// The stock of the record stored under `key`, read as its change date is; none when
// nothing is stored under the key, the record holds no stock, or it cannot be read.
std::optional<double> storedStock(const yurn::Box<RawWare> &box, const yurn::Key &key);
std::optional<double> storedStock(const yurn::Box<Item> &box, const yurn::Key &key);
template <class R>
std::optional<double> storedStock(const yurn::Box<R> &, const yurn::Key &)
{
    return std::nullopt;
}

// When the raw wares' stock moved, as far as a backup and the store tell. Nothing stamps
// a stock move on the ware itself: an order moves the wares of its lines' recipes and a
// bill those of its lines, and each of those records carries its change date. The
// backup's moment is when its records were taken from the store, where the backup tells
// (an archive written from the store's records does); else the latest change it holds.
// Neither a moment nor a record dated later than the clock at the restore (a till whose
// clock ran ahead while it wrote the backup, corrected since; a device whose clock runs
// ahead) is trusted: such a moment gives way to the latest change the backup holds that is
// not ahead of the clock, and a record dated ahead does not move that moment. So a raw
// ware whose stored stock differs from the backup's copy:
//  - moved in the store since the backup was written when a stored order or bill that
//    moves it was changed after the backup's moment;
//  - else is older in the store when the latest order or bill of the backup that moves it
//    is not stored, or is stored as an earlier change (the backup was written after this
//    copy of the store: the store never saw that move);
//  - else moved by something no record dates: the stored copy counts as changed since,
//    and the person is asked before it is replaced.
class StockMoves {
public:
    // The clock is read as the moves are made: what is dated later than that is ahead.
    StockMoves() : m_now(nowMillis()) {}

    // When the backup's records were taken (none when the backup does not tell); set
    // before the store is read.
    void setTakenAt(std::optional<qint64> takenAt) { m_takenAt = takenAt; }
    // The mark the backup carries (none: it carries none); set before the store is read.
    void setMark(std::optional<StoreMarks::ArchiveMark> mark) { m_mark = std::move(mark); }

    // The backup's side, noted record by record as the backup is read.
    void note(const Order &r);
    void note(const Bill &r);
    void note(const RawWare &r) { noteDate(of(r)); }
    void note(const Item &r) { noteDate(of(r)); }
    void note(const User &r) { noteDate(of(r)); }
    void note(const Note &) {}
    void note(const Payment &) {}
    // Every record of a backup container.
    void note(const DB &db);
    template <class R>
    void noteAll(const QList<R> &records)
    {
        for (const R &r : records)
            note(r);
    }

    // The store's side, read now: before a restore writes anything.
    void readStore();

    // How the store and the backup's mark are related, as readStore found them: where the
    // marks tell, they decide what changed in the store since, not the dates (StoreMarks).
    const StoreMarks::Lineage &lineage() const { return m_lineage; }
    // Whether the backup holds every order, bill and raw ware of its store (its mark says so).
    bool whole() const { return m_mark && m_mark->whole; }
    // The mark the backup carries; none when it carries none.
    const std::optional<StoreMarks::ArchiveMark> &mark() const { return m_mark; }

    // When the backup's records were taken, where it tells and the clock now is past that;
    // none otherwise.
    std::optional<qint64> takenAt() const { return m_takenAt && *m_takenAt <= m_now ? m_takenAt : std::nullopt; }

    // Whether a raw ware whose stored stock differs from the backup's copy counts as moved
    // in the store since the backup was written (above).
    bool movedInStore(const QString &wareId) const;

private:
    void noteDate(std::optional<qint64> date);
    // The moment the store's changes are judged against (above).
    std::optional<qint64> moment() const { return m_takenAt && *m_takenAt <= m_now ? m_takenAt : m_backupLatest; }

    // The latest order or bill of the backup that moves a ware.
    struct Move {
        bool bill = false;
        QString id;
        qint64 date = 0;
    };
    void noteMove(const QString &wareId, const Move &move);

    qint64 m_now;
    std::optional<qint64> m_takenAt;
    std::optional<StoreMarks::ArchiveMark> m_mark;
    StoreMarks::Lineage m_lineage;
    std::optional<qint64> m_backupLatest; // the latest change not ahead of m_now
    QHash<QString, Move> m_backupMoves;
    QSet<QString> m_movedInStore; // wares of the stored orders and bills changed after moment()
    QSet<QString> m_backupNewer;  // wares whose latest backup move the store does not hold
    bool m_storeUnread = false;   // the store could not be read through
};

// Whether the copy stored under `key` was changed after `copy`: both have a change date
// and the stored one is later. A copy dated later than the clock now was dated by a clock
// that ran ahead, and its date orders nothing: a stored copy with another change date is
// another version, changed since as far as anyone can tell.
bool storedIsNewer(std::optional<qint64> stored, std::optional<qint64> copy);

// Whether the stored copy was changed since the backup's: it is newer by its change date,
// or both hold a stock and the stored one differs (moved since).
inline bool changedSince(std::optional<qint64> storedDate, std::optional<double> storedStock,
                         std::optional<qint64> copyDate, std::optional<double> copyStock)
{
    return storedIsNewer(storedDate, copyDate) || (storedStock && copyStock && *storedStock != *copyStock);
}

// Whether a differing stock of `copy` counts as moved in the store since the backup: for
// a raw ware as `moves` tells (always without them); an item's stock is moved only by its
// editor, which dates the change, so one that differs undated is always asked about.
inline bool stockMovedInStore(const RawWare &copy, const StockMoves *moves)
{
    return !moves || moves->movedInStore(copy.wareId);
}
template <class R>
bool stockMovedInStore(const R &, const StockMoves *)
{
    return true;
}

// The letter a record's kind goes by in the store's marks (StoreMarks::keyOf); none for
// the records without change dates.
inline char markKind(const RawWare &) { return StoreMarks::wareKind; }
inline char markKind(const Item &) { return StoreMarks::itemKind; }
inline char markKind(const User &) { return StoreMarks::customerKind; }
inline char markKind(const Bill &) { return StoreMarks::billKind; }
inline char markKind(const Order &) { return StoreMarks::orderKind; }
inline char markKind(const Note &) { return 0; }
inline char markKind(const Payment &) { return 0; }

template <class R>
bool changedSince(const yurn::Box<R> &box, const yurn::Key &key, const R &copy, const StockMoves *moves = nullptr)
{
    if (moves && markKind(copy)) {
        // Where the marks tell, they decide.
        const std::optional<bool> byMarks = moves->lineage().changedSince(
            markKind(copy), QString::fromStdString(key.toString()), stored(box, key), storedStock(box, key), of(copy),
            stockOf(copy));
        if (byMarks)
            return *byMarks && box.containsKey(key);
    }
    const std::optional<qint64> date = of(copy);
    if (date && storedIsNewer(stored(box, key), date))
        return true;
    const std::optional<double> stock = stockOf(copy);
    return stock && changedSince(std::nullopt, storedStock(box, key), std::nullopt, stock)
           && stockMovedInStore(copy, moves);
}

} // namespace ChangeDates
