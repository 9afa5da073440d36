/*
 * Picks one of this computer's network addresses: detect() gathers those of the interfaces that
 * are up, and choose() walks them using isPrivate(), giving an empty string when none fits.
 */
#include "services/lan/local_address.h"

#include <QNetworkInterface>

namespace LocalAddress {

bool isPrivate(const QHostAddress &address)
{
    bool ok = false;
    const quint32 v = address.toIPv4Address(&ok);
    if (!ok)
        return false;
    return (v >> 24) == 10 || (v >> 20) == ((172u << 4) | 1u) || (v >> 16) == ((192u << 8) | 168u);
}

QString choose(const QList<QList<QHostAddress>> &interfaces)
{
    QString fallback;
    for (const QList<QHostAddress> &addresses : interfaces) {
        for (const QHostAddress &a : addresses) {
            if (a.isLoopback() || a.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            if (isPrivate(a))
                return a.toString();
            // Only the first is kept, and the search goes on because a later interface may still
            // hold a private address.
            if (fallback.isEmpty())
                fallback = a.toString();
        }
    }
    return fallback;
}

QString detect()
{
    QList<QList<QHostAddress>> interfaces;
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces()) {
        if (!(i.flags() & QNetworkInterface::IsUp))
            continue;
        QList<QHostAddress> addresses;
        for (const QNetworkAddressEntry &e : i.addressEntries())
            addresses.append(e.ip());
        interfaces.append(addresses);
    }
    return choose(interfaces);
}

} // namespace LocalAddress
