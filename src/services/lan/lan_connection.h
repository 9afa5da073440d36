#pragma once

// One TCP connection of the LAN link with its own receive buffer. Each received chunk is
// appended and an examination of the buffer follows LanTimings::examineDelay later;
// every complete envelope found is reported in arrival order. When the peer closes the
// connection, what it sent is examined at once, before ended() is reported: an envelope
// that arrived whole is handled whether or not its sender is still there.
//
// The envelopes are decoded away from the window's thread: one decoding at a time per
// connection, on a small pool of worker threads, together with what the owner's payload
// reader makes of each (the records its texts carry). The results come back to this
// thread and are reported in the order the envelopes arrived, so a large message never
// holds the window and one peer's messages never overtake each other. A long run of them
// is reported a slice at a time (LanTimings::handOutSlice of the window's time), the
// window's other work going on between the slices.
//
// A message longer than the connection's message limit is refused as its bytes arrive,
// and so is a message over the JSON limits (JsonGuard): the connection is closed, the
// refusal reported as a failure (after what that peer sent before it), and nothing more
// is read from that peer. The bytes held for one connection (waiting for the rest of
// their envelope or for their decoding) are bounded too: beyond that bound, and when the
// owner asks (overflow()), as the server does to keep the bytes held by all its devices
// together under one bound, the connection is dropped with everything it held.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <any>
#include <deque>
#include <functional>
#include <vector>

#include "models/server_models/pack.h"
#include "services/lan/pack_framer.h"

class LanConnection : public QObject {
    Q_OBJECT
public:
    // Bytes read from the system at a time.
    static constexpr qint64 readBite = 256 * 1024;

    // What the owner makes of an envelope's payload, run on a worker thread right after
    // the envelope is decoded; it comes with the envelope. A failure it throws counts as
    // a failure to decode that envelope.
    using PayloadReader = std::function<std::any(const Pack &)>;

    // Takes the socket over (it becomes a child of this object). `messageLimit` is the
    // longest message taken and `bufferLimit` the most bytes held for this connection
    // (-1: no bound).
    LanConnection(QTcpSocket *socket, qsizetype messageLimit, qsizetype bufferLimit, QObject *parent = nullptr);
    ~LanConnection() override;

    void setPayloadReader(PayloadReader reader) { reader_ = std::move(reader); }

    QTcpSocket *socket() const { return socket_; }
    bool isOpen() const;
    QString peerName() const;
    // The peer's address without its port ("" once the socket is gone).
    QString peerAddress() const { return peerAddress_; }

    // Bytes held: waiting for the rest of their envelope, or for their decoding.
    qsizetype buffered() const { return framer_.buffered() + waitingBytes_; }
    // Whether a whole envelope that decoded ever came from this connection.
    bool sentEnvelope() const { return sentEnvelope_; }
    // Milliseconds since the connection was accepted.
    qint64 age() const { return age_.elapsed(); }
    // Whether decoded envelopes wait to be reported in a later turn (a run being handed
    // out a slice at a time).
    bool handingOut() const;
    // Whether messages found in what arrived are still to be reported: being decoded,
    // waiting for a decoding, or handed out a slice at a time.
    bool busy() const;

    // Writes the text in UTF-8. False when the connection has ended or the write failed.
    bool write(const QString &text);
    // Closes the connection (pending writes are flushed first).
    void close();
    // Drops everything held and aborts the connection (reported as overflow, then ended).
    void dropForOverflow();

signals:
    // `payload` is what the payload reader made of it (empty without a reader).
    void envelope(const Pack &pack, const std::any &payload);
    // An object that did not decode, or a buffer that did not start with an object.
    void failure(const QString &error);
    // A message refused (too long, nested too deep): the connection is closed.
    void refused(const QString &why);
    // Bytes arrived (`added` of them); the connection now holds buffered().
    void received(qsizetype added);
    void overflow();
    void ended();
    // A run of messages read together was handed out whole: nothing is left to report.
    void settled();

private:
    // One thing to hand out, in arrival order: a message to decode, or a failure to
    // report (a refusal ends the connection once it is reported).
    struct Step {
        QByteArray object;
        QString failure;
        bool refusal = false;
    };
    struct Decoded;

    void onReadyRead();
    void onPeerGone();
    void examine();
    // Hands out what is ready, starts the next decoding, and ends the connection when
    // it is over and nothing is left.
    void pump();
    void decode(std::vector<QByteArray> batch, qsizetype bytes);
    void deliver(std::vector<Decoded> results);
    // Reports what is decoded, for one slice of time, and queues the rest.
    void handOut();
    void finish();
    // Stops reading from the peer at once, and reports why after what came before.
    void refuse(const QString &why);
    void stopSocket();

    QPointer<QTcpSocket> socket_;
    PackFramer framer_;
    qsizetype bufferLimit_;
    PayloadReader reader_;
    std::deque<Step> steps_;
    qsizetype waitingBytes_ = 0;
    QPointer<QObject> decoding_; // the watcher of the decoding under way
    // Decoded, to be reported from readyAt_ on.
    std::vector<Decoded> ready_;
    std::size_t readyAt_ = 0;
    bool handOutQueued_ = false;
    QTimer examineTimer_;
    QElapsedTimer lastChunk_;
    QElapsedTimer age_;
    QString peerAddress_;
    bool ended_ = false;
    bool ending_ = false; // the peer has gone or was refused: end once all is handed out
    bool sentEnvelope_ = false;
};
