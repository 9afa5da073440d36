#pragma once

// Shared pieces of the print tests: PDFs made with QPdfWriter, a receipt-printer
// stand-in on 127.0.0.1 and a wait on the event loop.

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <functional>
#include <memory>

namespace print_test {

// Runs the event loop until `ready` holds or `ms` have passed.
inline bool waitFor(const std::function<bool()> &ready, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!ready()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

// A PDF of `pages` pages of the given size in points; `paint` draws each page (page
// number, painter, page rectangle in device pixels). Pages are left blank without it.
inline QByteArray makePdf(QSizeF points, int pages,
                          const std::function<void(int, QPainter &, QRect)> &paint = {})
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                     QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        if (paint)
            paint(page, painter, painter.viewport());
    }
    painter.end();
    return bytes;
}

inline QSizeF a4() { return {595.28, 841.89}; }
inline QSizeF roll80(double height = 400) { return {226.77, height}; }

// A receipt printer on 127.0.0.1: keeps what each connection sends until the peer closes.
class PrinterStandIn : public QObject {
public:
    explicit PrinterStandIn(bool reads = true) : reads_(reads)
    {
        server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                ++connections;
                if (!reads_) {
                    socket->setReadBufferSize(1);
                    held.push_back(socket);
                    continue;
                }
                QObject::connect(socket, &QTcpSocket::readyRead, this,
                                 [this, socket] { received += socket->readAll(); });
                QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                    received += socket->readAll();
                    ++closes;
                    socket->deleteLater();
                });
            }
        });
    }
    quint16 port() const { return server.serverPort(); }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }

    QTcpServer server;
    QByteArray received;
    int connections = 0;
    int closes = 0;
    std::vector<QTcpSocket *> held;

private:
    bool reads_;
};

// A port on 127.0.0.1 where nothing listens.
inline quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace print_test
