#pragma once

#include <QString>

namespace monkey {

// Puts a small cafe into the open store: menu items with a recipe, wares, customers,
// open and settled orders, sale and purchase bills, expenses, a note. `edition` is
// "main" or "waiter" (the device's app type). The LAN addresses kept in the shop record
// are this machine's loopback, so nothing the walk starts leaves the machine.
void fillStore(const QString &edition, int serverPort);

} // namespace monkey
