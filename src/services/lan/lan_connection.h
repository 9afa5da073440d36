#pragma once

// One TCP connection of the LAN link with its own receive buffer. Each received chunk is
// appended and an examination of the buffer follows LanTimings::examineDelay later;
// every complete envelope found is reported in arrival order. When the peer closes the
// connection, what it sent is examined at once, before ended() is reported: an envelope
// that arrived whole is handled whether or not its sender is still there.
//
// A buffer that passes the connection's own limit closes the connection, and so does a
// message over the JSON limits (JsonGuard): it is refused, reported as a failure, and
// nothing more is read from that peer. The owner can
// also close it for its unfinished buffer (overflow()), as the server does to keep the
// bytes held by all its devices together under one bound.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include "models/server_models/pack.h"
#include "services/lan/pack_framer.h"

class LanConnection : public QObject {
    Q_OBJECT
public:
    // Bytes read from the system at a time.
    static constexpr qint64 readBite = 256 * 1024;

    // Takes the socket over (it becomes a child of this object).
    explicit LanConnection(QTcpSocket *socket, qsizetype bufferLimit, QObject *parent = nullptr);
    ~LanConnection() override;

    QTcpSocket *socket() const { return socket_; }
    bool isOpen() const;
    QString peerName() const;
    // The peer's address without its port ("" once the socket is gone).
    QString peerAddress() const { return peerAddress_; }

    // Bytes waiting in the receive buffer for the rest of their envelope.
    qsizetype buffered() const { return framer_.buffered(); }
    // Whether a whole envelope that decoded ever came from this connection.
    bool sentEnvelope() const { return sentEnvelope_; }
    // Milliseconds since the connection was accepted.
    qint64 age() const { return age_.elapsed(); }

    // Writes the text in UTF-8. False when the connection has ended or the write failed.
    bool write(const QString &text);
    // Closes the connection (pending writes are flushed first).
    void close();
    // Drops the receive buffer and aborts the connection (reported as overflow, then ended).
    void dropForOverflow();

signals:
    void envelope(const Pack &pack);
    // An object that did not decode, or a buffer that did not start with an object.
    void failure(const QString &error);
    // Bytes arrived (`added` of them); the buffer now holds buffered().
    void received(qsizetype added);
    void overflow();
    void ended();

private:
    void onReadyRead();
    void onPeerGone();
    void examine();
    void finish();
    // Drops the buffer, reports why and aborts the connection.
    void refuse(const QString &why);

    QPointer<QTcpSocket> socket_;
    PackFramer framer_;
    QTimer examineTimer_;
    QElapsedTimer lastChunk_;
    QElapsedTimer age_;
    QString peerAddress_;
    bool ended_ = false;
    bool sentEnvelope_ = false;
};
