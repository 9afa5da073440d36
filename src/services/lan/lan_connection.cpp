#include "services/lan/lan_connection.h"

#include <QHostAddress>

#include <exception>

#include "models/json_guard.h"
#include "services/lan/lan_timings.h"

namespace {
QString plainAddress(const QHostAddress &address)
{
    bool v4 = false;
    const quint32 ip4 = address.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip4).toString() : address.toString();
}
} // namespace

LanConnection::LanConnection(QTcpSocket *socket, qsizetype bufferLimit, QObject *parent)
    : QObject(parent), socket_(socket), framer_(bufferLimit), peerAddress_(plainAddress(socket->peerAddress()))
{
    socket->setParent(this);
    // The socket takes a bounded bite of what waits in the system at a time: one flooding
    // peer never holds the window's thread for long, and a peer that sends faster than
    // the program reads is slowed by the connection itself.
    socket->setReadBufferSize(readBite);
    age_.start();
    lastChunk_.start();
    examineTimer_.setSingleShot(true);
    examineTimer_.setTimerType(Qt::PreciseTimer);
    connect(&examineTimer_, &QTimer::timeout, this, &LanConnection::examine);
    connect(socket, &QTcpSocket::readyRead, this, &LanConnection::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, &LanConnection::onPeerGone);
    connect(socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (socket_ && socket_->state() != QAbstractSocket::ConnectedState)
            onPeerGone();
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
        return peerAddress_;
    return peerAddress_ + QLatin1Char(':') + QString::number(socket_->peerPort());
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

void LanConnection::finish()
{
    examineTimer_.stop();
    if (ended_)
        return;
    ended_ = true;
    emit ended();
}

void LanConnection::dropForOverflow()
{
    if (ended_)
        return;
    framer_.clear();
    emit overflow();
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
    }
    finish();
}

void LanConnection::refuse(const QString &why)
{
    if (ended_)
        return;
    framer_.clear();
    QPointer<LanConnection> self(this);
    emit failure(why);
    if (!self)
        return;
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
    }
    finish();
}

void LanConnection::onReadyRead()
{
    if (!socket_ || ended_)
        return;
    const QByteArray chunk = socket_->readAll();
    if (chunk.isEmpty())
        return;
    if (!framer_.append(chunk)) {
        dropForOverflow();
        return;
    }
    lastChunk_.restart();
    if (!examineTimer_.isActive())
        examineTimer_.start(LanTimings::current().examineDelay);
    emit received(chunk.size());
}

void LanConnection::onPeerGone()
{
    if (ended_)
        return;
    // What arrived before the peer left is still handled.
    if (socket_ && socket_->bytesAvailable() > 0) {
        if (!framer_.append(socket_->readAll())) {
            dropForOverflow();
            return;
        }
    }
    QPointer<LanConnection> self(this);
    examine();
    if (self)
        finish();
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
            sentEnvelope_ = true;
            emit envelope(pack);
        } catch (const JsonGuard::LimitError &e) {
            refuse(QStringLiteral("refused a message from %1 and closed its connection: %2")
                       .arg(peerName(), QString::fromUtf8(e.what())));
            return;
        } catch (const std::exception &e) {
            emit failure(QString::fromUtf8(e.what()));
        }
        if (!self)
            return;
    }
    if (found.refused) {
        refuse(QStringLiteral("refused a message from %1 nested more than %2 levels and closed its connection")
                   .arg(peerName())
                   .arg(JsonGuard::maxDepth));
        return;
    }
    if (found.discarded)
        emit failure(QStringLiteral("received bytes that are not a JSON object; the buffer was dropped"));
    if (!self || ended_)
        return;
    // A chunk that came after this examination was scheduled gets its own, its full
    // delay after its arrival.
    const qint64 delay = LanTimings::current().examineDelay;
    const qint64 since = lastChunk_.elapsed();
    if (framer_.buffered() > 0 && since < delay && !examineTimer_.isActive())
        examineTimer_.start(int(delay - since));
}
