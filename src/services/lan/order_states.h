#pragma once

// OrderStates: a device's question of where the orders it keeps stand, and the server's
// answers (PackTools::askType, PackTools::stateType).
//
// The question is outside bytes to the server: its text is read by the guarded parser,
// and one that is not an object with a user copy and a list of at most maxIds order ids
// (each a text of at most maxIdLength characters) is refused whole. Only the orders of the
// staff user the password proves are answered with what the till holds; of an order of
// another staff user the answer says only that (PackTools::otherWaiterStateText), and only
// to a device that says it reads that answer (PackTools::otherOwnerKey). A device of the
// earlier release reads an answer without an order as the order's end: it hears nothing
// of another's order, as that release's server told it.
//
// The question may also name, per order, the modifiedDate of the till's copy the device
// holds ("copies"; a device that names none is answered as before). An answer says the
// till changed the order (PackTools::tillChangedText) only where the stored order is not
// that copy; otherwise it says the order is stored (PackTools::storedStateText). An order
// the till deleted (DeletedOrders) is answered deleted (PackTools::deletedText, no
// order), so the device shows it at once; one never stored is answered as not stored.

#include <QHash>
#include <QStringList>

#include <optional>
#include <vector>

#include "models/order.h"
#include "models/server_models/pack.h"
#include "models/user.h"

namespace OrderStates {

constexpr int maxIds = 500;
constexpr int maxIdLength = 200;

struct Question {
    std::optional<User> user;
    QStringList orderIds;
    QHash<QString, DateTime> copies; // the till's copy the device holds, by order id
    bool readsOtherOwner = false;    // the device reads the answer that an order is another's
};

// The question of `orderIds` (at most maxIds) for the waiter's user copy, naming the
// copies the device holds of them (those of other ids are left out).
Pack question(const QStringList &orderIds, const User &waiter, const QString &device, const DateTime &date,
              const QHash<QString, DateTime> &copies = {});
// The packId of the question sent at `date`: "ask-" and its microseconds. No order has it.
QString questionId(const DateTime &date);
// Throws (std::exception) when the envelope is no such question.
Question parse(const Pack &pack);

// The answers for the staff record the check found: for each asked order of that staff
// user, the order as stored; for one of another staff user, that it is another's (none to
// a device that does not read it); for an asked order the till deleted, that it was
// deleted; for any other, that it is not stored.
std::vector<Pack> answers(const Pack &question, const Question &asked, const User &staff);

} // namespace OrderStates
