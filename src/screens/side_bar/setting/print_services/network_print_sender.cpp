/*
 * Delivers one print job over a TCP socket, driven by socket and timer signals. start() parses the
 * address and connects; the connected handler queues the whole job, the bytesWritten handler
 * closes the socket once everything has left, and the disconnected handler tells a complete
 * transfer from a cut-off one. One timer serves both time limits in turn. Outcomes go through
 * finish(), which reports the first and drops later ones.
 */
#include "network_print_sender.h"

#include <QTcpSocket>

#include "constants/bidi_text.h"
#include "printer_address.h"

QString NetworkPrintSender::connectFailedText(const QString &addressText)
{
    return QStringLiteral("اتصال به پرینتر ") + BidiText::path(addressText) + QStringLiteral(" برقرار نشد");
}

void NetworkPrintSender::send(const QString &addressText, const QByteArray &job, Done done)
{
    // No one else holds this object: it stays alive until finish() calls deleteLater(), so the
    // calling thread needs a running event loop.
    auto *sender = new NetworkPrintSender(addressText, job, std::move(done));
    sender->start();
}

NetworkPrintSender::NetworkPrintSender(const QString &addressText, const QByteArray &job, Done done)
    : addressText_(addressText), job_(job), done_(std::move(done))
{
    timer_.setSingleShot(true);
}

void NetworkPrintSender::start()
{
    const std::optional<PrinterAddress> address = PrinterAddress::parse(addressText_);
    if (!address) {
        // Reported on the next turn, like every other outcome.
        QTimer::singleShot(0, this, [this] { finish(connectFailedText(addressText_)); });
        return;
    }
    socket_ = new QTcpSocket(this);
    connect(socket_, &QTcpSocket::connected, this, [this] {
        connected_ = true;
        // Restarting the timer replaces the connection limit with the sending limit.
        timer_.start(sendTimeoutMs);
        socket_->write(job_);
    });
    connect(socket_, &QTcpSocket::bytesWritten, this, [this](qint64 count) {
        written_ += count;
        // Both conditions matter: the count shows the whole job was passed on, and the empty
        // buffer shows nothing still waits in the socket.
        if (written_ >= job_.size() && socket_->bytesToWrite() == 0)
            socket_->disconnectFromHost();
    });
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
        if (written_ >= job_.size())
            finish(std::nullopt);
        else
            finish(QStringLiteral("ارتباط با پرینتر %1 پیش از پایان ارسال قطع شد (%2 از %3 بایت)")
                       .arg(addressText_).arg(written_).arg(job_.size()));
    });
    connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // Before the connection stands, the socket's own error text is replaced by the message
        // naming the address.
        if (!connected_) {
            finish(connectFailedText(addressText_));
            return;
        }
        // The printer closing its end after taking every byte is a normal end.
        if (error == QAbstractSocket::RemoteHostClosedError && written_ >= job_.size())
            return;
        finish(QStringLiteral("ارسال به پرینتر %1 ناموفق بود: %2").arg(addressText_, socket_->errorString()));
    });
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (!connected_)
            finish(connectFailedText(addressText_));
        else
            finish(QStringLiteral("ارسال به پرینتر %1 در زمان مقرر تمام نشد (%2 از %3 بایت)")
                       .arg(addressText_).arg(written_).arg(job_.size()));
    });
    timer_.start(connectTimeoutMs);
    socket_->connectToHost(address->host, address->port);
}

void NetworkPrintSender::finish(std::optional<QString> error)
{
    if (finished_)
        return;
    finished_ = true;
    timer_.stop();
    if (socket_) {
        // Handlers are detached first, because abort() can emit disconnected and call back into
        // this object.
        socket_->disconnect(this);
        socket_->abort();
    }
    // The callback is moved to a local, so it does not depend on this object while it runs.
    Done done = std::move(done_);
    deleteLater();
    if (done)
        done(std::move(error));
}
