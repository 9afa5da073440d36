#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class QTcpSocket;

// Sends one finished job to a receipt printer over TCP: connect (time-out 5 s), write
// every byte (time-out 10 s from the first write), close. Reports once, through `done`,
// with none when the printer took every byte, or with the failure's text: a refused or
// timed-out connection names the address as the user typed it.
class NetworkPrintSender : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(std::optional<QString> error)>;

    static inline int connectTimeoutMs = 5000;
    static inline int sendTimeoutMs = 10000;

    // `addressText` is the stored address ("host" or "host:port"). The sender deletes
    // itself after reporting.
    static void send(const QString &addressText, const QByteArray &job, Done done);

    static QString connectFailedText(const QString &addressText);

private:
    NetworkPrintSender(const QString &addressText, const QByteArray &job, Done done);
    void start();
    void finish(std::optional<QString> error);

    QString addressText_;
    QByteArray job_;
    Done done_;
    QTcpSocket *socket_ = nullptr;
    QTimer timer_;
    qint64 written_ = 0;
    bool connected_ = false;
    bool finished_ = false;
};
