#include "screens/home_screen/services/exit_backup.h"

#include <QtConcurrent/QtConcurrentRun>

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
    BackupTools::ArchiveResult notTaken;
    try {
        records = std::make_shared<const BackupSnapshot>(BackupTools::snapshot(BackupFilterOptions{}));
    } catch (const std::exception &e) {
        notTaken.error = QString::fromUtf8(e.what());
        notTaken.textFailed = true;
    }
    m_watcher.setFuture(QtConcurrent::run([records, folder, now, notTaken]() -> BackupTools::ArchiveResult {
        if (!records)
            return notTaken;
        BackupTools::ArchiveResult result = BackupTools::exitBackup(now).writeArchive(records, folder);
        if (result.path)
            BackupTools::pruneExitBackups(folder, BackupTools::keptExitBackups, *result.path, now);
        return result;
    }));
    return true;
}

void ExitBackup::waitForFinished() { m_watcher.waitForFinished(); }
