#pragma once

// StockedSave: stores a record together with the stock it moves, as one unit that a
// crash cannot split.
//
// The engine makes each put or putAll durable on its own, one box at a time. A save
// that changes an order and the wares its recipe consumes touches two boxes, so it runs
// as a small write-ahead journal:
//   1. the intent (the record's box and key, its new version or its deletion, the
//      version it replaces, and the before and after quantities of every ware it moves)
//      is appended to a journal beside the boxes and made durable: the save is
//      committed, with one fdatasync;
//   2. the wares are put as one batch, then the record is put (or deleted), both
//      written at once but synced later (yurn::DeferredSync);
//   3. a checkpoint syncs those box files and empties the journal: every 16 saves, and
//      before anything else reaches a box the journal names (a write by any other path,
//      a compaction, a clearing, closing or deleting the box) and when the program
//      closes. The journal so only ever holds saves whose box writes are not yet known
//      durable, and no value written after a save lies behind it. When the checkpoint
//      fails, that other write is refused: it throws to its writer, nothing changes.
// At start-up, before any screen opens, replayPending() redoes the journal's saves in
// order, each record and ware on its own: a value at a save's before state takes its
// after state, one at the after state stays, any other value was overtaken and stays
// too (the writes are absolute, so running them twice changes nothing). The intent of
// a save that was cut short while being written was never committed and is dropped.
// Until a replay has succeeded its saves are owed: any other write to their boxes is
// refused (and the replay tried again soon after), and the next save replays first.
//
// A failed write throws: the wares already moved are put back (durably) and the intent
// is cut from the journal, so nothing is half-written and nothing finishes it later. A
// save that moves wares holds room in the journal behind its intent; when its record
// fails, an undo (its wares go back, its record stays) is written over that room and the
// rest given back, so putting the wares back finds room on a full disk too. Only when
// putting them back fails all the same does the undo stay, owed: the next save,
// checkpoint or start puts them back, and the start names the refused record.
//
// The journal is a plain file of engine frames with CRCs; it is not a box, so backups
// (which export the boxes' records) never carry it. It lies beside the boxes and follows
// them: when their folder went from outside (renamed away, removed), it is made again,
// as the boxes make it again when they write themselves back.

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

#include "models/order.h"
#include "util/value.h"

class StockedSave {
public:
    static constexpr const char *journalName = "stocked_save.journal";

    // The journal's path: beside the box files of "ware_db".
    static std::string journalPath();

    // Puts `after` under `key` in the box `boxName` (or deletes the key when `after` is
    // null) and moves each ware of `delta` (wareId → change of quantity) by its change.
    // Wares missing from "ware_db" are skipped. Throws when a write fails; nothing stays
    // changed then.
    static void run(const std::string &boxName, const std::string &key, const yurn::Value &after,
                    const QHash<QString, double> &delta);

    // Stores the order: the stock its stored version consumed (read now from "order_db",
    // none for a new order) comes back and its new lines take theirs, as one net change
    // per ware.
    static void saveOrder(const std::shared_ptr<Order> &order);
    // Deletes the stored order; with `returnStock` its lines' consumption comes back. Its
    // id is remembered first (DeletedOrders). Nothing happens when no order of that id is
    // stored.
    static void deleteOrder(const QString &orderId, bool returnStock);

    // Hears each order that saveOrder stored (with its stored form) or deleteOrder deleted
    // (null), once the save is done; one listener (none: an empty function).
    using OrderListener = std::function<void(const QString &orderId, const std::shared_ptr<const Order> &stored)>;
    static void setOrderListener(OrderListener listener);
    // Tells the listener of an order deleted another way (a deletion of a date range),
    // once it is gone from "order_db".
    static void tellDeleted(const QString &orderId);

    enum class Replay {
        none,       // no journal, or an empty one
        applied,    // the journal's saves are all in place now
        stale,      // some of its values had been overtaken by later writes: kept as they were
        unreadable, // a torn or damaged journal with no whole save: dropped
        failed,     // its saves could not be completed: the journal stays, they are owed
    };
    // Completes a save that a crash interrupted; called at start-up once the boxes are
    // open. Throws when the completing writes fail (the journal then stays for the next
    // start).
    static Replay replayPending();
    // replayPending() for start-up: a failure is logged and answered `failed`, never thrown.
    static Replay replayAtStart() noexcept;
    // What the journal holds before a replay, for telling it: the records whose refused
    // saves still have wares to put back, as the person knows them ("سفارش شمارهٔ ۱۲"),
    // and whether it holds saves cut short. Nothing when it cannot be read.
    struct Owed {
        QStringList refused;
        bool cut = false;
    };
    static Owed owedNow() noexcept;
    // What the user is told after a replay at start, in Persian; empty when nothing needs
    // their attention (no journal, or its saves all in place). A refused save is named:
    // its wares went back now, or are still to go back.
    static QString replayMessage(Replay replay, const Owed &owed);
    static QString replayMessage(Replay replay);

    // A checkpoint now: the box writes of the journal's saves are synced and the journal
    // emptied (the program's closing). Throws when that fails; the journal then stays.
    static void checkpointNow();
};
