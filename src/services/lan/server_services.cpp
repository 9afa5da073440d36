#include "services/lan/server_services.h"

#include <QDebug>
#include <QHostAddress>
#include <QTimer>

#include "services/lan/lan_connection.h"
#include "services/lan/lan_timings.h"

ServerServices::ServerServices(QObject *parent) : QObject(parent) {}

ServerServices::~ServerServices() = default;

bool ServerServices::isRunning() const { return listener_ && listener_->isListening(); }

quint16 ServerServices::serverPort() const { return listener_ ? listener_->serverPort() : 0; }

bool ServerServices::start(Pack &pack, const QString &ip, quint16 port)
{
    if (isRunning())
        return true;
    QHostAddress address;
    if (!address.setAddress(ip.trimmed())) {
        emit failed(QStringLiteral("the server address \"%1\" is not an IP address").arg(ip));
        return false;
    }
    auto *listener = new QTcpServer(this);
    listener->setMaxPendingConnections(LanTimings::current().maxDevices);
    if (!listener->listen(address, port)) {
        const QString error = QStringLiteral("cannot listen on %1:%2: %3").arg(ip).arg(port).arg(listener->errorString());
        delete listener;
        emit failed(error);
        return false;
    }
    listener_ = listener;
    pack_ = &pack;
    connect(listener, &QTcpServer::newConnection, this, &ServerServices::onNewConnection);
    connect(listener, &QTcpServer::acceptError, this, [this, listener](QAbstractSocket::SocketError) {
        qDebug().noquote() << "start function serverSocket error*****\n" + listener->errorString();
        if (listener == listener_ && pack_)
            close(*pack_);
    });
    pack.message = QStringLiteral("serverSocket is listening in port ") + QString::number(listener->serverPort());
    const Pack announcement = pack;
    QTimer::singleShot(LanTimings::current().examineDelay, this, [this, announcement] { emit envelopeReceived(announcement); });
    return true;
}

void ServerServices::onNewConnection()
{
    QTcpServer *listener = qobject_cast<QTcpServer *>(sender());
    if (!listener)
        return;
    while (listener->hasPendingConnections()) {
        QTcpSocket *socket = listener->nextPendingConnection();
        if (!socket)
            break;
        if (listener != listener_ || devices_.size() >= LanTimings::current().maxDevices) {
            const QString peer = socket->peerAddress().toString();
            socket->abort();
            socket->deleteLater();
            if (listener == listener_)
                emit failed(QStringLiteral("refused the device %1: already %2 devices connected").arg(peer).arg(LanTimings::current().maxDevices));
            continue;
        }
        auto *device = new LanConnection(socket, LanTimings::current().maxBuffer, this);
        devices_.append(device);
        connect(device, &LanConnection::envelope, this, &ServerServices::envelopeReceived);
        connect(device, &LanConnection::failure, this, &ServerServices::failed);
        connect(device, &LanConnection::overflow, this, [this, device] {
            emit failed(QStringLiteral("closed the device %1: more than %2 bytes waiting without a complete message")
                            .arg(device->peerName())
                            .arg(LanTimings::current().maxBuffer));
        });
        connect(device, &LanConnection::ended, this, [this, device] {
            devices_.removeAll(device);
            device->deleteLater();
        });
    }
}

void ServerServices::broadcast(const QString &text)
{
    const QList<LanConnection *> devices = devices_;
    for (LanConnection *device : devices)
        device->write(text);
}

void ServerServices::close(Pack &pack, std::function<void()> done)
{
    pack.message = QStringLiteral("server closed");
    broadcast(pack.toJson());
    QPointer<QTcpServer> listener = listener_;
    listener_ = nullptr;
    pack_ = nullptr;
    QList<QPointer<LanConnection>> closing;
    for (LanConnection *device : std::as_const(devices_))
        closing.append(device);
    devices_.clear();
    if (!listener) {
        if (done)
            done();
        return;
    }
    listener->close();
    QTimer::singleShot(LanTimings::current().stopWait, this, [closing, listener, done] {
        for (const QPointer<LanConnection> &device : closing) {
            if (device) {
                device->close();
                device->deleteLater();
            }
        }
        if (listener)
            listener->deleteLater();
        if (done)
            done();
    });
}
