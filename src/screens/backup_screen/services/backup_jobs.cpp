/*
 * Runs the long backup, read, preview and restore work on pool threads while the jobs, as
 * QObjects, report from their own thread. Workers leave their counts in a shared JobProgress that
 * a timer in JobBase polls, and each result comes back through a future watcher that ends the job
 * before emitting finished. A restore has two stages: images are unpacked first, then the records
 * are merged. When it merges from a source, a worker reads the file again and passes batches
 * through a small locked queue to mergeSome, which writes them in short slices so the window stays
 * responsive. endMerge closes that merge, whether it succeeded or failed.
 */
#include "screens/backup_screen/services/backup_jobs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include "constants/error_handler.h"
#include "constants/user_messages.h"
#include "services/address.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>

namespace {

const QString kNoFolder = QStringLiteral("مسیر ذخیره‌سازی انتخاب نشده است!");
const QString kCreateBackupError = BackupTools::collectErrorTitle;

// Runs `work` on the pool and hands its result to `done` on the owner's thread.
template <class T, class Work, class Done>
void runOffThread(QObject *owner, Work work, Done done)
{
    // The watcher belongs to the owner, so if the owner is destroyed first, `done` is not called
    // although the pool may still be running `work`. For that reason `work` must capture copies or
    // shared pointers, not the owner.
    auto *watcher = new QFutureWatcher<T>(owner);
    QObject::connect(watcher, &QFutureWatcher<T>::finished, owner, [watcher, done]() mutable {
        watcher->deleteLater();
        done(watcher->future().result());
    });
    // The future is set after connecting, so work that ends at once still delivers its finished
    // signal.
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

} // namespace

// The returned function holds a bare `this`, so whoever runs it must keep the JobProgress alive;
// the workers do so by capturing the shared pointer. The total is stored before the count, so a
// new count does not appear ahead of its total.
LoadBackupTools::Progress JobProgress::reporter()
{
    return [this](qint64 d, qint64 t) {
        total.store(t);
        done.store(d);
    };
}

void JobProgress::tellNow(const std::shared_ptr<JobProgress> &progress, int part, qint64 done, qint64 total)
{
    // Posted to the application, which outlives every job; the job is looked for there.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [progress, part, done, total] {
            // By the time this runs the job may be destroyed, leaving the pointer null, or may
            // have ended. Dropping the message then keeps an old count from following the full one
            // sent by end().
            if (JobBase *job = progress->job.data(); job && job->isRunning())
                job->tell(part, done, total);
        },
        Qt::QueuedConnection);
}

JobBase::JobBase(QObject *parent) : QObject(parent)
{
    m_progress->job = this;
    // Ten polls a second at most, however often a worker stores its counts.
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, [this] { tell(); });
}

void JobBase::tell() { tell(m_progress->part.load(), m_progress->done.load(), m_progress->total.load()); }

void JobBase::tell(int part, qint64 done, qint64 total)
{
    emit progress(done, total);
    emit partProgress(part, done, total);
}

void JobBase::begin()
{
    m_running = true;
    m_timer.start();
}

// Clears the running flag before the last report and passes the total as the count, so progress
// finishes full even when the work failed, for example 40 of 100 becomes 100 of 100.
void JobBase::end()
{
    m_timer.stop();
    m_running = false;
    tell(m_progress->part.load(), m_progress->total.load(), m_progress->total.load());
}

// Returns true only when the worker was started, and finished is emitted only in that case. The
// records are copied into a snapshot on the calling thread, so the worker reads that constant
// snapshot. The snapshot comes before the folder check, so its failure is told even when no folder
// was chosen.
bool BackupJob::start(BackupTools tools, const std::optional<QString> &folder,
                      const std::optional<BackupFilterOptions> &options)
{
    std::shared_ptr<const BackupSnapshot> records;
    try {
        records = std::make_shared<const BackupSnapshot>(BackupTools::snapshot(options.value_or(BackupFilterOptions{})));
    } catch (const std::exception &e) {
        ErrorHandler::errorManger(this, e, {.showSnackbar = true, .title = kCreateBackupError});
        return false;
    }
    if (!folder || folder->isEmpty()) {
        UserMessages::showSnack(this, kNoFolder, SnackType::warning);
        return false;
    }
    tools.prepareImageFolders();
    begin();
    auto progress = m_progress;
    const QString target = *folder;
    runOffThread<BackupTools::ArchiveResult>(
        this,
        [records, tools, target, progress]() -> BackupTools::ArchiveResult {
            return tools.writeArchive(records, target, progress->reporter());
        },
        [this](const BackupTools::ArchiveResult &r) {
            end();
            emit finished(BackupTools::report(r, this));
        });
    return true;
}

// The result travels in a shared pointer, so handing it through the future copies only the
// pointer. A failed read is told to the user and still emits finished, so receivers must check
// `db` before using it.
void ReadBackupJob::start(const QString &path)
{
    begin();
    runOffThread<std::shared_ptr<LoadBackupTools::ReadResult>>(
        this,
        [path]() { return std::make_shared<LoadBackupTools::ReadResult>(LoadBackupTools::read(path)); },
        [this](std::shared_ptr<LoadBackupTools::ReadResult> r) {
            end();
            if (!r->db) {
                ErrorHandler::errorManger(this, r->detail,
                                          {.route = QStringLiteral("LoadBackupTools - readBackupFile"),
                                           .showSnackbar = true, .title = LoadBackupTools::readErrorTitle,
                                           .reason = LoadBackupTools::toldOf(r->error, r->damage)});
            }
            emit finished(r);
        });
}

void PreviewBackupJob::start(const QString &path)
{
    begin();
    auto state = m_progress;
    runOffThread<std::shared_ptr<RestoreSelection::Preview>>(
        this,
        [path, state]() {
            return RestoreSelection::readPreview(
                path, LoadBackupTools::Limits(), [state](std::optional<RestoreSelection::Kind> kind, qint64 done, qint64 total) {
                    state->total.store(total);
                    state->done.store(done);
                    const int part = kind ? int(*kind) : -1;
                    // exchange returns the previous part, so a message is posted only on a change:
                    // 2 after 2 posts nothing, 3 after 2 posts one. Without it, a kind read in
                    // less than one timer interval could pass without being shown.
                    if (state->part.exchange(part) != part)
                        JobProgress::tellNow(state, part, done, total);
                });
        },
        [this](std::shared_ptr<RestoreSelection::Preview> p) {
            end();
            if (!p->ok) {
                ErrorHandler::errorManger(this, p->detail,
                                          {.route = QStringLiteral("LoadBackupTools - readBackupFile"),
                                           .showSnackbar = true, .title = LoadBackupTools::readErrorTitle,
                                           .reason = LoadBackupTools::toldOf(p->error, p->damage)});
            }
            emit finished(p);
        });
}

// Unpacks the archive's images on the pool, then calls `then` on the job's thread after end(). A
// path that is absent or not an archive gives an empty report without an error, so the restore
// goes on with no images. Failures travel inside the report, and `then` has to look at its error.
void RestoreJob::unpackThen(const std::optional<QString> &path, const LoadBackupTools::Limits &limits,
                            std::function<void(LoadBackupTools::UnpackReport)> then)
{
    begin();
    auto progress = m_progress;
    const std::optional<QString> app = Address::appDirectory();
    const bool archive = path && LoadBackupTools::isArchiveFile(*path);
    runOffThread<LoadBackupTools::UnpackReport>(
        this,
        [path, app, archive, limits, progress]() -> LoadBackupTools::UnpackReport {
            if (!archive)
                return {};
            if (!app) {
                LoadBackupTools::UnpackReport r;
                r.error = QStringLiteral("the program's folder cannot be made");
                return r;
            }
            return LoadBackupTools::unpackImages(*path, *app, limits, progress->reporter());
        },
        [this, then](LoadBackupTools::UnpackReport images) {
            end();
            then(std::move(images));
        });
}

void RestoreJob::start(DB db, const std::optional<QString> &path, const LoadBackupTools::Limits &limits,
                       LoadBackupTools::NewerStored newer, std::optional<bool> whole)
{
    // std::function needs a copyable callable, so the moved DB sits behind a shared pointer. The
    // callback moves it out again and can therefore run only once.
    auto container = std::make_shared<DB>(std::move(db));
    unpackThen(path, limits,
               [this, container, archive = path.value_or(QString()), newer, whole](LoadBackupTools::UnpackReport images) {
                   emit finished(LoadBackupTools::finishRestore(this, std::move(*container), std::move(images), archive,
                                                                newer, whole));
               });
}

// What the reading worker and the window's thread share during a merge.
struct RestoreJob::Feed {
    static constexpr std::size_t depth = 2; // batches handed over and not yet written

    // Guards the queue and the four flags below. `reading` is outside it: only the job's thread
    // sets it and waits on it.
    std::mutex lock;
    std::condition_variable room;
    std::deque<BackupJsonReader::Batch> batches;
    bool stop = false;   // the window's side wants no more
    bool ended = false;  // the worker is done
    bool same = false;   // ... and the text was the one previewed
    bool posted = false; // a mergeSome is on its way
    QFuture<void> reading;
};

namespace {

// Thrown from the batch callback to leave readAgain early once the window's side has set `stop`;
// the worker's catch-all takes it.
struct Stopped {};

} // namespace

// The worker holds bare pointers to the feed and to this job, so destruction has to wait until it
// has left.
RestoreJob::~RestoreJob() { stopReader(); }

void RestoreJob::stopReader()
{
    if (!m_feed)
        return;
    {
        const std::lock_guard<std::mutex> hold(m_feed->lock);
        // Set under the lock, so the worker cannot miss it between testing its condition and going
        // to sleep.
        m_feed->stop = true;
    }
    m_feed->room.notify_all();
    // Waits with the lock released, since the worker needs it to see `stop` and to record its end.
    // Holding it here would deadlock.
    m_feed->reading.waitForFinished();
}

void RestoreJob::start(const LoadBackupTools::Source &source, const LoadBackupTools::Choose &choose,
                       const LoadBackupTools::Limits &limits, qint64 records, LoadBackupTools::NewerStored newer,
                       std::optional<bool> whole)
{
    m_records = records;
    unpackThen(source.path, limits, [this, source, choose, limits, newer, whole](LoadBackupTools::UnpackReport images) {
        startMerge(source, choose, limits, std::move(images), newer, whole);
    });
}

void RestoreJob::startMerge(const LoadBackupTools::Source &source, const LoadBackupTools::Choose &choose,
                            const LoadBackupTools::Limits &limits, LoadBackupTools::UnpackReport images,
                            LoadBackupTools::NewerStored newer, std::optional<bool> whole)
{
    m_images = std::move(images);
    const auto itemsImage = Address::itemsImage();
    const auto customersImage = Address::customersImage();
    if (m_images.error) {
        // No merge exists yet on these early exits, so endMerge reports the error on an otherwise
        // default report.
        endMerge(*m_images.error);
        return;
    }
    if (!itemsImage || !customersImage) {
        endMerge(QStringLiteral("the image folders cannot be made"));
        return;
    }
    m_merge = std::make_unique<LoadBackupTools::SourceMerge>(choose, *itemsImage, *customersImage, source.path, newer);
    m_merge->judgeStockBy(source.moves, whole);
    m_feed = std::make_shared<Feed>();
    emit merging(0, m_records);
    // Tells the window's thread there is work, once until it has looked.
    const auto notice = [feed = m_feed.get(), self = this] {
        {
            const std::lock_guard<std::mutex> hold(feed->lock);
            if (feed->posted)
                return;
            feed->posted = true;
        }
        // Queued with the job as context, so a call still pending when the job is destroyed is
        // discarded.
        QMetaObject::invokeMethod(self, [self] { self->mergeSome(); }, Qt::QueuedConnection);
    };
    m_feed->reading = QtConcurrent::run([feed = m_feed.get(), source, limits, notice] {
        bool same = false;
        try {
            same = LoadBackupTools::SourceMerge::unchanged(source, limits)
                   && LoadBackupTools::SourceMerge::readAgain(
                       source,
                       [&](BackupJsonReader::Batch &b) {
                           {
                               std::unique_lock<std::mutex> hold(feed->lock);
                               // With a depth of 2, a third batch waits here until mergeSome takes
                               // one, which bounds the memory held however large the file is.
                               feed->room.wait(hold, [&] { return feed->stop || feed->batches.size() < Feed::depth; });
                               if (feed->stop)
                                   throw Stopped();
                               feed->batches.push_back(std::move(b));
                           }
                           // Called after the lock is released, because notice takes the same
                           // non-recursive mutex.
                           notice();
                       },
                       limits);
        } catch (...) {
            same = false;
        }
        {
            const std::lock_guard<std::mutex> hold(feed->lock);
            feed->ended = true;
            feed->same = same;
        }
        // Needed even without a new batch: if mergeSome had already emptied the queue and
        // returned, nothing else would make it look at `ended`.
        notice();
    });
}

void RestoreJob::mergeSome()
{
    // A call queued before endMerge may arrive after it, when both are gone.
    if (!m_feed || !m_merge)
        return;
    QElapsedTimer slice;
    slice.start();
    // A slice of about a frame, then the window's other events.
    while (slice.elapsed() < 16) {
        std::optional<BackupJsonReader::Batch> batch;
        bool ended = false;
        bool same = false;
        {
            const std::lock_guard<std::mutex> hold(m_feed->lock);
            if (!m_feed->batches.empty()) {
                batch = std::move(m_feed->batches.front());
                m_feed->batches.pop_front();
            } else {
                // Cleared in the same locked step that finds the queue empty, so a batch pushed
                // afterwards posts a new call. `ended` is read only here, so the queued batches
                // are written before the merge is closed.
                m_feed->posted = false;
                ended = m_feed->ended;
                same = m_feed->same;
            }
        }
        if (!batch) {
            if (ended)
                endMerge(same ? std::nullopt : std::optional<QString>(LoadBackupTools::fileChanged));
            return;
        }
        m_feed->room.notify_one();
        const qint64 count = batch->orders.size() + batch->bills.size() + batch->items.size() + batch->wares.size()
                             + batch->customers.size() + batch->notes.size() + batch->expenses.size();
        try {
            m_merge->add(*batch);
        } catch (const std::exception &e) {
            endMerge(QString::fromUtf8(e.what()));
            // endMerge has destroyed the merge and the feed, so the loop must not go round again.
            return;
        }
        m_done += count;
        // The total grows if more records arrive than were expected: 120 merged of an expected 100
        // is shown as 120 of 120.
        emit merging(m_done, std::max(m_records, m_done));
    }
    // `posted` is still true here, so the worker's notices stay silent and this call alone carries
    // the merge on.
    QMetaObject::invokeMethod(this, [this] { mergeSome(); }, Qt::QueuedConnection);
}

void RestoreJob::endMerge(const std::optional<QString> &failure)
{
    // The worker must be gone before the feed it points to is released below.
    stopReader();
    std::optional<QString> error = failure;
    if (!error && m_merge) {
        try {
            // Runs only when nothing failed earlier, so a file found changed at the end of reading
            // does not reach it. An exception here becomes the restore's error.
            m_merge->finish();
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
    }
    LoadBackupTools::RestoreReport merged = m_merge ? m_merge->report() : LoadBackupTools::RestoreReport();
    m_merge.reset();
    m_feed.reset();
    emit finished(LoadBackupTools::concludeRestore(this, m_images, [&](const QString &, const QString &) {
        if (error) {
            merged.ok = false;
            merged.error = *error;
        }
        return merged;
    }));
}
