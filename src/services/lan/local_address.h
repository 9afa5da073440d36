#pragma once

// The address the LAN server offers to order-takers: the first private IPv4 address
// (10/8, 172.16/12, 192.168/16) of the machine's interfaces, in the order the system
// lists them; without one, the first IPv4 address that is not loopback.

#include <QHostAddress>
#include <QList>
#include <QString>

namespace LocalAddress {

bool isPrivate(const QHostAddress &address);
// `interfaces`: the addresses of each interface, in the system's order.
QString choose(const QList<QList<QHostAddress>> &interfaces);
// choose() over this machine's running interfaces.
QString detect();

} // namespace LocalAddress
