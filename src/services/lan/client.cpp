/*
 * Two TCP helpers driven by Qt signals on the event loop. Client opens a connection, races a timer
 * against the socket's outcome, then hands the connected socket to a LanConnection whose signals
 * it passes on until disconnectFrom() sends a last message and closes it. SubnetSearch tries the
 * host numbers of a range one after another, a single probe at a time, and emits answered for a
 * host that accepts the connection.
 */
#include "services/lan/client.h"

#include <QTimer>

#include <memory>

#include "services/lan/lan_connection.h"
#include "services/lan/lan_timings.h"

Client::Client(const QString &ip, int port, QObject *parent) : QObject(parent), ip_(ip), port_(port) {}

Client::~Client()
{
    // The connection is a child deleted by the QObject base, after Client's own members are gone;
    // its late signals must not reach the handlers set up here.
    if (connection_)
        connection_->disconnect(this);
}

void Client::connectTo(Pack &pack, std::function<void(bool ok, const QString &error)> done)
{
    if (port_ < 1 || port_ > 65535) {
        failureKind_ = LanMessages::ConnectFailure::badPort;
        done(false, QStringLiteral("Incorrect port"));
        return;
    }
    auto *socket = new QTcpSocket(this);
    // Shared by the handlers so that only the first outcome calls done. The timer needs it too:
    // socket->disconnect(this) does not drop the timer's own connection, so it could still fire
    // before the socket is deleted.
    auto finished = std::make_shared<bool>(false);
    auto *timer = new QTimer(socket);
    timer->setSingleShot(true);
    // Kept in pack_ beyond this call, so the caller's pack must outlive the connection.
    Pack *packPtr = &pack;
    auto fail = [this, socket, finished, done](const QString &error, LanMessages::ConnectFailure kind) {
        if (*finished)
            return;
        *finished = true;
        failureKind_ = kind;
        // The handlers go first so that abort() cannot report back here; deletion is deferred
        // because this may run inside one of the socket's own signals.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        done(false, error);
    };
    connect(timer, &QTimer::timeout, this,
            [fail] { fail(QStringLiteral("the server did not answer in time"), LanMessages::ConnectFailure::timedOut); });
    connect(socket, &QAbstractSocket::errorOccurred, this, [fail, socket](QAbstractSocket::SocketError error) {
        using Kind = LanMessages::ConnectFailure;
        const Kind kind = error == QAbstractSocket::ConnectionRefusedError ? Kind::refused
            : error == QAbstractSocket::HostNotFoundError                  ? Kind::hostNotFound
            : error == QAbstractSocket::SocketTimeoutError                 ? Kind::timedOut
                                                                           : Kind::other;
        fail(socket->errorString(), kind);
    });
    connect(socket, &QTcpSocket::connected, this, [this, socket, timer, finished, done, packPtr] {
        if (*finished)
            return;
        *finished = true;
        timer->stop();
        // Drops the handlers of the connecting phase, so a later socket error is not taken for a
        // failed connect.
        socket->disconnect(this);
        const LanTimings &t = LanTimings::current();
        auto *connection = new LanConnection(socket, t.maxPushMessage, 2 * t.maxPushMessage, this);
        connection->setPayloadReader(reader_);
        connection_ = connection;
        pack_ = packPtr;
        connected_ = true;
        connect(connection, &LanConnection::envelope, this, &Client::envelope);
        connect(connection, &LanConnection::failure, this, &Client::failure);
        connect(connection, &LanConnection::refused, this, &Client::refused);
        connect(connection, &LanConnection::settled, this, &Client::settled);
        connect(connection, &LanConnection::ended, this, [this] {
            // disconnectFrom() clears connected_ first, so an end it brings about itself is not
            // handled a second time.
            if (!connected_)
                return;
            if (pack_)
                disconnectFrom(*pack_);
        });
        packPtr->message = QStringLiteral("user got connected");
        connection->write(packPtr->toJson());
        done(true, QString());
    });
    timer->start(LanTimings::current().connectTimeout);
    socket->connectToHost(ip_, quint16(port_));
}

void Client::disconnectFrom(Pack &pack)
{
    const bool wasConnected = connected_;
    connected_ = false;
    if (connection_) {
        pack.message = QStringLiteral("user got disconnected");
        connection_->write(pack.toJson());
        connection_->disconnect(this);
        connection_->close();
        connection_->deleteLater();
        connection_ = nullptr;
    }
    // Announced only when a connection was up, so a second call emits nothing.
    if (wasConnected)
        emit disconnected();
}

bool Client::write(const QString &text)
{
    return connected_ && connection_ && connection_->write(text);
}

void SubnetSearch::start(const QString &prefix, int port, int first, int last)
{
    stop();
    if (port < 1 || port > 65535) {
        emit failed(QStringLiteral("Incorrect port"));
        emit finished();
        return;
    }
    prefix_ = prefix;
    port_ = port;
    next_ = first;
    last_ = last;
    running_ = true;
    probeNext();
}

void SubnetSearch::stop()
{
    running_ = false;
    if (probe_) {
        probe_->disconnect(this);
        probe_->abort();
        probe_->deleteLater();
        probe_ = nullptr;
    }
}

void SubnetSearch::probeNext()
{
    if (!running_)
        return;
    // With first 1 and last 3, hosts 1, 2 and 3 are probed; next_ is then 4 and the search
    // finishes.
    if (next_ > last_) {
        running_ = false;
        emit finished();
        return;
    }
    const QString host = prefix_ + QLatin1Char('.') + QString::number(next_++);
    auto *socket = new QTcpSocket(this);
    probe_ = socket;
    auto *timer = new QTimer(socket);
    timer->setSingleShot(true);
    auto settle = [this, socket](bool ok, const QString &host) {
        // Only the current probe may settle: an error and a timeout of the same socket count once
        // and advance the search once.
        if (probe_ != socket)
            return;
        probe_ = nullptr;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        if (ok)
            emit answered(host);
        // Queued rather than called directly, so a long range does not nest calls, and a receiver
        // of answered can call stop() before the next probe begins.
        QTimer::singleShot(0, this, &SubnetSearch::probeNext);
    };
    connect(timer, &QTimer::timeout, this, [settle, host] { settle(false, host); });
    connect(socket, &QAbstractSocket::errorOccurred, this, [settle, host](QAbstractSocket::SocketError) { settle(false, host); });
    connect(socket, &QTcpSocket::connected, this, [settle, host] { settle(true, host); });
    timer->start(LanTimings::current().probeTimeout);
    socket->connectToHost(host, quint16(port_));
}
