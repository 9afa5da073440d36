#include "screens/backup_screen/services/backup_jobs.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include "constants/error_handler.h"
#include "constants/user_messages.h"
#include "services/address.h"

namespace {

const QString kSuccess = QStringLiteral("فایل پشتیبان با موفقیت ذخیره شد !");
const QString kNoFolder = QStringLiteral("مسیر ذخیره سازی انتخاب نشده است!");
const QString kCreateBackupError = QStringLiteral("BackupTools - createBackup error");
const QString kCreateZipError = QStringLiteral("BackupTools - createZipFile error");

// Runs `work` on the pool and hands its result to `done` on the owner's thread.
template <class T, class Work, class Done>
void runOffThread(QObject *owner, Work work, Done done)
{
    auto *watcher = new QFutureWatcher<T>(owner);
    QObject::connect(watcher, &QFutureWatcher<T>::finished, owner, [watcher, done]() mutable {
        watcher->deleteLater();
        done(watcher->future().result());
    });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

} // namespace

LoadBackupTools::Progress JobProgress::reporter()
{
    return [this](qint64 d, qint64 t) {
        total.store(t);
        done.store(d);
    };
}

JobBase::JobBase(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, [this] { emit progress(m_progress->done.load(), m_progress->total.load()); });
}

void JobBase::begin()
{
    m_running = true;
    m_timer.start();
}

void JobBase::end()
{
    m_timer.stop();
    m_running = false;
    emit progress(m_progress->total.load(), m_progress->total.load());
}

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
            if (!r.path) {
                ErrorHandler::errorManger(this, r.error,
                                          {.showSnackbar = true, .title = r.textFailed ? kCreateBackupError : kCreateZipError});
            } else {
                UserMessages::showSnack(this, kSuccess, SnackType::success);
            }
            emit finished(r.path);
        });
    return true;
}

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
                                           .showSnackbar = true, .title = LoadBackupTools::readErrorTitle});
            }
            emit finished(r);
        });
}

void PreviewBackupJob::start(const QString &path)
{
    begin();
    runOffThread<std::shared_ptr<RestoreSelection::Preview>>(
        this, [path]() { return RestoreSelection::readPreview(path); },
        [this](std::shared_ptr<RestoreSelection::Preview> p) {
            end();
            if (!p->ok) {
                ErrorHandler::errorManger(this, p->detail,
                                          {.route = QStringLiteral("LoadBackupTools - readBackupFile"),
                                           .showSnackbar = true, .title = LoadBackupTools::readErrorTitle});
            }
            emit finished(p);
        });
}

void RestoreJob::unpackThen(const std::optional<QString> &path, const LoadBackupTools::Limits &limits,
                            std::function<LoadBackupTools::RestoreReport(LoadBackupTools::UnpackReport)> then)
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
            emit finished(then(std::move(images)));
        });
}

void RestoreJob::start(DB db, const std::optional<QString> &path, const LoadBackupTools::Limits &limits)
{
    auto container = std::make_shared<DB>(std::move(db));
    unpackThen(path, limits, [this, container](LoadBackupTools::UnpackReport images) {
        return LoadBackupTools::finishRestore(this, std::move(*container), std::move(images));
    });
}

void RestoreJob::start(const LoadBackupTools::Source &source, const LoadBackupTools::Choose &choose,
                       const LoadBackupTools::Limits &limits)
{
    unpackThen(source.path, limits, [this, source, choose, limits](LoadBackupTools::UnpackReport images) {
        return LoadBackupTools::finishRestore(this, source, choose, std::move(images), limits);
    });
}
