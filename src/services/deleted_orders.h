#pragma once

// DeletedOrders: the ids of the orders the till deleted, kept in a box of their own,
// "deleted_order_db" (the key is the orderId, the value the moment it was deleted), so that an order-taker's
// send of one of them (a resend after a lost answer, an edit made before the deletion was
// heard) is told apart from an order that never arrived: the first is refused, the
// second is new. A device may keep an order unanswered for as long as it likes, so ids
// are never forgotten; each costs a few dozen bytes, and a cafe deletes few orders.
//
// Every deletion of orders remembers their ids first, durably, and only then deletes
// them: a crash between the two leaves an id remembered for an order still stored, which
// changes nothing (a stored order is always taken as stored), and never an order deleted
// but forgotten. The ids are the till's own memory: backups do not carry them, and an
// order a restore brings back is stored again and handled as any stored order.

#include <QString>

#include <vector>

#include "registry/yurn.h"
#include "util/key.h"

namespace DeletedOrders {

constexpr const char *boxName = "deleted_order_db";
// The box (opened at start with the others); throws when it is not open.
yurn::Box<yurn::Value> box();

// Remembers the ids (those not remembered yet, in one durable write). Throws when the
// write fails; nothing should then be deleted.
void remember(const QString &orderId);
void remember(const std::vector<yurn::Key> &orderIds);

// Whether the till deleted an order of this id. Throws when the box cannot be read.
bool wasDeleted(const QString &orderId);

} // namespace DeletedOrders
