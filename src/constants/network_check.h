#pragma once

#include <QObject>
#include <QString>

#include <functional>

// The connectivity check of the start-up's online work: is a network interface up,
// and does a well-known public host name resolve within the time limit?
//
//   auto *check = new NetworkCheck(parent);
//   connect(check, &NetworkCheck::finished, ...);   // once, then the object deletes itself
//   check->start();
class NetworkCheck : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        online,        // "Network is connected!"
        noConnection,  // "No connection found!"
        noNetwork,     // "connection found but no Network": the lookup gave no address
        error,         // "connection found but Network error": the lookup failed or timed out
    };
    Q_ENUM(Outcome)

    explicit NetworkCheck(QObject *parent = nullptr);

    // Where the answer comes from; replaced by tests.
    using InterfaceProbe = std::function<bool()>;
    void setInterfaceProbe(InterfaceProbe probe) { probe_ = std::move(probe); }
    void setHostName(const QString &host) { host_ = host; }
    void setTimeoutMs(int ms) { timeoutMs_ = ms; }

    // Starts the check; `finished` follows once, from the event loop.
    void start();

    // The host name looked up: the setting "network/lookupHost" of the program's
    // settings, or "example.com" when it is not set.
    static QString configuredHostName();
    static void setConfiguredHostName(const QString &host);

    // True when a non-loopback interface is up and running.
    static bool anyInterfaceUp();

    static QString messageOf(Outcome outcome);

signals:
    void finished(NetworkCheck::Outcome outcome);

private:
    void finish(Outcome outcome);

    InterfaceProbe probe_;
    QString host_;
    int timeoutMs_ = 5000;
    int lookupId_ = -1;
    bool done_ = false;
};
