#pragma once

#include <QDateTime>
#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <optional>

#include "screens/backup_screen/services/backup_tools.h"

// The data-only backup written when the program is left. The records are taken from the
// boxes on the window's thread (pointers to them, quickly); their text is written straight
// into the archive on a worker thread, so the window keeps drawing (a progress dialog)
// while a large shop is archived. After a written backup the folder keeps only the ten
// newest exit backups, and the one just written whatever its stamp; archives stamped
// later than `now` (a clock set behind since) count as the oldest. finished() tells the
// outcome on the window's thread, where the caller reports it (BackupTools::report).
class ExitBackup : public QObject {
    Q_OBJECT
public:
    explicit ExitBackup(QObject *parent = nullptr);
    ~ExitBackup() override;

    // Starts one backup into `folder`. False (and nothing started) when one is running.
    bool start(const QString &folder, const QDateTime &now);
    bool isRunning() const { return m_watcher.isRunning(); }
    // Waits for a running backup (tests, and the program's end).
    void waitForFinished();

signals:
    // The archive's path, or why it was not written.
    void finished(const BackupTools::ArchiveResult &result);

private:
    QFutureWatcher<BackupTools::ArchiveResult> m_watcher;
};
