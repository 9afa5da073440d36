#pragma once

// Client: the order-taker's one connection to the main program's server, and
// SubnetSearch: the probe of a subnet's hosts for one that answers on the server port.
//
// The client takes messages up to the largest list push (LanTimings::maxPushMessage); a
// longer one is refused as its bytes arrive and the connection is closed.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>

#include <any>
#include <functional>

#include "models/server_models/pack.h"
#include "services/lan/lan_connection.h"
#include "services/lan/lan_messages.h"

class Client : public QObject {
    Q_OBJECT
public:
    Client(const QString &ip, int port, QObject *parent = nullptr);
    ~Client() override;

    QString ip() const { return ip_; }
    int port() const { return port_; }
    bool isConnected() const { return connected_; }
    // Whether messages received are still being decoded or handed out.
    bool handingOut() const { return connection_ && connection_->busy(); }

    // Opens the connection, waiting at most LanTimings::connectTimeout. On success the
    // envelope's message becomes "user got connected" and it is written; `done` gets
    // true. On failure `done` gets false and the error text, and failure() says why.
    void connectTo(Pack &pack, std::function<void(bool ok, const QString &error)> done);
    LanMessages::ConnectFailure failureKind() const { return failureKind_; }
    // Writes "user got disconnected" (silently when that fails) and drops the connection.
    void disconnectFrom(Pack &pack);
    bool write(const QString &text);
    // What the workers read of each received envelope's payload (for connections made
    // from now on).
    void setPayloadReader(LanConnection::PayloadReader reader) { reader_ = std::move(reader); }

signals:
    // `payload` is what the payload reader made of it.
    void envelope(const Pack &pack, const std::any &payload);
    void failure(const QString &error);
    // A message from the server was refused (too long, nested too deep); the connection
    // is closed.
    void refused(const QString &why);
    // The connection ended (by either side).
    void disconnected();
    // A run of the server's messages read together was handed out whole.
    void settled();

private:
    QString ip_;
    int port_;
    QPointer<LanConnection> connection_;
    bool connected_ = false;
    Pack *pack_ = nullptr;
    LanMessages::ConnectFailure failureKind_ = LanMessages::ConnectFailure::other;
    LanConnection::PayloadReader reader_;
};

class SubnetSearch : public QObject {
    Q_OBJECT
public:
    explicit SubnetSearch(QObject *parent = nullptr) : QObject(parent) {}

    // Tries prefix.first to prefix.last one after another, each for at most
    // LanTimings::probeTimeout. A port outside 1 to 65535 fails with "Incorrect port".
    void start(const QString &prefix, int port, int first = 1, int last = 255);
    void stop();
    bool isRunning() const { return running_; }

signals:
    void answered(const QString &host);
    void finished();
    void failed(const QString &error);

private:
    void probeNext();

    QString prefix_;
    int port_ = 0;
    int next_ = 1;
    int last_ = 255;
    bool running_ = false;
    QPointer<QTcpSocket> probe_;
};
