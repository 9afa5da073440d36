#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <optional>

class QNetworkAccessManager;

// Where the SMS gateway is and the account it is reached with. Kept in
// "sms-gateway.json" in the program's configuration folder (readable by its owner
// only), never in the store, so neither backups nor error records carry it.
struct SmsGatewayConfig {
    QUrl baseUrl;
    QString userName;
    QString password;

    // A host over HTTPS (or HTTP to this machine's loopback) and an account.
    bool isUsable() const;

    static QString fileName() { return QStringLiteral("sms-gateway.json"); }
    // The file's path; the folder is the program's configuration folder unless a test
    // replaced it.
    static QString filePath();
    static void setFolder(std::optional<QString> folder);

    // The most the file may hold: a real one is a few hundred bytes.
    static constexpr qsizetype maxFileBytes = 64 * 1024;

    // The stored configuration, or none when there is none or it is refused: unreadable,
    // larger than maxFileBytes, nested too deep or not a JSON object (read through the
    // guarded parser). `why` then tells the person why (empty when there is no file).
    static std::optional<SmsGatewayConfig> load(QString *why = nullptr);
    // Writes it atomically with owner-only permissions; an empty password keeps the
    // stored one. False (with a reason) when it cannot be written.
    static bool save(SmsGatewayConfig config, QString *error = nullptr);
};

// Sends one-time codes through the gateway's template-send service: a form post to
// "/api/SendSMS/BaseServiceNumber"; {"RetStatus": 1} means sent. The reply is read through
// the guarded parser and only up to maxReplyBytes: a longer one is cut off as it arrives.
class SmsGateway : public QObject {
    Q_OBJECT
public:
    using Result = std::optional<QVariantMap>; // {"isRight": true, "authCode": code}
    using Done = std::function<void(const Result &)>;

    static constexpr int timeoutMs = 15000;
    // The most a reply may hold: a real one is a few dozen bytes.
    static constexpr qint64 maxReplyBytes = 64 * 1024;
    static constexpr const char *sendPath = "/api/SendSMS/BaseServiceNumber";
    static constexpr const char *errorTitle = "PayamitoApi -sendMessage error";

    explicit SmsGateway(SmsGatewayConfig config, QNetworkAccessManager *network = nullptr, QObject *parent = nullptr);

    // A code from 1001 to 9998, from the system's random source.
    static QString drawCode();
    // The form body, each field percent-encoded on its own.
    static QByteArray formBody(const SmsGatewayConfig &config, const QString &text, const QString &to,
                               const QString &bodyId);

    // Draws a code and sends it to `phone`; `done` gets the code when the gateway took
    // it, none otherwise. A failure is logged (without the account) and, with a
    // context, shown. `done` is not called once `context` is gone.
    void sentMessage(QObject *context, const QString &phone, const QString &bodyId, Done done);

private:
    SmsGatewayConfig m_config;
    QNetworkAccessManager *m_network;
};

// The login screen's sender over the configured gateway.
namespace PayamitoApi {

// Whether a gateway is configured.
bool isConfigured();
// Sends a code with the stored configuration; none at once when there is none.
void sentMessage(QObject *context, const QString &phone, const QString &bodyId, SmsGateway::Done done,
                 QNetworkAccessManager *network = nullptr);

} // namespace PayamitoApi
