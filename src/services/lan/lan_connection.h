#pragma once

// One TCP connection of the LAN link with its own receive buffer. Each received chunk is
// appended and an examination of the buffer is scheduled LanTimings::examineDelay later;
// every complete envelope found is reported in arrival order. A buffer that passes the
// connection's limit closes the connection.

#include <QObject>
#include <QPointer>
#include <QTcpSocket>

#include "models/server_models/pack.h"
#include "services/lan/pack_framer.h"

class LanConnection : public QObject {
    Q_OBJECT
public:
    // Takes the socket over (it becomes a child of this object).
    explicit LanConnection(QTcpSocket *socket, qsizetype bufferLimit, QObject *parent = nullptr);
    ~LanConnection() override;

    QTcpSocket *socket() const { return socket_; }
    bool isOpen() const;
    QString peerName() const;

    // Writes the text in UTF-8. False when the connection has ended or the write failed.
    bool write(const QString &text);
    // Closes the connection (pending writes are flushed first).
    void close();

signals:
    void envelope(const Pack &pack);
    // An object that did not decode, or a buffer that did not start with an object.
    void failure(const QString &error);
    void overflow();
    void ended();

private:
    void onReadyRead();
    void examine();

    QPointer<QTcpSocket> socket_;
    PackFramer framer_;
    bool ended_ = false;
};
