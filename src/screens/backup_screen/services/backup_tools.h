#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "screens/backup_screen/services/backup_snapshot.h"
#include "screens/backup_screen/services/store_marks.h"

class DB;
class QObject;
struct zip;
struct zip_source;

// The options of one backup: which of the seven sections go in, and the optional
// date and category filters.
struct BackupFilterOptions {
    bool includeItems = true;
    bool includeWares = true;
    bool includeBills = true;
    bool includeOrders = true;
    bool includeCustomers = true;
    bool includeNotes = true;
    bool includeExpenses = true;
    bool useDateFilter = false;
    std::optional<QDateTime> fromDate;
    bool useCategoryFilter = false;
    QStringList itemCategories;
    QStringList wareCategories;

    // Sets all seven section flags.
    void toggleSelectAll(bool value);
};

// Writes backup archives: a ZIP file holding the data entry "data-file.qsv" (the JSON
// of the backup container) and, for a full backup, the item and customer image
// folders. One object per backup run.
//
// The archive is built in a temporary file beside its target ("<archive>.part") and
// renamed into place only when it is complete and synced to the disk (the folder synced
// after), so a failed run never replaces or damages an earlier archive, a failed run
// returns no path, and an archive reported saved survives a power cut. The temporary
// files a killed run leaves are removed by the next run into the same folder.
class BackupTools {
public:
    static constexpr const char *defaultFileName = "vemko-cafe";
    // The titles of a failed backup: the records could not be taken, or the archive not written.
    static inline const QString collectErrorTitle = QStringLiteral("داده‌های پشتیبان گردآوری نشد");
    static inline const QString writeErrorTitle = QStringLiteral("فایل پشتیبان ساخته نشد");
    static constexpr const char *dataEntryName = "data-file.qsv";

    // `now` is the moment of the run (the date stamp is taken from it once).
    explicit BackupTools(bool quickBackup = false, std::optional<QString> backupFileName = std::nullopt,
                         bool appendDateTime = false, const QDateTime &now = QDateTime::currentDateTime());

    // The writer the shell uses on exit and on a back action at the home screen: a
    // data-only archive whose name always carries the date and time, so it never
    // replaces the previous exit backup. Every other archive is marked as made on the
    // backup screen (its archive comment), so the pruning of exit backups leaves it.
    static BackupTools exitBackup(const QDateTime &now = QDateTime::currentDateTime());

    bool quickBackup() const { return m_quickBackup; }
    const QString &dateStamp() const { return m_dateStamp; }
    // The archive's file name: the stem, a "-" and the stamp when asked for, and the suffix.
    QString zipFileName() const;

    // Where a full backup takes its image folders from. Both default to the program's
    // items and customers folders; a missing folder is created.
    void setImageFolders(const QString &itemsFolder, const QString &customersFolder);

    // Runs just before the archive is finished (a seam for tests that make the last
    // step fail).
    void setBeforeFinish(std::function<void()> hook) { m_beforeFinish = std::move(hook); }

    // Collects the seven sections from their boxes, filters them and writes the
    // archive into `folder`. Returns the archive's path, or none when no folder was
    // given or the backup failed (each case is reported to the user).
    std::optional<QString> createBackup(QObject *context, const std::optional<QString> &folder,
                                        const std::optional<BackupFilterOptions> &filterOptions = std::nullopt);

    // Writes the archive for a ready JSON text, or for records whose text is made while
    // the archive is written. Returns its path, or none on failure (reported through the
    // error handler and an error message).
    std::optional<QString> createZipFile(const QByteArray &json, QObject *context, const QString &folder);
    std::optional<QString> createZipFile(std::shared_ptr<const BackupSnapshot> records, QObject *context,
                                         const QString &folder);

    // The folder backups go into when the shop record stores `stored`: that folder, or
    // else the default one in the downloads folder (made when missing, and named even when
    // it cannot be made, so that a backup there says why it failed). None only without a
    // stored folder and without a downloads folder. The backup screen shows this folder
    // and the exit backup writes into it.
    static std::optional<QString> folderFor(const std::optional<QString> &stored);

    // The records of the chosen sections, filtered, as the boxes hold them (no copies).
    static BackupSnapshot snapshot(const BackupFilterOptions &options);
    // The same as a container of copies.
    static DB collect(const BackupFilterOptions &options);

    // How many exit backups a folder keeps.
    static constexpr int keptExitBackups = 10;
    // Removes all but the `keep` newest exit backups of the folder: files whose whole name
    // is that of an exit backup ("vemko-cafe-yyyyMMdd-HHmmss-database.vcqsv"), the stamp
    // telling their age. A stamp later than `now` (the moment of the exit; the computer's
    // clock when not given) was written under a clock ahead of the one now, before it was
    // set behind: such archives count as older than every other, so they never push out
    // the ones written since. Any other file, and an archive made on the backup screen
    // under that name (madeOnScreen), is left alone, and so is `written`, the archive just
    // written, whatever its place. Returns the number removed.
    static int pruneExitBackups(const QString &folder, int keep = keptExitBackups, const QString &written = QString(),
                                const QDateTime &now = QDateTime());
    // The stamp "yyyyMMdd-HHmmss" an exit backup's name carries.
    static QString stampOf(const QString &exitBackupName);
    // Whether the file is an archive marked as made on the backup screen.
    static bool madeOnScreen(const QString &path);
    // Whether a file name is that of an exit backup.
    static bool isExitBackupName(const QString &fileName);

    // The temporary name of an archive being written: the target's name and this.
    static constexpr const char *writingSuffix = ".part";
    // Whether a file name is that of a temporary file a backup run leaves when it is
    // killed: "<archive>.part", or libzip's "<archive>.part.XXXXXX" beside it, <archive>
    // being a name this writer gives ("…-database.vcqsv", "…-full.vcqsv"). No other file
    // of the folder, whatever it resembles, is taken for one.
    static bool isLeftoverName(const QString &fileName);
    // A leftover younger than this may belong to a run still going, and is kept.
    static constexpr qint64 leftoverAgeSeconds = 10 * 60;
    // Removes the leftovers of killed runs from the folder; returns the number removed.
    static int removeLeftovers(const QString &folder, const QDateTime &now = QDateTime());

    // The stamp "yyyyMMdd-HHmmss" of a local date-time (hours 00 to 23).
    static QString dateStampOf(const QDateTime &moment);

    // Why a typed name cannot be a file name stem ("/", "\\", control characters and the
    // characters other systems refuse), or none when it can.
    static std::optional<QString> nameError(const QString &name);

    // The archive written without any message: its path, or the reason it failed.
    // Safe on a worker thread (it touches no box); `progress` gets (done, total).
    struct ArchiveResult {
        std::optional<QString> path;
        QString error;
        bool textFailed = false; // a record had no JSON text (not an archive failure)
        QString reason;          // for the person: the record that had none, when known
        QString markError;       // the store could not record the archive's mark: it has none
    };
    using Progress = std::function<void(qint64 done, qint64 total)>;
    ArchiveResult writeArchive(const QByteArray &json, const QString &folder, const Progress &progress = {}) const;
    // The data entry's text is made record by record straight into the entry's deflate
    // stream, on a few threads, never whole in memory.
    ArchiveResult writeArchive(std::shared_ptr<const BackupSnapshot> records, const QString &folder,
                               const Progress &progress = {}) const;

    // When the records of an archive were taken from the store (BackupSnapshot::takenAt):
    // an archive of a snapshot says so in its data entry's comment, this text. A restore
    // judges the store's changes since the archive by it. Archives of a ready text, and
    // those written before the comment was, tell none.
    // It goes on with the archive's mark, where the store recorded one (StoreMarks).
    static QByteArray takenAtComment(qint64 ms, const QByteArray &mark = {});
    // The moment such a comment tells; none for any other comment.
    static std::optional<qint64> takenAtOf(QByteArrayView comment);
    // The archive's mark such a comment carries; none for any other comment.
    static std::optional<StoreMarks::ArchiveMark> markOf(QByteArrayView comment);
    // The title under which a mark the store could not record goes to the error list.
    static inline const QString markErrorTitle = QStringLiteral("نشان پشتیبان در داده‌ها ثبت نشد");

    // Takes the program's items and customers folders for a full backup when none were
    // set.
    void prepareImageFolders();

    // Tells the outcome of a write: an error (error list and message) or the success
    // message. Returns the archive's path, or none after a failure. Main thread.
    static std::optional<QString> report(const ArchiveResult &result, QObject *context);

private:
    ArchiveResult writeArchive(const QString &folder, const Progress &progress,
                               const std::function<zip_source *(zip *)> &makeData,
                               const std::function<std::string()> &textError,
                               const std::optional<QByteArray> &comment) const;

    bool m_quickBackup;
    std::optional<QString> m_backupFileName;
    bool m_appendDateTime;
    bool m_exit = false; // written by exitBackup()
    QString m_dateStamp;
    QString m_itemsFolder;
    QString m_customersFolder;
    std::function<void()> m_beforeFinish;
};
