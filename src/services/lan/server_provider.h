#pragma once

// ServerProvider: the main program's state of the LAN order server, alive for the whole
// run. It keeps the address and port (the ones the server last started on are kept in
// the shop record and come back after a restart), the one server envelope used for every
// message the server originates, the services (the listening side) and the in-memory log
// of what arrived. Screens read it and follow changed().
//
// Received envelopes are handled in arrival order per device connection. An order's text
// is read on a worker thread with its envelope (a large one never holds the window), its
// staff password is checked on a worker thread (the check is slow on purpose), and the
// order is then numbered and stored on the window's thread without yielding.
//
// Wrong passwords are counted per sending address. After LanTimings::freeGuesses of them
// in a row, each further check from that address waits a delay when its turn comes; the
// delay doubles with every failure and a right password clears it. Devices behind one
// address each have their own queue, so a check waits no longer than the delay in force
// when its turn comes, never behind another device's guesses. A delayed check is told to its device ("wait", naming the order and the
// milliseconds; older order-takers only log it). A connection that has ended gives up
// its checks that would have to wait: nobody is there to hear the answer, and its
// device still holds the order.
//
// While it runs, the devices hear what the till does to an order (its cashier saves or
// deletes it): the stored order (PackTools::storedNotice) or its deletion
// (PackTools::deletedNotice) goes to every device, and a device that keeps that order
// shows it. What the server stores from a device is told by its confirmation instead.
//
// A device that connects asks where the orders it keeps stand (OrderStates): the question
// waits its turn, its password is checked and counted as an order's is, and the device
// alone is answered: what the till holds of that staff user's orders, and of another's
// only that it is another's (nothing, to a device of the earlier release, which would read
// that as deleted).

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <any>
#include <deque>
#include <functional>
#include <optional>

#include "models/order.h"
#include "models/server_models/pack.h"
#include "models/user.h"
#include "services/lan/pack_log_model.h"
#include "services/lan/server_order_desk.h"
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
    const QList<LanLogLine> &log() const { return log_; }
    ServerServices *services() const { return services_; }
    bool isRunning() const { return services_ && services_->isRunning(); }
    quint16 listeningPort() const { return services_ ? services_->serverPort() : 0; }

    void initServer();
    void setIpAndPort(const QString &ip, int port);
    // Starts the services when stopped, stops them when running (then empties the log).
    // `done` runs when the start has bound or failed, or the stop has finished. A start
    // that binds keeps its address and port in the shop record.
    void startOrCloseServer(std::function<void()> done = {});
    // Why the last start failed ("" after a start that bound).
    QString startError() const { return startError_; }
    // What kind of failure that was.
    std::optional<LanMessages::StartFailure> startFailure() const { return startFailure_; }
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

    // The receive handler of every envelope; `source` is the sender's address ("" for
    // the server's own announcement and for envelopes handed in directly).
    void onData(const Pack &pack) { receive(pack, QString(), 0, std::any()); }
    // `connection` is the device connection's number (0: none); `payload` the order a
    // worker read from a submission ahead of its turn (none: it is read in its turn).
    void receive(const Pack &pack, const QString &source, quint64 connection, const std::any &payload);
    void onError(const QString &error);
    // The till stored an order (`stored`) or deleted it (null): told to every device
    // while the server runs; nothing when the server itself stored it from a device.
    void tillChanged(const QString &orderId, const std::shared_ptr<const Order> &stored);

    // Envelopes received and not yet handled (orders waiting for their check).
    int pendingCount() const;
    // The delay in force for password checks from `source` (milliseconds; 0 while the
    // free guesses last).
    int checkDelay(const QString &source) const;
    // Checks given up because their connection had ended before their delay was over.
    int droppedChecks() const { return droppedChecks_; }

    // The log as the screen shows it: newest first; with a filter, only the entries whose
    // device or message holds it (case-insensitive).
    static QList<LanLogLine> shownLog(const QList<LanLogLine> &log, const QString &filter)
    {
        return PackLogModel::shown(log, filter);
    }

    // What the till's screen tells of orders from a device the store could not write.
    static QString unstoredNotice(int count, const QString &device);
    // Orders from devices that the store could not write in this run.
    int unstoredCount() const { return unstored_; }

    static QString wareListText() { return QStringLiteral("لیست پیش نیاز های ارسال شده از سمت سرور"); }
    static QString itemListText() { return QStringLiteral("لیست آیتم های ارسال شده از سمت سرور"); }

signals:
    void changed();

private:
    // What waits from one device connection.
    struct Waiting {
        Pack pack;
        std::optional<ServerOrderDesk::Submission> order; // read ahead
        qsizetype weight = 0;
        quint64 arrival = 0; // its place among every envelope received
    };
    struct Link {
        std::deque<Waiting> queue;
        bool busy = false;
        QString address;
    };
    // Wrong passwords from one address.
    struct Guard {
        int failures = 0;
        QElapsedTimer lastFailure;
        QByteArray lastGuess; // guessKey of the last wrong one
        quint64 arrivedBefore = 0; // the envelopes received when it was refused
    };
    // What tells one wrong guess (a user name and a password) from another.
    static QByteArray guessKey(const User &copy);
    void drain(quint64 connection);
    bool linkOpen(quint64 connection) const;
    void connectionEnded(quint64 connection);
    void check(quint64 connection, const QString &source, const Pack &pack, const ServerOrderDesk::Submission &incoming);
    // `repeat`: refused as the same wrong password as the guess just checked.
    void settle(quint64 connection, const QString &source, const Pack &pack, const ServerOrderDesk::Submission &incoming,
                const std::optional<User> &staff, bool repeat = false);
    // Answers a device's question of where its orders stand, for the staff record its
    // password proved (none: refused).
    void answer(quint64 connection, const Pack &question, const std::optional<User> &staff);
    // The store could not write a device's order (a full disk): its device hears why,
    // the log names it with the reason, and the till's screen tells the cashier.
    void refuseUnstored(quint64 connection, const Pack &pack, const ServerOrderDesk::Submission &incoming,
                        const std::exception &error);
    int guessDelay(const Guard &g) const;
    void appendLog(const LanLogLine &line);
    void loadSettings();
    void keepSettings();

    QString address_ = QString::fromLatin1(defaultAddress);
    int port_ = defaultPort;
    Pack serverPack_;
    QPointer<ServerServices> services_;
    QList<LanLogLine> log_;
    QHash<quint64, Link> links_;
    QHash<QString, Guard> guards_;
    quint64 arrivals_ = 0;
    int droppedChecks_ = 0;
    qsizetype waitingBytes_ = 0;
    QString startError_;
    std::optional<LanMessages::StartFailure> startFailure_;
    bool stopping_ = false;
    bool settling_ = false; // storing an order from a device
    int unstored_ = 0;
};
