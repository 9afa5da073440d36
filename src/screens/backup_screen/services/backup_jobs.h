#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "models/server_models/db.h"
#include "screens/backup_screen/services/backup_tools.h"
#include "screens/backup_screen/services/load_backup_tools.h"
#include "screens/backup_screen/services/restore_selection.h"

// The long backup and restore work, off the window's thread. The records are taken from
// and put into the boxes on the window's thread (both are quick, in-memory work); the
// file work (JSON text, archive, images) runs on a worker. Each job reports its
// progress every 100 ms and ends with `finished` on the window's thread. A job runs
// once; delete it only after `finished`.
//
//   auto *job = new BackupJob(this);
//   connect(job, &BackupJob::finished, this, [job](auto path) { job->deleteLater(); ... });
//   job->start(BackupTools(false, name, true), folder, options);

// Shared by a job and its worker: how far the work is.
struct JobProgress {
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    LoadBackupTools::Progress reporter();
};

class JobBase : public QObject {
    Q_OBJECT
public:
    explicit JobBase(QObject *parent = nullptr);
    bool isRunning() const { return m_running; }

signals:
    // (done, total); total 0 while not known.
    void progress(qint64 done, qint64 total);

protected:
    void begin();
    void end();
    std::shared_ptr<JobProgress> m_progress = std::make_shared<JobProgress>();

private:
    QTimer m_timer;
    bool m_running = false;
};

// Writes one backup archive; the messages are those of BackupTools::createBackup.
class BackupJob : public JobBase {
    Q_OBJECT
public:
    explicit BackupJob(QObject *parent = nullptr) : JobBase(parent) {}
    // False (and no `finished`) when nothing was started: the records could not be
    // collected or no folder was given; both are reported to the user.
    bool start(BackupTools tools, const std::optional<QString> &folder,
               const std::optional<BackupFilterOptions> &options = std::nullopt);

signals:
    void finished(std::optional<QString> path);
};

// Reads a backup file; a failure is reported (error list and message).
class ReadBackupJob : public JobBase {
    Q_OBJECT
public:
    explicit ReadBackupJob(QObject *parent = nullptr) : JobBase(parent) {}
    void start(const QString &path);

signals:
    void finished(std::shared_ptr<LoadBackupTools::ReadResult> result);
};

// Reads a backup file for the restore preview, holding no record; a failure is reported
// (error list and message).
class PreviewBackupJob : public JobBase {
    Q_OBJECT
public:
    explicit PreviewBackupJob(QObject *parent = nullptr) : JobBase(parent) {}
    void start(const QString &path);

signals:
    void finished(std::shared_ptr<RestoreSelection::Preview> preview);
};

// Restores a container: images of an archive on the worker, the records on the
// window's thread. Messages as LoadBackupTools::restoreSelectedItems.
class RestoreJob : public JobBase {
    Q_OBJECT
public:
    explicit RestoreJob(QObject *parent = nullptr) : JobBase(parent) {}
    void start(DB db, const std::optional<QString> &path,
               const LoadBackupTools::Limits &limits = LoadBackupTools::Limits());
    // The chosen records of a previewed file, read from it again.
    void start(const LoadBackupTools::Source &source, const LoadBackupTools::Choose &choose,
               const LoadBackupTools::Limits &limits = LoadBackupTools::Limits());

signals:
    void finished(LoadBackupTools::RestoreReport report);

private:
    // Unpacks the images of an archive on a worker, then runs `then` on this thread.
    void unpackThen(const std::optional<QString> &path, const LoadBackupTools::Limits &limits,
                    std::function<LoadBackupTools::RestoreReport(LoadBackupTools::UnpackReport)> then);
};
