#pragma once

// ServerServices: the listening side of the LAN order server. It binds one TCP listening
// socket to the chosen address, keeps the accepted device connections (each with its own
// receive buffer) and broadcasts texts to them.
//
// Bounds: at most LanTimings::maxDevices devices, and maxDevicesPerAddress from one
// address. A connection beyond either bound takes the place of the connection (of that
// address, for the second) that has waited longest without ever sending a valid
// envelope; a device that has sent one keeps its place, and when every device has, the
// newcomer is closed and reported. Received bytes that wait for the rest of their
// envelope or for their decoding are bounded per connection (LanTimings::maxBuffer) and
// over all connections together (maxTotalBuffer): beyond the second, the connection
// holding the most is closed and reported. A message longer than an order can be
// (LanTimings::maxOrderMessage) is refused as its bytes arrive and its connection closed:
// a device is not known before its order's password is checked. A device leaves the set
// when its connection ends.
//
// Received envelopes are decoded on worker threads, with the payload reader the owner
// set (an order's text read ahead of its turn), and reported in arrival order per device.
//
// The stop procedure belongs to the listening socket it stops: it detaches that socket
// and its devices at once (the socket stops listening, so the port is free again), sends
// LanMessages::serverClosed(), and closes those devices LanTimings::stopWait later. A server started
// in the meantime keeps its own socket and devices.
//
// Each accepted connection has a number of its own (never 0, never reused in a run), so
// the owner can tell two devices behind one address apart, answer one of them alone and
// hear when it has gone.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QHash>
#include <QTcpServer>

#include <any>
#include <functional>
#include <optional>

#include "models/server_models/pack.h"
#include "services/lan/lan_connection.h"
#include "services/lan/lan_messages.h"

class ServerServices : public QObject {
    Q_OBJECT
public:
    explicit ServerServices(QObject *parent = nullptr);
    ~ServerServices() override;

    // Binds to ip:port and listens. On success the envelope's message becomes
    // "serverSocket is listening in port <port>" and a copy of it is handed to
    // envelopeReceived after the examination delay, as if it had been received. A bind
    // failure is reported through failed() and returns false; startFailure() then says why.
    bool start(Pack &pack, const QString &ip, quint16 port);

    // What the workers read of each envelope's payload for the owner (devices accepted
    // from now on).
    void setPayloadReader(LanConnection::PayloadReader reader) { reader_ = std::move(reader); }

    std::optional<LanMessages::StartFailure> startFailure() const { return startFailure_; }
    bool isRunning() const;
    quint16 serverPort() const;
    int deviceCount() const { return int(devices_.size()); }

    // Writes the text to every device in acceptance order; a failed write affects only
    // that device.
    void broadcast(const QString &text);
    // Writes the text to one device; false when it has gone.
    bool sendTo(quint64 connection, const QString &text);
    // Whether that device is still connected.
    bool isConnected(quint64 connection) const;

    // The stop procedure; `done` runs once the devices of the stopped socket are closed.
    void close(Pack &pack, std::function<void()> done = {});

    // Bytes waiting in all device buffers together.
    qsizetype bufferedBytes() const;

signals:
    // `source` is the sending device's address and `connection` its number; "" and 0 for
    // the server's own announcement. `payload` is what the payload reader made of it.
    void envelopeReceived(const Pack &pack, const QString &source, quint64 connection, const std::any &payload);
    // The device's connection has ended (whatever ended it).
    void connectionEnded(quint64 connection);
    void failed(const QString &error);

private:
    void onNewConnection();
    // Makes room for a newcomer from `address`; false when no device can give way.
    bool makeRoom(const QString &address);
    void keepBuffersBounded();

    QPointer<QTcpServer> listener_;
    QList<LanConnection *> devices_;
    // Every connection not yet ended by its number, also those a stop is closing.
    QHash<quint64, QPointer<LanConnection>> numbered_;
    quint64 lastNumber_ = 0;
    Pack *pack_ = nullptr;
    std::optional<LanMessages::StartFailure> startFailure_;
    LanConnection::PayloadReader reader_;
};
