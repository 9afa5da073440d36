#pragma once

#include <QString>

#include <optional>

// A receipt printer's network address as the shop record keeps it: "host" or
// "host:port" (an IPv4 address as typed, a host name, or "[IPv6]:port"). The record
// keeps no port; printers listen on 9100.
struct PrinterAddress {
    static constexpr quint16 defaultPort = 9100;

    QString host;
    quint16 port = defaultPort;

    // None for an empty or malformed address (blanks, a bad port, stray characters).
    static std::optional<PrinterAddress> parse(const QString &text);
};
