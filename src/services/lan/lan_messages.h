#pragma once

// What the LAN link tells a person when it fails: the cause and the way out, in Persian.
// Addresses are shown as they are typed (left to right, Latin digits); ports in Persian
// digits.

#include <QString>

namespace LanMessages {

// Why an order-taker's connect attempt failed.
enum class ConnectFailure { refused, timedOut, hostNotFound, badPort, other };

// For a connect attempt to ip:port that failed.
QString connectFailure(ConnectFailure kind, const QString &ip, int port);

// Why the server could not start.
enum class StartFailure { notAnAddress, notOnThisComputer, portTaken, noPermission, other };

// For a start on ip:port that failed; `detected` is this machine's own address ("" when
// none was found), offered instead of an address that is not this machine's.
QString startFailure(StartFailure kind, const QString &ip, int port, const QString &detected);

// What the server tells every device as it stops, just before it closes their
// connections. Devices only log it: the connection's end is what they act on.
QString serverClosed();

} // namespace LanMessages
