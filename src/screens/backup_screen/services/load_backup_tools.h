#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "models/server_models/db.h"
#include "screens/backup_screen/services/backup_json_reader.h"
#include "screens/backup_screen/services/store_marks.h"
#include "services/large_write/large_write.h"

namespace ChangeDates {
class StockMoves;
}

class QObject;

// Reading a backup file back and merging it into the boxes.
//
//   auto read = LoadBackupTools::read(path);              // any thread, no messages
//   if (read.db) LoadBackupTools::restore(context, *read.db, path);
//
// A backup file is either an archive written by BackupTools (the data entry
// "data-file.qsv" and, for a full backup, the "items/" and "customers/" image trees) or
// the plain JSON text of the backup container. The kind is taken from the file's
// extension and checked against the ZIP signature of its first bytes.
//
// A restore only adds and replaces records, by id, one batch per box; it never deletes.
// The image trees of an archive are unpacked into the program's folder: an entry is
// written only when its name lies under "items/" or "customers/" and can reach nothing
// outside them (no "..", no absolute path, no drive letter, no link) and it holds a
// picture that decodes; every other entry is skipped and counted. Entry sizes, their
// inflation ratio and the total unpacked size are capped.
// Size caps of one read or restore (tests lower them).
struct BackupReadLimits {
    qint64 maxEntry = qint64(64) << 20;  // one picture entry, inflated
    qint64 maxTotal = qint64(2) << 30;   // every picture entry together
    // The data entry or the JSON file read whole, as one tree: only a text the streamed
    // read does not take goes this way, so it stays small enough to hold a tree of it.
    qint64 maxData = qint64(16) << 20;
    qint64 maxRatio = 100;               // inflated bytes per packed byte of a picture entry
    // The same read as a stream, record by record: it never holds the text, so a store of
    // a few years (well over a gigabyte of text) still reads back.
    qint64 maxStreamedData = qint64(32) << 30;
};

class LoadBackupTools {
public:
    enum class FileKind { archive, json, unknown };

    using Limits = BackupReadLimits;

    struct ReadResult {
        std::optional<DB> db;   // none when the file could not be read
        QString error;          // why not, for the user
        QString detail;         // the underlying error, for the error list
        QString damage;         // what is wrong with the file, for the user (empty: nothing more to say)
        bool isArchive = false;
    };

    struct UnpackReport {
        int written = 0;
        int skipped = 0;
        QStringList skippedNames;
        std::optional<QString> error; // a failure that stopped the unpacking
    };

    // What a restore does with a chosen record whose stored copy was changed after the
    // backup's (ChangeDates: raw wares, items, customers, bills and orders by their change
    // dates, raw wares and items also by a stock moved since): puts the backup's copy over
    // it, or keeps the stored one. The check is made as each batch is
    // written, so a record changed during the restore counts too.
    enum class NewerStored { replace, keep };

    struct RestoreReport {
        bool ok = false;
        QString error;
        int records = 0;          // records put into the boxes
        int keptNewer = 0;        // stored records newer than the backup's copies, kept (NewerStored::keep)
        int skippedRecords = 0;   // records whose id cannot be a key
        int oversizedRecords = 0; // records over BackupJsonReader::recordLimits, left out
        int outOfBounds = 0;      // records with a field out of RestoreBounds, left out
        QStringList outOfBoundsRecords; // the first few of them: the record, then its field
        UnpackReport images;
        // Why the store could not go on from the archive's mark (StoreMarks::adopt) once its
        // records were in: told under the restore's message; the restore stays done.
        QString marksError;
    };

    // The file a preview was read from, as it was then: a restore reads it again and
    // first makes sure it is still the same file.
    struct Source {
        QString path;
        bool isArchive = false;
        qint64 size = -1;
        QDateTime modified;
        quint32 checksum = 0; // CRC-32 of the container's text
        // What the file's records tell of when the raw wares' stock moved (noted as it was
        // read), for the restore's comparison of stocks.
        std::shared_ptr<const ChangeDates::StockMoves> moves;
    };

    // A read that keeps no records (see scan).
    struct ScanResult {
        bool ok = false;
        QString error;  // why not, for the user
        QString detail; // the underlying error, for the error list
        QString damage; // what is wrong with the file, for the user (empty: nothing more to say)
        bool isArchive = false;
        Source source;
        // The container, when the text was unusual and read whole the thorough way; what
        // the visitor had before is then to be dropped.
        std::optional<DB> db;
    };

    // Which records a restore puts: (list, record id) -> chosen.
    using Choose = std::function<bool(BackupJsonReader::Section section, const QString &id)>;

    static inline const QString fileChanged = QStringLiteral("فایل پشتیبان پس از خواندن تغییر کرده است؛ آن را دوباره انتخاب کنید");

    // (done, total); called on the thread doing the work.
    using Progress = std::function<void(qint64 done, qint64 total)>;

    static inline const QString readErrorTitle = QStringLiteral("خطا در خواندن فایل بکاپ");
    static inline const QString restoreErrorTitle = QStringLiteral("خطا در بازگرداندن داده‌ها");
    static inline const QString restoreSuccess = QStringLiteral("فایل بکاپ با موفقیت بارگیری شد!");
    // Said after a restore that kept `count` stored records newer than the backup's copies.
    static QString keptNewerText(qint64 count);
    // The message of a restore that skipped `count` archive entries.
    static QString restoredWithSkips(int count);
    // The same for `count` records too large for any real cafe's (with `entries` skipped
    // archive entries beside them).
    static QString restoredWithOversized(int count, int entries = 0);
    // The message of a restore that left out `count` records out of bounds.
    static QString restoredWithOutOfBounds(int count);
    // Which records were left out for a field out of bounds: `named` (the record and
    // its field) of `count` in all.
    static QString outOfBoundsText(int count, const QStringList &named);
    // Said under the error of a restore that stopped after `records` records were merged.
    static QString partlyRestored(qint64 records);
    // What the person is told at the start after a restore of `archive` was cut (a crash,
    // a power cut) once `records` records were merged.
    static QString cutRestore(const QString &archive, qint64 records);
    // How a restore that was cut is told at start: it is not done again (the archive is
    // read only when the person asks), the person is told what was merged and how to finish.
    static std::map<std::string, LargeWrite::Kind> largeWriteKinds();
    static inline const QString unknownFormat = QStringLiteral("فرمت فایل ناشناخته است");
    static inline const QString dataEntryMissing = QStringLiteral("فایل data-file.qsv در آرشیو یافت نشد");
    static inline const QString notAnArchive = QStringLiteral("فایل پشتیبان آرشیو معتبری نیست");
    static inline const QString damagedArchive = QStringLiteral("آرشیو پشتیبان آسیب دیده است");
    static inline const QString unreadableFile = QStringLiteral("فایل پشتیبان خوانده نشد");
    static inline const QString notAContainer = QStringLiteral("محتوای فایل پشتیبان معتبر نیست");
    static inline const QString tooLarge = QStringLiteral("فایل داده پشتیبان بیش از اندازه بزرگ است");
    // What is wrong with a text that is no JSON, for the user.
    static QString damageText(const JsonGuard::Damage &damage);
    // A damaged entry of an archive (its bytes do not inflate or fail their checksum).
    static inline const QString damagedData = QStringLiteral("داده‌های فشرده آن درست باز نمی‌شوند (بایت‌هایی از آن تغییر کرده یا از دست رفته است)");

    // The kind a path names by its extension (case ignored): ".zip", ".vqsv", ".vcqsv",
    // ".cvc", ".cqsv" an archive; ".qsv", ".json" plain JSON.
    static FileKind kindOf(const QString &path);

    // Whether the file is read as an archive: a backup extension and the ZIP signature.
    static bool isArchiveFile(const QString &path);

    // Reads the container of a backup file. Safe on any thread; shows nothing.
    static ReadResult read(const QString &path, const Limits &limits = Limits());

    // When the records of a backup file were taken from the store, as an archive written
    // from the store's records tells (BackupTools::takenAtComment); none for a plain text,
    // an archive that does not tell, or a file that cannot be read.
    static std::optional<qint64> takenAtOf(const QString &path);
    // The mark of the store an archive carries (StoreMarks); none for a plain text or an
    // archive without one.
    static std::optional<StoreMarks::ArchiveMark> markOf(const QString &path);
    // Whether the file at `path`, carrying `mark`, holds every order and bill of its store,
    // as it tells by itself: by its mark, or, without one, by an exit backup's name (an exit
    // backup holds them all); none when it does not tell.
    static std::optional<bool> wholeOf(const QString &path, const std::optional<StoreMarks::ArchiveMark> &mark);
    // What a restore whose records are in tells under its message of the store's marks.
    static QString marksNotRecorded(const QString &why);

    // Reads a backup file record batch by record batch, handing each batch to `visit`
    // (on the calling thread) and keeping none: the refusals and messages are those of
    // read. `progress` gets the bytes of the container's text read and its whole size,
    // on the calling thread. Safe on any thread; shows nothing.
    static ScanResult scan(const QString &path, const BackupJsonReader::BatchSink &visit,
                           const Limits &limits = Limits(), const Progress &progress = {});

    // Reads the file of a scan again and merges its chosen records into the boxes, a
    // batch of a box at a time, holding no more than a few batches; the image paths of
    // items and customers are pointed at the image folders first. The file's text is
    // first read through and checked against the scan's checksum: nothing is written
    // when it is no longer the one scanned (refused with `fileChanged`). A box that cannot
    // be written stops it: the report is then not ok, its error the failure's text, and
    // `records` counts the records merged before (they stay written).
    // `whole`: whether the file holds every order and bill of its store, as the person said
    // (none: as its mark says).
    static RestoreReport mergeFromSource(const Source &source, const Choose &choose, const QString &itemsImageFolder,
                                         const QString &customersImageFolder, const Limits &limits = Limits(),
                                         NewerStored newer = NewerStored::replace,
                                         std::optional<bool> whole = std::nullopt);

    // A merge of the chosen records of a scanned file, fed the file's record batches in
    // their order: the records are written on the thread calling add and finish, a box
    // batch at a time (bounded by records and by bytes of text). mergeFromSource runs one
    // on a single thread; RestoreJob reads on a worker and writes on the window's thread
    // between its events.
    class SourceMerge {
    public:
        // `archive` names the file read in the intention recorded before the first batch
        // (LargeWrite): a start after a crash part way names it.
        SourceMerge(const Choose &choose, const QString &itemsImageFolder, const QString &customersImageFolder,
                    const QString &archive = QString(), NewerStored newer = NewerStored::replace);
        ~SourceMerge();
        SourceMerge(const SourceMerge &) = delete;
        SourceMerge &operator=(const SourceMerge &) = delete;

        // Whether the file is still the one scanned: its size, time and checksum (its
        // text read through once, unparsed; `progress` as scan's). Any thread.
        static bool unchanged(const Source &source, const Limits &limits = Limits(), const Progress &progress = {});
        // Reads the file's records again, a batch at a time, to `visit`; false when the
        // text is no longer the one scanned. Any thread; what `visit` throws comes through.
        static bool readAgain(const Source &source, const BackupJsonReader::BatchSink &visit,
                              const Limits &limits = Limits());

        // Takes the chosen records of a batch (the batch keeps none), writing each box
        // batch that fills. Throws std::runtime_error when a box cannot be written.
        void add(BackupJsonReader::Batch &batch);
        // Writes what is left; the report is then ok.
        void finish();
        const RestoreReport &report() const { return m_report; }
        // Judges the raw wares' differing stocks by what the backup tells (the scan's) and
        // by the store as it is now, and keeps every ware's stock in agreement with the
        // orders and bills stored after the merge (StockAgreement; `whole` as the person said
        // whether the backup holds every order and bill, none: as its mark says): called
        // before the first record is written. Once the merge is finished, the store goes on
        // from the backup's mark (StoreMarks::adopt).
        void judgeStockBy(const std::shared_ptr<const ChangeDates::StockMoves> &moves,
                          std::optional<bool> whole = std::nullopt);

    private:
        struct Boxes;
        std::unique_ptr<Boxes> m_boxes;
        Choose m_choose;
        QString m_itemsImageFolder;
        QString m_customersImageFolder;
        RestoreReport m_report;
    };

    // What a person is told under the title of a failed read: the refusal with what is
    // wrong with the file; none when there is no more to say than the refusal's cause.
    static std::optional<QString> toldOf(const QString &error, const QString &damage);

    // Reads the container and, on failure, reports it (error list and the message
    // "خطا در خواندن فایل بکاپ") and gives none.
    static std::optional<DB> readBackupFile(QObject *context, const QString &path);

    // The path, relative to the program's folder, at which an archive entry may be
    // unpacked ("items/images/a.jpg"), or none when the entry must be skipped.
    static std::optional<QString> safeImageEntry(const QString &name);

    // Unpacks the image trees of an archive into `appFolder`. Safe on any thread; a
    // file that cannot be written stops it (`error`); hostile or oversized entries, an
    // entry that inflates beyond `maxRatio` times its packed size (refused before it is
    // inflated) and an entry that is no picture are skipped and counted.
    static UnpackReport unpackImages(const QString &archivePath, const QString &appFolder,
                                     const Limits &limits = Limits(), const Progress &progress = {});

    // Points the image paths of the container's items and customers at the image
    // folders: a path whose file exists is kept, otherwise the file of the same name in
    // the folder, otherwise none.
    static void repointImages(DB &db, const QString &itemsImageFolder, const QString &customersImageFolder);

    // Puts every record of the container into its box under its id, one batch per box,
    // in the order raw wares, items, customers, bills, orders, notes, expenses. Records
    // whose id cannot be a key (empty, longer than 255 bytes) are skipped and counted, and
    // so are those with a field out of bounds (RestoreBounds), each named.
    // Throws when a box cannot be written (the earlier boxes stay written). The merge is
    // one change (LargeWrite): `archive` names the file it came from in its intention.
    // `whole` as for mergeFromSource; once the records are in, the store goes on from the
    // archive's mark (StoreMarks::adopt).
    static RestoreReport mergeRecords(const DB &db, const QString &archive = QString(),
                                      NewerStored newer = NewerStored::replace,
                                      std::optional<bool> whole = std::nullopt);
    // The same, counting into `report` as it goes, so a failure leaves the count of what
    // was merged before it.
    static void mergeRecords(const DB &db, RestoreReport &report, const QString &archive = QString(),
                             NewerStored newer = NewerStored::replace, std::optional<bool> whole = std::nullopt);

    // The whole restore on the calling thread: unpacks the images of an archive, points
    // the image paths, merges the records, reloads the categories and reports the
    // result to the user (a warning with the count when entries were skipped).
    static RestoreReport restoreSelectedItems(QObject *context, DB db, const std::optional<QString> &path,
                                              const Limits &limits = Limits());

    // The steps of a restore after the image work: repoint, merge, reload, report.
    // Main thread only.
    static RestoreReport finishRestore(QObject *context, DB db, UnpackReport images, const QString &archive = QString(),
                                       NewerStored newer = NewerStored::replace,
                                       std::optional<bool> whole = std::nullopt);
    // The end of a restore after the image work: `merge` (given the image folders) puts
    // the records, its report not ok on a failure (with the count of the records merged
    // before it); then the categories are reloaded and the user told. An image error is
    // reported without merging. A failure after some records were merged says how many,
    // that the store now holds part of the backup, and that a restore run again finishes
    // it (records are merged by id, so a second run only puts them again).
    using Merge = std::function<RestoreReport(const QString &itemsImageFolder, const QString &customersImageFolder)>;
    static RestoreReport concludeRestore(QObject *context, const UnpackReport &images, const Merge &merge);
    // The same for the chosen records of a scanned file, read again (mergeFromSource).
    static RestoreReport finishRestore(QObject *context, const Source &source, const Choose &choose,
                                       UnpackReport images, const Limits &limits = Limits(),
                                       NewerStored newer = NewerStored::replace,
                                       std::optional<bool> whole = std::nullopt);

    // The id a record is stored under ("" for a note without one).
    static QString idOf(const RawWare &r);
    static QString idOf(const Item &r);
    static QString idOf(const User &r);
    static QString idOf(const Bill &r);
    static QString idOf(const Order &r);
    static QString idOf(const Note &r);
    static QString idOf(const Payment &r);

    // The last segment of a path whose separators may be "/" or "\"; when the path ends
    // in one separator, the segment before it; "" for an empty path.
    static QString extractFileName(const QString &path);
};
