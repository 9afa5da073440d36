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
    startFailure_.reset();
    QHostAddress address;
    if (!address.setAddress(ip.trimmed())) {
        startFailure_ = LanMessages::StartFailure::notAnAddress;
        emit failed(QStringLiteral("the server address \"%1\" is not an IP address").arg(ip));
        return false;
    }
    auto *listener = new QTcpServer(this);
    listener->setMaxPendingConnections(LanTimings::current().maxDevices);
    if (!listener->listen(address, port)) {
        const QString error = QStringLiteral("cannot listen on %1:%2: %3").arg(ip).arg(port).arg(listener->errorString());
        switch (listener->serverError()) {
        case QAbstractSocket::SocketAddressNotAvailableError:
            startFailure_ = LanMessages::StartFailure::notOnThisComputer;
            break;
        case QAbstractSocket::AddressInUseError:
            startFailure_ = LanMessages::StartFailure::portTaken;
            break;
        case QAbstractSocket::SocketAccessError:
            startFailure_ = LanMessages::StartFailure::noPermission;
            break;
        default:
            startFailure_ = LanMessages::StartFailure::other;
        }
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
    QTimer::singleShot(LanTimings::current().examineDelay, this,
                       [this, announcement] { emit envelopeReceived(announcement, QString(), 0, std::any()); });
    return true;
}

namespace {
QString addressOf(const QTcpSocket *socket)
{
    bool v4 = false;
    const quint32 ip4 = socket->peerAddress().toIPv4Address(&v4);
    return v4 ? QHostAddress(ip4).toString() : socket->peerAddress().toString();
}
} // namespace

bool ServerServices::makeRoom(const QString &address)
{
    const LanTimings &t = LanTimings::current();
    int fromAddress = 0;
    for (LanConnection *device : std::as_const(devices_))
        if (device->peerAddress() == address)
            ++fromAddress;
    const bool addressFull = fromAddress >= t.maxDevicesPerAddress;
    const bool allFull = devices_.size() >= t.maxDevices;
    if (!addressFull && !allFull)
        return true;
    // The stray that has waited longest gives way: of this address when that is what is
    // full, of any address otherwise.
    LanConnection *stray = nullptr;
    for (LanConnection *device : std::as_const(devices_)) {
        if (device->sentEnvelope() || (addressFull && device->peerAddress() != address))
            continue;
        if (!stray || device->age() > stray->age())
            stray = device;
    }
    if (!stray)
        return false;
    devices_.removeAll(stray);
    stray->disconnect(this);
    for (auto it = numbered_.begin(); it != numbered_.end();) {
        if (it.value() == stray) {
            const quint64 number = it.key();
            it = numbered_.erase(it);
            emit connectionEnded(number);
        } else {
            ++it;
        }
    }
    if (QTcpSocket *s = stray->socket())
        s->abort();
    stray->deleteLater();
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
        const QString address = addressOf(socket);
        if (listener != listener_ || !makeRoom(address)) {
            socket->abort();
            socket->deleteLater();
            if (listener == listener_)
                emit failed(QStringLiteral("refused the device %1: every place is held by a device that has sent orders")
                                .arg(address));
            continue;
        }
        const LanTimings &t = LanTimings::current();
        auto *device = new LanConnection(socket, t.maxOrderMessage, t.maxBuffer, this);
        device->setPayloadReader(reader_);
        devices_.append(device);
        const quint64 number = ++lastNumber_;
        numbered_.insert(number, device);
        connect(device, &LanConnection::envelope, this, [this, device, number](const Pack &pack, const std::any &payload) {
            emit envelopeReceived(pack, device->peerAddress(), number, payload);
        });
        connect(device, &LanConnection::failure, this, &ServerServices::failed);
        connect(device, &LanConnection::refused, this, &ServerServices::failed);
        connect(device, &LanConnection::received, this, &ServerServices::keepBuffersBounded);
        connect(device, &LanConnection::overflow, this, [this, device] {
            emit failed(QStringLiteral("closed the device %1: too many bytes waiting without a complete message (%2 held)")
                            .arg(device->peerName())
                            .arg(bufferedBytes()));
        });
        connect(device, &LanConnection::ended, this, [this, device, number] {
            devices_.removeAll(device);
            numbered_.remove(number);
            device->deleteLater();
            emit connectionEnded(number);
        });
    }
}

qsizetype ServerServices::bufferedBytes() const
{
    qsizetype total = 0;
    for (const LanConnection *device : devices_)
        total += device->buffered();
    return total;
}

void ServerServices::keepBuffersBounded()
{
    const qsizetype bound = LanTimings::current().maxTotalBuffer;
    while (bufferedBytes() > bound) {
        LanConnection *largest = nullptr;
        for (LanConnection *device : std::as_const(devices_))
            if (!largest || device->buffered() > largest->buffered())
                largest = device;
        if (!largest || largest->buffered() == 0)
            return;
        largest->dropForOverflow();
    }
}

void ServerServices::broadcast(const QString &text)
{
    const QList<LanConnection *> devices = devices_;
    for (LanConnection *device : devices)
        device->write(text);
}

bool ServerServices::sendTo(quint64 connection, const QString &text)
{
    const QPointer<LanConnection> device = numbered_.value(connection);
    return device && devices_.contains(device.data()) && device->write(text);
}

bool ServerServices::isConnected(quint64 connection) const
{
    const QPointer<LanConnection> device = numbered_.value(connection);
    return device && device->isOpen();
}

void ServerServices::close(Pack &pack, std::function<void()> done)
{
    // A notice, not a list: no device re-applies an earlier push.
    pack.type = QStringLiteral("respond");
    pack.object.reset();
    pack.message = LanMessages::serverClosed();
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
