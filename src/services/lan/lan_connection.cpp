/*
 * Turns the byte stream of one TCP socket into decoded envelopes, handed out in the order they
 * arrived. Bytes go from onReadyRead() into the framer, examine() cuts out whole JSON objects and
 * queues them in steps_, pump() sends a run of them to a worker, and deliver() and handOut() emit
 * the results from ready_ a slice at a time. Failures and refusals travel through the same queue,
 * so they are told after the messages before them. ending_ means no more bytes are taken while
 * queued work drains; ended_ means it is over. Slots may delete the connection, hence the QPointer
 * checks after signals.
 */
#include "services/lan/lan_connection.h"

#include <QFutureWatcher>
#include <QHostAddress>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <optional>

#include "models/json_guard.h"
#include "services/lan/lan_timings.h"

namespace {
QString plainAddress(const QHostAddress &address)
{
    bool v4 = false;
    const quint32 ip4 = address.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip4).toString() : address.toString();
}

// The workers that decode received messages: two, so a large message from one peer
// leaves the other peers' messages a worker; each connection uses one at a time.
QThreadPool &decodePool()
{
    static QThreadPool pool;
    // The static initialiser sets the pool up once, on the first call, before any decoding is
    // started on it.
    static const bool sized = [] {
        pool.setMaxThreadCount(2);
        pool.setObjectName(QStringLiteral("lan-decode"));
        return true;
    }();
    Q_UNUSED(sized);
    return pool;
}
} // namespace

// The outcome of one message: a pack with the payload the reader made of it, or no pack and the
// error text. An overLimit result is the last of its batch.
struct LanConnection::Decoded {
    std::optional<Pack> pack;
    std::any payload;
    QString error;
    bool overLimit = false; // the message passed the JSON limits: the peer is refused
};

// Takes ownership of the socket. The peer's address is copied now because Qt clears it from the
// socket on disconnecting, and messages still name the peer afterwards.
LanConnection::LanConnection(QTcpSocket *socket, qsizetype messageLimit, qsizetype bufferLimit, QObject *parent)
    : QObject(parent), socket_(socket), framer_(messageLimit), bufferLimit_(bufferLimit),
      peerAddress_(plainAddress(socket->peerAddress()))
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
    // An error that leaves the socket connected is ignored here. A lost connection may report both
    // an error and disconnected; the second call of onPeerGone() returns early.
    connect(socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (socket_ && socket_->state() != QAbstractSocket::ConnectedState)
            onPeerGone();
    });
}

LanConnection::~LanConnection() = default;

// Results before readyAt_ were already moved out; the vector is cleared when the last one is done,
// not after each.
bool LanConnection::handingOut() const { return readyAt_ < ready_.size(); }

// Bytes still in the framer do not count: an unfinished message does not make the connection busy.
bool LanConnection::busy() const { return !ended_ && (handingOut() || decoding_ || !steps_.empty()); }

bool LanConnection::isOpen() const
{
    return socket_ && !ended_ && !ending_ && socket_->state() == QAbstractSocket::ConnectedState;
}

QString LanConnection::peerName() const
{
    if (!socket_)
        return peerAddress_;
    return peerAddress_ + QLatin1Char(':') + QString::number(socket_->peerPort());
}

// True means the socket accepted all the bytes for sending, not that the peer received them.
bool LanConnection::write(const QString &text)
{
    if (!isOpen())
        return false;
    const QByteArray bytes = text.toUtf8();
    return socket_->write(bytes) == bytes.size();
}

// Qt sends what is still waiting to be written before it disconnects; ended() then comes by way of
// onPeerGone().
void LanConnection::close()
{
    if (socket_ && socket_->state() != QAbstractSocket::UnconnectedState)
        socket_->disconnectFromHost();
}

// Emits ended() once at most. Its slot may delete this object, so callers return at once or check
// a QPointer afterwards.
void LanConnection::finish()
{
    examineTimer_.stop();
    if (ended_)
        return;
    ended_ = true;
    emit ended();
}

void LanConnection::stopSocket()
{
    examineTimer_.stop();
    if (socket_) {
        // The signals are cut first, so that abort() does not call back into onPeerGone().
        socket_->disconnect(this);
        socket_->abort();
    }
}

void LanConnection::dropForOverflow()
{
    if (ended_)
        return;
    framer_.clear();
    steps_.clear();
    ready_.clear();
    readyAt_ = 0;
    waitingBytes_ = 0;
    // A decoding under way is forgotten: its results go nowhere.
    if (decoding_)
        decoding_->deleteLater();
    decoding_ = nullptr;
    QPointer<LanConnection> self(this);
    emit overflow();
    if (!self)
        return;
    stopSocket();
    finish();
}

// Closes the socket at once but queues the reason, so messages received earlier are still handed
// out before refused() and ended().
void LanConnection::refuse(const QString &why)
{
    if (ended_ || ending_)
        return;
    framer_.clear();
    stopSocket();
    ending_ = true;
    steps_.push_back({QByteArray(), why, true});
    pump();
}

void LanConnection::onReadyRead()
{
    if (!socket_ || ended_ || ending_)
        return;
    const QByteArray chunk = socket_->readAll();
    if (chunk.isEmpty())
        return;
    // A negative limit means none. Reaching the limit exactly is allowed: with a limit of 1000 and
    // 900 held, a chunk of 100 is taken and one of 101 drops the connection.
    if (bufferLimit_ >= 0 && buffered() + chunk.size() > bufferLimit_) {
        dropForOverflow();
        return;
    }
    if (!framer_.append(chunk)) {
        refuse(QStringLiteral("refused a message from %1 longer than %2 bytes and closed its connection")
                   .arg(peerName())
                   .arg(framer_.messageLimit()));
        return;
    }
    // A message nested too deep: what came before it is handed out, and the peer refused.
    if (framer_.refused()) {
        examine();
        return;
    }
    lastChunk_.restart();
    // A running timer is not restarted, so a peer that sends without pause cannot put off the
    // examination.
    if (!examineTimer_.isActive())
        examineTimer_.start(LanTimings::current().examineDelay);
    emit received(chunk.size());
}

void LanConnection::onPeerGone()
{
    if (ended_ || ending_)
        return;
    // What arrived before the peer left is still handled.
    if (socket_ && socket_->bytesAvailable() > 0) {
        const QByteArray rest = socket_->readAll();
        if (bufferLimit_ >= 0 && buffered() + rest.size() > bufferLimit_) {
            dropForOverflow();
            return;
        }
        if (!framer_.append(rest)) {
            refuse(QStringLiteral("refused a message from %1 longer than %2 bytes").arg(peerName()).arg(framer_.messageLimit()));
            return;
        }
    }
    // Set only after the reads above, since refuse() does nothing once ending_ is set. From here
    // pump() calls finish() when nothing is left to decode or hand out.
    ending_ = true;
    examine();
}

void LanConnection::examine()
{
    if (ended_)
        return;
    const PackFramer::Examination found = framer_.examine();
    for (const QByteArray &object : found.objects) {
        // Counted until the worker has finished with the batch that holds the object.
        waitingBytes_ += object.size();
        steps_.push_back({object, QString(), false});
    }
    if (found.refused) {
        refuse(QStringLiteral("refused a message from %1 nested more than %2 levels and closed its connection")
                   .arg(peerName())
                   .arg(JsonGuard::maxDepth));
        return;
    }
    // The null object marks this step as a failure, not a message. It stands behind the objects
    // just found, and the connection goes on.
    if (found.discarded)
        steps_.push_back({QByteArray(), QStringLiteral("received bytes that are not a JSON object; the buffer was dropped"), false});
    QPointer<LanConnection> self(this);
    pump();
    if (!self || ended_ || ending_)
        return;
    // A chunk that came after this examination was scheduled gets its own, its full
    // delay after its arrival.
    const qint64 delay = LanTimings::current().examineDelay;
    // With a delay of 20 ms and a chunk that came 15 ms after the timer started, 5 ms have passed
    // here, so the timer runs 15 more.
    const qint64 since = lastChunk_.elapsed();
    if (framer_.buffered() > 0 && since < delay && !examineTimer_.isActive())
        examineTimer_.start(int(delay - since));
}

// Starts the next work, with one batch at a worker at a time. For the steps A, B, failure, C: A
// and B go out as one batch, the failure waits until both are handed out, and only then is C
// decoded.
void LanConnection::pump()
{
    QPointer<LanConnection> self(this);
    while (!decoding_ && !steps_.empty() && !ended_) {
        if (!steps_.front().object.isNull()) {
            // The messages at the front go to a worker together.
            std::vector<QByteArray> batch;
            qsizetype bytes = 0;
            while (!steps_.empty() && !steps_.front().object.isNull()) {
                bytes += steps_.front().object.size();
                batch.push_back(std::move(steps_.front().object));
                steps_.pop_front();
            }
            decode(std::move(batch), bytes);
            return;
        }
        // A failure is told after the messages decoded before it.
        if (handingOut())
            return;
        const Step step = std::move(steps_.front());
        steps_.pop_front();
        if (step.refusal)
            emit refused(step.failure);
        else
            emit failure(step.failure);
        if (!self)
            return;
        if (step.refusal) {
            steps_.clear();
            finish();
            return;
        }
    }
    if (!decoding_ && steps_.empty() && !handingOut() && ending_)
        finish();
}

void LanConnection::decode(std::vector<QByteArray> batch, qsizetype bytes)
{
    // QPromise cannot be copied, so the task shares it by pointer. The task holds nothing of this
    // object, which may be destroyed while the worker still runs.
    auto promise = std::make_shared<QPromise<std::vector<Decoded>>>();
    auto *watcher = new QFutureWatcher<std::vector<Decoded>>(this);
    decoding_ = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, bytes] {
        watcher->deleteLater();
        // dropForOverflow() has let go of this decoding, so its results are discarded.
        if (decoding_ != watcher)
            return;
        decoding_ = nullptr;
        waitingBytes_ -= bytes;
        // Without a result an empty list is delivered, so that the queue still moves on.
        deliver(watcher->future().resultCount() > 0 ? watcher->future().takeResult() : std::vector<Decoded>());
    });
    promise->start();
    watcher->setFuture(promise->future());
    // The reader runs on the worker thread, so it must not touch what belongs to the window's
    // thread.
    decodePool().start([promise, batch = std::move(batch), reader = reader_] {
        std::vector<Decoded> out;
        out.reserve(batch.size());
        for (const QByteArray &object : batch) {
            Decoded d;
            try {
                d.pack = PackFramer::decode(object);
                if (reader)
                    d.payload = reader(*d.pack);
            } catch (const JsonGuard::LimitError &e) {
                d.pack.reset();
                d.error = QString::fromUtf8(e.what());
                d.overLimit = true;
                out.push_back(std::move(d));
                break;
            } catch (const std::exception &e) {
                // An ordinary decoding error costs this message alone; the loop goes on with the
                // next.
                d.pack.reset();
                d.error = QString::fromUtf8(e.what());
            }
            out.push_back(std::move(d));
        }
        promise->addResult(std::move(out));
        promise->finish();
    });
}

void LanConnection::deliver(std::vector<Decoded> results)
{
    if (ended_)
        return;
    if (!handingOut()) {
        ready_.clear();
        readyAt_ = 0;
    }
    for (Decoded &d : results)
        ready_.push_back(std::move(d));
    // The next messages are decoded while these are handed out.
    QPointer<LanConnection> self(this);
    pump();
    // When a hand-out is already queued, the new results wait for it behind the older ones.
    if (self && !handOutQueued_)
        handOut();
}

void LanConnection::handOut()
{
    handOutQueued_ = false;
    QPointer<LanConnection> self(this);
    QElapsedTimer slice;
    slice.start();
    const qint64 budget = LanTimings::current().handOutSlice;
    int handed = 0; // one at least in a turn
    while (handingOut()) {
        if (ended_)
            return;
        // With a budget of 8 ms and messages taking 5 ms each, the second still starts at 5 ms; at
        // 10 ms the rest is put off.
        if (handed > 0 && slice.elapsed() >= budget) {
            // The rest in the next turn, after what else waits for the window.
            handOutQueued_ = true;
            QMetaObject::invokeMethod(this, &LanConnection::handOut, Qt::QueuedConnection);
            return;
        }
        ++handed;
        // Moved out and counted before the signal, so a slot that leads to ready_ being cleared
        // does not affect the envelope it is reading.
        Decoded d = std::move(ready_[readyAt_++]);
        if (d.overLimit) {
            // What came after it from that peer is dropped with it.
            const QString why = QStringLiteral("refused a message from %1 and closed its connection: %2").arg(peerName(), d.error);
            steps_.clear();
            ready_.clear();
            readyAt_ = 0;
            waitingBytes_ = 0;
            // refuse() returns early while ending_ is set, as it is when the peer has already
            // left.
            ending_ = false;
            refuse(why);
            return;
        }
        if (d.pack) {
            sentEnvelope_ = true;
            emit envelope(*d.pack, d.payload);
        } else {
            emit failure(d.error);
        }
        if (!self)
            return;
    }
    ready_.clear();
    readyAt_ = 0;
    // Failures held back behind these results are told now, and messages queued after them go to a
    // worker; settled() follows only if that leaves nothing to do.
    pump();
    if (self && !busy())
        emit settled();
}
