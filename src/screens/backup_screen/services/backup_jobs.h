#pragma once

#include <QObject>
#include <QPointer>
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

class JobBase;

// Shared by a job and its worker: how far the work is.
struct JobProgress {
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    // The part of the work under way, in the job's own numbering; -1 before any.
    std::atomic<int> part{-1};
    LoadBackupTools::Progress reporter();
    // From the worker, as a new part begins: the job tells it at once (with how far the
    // work was then) rather than at its next tick. Harmless once the job is gone.
    static void tellNow(const std::shared_ptr<JobProgress> &progress, int part, qint64 done, qint64 total);
    QPointer<JobBase> job; // read on the window's thread only
};

class JobBase : public QObject {
    Q_OBJECT
public:
    explicit JobBase(QObject *parent = nullptr);
    bool isRunning() const { return m_running; }
    // The part of the work under way (JobProgress::part).
    int part() const { return m_progress->part.load(); }
    // Emits the progress now.
    void tell();
    void tell(int part, qint64 done, qint64 total);

signals:
    // (done, total); total 0 while not known.
    void progress(qint64 done, qint64 total);
    // The same with the part under way.
    void partProgress(int part, qint64 done, qint64 total);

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
// (error list and message). Its progress counts the bytes of the backup's text read; its
// part is the RestoreSelection::Kind of the records read last (-1 before the first),
// told at once as each kind begins.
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
//
// The chosen records of a previewed file are read again and parsed on a worker, which
// hands them over a few batches at a time; the window's thread writes them into the
// boxes a slice of time at a time between its events, so the window repaints and shows
// `merging` while a store of years is merged. Deleting the job during the merge stops it
// (the records written by then stay) after the worker has ended.
class RestoreJob : public JobBase {
    Q_OBJECT
public:
    explicit RestoreJob(QObject *parent = nullptr) : JobBase(parent) {}
    ~RestoreJob() override;
    // `newer`: what is done with a stored record changed after the backup's copy; `whole`:
    // whether the backup holds every order and bill of its store, as the person said (none:
    // as its mark says).
    void start(DB db, const std::optional<QString> &path,
               const LoadBackupTools::Limits &limits = LoadBackupTools::Limits(),
               LoadBackupTools::NewerStored newer = LoadBackupTools::NewerStored::replace,
               std::optional<bool> whole = std::nullopt);
    // The chosen records of a previewed file, read from it again; `records` is how many
    // records the file holds (for `merging`).
    void start(const LoadBackupTools::Source &source, const LoadBackupTools::Choose &choose,
               const LoadBackupTools::Limits &limits = LoadBackupTools::Limits(), qint64 records = 0,
               LoadBackupTools::NewerStored newer = LoadBackupTools::NewerStored::replace,
               std::optional<bool> whole = std::nullopt);

signals:
    void finished(LoadBackupTools::RestoreReport report);
    // (records of the file gone through, records of the file), on the window's thread.
    void merging(qint64 done, qint64 total);

private:
    struct Feed;
    // Unpacks the images of an archive on a worker, then runs `then` on this thread.
    void unpackThen(const std::optional<QString> &path, const LoadBackupTools::Limits &limits,
                    std::function<void(LoadBackupTools::UnpackReport)> then);
    void startMerge(const LoadBackupTools::Source &source, const LoadBackupTools::Choose &choose,
                    const LoadBackupTools::Limits &limits, LoadBackupTools::UnpackReport images,
                    LoadBackupTools::NewerStored newer, std::optional<bool> whole);
    // Writes the batches the worker has handed over, for a slice of time.
    void mergeSome();
    void endMerge(const std::optional<QString> &failure);
    void stopReader();

    std::shared_ptr<Feed> m_feed;
    std::unique_ptr<LoadBackupTools::SourceMerge> m_merge;
    LoadBackupTools::UnpackReport m_images;
    qint64 m_records = 0;
    qint64 m_done = 0;
};
