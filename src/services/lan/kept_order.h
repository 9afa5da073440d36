#pragma once

// KeptOrder: the order-taker's one place per order, its envelope in "pack_db".
//
// The envelope's first element is the order its card shows: the order as the till last
// told it (confirmed: the order's isChecked is set), or the waiter's edit that the till
// has not stored yet (saved offline, sent and not answered, refused). While it is such an
// edit, a second element keeps the till's side apart: the order as the till last told it
// (its JSON text), or tillDeletedMark() (with the number the till had given it, where the
// device heard one) when the till told it deleted. A message from the
// till changes that side only, never the waiter's edit; the edit names the copy it was
// made on (PackTools::baseOf), so its send is refused when the till changed the order
// since, and stored otherwise.
//
// An envelope the server refused as made on an older copy keeps the till's order first
// and the refused edit second, so its lines can be shown and entered again.

#include <QString>

#include <optional>

#include "models/order.h"
#include "models/server_models/pack.h"

namespace KeptOrder {

// Whether the first element is the waiter's edit the till has not stored.
bool holdsEdit(const Pack &kept);
// The same of the first element decoded already.
bool isEdit(const std::optional<Order> &first);
// The order the device shows for the envelope: its first element, and for an edit the
// till has not stored (which carries no payments: they are the till's), the payments the
// till's copy beside it holds.
std::optional<Order> shownOrder(const Pack &kept);
// The order as the till last told it, if it told one and did not delete it since.
std::optional<Order> tillCopy(const Pack &kept);
// Whether the till told the order deleted (the envelope marked deleted, or beside an edit).
bool tillDeleted(const Pack &kept);
// The number the till gave the order, as the device last heard it: its confirmed copy's,
// or for an edit not stored, that of the till's copy beside it, deleted since or not.
std::optional<std::int64_t> heardNumber(const Pack &kept);
// The envelope of an edit with the till's side set: `stored`, or deleted when none.
Pack withTillSide(const Pack &kept, const std::optional<Order> &stored);
// The till's side an envelope carries over to the next edit of it (none: nothing known).
std::optional<QVariant> tillSide(const Pack &kept);
// An edit's envelope with that side set (or left without one).
void setTillSide(Pack &edit, const std::optional<QVariant> &side);
// Whether the till changed or deleted the order since the kept edit was made on it.
bool tillChangedSinceEdit(const Pack &kept);

// The edit the server refused as made on an older copy, kept beside the till's order.
std::optional<Order> refusedEdit(const Pack &kept);
Pack withRefusedEdit(const Pack &outdated, const std::optional<Order> &edit);
// The envelope `taken` of the till's later word on an order (the cashier saved it, the
// device's question answered, the till deleted it), keeping the refused edit `kept` held
// beside it: its lines outlive every message until the waiter sends or deletes them, and
// the card still says to enter them again. `taken` as it is when `kept` holds none.
Pack keepingRefusedEdit(const Pack &kept, const Pack &taken);

// An edit the till said it does not hold (and never deleted), made on no copy of the
// till's: whether it left the device as sent (or stood refused as another waiter's), so
// it is to be kept as never stored.
bool neverStoredIfSent(const Pack &kept);
// That edit kept as this device's own order not sent: no longer naming an earlier send of
// its own, so it goes out as new, as the waiter on the device then.
Pack neverStored(const Pack &kept);

QString tillDeletedMark();
// The lines of an edit as the waiter reads them: "۲ چای، ۱ آب".
QString linesText(const Order &order);
// Said under a card whose edit is not stored and whose order the till changed or deleted.
QString tillChangedEditText();
QString tillDeletedEditText();
// Said beside an edit refused as made on an older copy: its lines to enter again.
QString refusedLinesText(const Order &edit);

} // namespace KeptOrder
