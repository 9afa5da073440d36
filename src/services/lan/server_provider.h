#pragma once

// ServerProvider: the main program's state of the LAN order server, alive for the whole
// run. It keeps the address and port, the one server envelope used for every message the
// server originates, the services (the listening side) and the in-memory log of what
// arrived. Screens read it and follow changed().

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

#include "models/server_models/pack.h"
#include "services/lan/server_services.h"

class ServerProvider : public QObject {
    Q_OBJECT
public:
    static constexpr const char *defaultAddress = "192.168.1.4";
    static constexpr int defaultPort = 4000;

    static ServerProvider &instance();
    // Drops the app-wide instance (tests); a running server is closed at once.
    static void reset();

    ServerProvider();
    ~ServerProvider() override;

    QString address() const { return address_; }
    int port() const { return port_; }
    const Pack &serverPack() const { return serverPack_; }
    const QList<Pack> &log() const { return log_; }
    ServerServices *services() const { return services_; }
    bool isRunning() const { return services_ && services_->isRunning(); }
    quint16 listeningPort() const { return services_ ? services_->serverPort() : 0; }

    void initServer();
    void setIpAndPort(const QString &ip, int port);
    // Starts the services when stopped, stops them when running (then empties the log).
    // `done` runs when the start has bound or failed, or the stop has finished.
    void startOrCloseServer(std::function<void()> done = {});
    // Starts the stop procedure without waiting and drops the services; the log stays.
    void closeServer();
    // Broadcasts the envelope's JSON text to every device.
    void handleMessage(const Pack &pack);
    // Free text from the operator: the server envelope carries it as "respond" with no
    // payload, so no order-taker re-applies an earlier list.
    void sendText(const QString &text);
    // The list push: every raw ware as "wareList", then after LanTimings::pushPause every
    // item as "itemList". `done` runs after the second (with an error text on failure).
    void pushLists(std::function<void(const QString &error)> done = {});
    void clearLogs();

    // The receive handler of every envelope the services deliver.
    void onData(const Pack &pack);
    void onError(const QString &error);

    // The log as the screen shows it: newest first; with a filter, only the entries whose
    // device or message holds it (case-insensitive).
    static QList<Pack> shownLog(const QList<Pack> &log, const QString &filter);

    static QString wareListText() { return QStringLiteral("لیست پیش نیاز های ارسال شده از سمت سرور"); }
    static QString itemListText() { return QStringLiteral("لیست آیتم های ارسال شده از سمت سرور"); }

signals:
    void changed();

private:
    QString address_ = QString::fromLatin1(defaultAddress);
    int port_ = defaultPort;
    Pack serverPack_;
    QPointer<ServerServices> services_;
    QList<Pack> log_;
    bool stopping_ = false;
};
