#include "services/lan/lan_connection.h"

#include <QTimer>

#include <exception>

#include "services/lan/lan_timings.h"

LanConnection::LanConnection(QTcpSocket *socket, qsizetype bufferLimit, QObject *parent)
    : QObject(parent), socket_(socket), framer_(bufferLimit)
{
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &LanConnection::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, [this] {
        if (ended_)
            return;
        ended_ = true;
        emit ended();
    });
    connect(socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (ended_ || !socket_ || socket_->state() == QAbstractSocket::ConnectedState)
            return;
        ended_ = true;
        emit ended();
    });
}

LanConnection::~LanConnection() = default;

bool LanConnection::isOpen() const
{
    return socket_ && !ended_ && socket_->state() == QAbstractSocket::ConnectedState;
}

QString LanConnection::peerName() const
{
    if (!socket_)
        return QString();
    return socket_->peerAddress().toString() + QLatin1Char(':') + QString::number(socket_->peerPort());
}

bool LanConnection::write(const QString &text)
{
    if (!isOpen())
        return false;
    const QByteArray bytes = text.toUtf8();
    return socket_->write(bytes) == bytes.size();
}

void LanConnection::close()
{
    if (socket_ && socket_->state() != QAbstractSocket::UnconnectedState)
        socket_->disconnectFromHost();
}

void LanConnection::onReadyRead()
{
    if (!socket_)
        return;
    const QByteArray chunk = socket_->readAll();
    if (chunk.isEmpty())
        return;
    if (!framer_.append(chunk)) {
        emit overflow();
        socket_->abort();
        if (!ended_) {
            ended_ = true;
            emit ended();
        }
        return;
    }
    QTimer::singleShot(LanTimings::current().examineDelay, this, &LanConnection::examine);
}

void LanConnection::examine()
{
    if (framer_.buffered() == 0)
        return;
    const PackFramer::Examination found = framer_.examine();
    QPointer<LanConnection> self(this);
    for (const QByteArray &object : found.objects) {
        try {
            const Pack pack = PackFramer::decode(object);
            emit envelope(pack);
        } catch (const std::exception &e) {
            emit failure(QString::fromUtf8(e.what()));
        }
        if (!self)
            return;
    }
    if (found.discarded)
        emit failure(QStringLiteral("received bytes that are not a JSON object; the buffer was dropped"));
}
