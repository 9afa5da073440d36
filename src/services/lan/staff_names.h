#pragma once

// StaffNames: the name an order-taker shows for a staff user. The device knows a waiter
// by the user name typed on it; the till's copies of the orders it sends back carry the
// staff record, whose name is the one the cashier gave. Every view shows that name where
// the device has heard it (a confirmed order of that waiter), else the name the user copy
// holds, else its user name. What the waiter types ("نام کاربری") stays the user name.

#include <QString>

#include "models/order.h"
#include "models/user.h"

namespace StaffNames {

// The name shown for the user.
QString shown(const User &user);
// The name shown for the staff user with that user name (the user name itself when the
// device has heard no other).
QString ofUserName(const QString &userName);
// Takes the name the till gave the user of an order it sent.
void learn(const Order &tillCopy);
// Forgets what was heard: read again from the kept orders when next asked.
void forget();
// Changes whenever a name shown may have changed (a name heard anew, or forgotten).
quint64 generation();

} // namespace StaffNames
