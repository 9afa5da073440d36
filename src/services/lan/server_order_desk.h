#pragma once

// ServerOrderDesk: what the main program does with an order envelope from an order-taker.
//
// The envelope must carry exactly one order text. The order's staff user copy is checked
// against "user_db": some stored staff user with the same userName must accept the typed
// password the copy carries, by the staff login's own check (a stored hash sent as the
// password proves nothing). The copy's userId is the device's own and means nothing here.
// The order is stored with the server's staff record that the check found (without its
// credential). A new order takes the next order number; a resent one (its orderId already
// stored) is accepted only from the staff user who first sent it (another's right password
// is refused as otherUser: the order is another's, not the password wrong; a device that
// does not read that refusal hears the earlier release's one) and keeps the stored
// order's number, payments and customer: only what an order-taker edits (lines, table,
// take-away mark, description, dates) is replaced. The order and its stock move are saved together
// (StockedSave). The password never reaches the store, a log or a broadcast.
//
// An order-taker that edits an order it holds a copy of names that copy: the order's
// text carries "baseModifiedDate", the modifiedDate of the server's copy it edited. When
// the stored order's modifiedDate differs (someone changed it since: the cashier, another
// device), putting the edit over it would silently undo that change: the edit is refused
// and the answer (PackTools::outdatedNotice, to the sending device only) carries the
// stored order, which that device takes, so the waiter adds the change again on the
// current order. When no order of that id is stored any more (the till deleted it), the
// edit is refused with PackTools::deletedNotice (to the sending device only): nothing is
// stored and no stock moves. An order that left its device unanswered names the device's
// own copy instead ("ownModifiedDate"): the server may hold that copy or nothing, so with
// none stored it is a new order (unless the till deleted an order of that id: refused as
// deleted, DeletedOrders), and with another version stored the edit is refused as
// above. An edit that leaves the stored order's lines, table, take-away mark, description
// and dates as they are undoes nothing and is taken (a device resending, unchanged, an
// edit whose confirmation it never heard). A submission that names nothing is a new order
// (refused as deleted when the till deleted an order of that id), or is taken over the
// stored one as before (a device that does not name its copy). What it names is read
// from the submission only and never stored.
//
// Every amount of a submission is held to the bounds the till's own fields take: a line's
// price ("sale", and its other price levels) from 0 to maxAmount, its quantity above 0 and
// at most maxQuantity, its discount and tax percents from 0 to 100, each ingredient's
// demand from 0 to maxQuantity and what the line takes of it (demand × quantity) at most
// maxStock, a payment's amount within ±maxAmount; a number that is missing (null) where one is required, or that is no
// number, is refused too, and so is an order whose totals are not finite. The order as a
// whole keeps AmountBounds: each line's total and the lines' total within maxAmount, the
// payments' too, what its lines take of each ware (every line and entry of it added) within
// maxStock, and the stock it leaves the till's wares within ±maxStock. Such a
// submission is refused with a reply that names the field (Verdict::invalid, to the
// sending device only); nothing is stored and no stock moves.
//
// The check is slow on purpose (a salted key stretch), so the server runs it away from
// the window's thread: authenticate() works on a copy of the staff records, and settle()
// then numbers and stores on the window's thread without yielding.

#include <QString>

#include <exception>
#include <optional>
#include <vector>

#include "models/order.h"
#include "models/server_models/pack.h"
#include "models/user.h"
#include "services/amount_bounds.h"

class ServerOrderDesk {
public:
    enum class Verdict { accepted, unknownUser, otherUser, outdated, deleted, invalid };

    // The bounds of a device's amounts: those of the till's own fields.
    static constexpr double maxAmount = AmountBounds::maxAmount;
    static constexpr double maxQuantity = AmountBounds::maxQuantity;
    // The largest stock a ware's field holds: what one line may take of a ware.
    static constexpr double maxStock = AmountBounds::maxStock;

    // What a submission carries: the order, the modifiedDate of the server's copy it was
    // edited on, and that of the device's own copy the server may hold (none: not named).
    struct Submission {
        Order order;
        std::optional<DateTime> base;
        std::optional<DateTime> own;
        QString refusal; // why its amounts are refused, naming the field (empty: within bounds)
        // The device reads the refusal that the order is another staff user's
        // (PackTools::otherOwnerKey); one that does not is refused as an unproven user.
        bool readsOtherOwner = false;
    };

    struct Outcome {
        Verdict verdict = Verdict::unknownUser;
        Pack reply;        // accepted: the confirmation to broadcast; outdated: the refusal with the stored
                           // order; deleted: the refusal that says the till deleted it; invalid:
                           // the refusal that names the amount out of bounds
        Pack logged;       // the envelope as the log keeps it (without its payload)
        std::int64_t number = 0;
    };

    // Throws (std::exception) when the envelope's payload is not one order text or the
    // text is not an order; nothing is stored then.
    static Outcome receive(const Pack &submission);

    // The order an envelope carries, with its base; throws as receive() does.
    static Submission parse(const Pack &submission);
    // The staff records of "user_db", copied for a check on another thread.
    static std::vector<User> staffSnapshot();
    // The staff record (with its credential) the order's user copy proves to be, if any.
    // Safe on any thread.
    static std::optional<User> authenticate(const std::optional<User> &copy, const std::vector<User> &staff);
    static std::optional<User> authenticate(const std::optional<User> &copy) { return authenticate(copy, staffSnapshot()); }
    // Numbers, stores and confirms `incoming` (parsed from `submission`) for the staff
    // record the check found, or rejects it when there is none or another staff user
    // owns the stored order. Throws when the store refuses the write.
    static Outcome settle(const Pack &submission, const Submission &incoming, const std::optional<User> &staff);
    // Whether the stored order belongs to this staff record.
    static bool ownedBy(const Order &stored, const User &staff);
    // Whether putting `incoming` over `stored` leaves what an order-taker edits as it is.
    static bool sameEdits(const Order &incoming, const Order &stored);

    // "سفارش <n>دریافت شد"
    static QString confirmationText(std::int64_t number);
    static QString rejectionText() { return QStringLiteral("کاربر احراز نشد"); }
    // Why an order the store could not write was refused, as its device shows it: the
    // till's disk is full (or another failure of the till's), nothing of it is stored, and
    // it is sent again later.
    static QString unstoredText(const std::exception &error);
    // The refusal of such an order, to its device alone: an answer without an order that
    // names the send (its packId and date), as the earlier release's till refused one.
    static Pack unstoredRefusal(const Pack &submission, const std::exception &error);
    // The order as the till's log and screen name it: its number when it has one, its
    // table or take-away mark, and its waiter ("سفارش تازه، میز ۳، علی").
    static QString describe(const Order &order);
    // Why a submission's amounts are refused, naming the field and its line; empty when
    // every amount is within the bounds above. `map` is the order's JSON object.
    static QString amountRefusal(const JsonMap &map);
};
