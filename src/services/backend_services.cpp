#include "services/backend_services.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSettings>
#include <QTextStream>

#include <stdexcept>

#include "constants/error_handler.h"
#include "constants/utils.h"
#include "models/json_fields.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "services/start_notices.h"
#include "services/yurn_boxes.h"

namespace {

std::optional<BackendConfig> &overriddenConfig()
{
    static std::optional<BackendConfig> config;
    return config;
}

QNetworkAccessManager *defaultNetwork()
{
    static QPointer<QNetworkAccessManager> network;
    if (!network)
        network = new QNetworkAccessManager(QCoreApplication::instance());
    return network;
}

void printLine(const QString &line)
{
    QTextStream(stdout) << line << Qt::endl;
}

QUrl endpoint(const BackendConfig &config, const QString &path)
{
    QUrl url = config.baseUrl;
    QString base = url.path();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + path);
    return url;
}

// Stops a download that passes `limit` bytes (by what arrived or what the server announced).
void abortWhenLargerThan(QNetworkReply *reply, qint64 limit)
{
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, limit](qint64 received, qint64 total) {
        if (received > limit || total > limit)
            reply->abort();
    });
}

QByteArray formField(const QString &key, const QString &value)
{
    return QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
}

} // namespace

// ---------------------------------------------------------------- BackendConfig

bool BackendConfig::isAllowedBaseUrl(const QUrl &url) { return utils::isSafeWebAddress(url); }

bool BackendConfig::isEnabled() const { return isAllowedBaseUrl(baseUrl); }

BackendConfig BackendConfig::current()
{
    if (overriddenConfig())
        return *overriddenConfig();
    BackendConfig config;
    const QSettings settings;
    const QString base = settings.value(QLatin1String(baseUrlSettingKey)).toString().trimmed();
    if (!base.isEmpty())
        config.baseUrl = QUrl(base);
    config.webSite = settings.value(QStringLiteral("maker/webSite")).toString().trimmed();
    config.otherApps = settings.value(QStringLiteral("maker/otherApps")).toString().trimmed();
    config.instagram = settings.value(QStringLiteral("maker/instagram")).toString().trimmed();
    config.telegram = settings.value(QStringLiteral("maker/telegram")).toString().trimmed();
    return config;
}

void BackendConfig::setCurrent(std::optional<BackendConfig> config) { overriddenConfig() = std::move(config); }

// ---------------------------------------------------------------- BackendServices

namespace BackendServices {

QString executableName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

QByteArray noticeRequestBody(const BackendConfig &config, const QString &exeName, const QString &appVersion)
{
    return formField(QStringLiteral("app-name"), config.appName) + '&'
           + formField(QStringLiteral("platform"), exeName) + '&'
           + formField(QStringLiteral("version"), appVersion);
}

QByteArray usageReportBody(const BackendConfig &config, const Device &device, const QDateTime &startDate,
                           const QDateTime &fetchDate)
{
    JsonMap body = JsonMap::object();
    body["gateway"] = config.gateway.toStdString();
    body["start_date"] = DateTimes::toIso(DateTimes::fromQDateTime(startDate.toLocalTime())).toStdString();
    body["device"] = device.toMap();
    body["description"] = "";
    body["platform"] = device.platform.toStdString();
    body["app_name"] = config.appName.toStdString();
    body["fetch_date"] = DateTimes::toIso(DateTimes::fromQDateTime(fetchDate.toLocalTime())).toStdString();
    return JsonFields::dump(body).toUtf8();
}

NoticeResult parseNoticeReply(const QByteArray &body)
{
    const JsonMap reply = JsonFields::parseObject(QString::fromUtf8(body));
    const auto success = reply.find("success");
    if (success == reply.end() || !success->is_boolean() || !success->get<bool>())
        return std::nullopt;
    QList<Notice> notices;
    const auto list = reply.find("notification-list");
    if (list == reply.end() || list->is_null())
        return notices;
    if (!list->is_array())
        throw std::runtime_error("\"notification-list\" is not a list");
    for (const auto &element : *list) {
        if (!element.is_object())
            throw std::runtime_error("a notice element is not an object");
        const auto text = element.find("notice_object");
        if (text == element.end() || !text->is_string())
            throw std::runtime_error("a notice element has no \"notice_object\" text");
        notices.append(Notice::fromJson(QString::fromStdString(text->get<std::string>())));
    }
    return notices;
}

void readNotice(QObject *context, int timeoutSeconds, const QString &appVersion,
                std::function<void(NoticeResult)> done, QNetworkAccessManager *network)
{
    Q_UNUSED(context); // failures are logged without a context, as nobody is told
    const BackendConfig config = BackendConfig::current();
    if (!config.isEnabled()) {
        done(std::nullopt);
        return;
    }
    QNetworkRequest request(endpoint(config, config.noticePath));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setTransferTimeout(qMax(1, timeoutSeconds) * 1000);
    QNetworkReply *reply = (network ? network : defaultNetwork())
                               ->post(request, noticeRequestBody(config, executableName(), appVersion));
    // The reply is read whole into memory: one far larger than any notice list is cut off.
    abortWhenLargerThan(reply, maxReplyBytes);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
        reply->deleteLater();
        const QString title = QStringLiteral("BackendServices-readNotice error");
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) {
            ErrorHandler::errorManger(nullptr, reply->errorString(), {.title = title});
            done(std::nullopt);
            return;
        }
        if (status.toInt() != 200) {
            done(std::nullopt);
            return;
        }
        if (reply->error() == QNetworkReply::OperationCanceledError) {
            ErrorHandler::errorManger(nullptr, QStringLiteral("the notices reply was cut off: larger than 1 MB"),
                                      {.title = title});
            done(std::nullopt);
            return;
        }
        NoticeResult result;
        try {
            const QByteArray body = reply->read(maxReplyBytes + 1);
            if (body.size() > maxReplyBytes)
                throw std::runtime_error("the notices reply is larger than 1 MB");
            result = parseNoticeReply(body);
        } catch (const std::exception &e) {
            ErrorHandler::errorManger(nullptr, e, {.title = title});
            done(std::nullopt);
            return;
        }
        if (result)
            printLine(QStringLiteral("notifications successfully being read!"));
        else
            printLine(QStringLiteral("error in backendServices.readNotice php api error error"));
        done(std::move(result));
    });
}

void fetchUserData(QObject *context, const Device &device, std::function<void()> done,
                   QNetworkAccessManager *network)
{
    Q_UNUSED(context);
    const BackendConfig config = BackendConfig::current();
    if (!config.isEnabled()) {
        if (done)
            done();
        return;
    }
    const QDateTime start = QDateTime::currentDateTime();
    QNetworkRequest request(endpoint(config, config.usagePath));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply = (network ? network : defaultNetwork())
                               ->post(request, usageReportBody(config, device, start, QDateTime::currentDateTime()));
    abortWhenLargerThan(reply, maxReplyBytes);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        try {
            if (!status.isValid())
                throw std::runtime_error(reply->errorString().toStdString());
            if (status.toInt() != 200) {
                printLine(QStringLiteral("HTTP Error: ") + QString::number(status.toInt()));
            } else {
                const QByteArray bytes = reply->read(maxReplyBytes + 1);
                if (bytes.size() > maxReplyBytes)
                    throw std::runtime_error("the reply is larger than 1 MB");
                const JsonMap body = JsonFields::parseObject(QString::fromUtf8(bytes));
                const auto success = body.find("success");
                const auto message = body.find("message");
                const QString text = message != body.end() && message->is_string()
                                         ? QString::fromStdString(message->get<std::string>())
                                         : QString();
                if (success != body.end() && success->is_boolean() && success->get<bool>())
                    printLine(QStringLiteral("Data saved successfully: ") + text);
                else
                    printLine(QStringLiteral("Error from server: ") + text);
            }
        } catch (const std::exception &e) {
            printLine(QStringLiteral("Error occurred while sending user data: ") + QString::fromUtf8(e.what()));
        }
        if (done)
            done();
    });
}

} // namespace BackendServices

// ---------------------------------------------------------------- NoticeTools

namespace NoticeTools {

void mirrorNotices(yurn::Box<Notice> box, const QList<Notice> &downloaded)
{
    const auto snapshot = box.values();
    QSet<QString> storedIds;
    for (const auto &n : snapshot)
        if (n)
            storedIds.insert(n->noticeId);
    QSet<QString> downloadedIds;
    for (const Notice &notice : downloaded) {
        if (StartNotices::isOwn(notice.noticeId))
            continue; // never put over the program's own
        downloadedIds.insert(notice.noticeId);
        // A notice already stored keeps its copy, and so its read mark.
        if (!storedIds.contains(notice.noticeId))
            box.put(yurn::Key(notice.noticeId.toStdString()), std::make_shared<Notice>(notice));
    }
    std::vector<yurn::Key> gone;
    // The program's own notices (what a start told) are not the service's to remove.
    for (const auto &n : snapshot)
        if (n && !downloadedIds.contains(n->noticeId) && !StartNotices::isOwn(n->noticeId))
            gone.emplace_back(n->noticeId.toStdString());
    if (!gone.empty())
        box.deleteAll(gone);
}

void readNotifications(QObject *context, yurn::Box<Notice> box, const QString &appVersion,
                       std::function<void()> done, int timeoutSeconds, QNetworkAccessManager *network)
{
    QPointer<QObject> guard(context);
    const bool hadContext = context != nullptr;
    BackendServices::readNotice(
        context, timeoutSeconds, appVersion,
        [box, guard, hadContext, done = std::move(done)](BackendServices::NoticeResult result) mutable {
            QObject *ctx = hadContext ? guard.data() : nullptr;
            try {
                if (result)
                    mirrorNotices(box, *result);
            } catch (const std::exception &e) {
                ErrorHandler::errorManger(ctx, e, {.showSnackbar = true,
                                                   .title = QStringLiteral("NoticeTools-readNotifications error")});
            }
            if (done)
                done();
        },
        network);
}

void readNotifications(QObject *context, std::function<void()> done, int timeoutSeconds)
{
    if (!YurnBoxes::isOpen(YurnBoxes::noticeDb)) {
        if (done)
            done();
        return;
    }
    readNotifications(context, YurnBoxes::getNotice(), AppProviders::user().appVersion, std::move(done),
                      timeoutSeconds);
}

bool checkNewNotifications()
{
    return YurnBoxes::isOpen(YurnBoxes::noticeDb) && checkNewNotifications(YurnBoxes::getNotice());
}

bool checkNewNotifications(const yurn::Box<Notice> &box)
{
    if (!box || !box.isOpen())
        return false;
    for (const auto &n : box.values())
        if (n && !n->seen)
            return true;
    return false;
}

} // namespace NoticeTools
