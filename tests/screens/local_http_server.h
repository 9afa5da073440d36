/*
 * Runs entirely on Qt signals, so requests are only served while the test's event loop turns.
 * Bytes from each socket collect in a buffer of its own until the header and the announced body
 * are complete; then the request is recorded, its reply is looked up by path and written back. A
 * test has to set its replies before the request comes in and can read the recorded requests
 * afterwards.
 */
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>
#include <memory>

// A tiny HTTP/1.1 server on 127.0.0.1 for the tests: records every request and answers
// each one with the reply the test set for its path (404 otherwise). One request per
// connection; the reply closes the connection.
class LocalHttpServer : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QByteArray header(const QByteArray &name) const
        {
            for (const auto &h : headers)
                if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                    return h.second;
            return {};
        }
    };
    struct Reply {
        int status = 200;
        QByteArray body;
        bool silent = false; // never answer (a time-out)
    };

    LocalHttpServer()
    {
        // Port 0 lets the system choose a free port, so tests can run side by side. The base URL
        // reads the chosen port back from the server.
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
            }
        });
    }

    QUrl baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort())); }
    // The path must match the request line exactly, including a query string if there is one.
    void answer(const QByteArray &path, const Reply &reply) { replies[path] = reply; }

    QList<Request> requests;

private:
    void onData(QTcpSocket *socket)
    {
        QByteArray &buffer = buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        // A request may arrive in pieces; the buffer keeps what has come so far, and the next
        // readyRead tries again.
        if (end < 0)
            return;
        Request request;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                continue;
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            if (line.left(colon).trimmed().compare("content-length", Qt::CaseInsensitive) == 0)
                length = line.mid(colon + 1).trimmed().toLongLong();
        }
        // The 4 is the blank line that ends the header. With the header ending at 100 and a length
        // of 20, parsing waits for 124 bytes.
        if (buffer.size() < end + 4 + length)
            return;
        request.body = buffer.mid(end + 4, length);
        // This ends the life of the buffer reference, so the body has to be copied out before.
        buffers.remove(socket);
        requests.append(request);
        const Reply reply = replies.value(request.path, Reply{404, "not found"});
        // The request is already recorded here, so a test can still check what was sent when no
        // answer comes.
        if (reply.silent)
            return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\n";
        out += "Content-Type: application/json\r\nConnection: close\r\nContent-Length: "
               + QByteArray::number(reply.body.size()) + "\r\n\r\n" + reply.body;
        socket->write(out);
        // Qt closes the socket only after the pending bytes are written, so the reply isn't cut
        // off.
        socket->disconnectFromHost();
    }

    QTcpServer server;
    QHash<QByteArray, Reply> replies;
    QHash<QTcpSocket *, QByteArray> buffers;
};
