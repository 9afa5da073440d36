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

#include <memory>
#include <string_view>

#include "constants/error_handler.h"
#include "models/json_guard.h"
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

std::optional<SmsGatewayConfig> SmsGatewayConfig::load(QString *why)
{
    const auto refuse = [why](const QString &reason) -> std::optional<SmsGatewayConfig> {
        if (why)
            *why = QStringLiteral("تنظیمات پیامک خوانده نشد: ") + reason;
        return std::nullopt;
    };
    if (why)
        why->clear();
    QFile file(filePath());
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        return refuse(file.errorString());
    // One byte past the limit is enough to know it is passed.
    const QByteArray bytes = file.read(maxFileBytes + 1);
    JsonMap doc;
    try {
        doc = JsonGuard::parse(std::string_view(bytes.constData(), std::size_t(bytes.size())),
                               {.maxBytes = std::size_t(maxFileBytes)});
    } catch (const JsonGuard::LimitError &e) {
        return refuse(e.reason());
    } catch (const std::exception &) {
        return refuse(QStringLiteral("فایل آسیب دیده است."));
    }
    if (!doc.is_object())
        return refuse(QStringLiteral("فایل آسیب دیده است."));
    const auto text = [&doc](const char *key) {
        const auto it = doc.find(key);
        return it != doc.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
    };
    SmsGatewayConfig config;
    config.baseUrl = QUrl(text("baseUrl").trimmed());
    config.userName = text("userName").trimmed();
    config.password = text("password");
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
    // The reply is held to the cap as it arrives: the reply's own buffer takes no more than
    // the cap (the connection waits while it is full), each part is taken out into the
    // body as it comes, and a reply that says (or turns out) to be longer than any real
    // one is cut off there.
    const auto holdToCap = [reply] { reply->setReadBufferSize(maxReplyBytes + 1); };
    holdToCap();
    // The request starts on the next turn of the loop, and the network thread hears of the
    // bound only from a request that has started: it is said again then, and with the headers.
    QMetaObject::invokeMethod(reply, holdToCap, Qt::QueuedConnection);
    connect(reply, &QNetworkReply::socketStartedConnecting, reply, holdToCap);
    connect(reply, &QNetworkReply::metaDataChanged, reply, holdToCap);
    auto tooLarge = std::make_shared<bool>(false);
    auto body = std::make_shared<QByteArray>();
    const auto takeArrived = [reply, tooLarge, body] {
        if (*tooLarge)
            return;
        body->append(reply->read(maxReplyBytes + 1 - body->size()));
        if (body->size() > maxReplyBytes) {
            *tooLarge = true;
            body->clear();
            reply->abort();
        }
    };
    connect(reply, &QIODevice::readyRead, reply, takeArrived);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, tooLarge, body](qint64, qint64 total) {
        if (!*tooLarge && total > maxReplyBytes) {
            *tooLarge = true;
            body->clear();
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, reply, [reply, code, finish, guard, config, tooLarge, body, takeArrived] {
        reply->deleteLater();
        const auto fail = [&](const QString &error) {
            ErrorHandler::errorManger(guard.data(), error, {.showSnackbar = true, .title = QString::fromLatin1(errorTitle)});
            finish(std::nullopt);
        };
        takeArrived();
        if (*tooLarge) {
            fail(QStringLiteral("the gateway's reply is larger than %1 bytes and was refused").arg(maxReplyBytes));
            return;
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError && status == 0) {
            fail(scrubbed(reply->errorString(), config));
            return;
        }
        if (status != 200) {
            finish(std::nullopt);
            return;
        }
        JsonMap doc;
        try {
            doc = JsonGuard::parse(std::string_view(body->constData(), std::size_t(body->size())),
                                   {.maxBytes = std::size_t(maxReplyBytes)});
        } catch (const JsonGuard::LimitError &e) {
            fail(QStringLiteral("the gateway's reply was refused: ") + QString::fromUtf8(e.what()));
            return;
        } catch (const std::exception &) {
            doc = JsonMap();
        }
        if (!doc.is_object()) {
            fail(QStringLiteral("the gateway's reply is no JSON object"));
            return;
        }
        const auto ret = doc.find("RetStatus");
        if (ret != doc.end() && ret->is_number() && ret->get<double>() == 1) {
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
