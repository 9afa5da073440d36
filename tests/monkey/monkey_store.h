#pragma once

#include <QString>

namespace monkey {

// Puts a small cafe into the open store: menu items with a recipe, wares, customers,
// open and settled orders, sale and purchase bills, expenses, a note, and in the main
// edition its staff (an administrator with a password, a cashier without one, a waiter)
// and two roles that deny some screens and actions. `edition` is "main" or "waiter" (the
// device's app type). The LAN addresses kept in the shop record are this machine's
// loopback, so nothing the walk starts leaves the machine. With `loggedIn` the
// administrator is logged in, as after the log-in screen; otherwise nobody is.
void fillStore(const QString &edition, int serverPort, bool loggedIn = true);

} // namespace monkey
