#include "services/sms/sms_gateway.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

#include "constants/error_handler.h"
#include "services/backend_services.h"

namespace {

std::optional<QString> &folderOverride()
{
    static std::optional<QString> folder;
    return folder;
}

QNetworkAccessManager *defaultNetwork()
{
    static QPointer<QNetworkAccessManager> network;
    if (!network)
        network = new QNetworkAccessManager(QCoreApplication::instance());
    return network;
}

// Error texts never carry the account: anything that repeats it is cut out.
QString scrubbed(QString text, const SmsGatewayConfig &config)
{
    if (!config.password.isEmpty()) {
        text.replace(config.password, QStringLiteral("***"));
        text.replace(QString::fromLatin1(QUrl::toPercentEncoding(config.password)), QStringLiteral("***"));
    }
    return text;
}

} // namespace

// ---------------------------------------------------------------- SmsGatewayConfig

bool SmsGatewayConfig::isUsable() const
{
    return BackendConfig::isAllowedBaseUrl(baseUrl) && !userName.isEmpty() && !password.isEmpty();
}

void SmsGatewayConfig::setFolder(std::optional<QString> folder) { folderOverride() = std::move(folder); }

QString SmsGatewayConfig::filePath()
{
    const QString folder = folderOverride().value_or(
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
    return QDir(folder).filePath(fileName());
}

std::optional<SmsGatewayConfig> SmsGatewayConfig::load()
{
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(64 * 1024));
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    SmsGatewayConfig config;
    config.baseUrl = QUrl(o.value(QStringLiteral("baseUrl")).toString().trimmed());
    config.userName = o.value(QStringLiteral("userName")).toString().trimmed();
    config.password = o.value(QStringLiteral("password")).toString();
    return config;
}

bool SmsGatewayConfig::save(SmsGatewayConfig config, QString *error)
{
    if (config.password.isEmpty()) {
        if (const auto stored = load())
            config.password = stored->password;
    }
    const QString path = filePath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error)
            *error = QStringLiteral("cannot make the configuration folder");
        return false;
    }
    QJsonObject o;
    o.insert(QStringLiteral("baseUrl"), config.baseUrl.toString());
    o.insert(QStringLiteral("userName"), config.userName);
    o.insert(QStringLiteral("password"), config.password);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(o).toJson(QJsonDocument::Compact));
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

// ---------------------------------------------------------------- SmsGateway

SmsGateway::SmsGateway(SmsGatewayConfig config, QNetworkAccessManager *network, QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_network(network ? network : defaultNetwork())
{
}

QString SmsGateway::drawCode() { return QString::number(1001 + QRandomGenerator::system()->bounded(8998)); }

QByteArray SmsGateway::formBody(const SmsGatewayConfig &config, const QString &text, const QString &to,
                                const QString &bodyId)
{
    const QList<std::pair<const char *, QString>> fields = {
        {"username", config.userName}, {"password", config.password}, {"text", text}, {"to", to}, {"bodyId", bodyId}};
    QByteArray body;
    for (const auto &[key, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        body += QByteArray(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

void SmsGateway::sentMessage(QObject *context, const QString &phone, const QString &bodyId, Done done)
{
    QPointer<QObject> guard(context);
    const bool hadContext = context != nullptr;
    auto finish = [guard, hadContext, done](const Result &result) {
        if (done)
            done(hadContext && !guard ? std::nullopt : result);
    };
    if (!m_config.isUsable()) {
        ErrorHandler::errorManger(guard.data(), QStringLiteral("the SMS gateway is not set"),
                                  {.showSnackbar = true, .title = QString::fromLatin1(errorTitle)});
        finish(std::nullopt);
        return;
    }
    const QString code = drawCode();
    QUrl url = m_config.baseUrl;
    QString base = url.path();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + QLatin1String(sendPath));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = m_network->post(request, formBody(m_config, code + QLatin1Char(';'), phone, bodyId));
    const SmsGatewayConfig config = m_config;
    connect(reply, &QNetworkReply::finished, reply, [reply, code, finish, guard, config] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError && status == 0) {
            ErrorHandler::errorManger(guard.data(), scrubbed(reply->errorString(), config),
                                      {.showSnackbar = true, .title = QString::fromLatin1(errorTitle)});
            finish(std::nullopt);
            return;
        }
        if (status != 200) {
            finish(std::nullopt);
            return;
        }
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll(), &parseError);
        if (!doc.isObject()) {
            ErrorHandler::errorManger(guard.data(), QStringLiteral("the gateway's reply is no JSON object"),
                                      {.showSnackbar = true, .title = QString::fromLatin1(errorTitle)});
            finish(std::nullopt);
            return;
        }
        const QJsonValue ret = doc.object().value(QStringLiteral("RetStatus"));
        if (ret.isDouble() && ret.toDouble() == 1) {
            finish(QVariantMap{{QStringLiteral("isRight"), true}, {QStringLiteral("authCode"), code}});
            return;
        }
        finish(std::nullopt);
    });
}

// ---------------------------------------------------------------- PayamitoApi

namespace PayamitoApi {

bool isConfigured()
{
    const auto config = SmsGatewayConfig::load();
    return config && config->isUsable();
}

void sentMessage(QObject *context, const QString &phone, const QString &bodyId, SmsGateway::Done done,
                 QNetworkAccessManager *network)
{
    auto *gateway = new SmsGateway(SmsGatewayConfig::load().value_or(SmsGatewayConfig()), network);
    gateway->sentMessage(context, phone, bodyId, [gateway, done](const SmsGateway::Result &result) {
        gateway->deleteLater();
        if (done)
            done(result);
    });
}

} // namespace PayamitoApi
