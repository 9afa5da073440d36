/*
 * Turns a typed printer address into a host and port, or into nothing when a part is malformed.
 * Digits are made Latin first, then the bracketed and plain forms are split and checked
 * separately, and both meet again at one port check.
 */
#include "printer_address.h"

#include <QHostAddress>
#include <QRegularExpression>


namespace {

// Persian and Arabic-Indic digits read as Latin ones.
QString latinDigits(QString text)
{
    // Covers decimal digits of other scripts by their value, so "۹۱۰۰" becomes "9100"; the
    // patterns below accept only 0-9.
    for (QChar &c : text)
        if (c.unicode() > 0x7F && c.isDigit())
            c = QChar(u'0' + c.digitValue());
    return text;
}

} // namespace

std::optional<PrinterAddress> PrinterAddress::parse(const QString &input)
{
    const QString text = latinDigits(input.trimmed());
    if (text.isEmpty())
        return std::nullopt;
    PrinterAddress address;
    QString host = text;
    QString port;
    if (text.startsWith(QLatin1Char('['))) {
        const int close = text.indexOf(QLatin1Char(']'));
        if (close < 0)
            return std::nullopt;
        // "[::1]:9200" has its bracket at 4, giving host "::1" and port "9200".
        host = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':')))
                return std::nullopt;
            port = rest.mid(1);
        }
        if (QHostAddress(host).protocol() != QAbstractSocket::IPv6Protocol)
            return std::nullopt;
    } else {
        const int colon = text.indexOf(QLatin1Char(':'));
        // An IPv6 address without brackets fails here: "fe80::1" splits into "fe80" and ":1",
        // which is no port.
        if (colon >= 0) {
            host = text.left(colon);
            port = text.mid(colon + 1);
        }
        static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$"));
        if (!hostName.match(host).hasMatch())
            return std::nullopt;
        // Four dot-separated numbers must be a valid IPv4 address.
        static const QRegularExpression dotted(QStringLiteral("^[0-9.]+$"));
        if (dotted.match(host).hasMatch()) {
            static const QRegularExpression ipv4(QStringLiteral("^[0-9]{1,3}(\\.[0-9]{1,3}){3}$"));
            if (!ipv4.match(host).hasMatch() || QHostAddress(host).protocol() != QAbstractSocket::IPv4Protocol)
                return std::nullopt;
        }
    }
    // Null means no colon was typed; "host:" leaves an empty, non-null port, which the digit
    // pattern refuses.
    if (port.isNull()) {
        address.port = defaultPort;
    } else {
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
        if (!digits.match(port).hasMatch())
            return std::nullopt;
        const int value = port.toInt();
        if (value < 1 || value > 65535)
            return std::nullopt;
        address.port = quint16(value);
    }
    address.host = host;
    return address;
}
