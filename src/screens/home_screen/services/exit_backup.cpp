#include "screens/home_screen/services/exit_backup.h"

#include <QtConcurrent/QtConcurrentRun>

#include "constants/error_handler.h"
#include "models/server_models/db.h"
#include "screens/backup_screen/services/backup_tools.h"

ExitBackup::ExitBackup(QObject *parent) : QObject(parent)
{
    connect(&m_watcher, &QFutureWatcherBase::finished, this, [this] { emit finished(m_watcher.result()); });
}

ExitBackup::~ExitBackup() { waitForFinished(); }

bool ExitBackup::start(const QString &folder, const QDateTime &now)
{
    if (m_watcher.isRunning())
        return false;
    std::optional<DB> data;
    try {
        data = BackupTools::collect(BackupFilterOptions{});
    } catch (const std::exception &e) {
        ErrorHandler::errorManger(nullptr, e, {.title = QStringLiteral("BackupTools - createBackup error")});
    }
    m_watcher.setFuture(QtConcurrent::run([data = std::move(data), folder, now]() -> std::optional<QString> {
        if (!data)
            return std::nullopt;
        QByteArray json;
        try {
            json = data->toJson().toUtf8();
        } catch (const std::exception &e) {
            ErrorHandler::errorManger(nullptr, e, {.title = QStringLiteral("BackupTools - createBackup error")});
            return std::nullopt;
        }
        // Failures and the success message are handed to the window's thread.
        return BackupTools::exitBackup(now).createZipFile(json, nullptr, folder);
    }));
    return true;
}

void ExitBackup::waitForFinished() { m_watcher.waitForFinished(); }
