#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

#include "box/box.h"
#include "models/device.h"
#include "models/notice.h"

class QNetworkAccessManager;
class QObject;

// Everything fixed about the maker's web service, in one place. The base address is a
// setting (the "backend/baseUrl" key of the program's settings); while it is empty
// the program does no online work at all.
struct BackendConfig {
    QUrl baseUrl;
    QString appName = QStringLiteral("vemko-cafe");
    QString gateway = QStringLiteral("qsvdarek");
    QString noticePath = QStringLiteral("/db/notification/read_notice.php");
    QString usagePath = QStringLiteral("/db/user/create_user_fetch.php");
    // The maker's pages the side bars link to (settings "maker/..."; empty: not shown).
    QString webSite;
    QString otherApps;
    QString instagram;
    QString telegram;

    // Online work needs a base address that is HTTPS (certificates are checked), or
    // plain HTTP to this machine's loopback address only.
    bool isEnabled() const;
    static bool isAllowedBaseUrl(const QUrl &url);

    // The configuration in force: the settings' base address unless a caller (a test)
    // replaced the whole configuration.
    static BackendConfig current();
    static void setCurrent(std::optional<BackendConfig> config);

    static constexpr const char *baseUrlSettingKey = "backend/baseUrl";
};

// The client of the maker's web service: the notices download and the usage report.
// Every call is asynchronous on the event loop and reports through its callback.
namespace BackendServices {

// The most the program reads of a reply of the maker's service (1 MB); a larger one is
// cut off and counts as failed.
inline constexpr qint64 maxReplyBytes = 1024 * 1024;

using NoticeResult = std::optional<QList<Notice>>;

// Downloads the current notices, waiting at most `timeoutSeconds`. The callback gets
// the list in the service's order, or none when the download failed or was refused
// (failures are logged through the error handler, without a message to the user).
void readNotice(QObject *context, int timeoutSeconds, const QString &appVersion,
                std::function<void(NoticeResult)> done, QNetworkAccessManager *network = nullptr);

// Sends the usage report for this machine; prints the outcome only.
void fetchUserData(QObject *context, const Device &device, std::function<void()> done = {},
                   QNetworkAccessManager *network = nullptr);

// The form body of the notices request: "app-name", "platform" (the executable's file
// name) and "version".
QByteArray noticeRequestBody(const BackendConfig &config, const QString &executableName, const QString &appVersion);

// The JSON body of the usage report, keys in the service's order.
QByteArray usageReportBody(const BackendConfig &config, const Device &device, const QDateTime &startDate,
                           const QDateTime &fetchDate);

// Decodes a 200 reply of the notices request: the notices when "success" is true,
// none otherwise. Throws when the body is not the expected JSON.
NoticeResult parseNoticeReply(const QByteArray &body);

// The executable's file name, without its folder.
QString executableName();

} // namespace BackendServices

// Keeps "notice_db" in step with the maker's notices.
namespace NoticeTools {

// Mirrors a download into the box: new notices are added unread, stored ones keep
// their read mark, notices no longer listed are removed. A successful empty list
// removes every downloaded notice; a failed or refused download (none) leaves the box as
// it was. The program's own notices (StartNotices) stay whatever the service lists.
void mirrorNotices(yurn::Box<Notice> box, const QList<Notice> &downloaded);

// Downloads the notices (10 s unless told otherwise) and mirrors them into the box;
// `done` runs when finished. A failure while mirroring is logged and shown.
void readNotifications(QObject *context, yurn::Box<Notice> box, const QString &appVersion,
                       std::function<void()> done = {}, int timeoutSeconds = 10,
                       QNetworkAccessManager *network = nullptr);

// The same for the program's "notice_db" and the running version.
void readNotifications(QObject *context, std::function<void()> done = {}, int timeoutSeconds = 10);

// True while at least one stored notice is unread.
bool checkNewNotifications(const yurn::Box<Notice> &box);
// The same for the program's "notice_db" (false while it is not open).
bool checkNewNotifications();

} // namespace NoticeTools
