#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "box/box.h"
#include "models/bill.h"
#include "models/order.h"
#include "models/raw_ware.h"

// Keeps every raw ware's stock in agreement with the orders and bills a restore leaves
// stored, whatever it kept and whatever it put back. A ware's stock is what its copy says
// moved by the orders and bills that copy went with:
//  - a ware whose archive copy the restore wrote went with the archive's orders and bills:
//    every order or bill of the archive the restore did not write (the store's copy was
//    kept, or it was not chosen) moves it by what the stored one moves beyond the archive's,
//    and, when the archive holds every order, bill and ware of its store, every stored one
//    the archive does not hold by what it moves;
//  - any other ware (the store's copy kept, or not in the archive) went with the orders and
//    bills stored before the restore: every one the restore wrote moves it by what the
//    archive's copy moves beyond the one it replaced.
// So an order the store deleted since the archive, put back under "keep", takes its milk
// from the stock kept; one sold since, left stored under "replace", from the archive's.
// An archive that does not hold every order and bill (a date filter left the older ones out,
// their moves already in its wares' stock) still went without those made after it: a stored
// order or bill it does not hold, made (its order or bill date) after `madeAfter`, when the
// archive's records were taken, moves the archive's copies too. Where the archive does not
// tell that moment (or tells one the clock has not reached), none does.
class StockAgreement {
public:
    explicit StockAgreement(bool whole, std::optional<qint64> madeAfter = std::nullopt)
        : m_whole(whole), m_madeAfter(madeAfter)
    {
    }

    // The archive carries raw wares. One that carries none (orders alone, say) tells
    // nothing of the stock, and its records move none.
    void sawWares() { m_sawWares = true; }

    // A record of the archive the restore leaves out (not chosen, or its stored copy kept).
    void leftOut(const Order &r);
    void leftOut(const Bill &r);
    template <class R>
    void leftOut(const R &)
    {
    }

    // The records about to be written: read against the stored ones they replace, before
    // they are written. The box's thread.
    void writing(const yurn::Box<Order> &box, const std::vector<std::pair<yurn::Key, std::shared_ptr<Order>>> &entries);
    void writing(const yurn::Box<Bill> &box, const std::vector<std::pair<yurn::Key, std::shared_ptr<Bill>>> &entries);
    void writing(const yurn::Box<RawWare> &box,
                 const std::vector<std::pair<yurn::Key, std::shared_ptr<RawWare>>> &entries);
    template <class R>
    void writing(const yurn::Box<R> &, const std::vector<std::pair<yurn::Key, std::shared_ptr<R>>> &)
    {
    }

    // After the last batch: moves the wares whose stock does not agree, as one batch.
    // Throws when that write fails.
    void finish();

    // An archive's record left out: what it moves, and its change date.
    struct LeftOut {
        QHash<QString, double> moves;
        std::optional<qint64> date;
    };
    // Adds `moves` times `sign` to `to`.
    static void add(QHash<QString, double> &to, const QHash<QString, double> &moves, double sign);

private:
    using Moves = QHash<QString, double>;
    // The stored records the entries replace: what they move beyond them; `held` names them.
    template <class R>
    void writingMoves(const yurn::Box<R> &box, const std::vector<std::pair<yurn::Key, std::shared_ptr<R>>> &entries,
                      QSet<QString> &held);

    bool m_whole;
    std::optional<qint64> m_madeAfter;
    bool m_sawWares = false;
    Moves m_storeCopies;   // what moves the wares that went with the stored orders and bills
    Moves m_archiveCopies; // what moves the wares that went with the archive's (left-out ones)
    QSet<QString> m_archiveOrders, m_archiveBills; // every one the archive holds
    QHash<QString, LeftOut> m_leftOutOrders, m_leftOutBills;
    QSet<QString> m_writtenWares;
};
