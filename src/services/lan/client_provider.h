#pragma once

// ClientProvider: the order-taker's state of the LAN link, alive for the whole run: the
// client envelope for notices and free text, the connection, the in-memory log, the
// subnet search, and the typed password of the logged-in waiter. That password lives in
// memory only: it is added to an order's user copy on the wire and never stored or logged.
//
// What the server answers about this device's orders is reported: a confirmation marks
// the kept envelope confirmed with the server's number (orderConfirmed); a rejection that
// names one of the kept orders by its packId leaves it unconfirmed, keeps the reason as
// the envelope's message and forgets the typed password when the user was not
// recognised (orderRefused). An edit refused because the server's copy changed since the
// one it was made on brings the server's copy: the device keeps it, confirmed, with the
// reason as the envelope's message (orderRefused too); so is an edit refused because the
// till deleted the order, which the device then keeps marked deleted. Each answer names
// the send it answers by that send's date: every send's answer is heard, in whatever
// order they come, and while a later send of an order still waits, the kept envelope
// holds that send (an earlier send's confirmation, another device's, or the till's
// change does not replace it: the answer to come decides). When nothing of it waits,
// what the till did to a kept order (the cashier saved or deleted it) replaces the kept
// copy: the stored order, or the copy marked deleted (orderChangedAtTill). The server
// ending the connection is reported as lost().
//
// Where each order sent on the current connection stands is kept in memory only: sent and
// not yet answered (awaiting), and, when the server said its password check waits, until
// when. When the connection ends, whatever was awaited is no longer: those orders were
// sent but not confirmed (and sending them again is safe). After a restart nothing is
// awaited, which is as true: the connection that carried them is gone.
//
// The records a received envelope carries (the items and raw wares of a list push, an
// order) are decoded on a worker thread with the envelope; a list is then put into its
// box on the window's thread in one write.

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QSet>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

#include "models/item.h"
#include "models/order.h"
#include "models/raw_ware.h"
#include "models/server_models/pack.h"
#include "services/lan/client.h"
#include "util/key.h"
#include "services/lan/pack_log_model.h"

class ClientProvider : public QObject {
    Q_OBJECT
public:
    static ClientProvider &instance();
    static void reset();

    ClientProvider();
    ~ClientProvider() override;

    const Pack &clientPack() const { return clientPack_; }
    Client *client() const { return client_; }
    bool isConnected() const { return client_ && client_->isConnected(); }
    bool isConnecting() const { return connecting_; }
    bool isSearching() const { return searching_; }
    std::optional<QString> foundAddress() const { return foundAddress_; }
    const QList<LanLogLine> &log() const { return log_; }
    // Why the last connect attempt failed, with the way out ("" after one that succeeded).
    QString linkProblem() const { return linkProblem_; }

    // Whether the order was sent on the current connection and not answered yet.
    bool isAwaiting(const QString &packId) const { return awaiting_.contains(packId); }
    // How many sends of the order wait for their answers.
    int awaitedSends(const QString &packId) const { return int(awaiting_.value(packId).size()); }
    // The milliseconds left of the wait the server announced for the order's password
    // check; none when there is no such wait (or it is over).
    std::optional<qint64> checkWaitLeft(const QString &packId) const;

    void setStaffPassword(const QString &typed) { staffPassword_ = typed; }
    // Asks the server where each order kept here stands (when connected and the waiter's
    // user name and password are known), whatever waiter made it; each answer brings the
    // order's card up to date. An order already answered on this connection, or asked and
    // not answered yet, is not asked again. The orders go in questions of at most
    // OrderStates::maxIds, each with an id (and date) of its own, so each question's
    // answers and refusal are its own; one question in a turn of the event loop, made
    // within LanTimings::askSlice. Every question goes out at once, names only kept
    // orders, and a till of any release answers or refuses it as its own (the till counts
    // the same wrong password in them as one guess). A question the server refuses (the password did not prove the waiter) leaves its
    // orders unasked: the password typed next (the network page, the
    // login prompt) asks again, and so does the first send of this device the server
    // confirms. An order the server holds under another waiter is not told: it is asked
    // again when another waiter's password is typed, or on the next connection; its card
    // says its state is not known (passedOver) until the till tells more, also once the
    // connection has ended. A server that does not answer leaves the cards as they are.
    void askOrderStates();
    // How many kept orders the questions of this connection looked at: each once a round.
    std::size_t keptLookedAt() const { return lookedAt_; }
    // How many runs of the till's messages (those read together) were handed out whole,
    // over every connection.
    int settledRuns() const { return settledRuns_; }
    // Whether the server, asked as the device's waiter now, said the order is another
    // waiter's and told nothing of where it stands.
    bool passedOver(const QString &packId) const;
    void clearStaffPassword() { staffPassword_.clear(); }
    bool hasStaffPassword() const { return !staffPassword_.isEmpty(); }
    // Whether a run of the till's messages is still being decoded or handed out (a slice
    // at a time).
    bool handingOut() const { return client_ && client_->handingOut(); }
    const QString &staffPassword() const { return staffPassword_; }

    // Connected: disconnects and drops the client. Otherwise makes a new client and
    // connects; `done` runs when the attempt has ended.
    void connectOrDisconnectClient(const QString &ip, int port, std::function<void()> done = {});
    // Writes the envelope when connected (an order with the typed password added) and
    // logs it. False when not connected: nothing is sent.
    bool sendPack(const Pack &pack);
    // Free text: the client envelope with this message and device.
    bool sendText(const QString &text, const QString &device);
    // The records of a received envelope, decoded from their texts; a list stops at its
    // first element that does not decode, keeping those before it. Safe on any thread.
    struct Records {
        QList<Item> items;          // "itemList"
        QList<RawWare> wares;       // "wareList"
        std::optional<Order> order; // "order": its first element
        QString error;              // why an element did not decode
    };
    static Records readRecords(const Pack &pack);
    // The receive handler, with the envelope's records read in its turn.
    void onData(const Pack &pack) { receive(pack, readRecords(pack)); }
    // The receive handler, with the records read ahead.
    void receive(const Pack &pack, const Records &records);
    void onError(const QString &error);
    void clearLogs();

    // Starts a search of `subnet`.1 to .255 (or the test range) on `port`; with `cancel`
    // stops the running search.
    void getIpAddress(bool cancel = false, int port = 4000, const QString &subnet = QStringLiteral("192.168.1.3"));
    // The hosts a search tries (tests keep it on loopback).
    void setSearchRange(int first, int last)
    {
        searchFirst_ = first;
        searchLast_ = last;
    }

signals:
    void changed();
    void orderConfirmed(const Order &order);
    // The till stored an order this device deleted while its answer was awaited: the
    // device keeps it again, confirmed with the till's number.
    void orderStoredAfterDelete(const Order &order);
    void orderRefused(const Order &order, const QString &reason);
    // The till saved a kept order (the device now keeps the stored one) or deleted it.
    void orderChangedAtTill(const Order &order, bool deleted);
    // The connection ended without this device asking for it (the server stopped).
    void lost();
    // The server refused the password the waiter typed (a question of where the orders
    // stand was not answered); the password is forgotten until it is typed again.
    void credentialRefused();
    // What is known of the kept orders changed (sent, answered, delayed, cut off).
    void ordersChanged();
    // An order sent on this connection is still not answered LanTimings::answerGrace
    // after it went out: it left the device and waits for the server.
    void orderStillAwaited(const QString &packId);

private:
    void appendLog(const LanLogLine &line);
    // The connection is gone: nothing sent on it is awaited any more.
    void forgetAwaited();
    void askNext(); // the next question of the round askOrderStates began
    void askAbout(const QStringList &ids); // these orders too, in the round under way
    // An answer to the send of `packId` made at `date` (the first still awaited when none
    // is given): that send is no longer awaited. False when no such send waits.
    bool takeAnswer(const QString &packId, const std::optional<DateTime> &date);
    // The server's answer to the question of where a kept order stands.
    void takeState(const Pack &pack, const Records &records, std::optional<Order> &confirmed, std::optional<Order> &atTill,
                   bool &tillDeleted, bool &askMore);
    // The user name of the device's waiter now ("" for none).
    static QString waiterName();

    Pack clientPack_;
    QPointer<Client> client_;
    bool connecting_ = false;
    QList<LanLogLine> log_;
    QPointer<SubnetSearch> search_;
    bool searching_ = false;
    std::optional<QString> foundAddress_;
    QString staffPassword_;
    QString linkProblem_;
    QHash<QString, QList<DateTime>> awaiting_; // the dates of each order's sends not answered yet
    QHash<QString, quint64> sends_; // the latest send of each awaited order
    quint64 sendCount_ = 0;
    QHash<QString, QDeadlineTimer> checkWaits_;
    QHash<QString, QString> asked_; // the orders asked about on this connection, by the question's packId
    QSet<QString> answered_;         // the orders whose state the server told on this connection
    QHash<QString, QString> passedOver_; // the orders told another's, by the user name asking
    QSet<QString> passedOverHere_;       // those told so on this connection
    struct Question {
        QStringList ids;
        QString password; // the one it carried
        QString userName; // and the waiter's
        DateTime date;
        int left = 0; // its orders not answered yet
    };
    QHash<QString, Question> questions_; // the questions sent on this connection, by their packId
    // The waiter and password a question's answer proved on this connection.
    QString provenName_;
    QString provenPassword_;
    std::int64_t lastQuestion_ = 0; // the moment of the last question, in microseconds
    bool askQueued_ = false; // the next question is asked in the next turn
    // The keys of the orders kept when the asking began; each order is read by its key
    // as its question is made, so a long round reads the box once, not once a question.
    std::vector<yurn::Key> askKeys_;
    std::size_t askAt_ = 0; // the next of askKeys_ to look at
    std::size_t lookedAt_ = 0;
    int settledRuns_ = 0;
    int searchFirst_ = 1;
    int searchLast_ = 255;
};
