#include "screens/home_screen/services/exit_backup.h"

#include <QtConcurrent/QtConcurrentRun>

#include "constants/error_handler.h"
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
    std::shared_ptr<const BackupSnapshot> records;
    try {
        records = std::make_shared<const BackupSnapshot>(BackupTools::snapshot(BackupFilterOptions{}));
    } catch (const std::exception &e) {
        ErrorHandler::errorManger(nullptr, e, {.title = QStringLiteral("BackupTools - createBackup error")});
    }
    m_watcher.setFuture(QtConcurrent::run([records, folder, now]() -> std::optional<QString> {
        if (!records)
            return std::nullopt;
        // Failures and the success message are handed to the window's thread.
        const std::optional<QString> path = BackupTools::exitBackup(now).createZipFile(records, nullptr, folder);
        if (path)
            BackupTools::pruneExitBackups(folder);
        return path;
    }));
    return true;
}

void ExitBackup::waitForFinished() { m_watcher.waitForFinished(); }
