#include "screens/backup_screen/services/load_backup_tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <zip.h>
#include <zlib.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "constants/bidi_text.h"
#include "constants/error_handler.h"
#include "constants/error_reasons.h"
#include "constants/user_messages.h"
#include "constants/utils.h"
#include "models/json_guard.h"
#include "providers/app_providers.h"
#include "screens/backup_screen/services/backup_json_reader.h"
#include "screens/backup_screen/services/backup_tools.h"
#include "screens/backup_screen/services/change_dates.h"
#include "screens/backup_screen/services/restore_bounds.h"
#include "screens/backup_screen/services/stock_agreement.h"
#include "providers/ware_provider.h"
#include "services/address.h"
#include "services/freed_pages.h"
#include "services/large_write/large_write.h"
#include "services/yurn_boxes.h"
#include "util/errors.h"
#include "services/zip_entry_guard.h"

namespace {

// What a batch of a backup's records tells of the stock's moves.
void noteAll(ChangeDates::StockMoves &moves, const BackupJsonReader::Batch &b)
{
    moves.noteAll(b.orders);
    moves.noteAll(b.bills);
    moves.noteAll(b.items);
    moves.noteAll(b.wares);
    moves.noteAll(b.customers);
}

// Once a restore's records are in, the store goes on from the archive's mark (StoreMarks::
// adopt), before the restore's intention is cleared: a crash as the marks are written is told
// as a cut restore, which the same restore run again finishes. A failure to record them is
// told under the restore's message, which stays a success.
void goOnFrom(const std::optional<StoreMarks::ArchiveMark> &mark, LoadBackupTools::RestoreReport &report)
{
    if (!mark)
        return;
    try {
        StoreMarks::adopt(*mark, *StoreMarks::readState(), StoreMarks::folder());
    } catch (const std::exception &e) {
        report.marksError = QString::fromUtf8(e.what());
    }
}

const QString kReadRoute = QStringLiteral("LoadBackupTools - readBackupFile");
const QString kRestoreRoute = QStringLiteral("LoadBackupTools - restoreSelectedItems");
const char *const kDataEntry = "data-file.qsv";
constexpr qint64 kChunk = 64 * 1024;

struct ZipCloser {
    void operator()(zip_t *z) const
    {
        if (z)
            zip_discard(z);
    }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
    void operator()(zip_file_t *f) const
    {
        if (f)
            zip_fclose(f);
    }
};
using ZipFileHandle = std::unique_ptr<zip_file_t, ZipFileCloser>;

// Opens an archive for reading; on failure the reason goes into `detail`.
ZipHandle openArchive(const QString &path, QString &detail)
{
    int code = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!zip) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        detail = QString::fromLocal8Bit(zip_error_strerror(&error));
        zip_error_fini(&error);
    }
    return ZipHandle(zip);
}

bool isLinkEntry(zip_t *zip, zip_uint64_t index)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip, index, 0, &opsys, &attributes) < 0)
        return false;
    return opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

bool startsWithZipSignature(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.read(2) == QByteArrayLiteral("PK");
}

// The first entry named as the data entry, or -1.
zip_int64_t dataEntryIndex(zip_t *zip)
{
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *name = zip_get_name(zip, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (name && qstrcmp(name, kDataEntry) == 0)
            return i;
    }
    return -1;
}

// The comment of the archive's data entry; empty when it has none.
QByteArrayView entryComment(zip_t *zip, zip_int64_t dataEntry)
{
    if (dataEntry < 0)
        return {};
    zip_uint32_t length = 0;
    const char *comment = zip_file_get_comment(zip, zip_uint64_t(dataEntry), &length, ZIP_FL_ENC_RAW);
    return comment ? QByteArrayView(comment, qsizetype(length)) : QByteArrayView();
}

// When the records of the archive's data entry were taken, as its comment tells.
std::optional<qint64> entryTakenAt(zip_t *zip, zip_int64_t dataEntry)
{
    return BackupTools::takenAtOf(entryComment(zip, dataEntry));
}

// The mark the archive's data entry carries, as its comment tells.
std::optional<StoreMarks::ArchiveMark> entryMark(zip_t *zip, zip_int64_t dataEntry)
{
    return BackupTools::markOf(entryComment(zip, dataEntry));
}

struct PullFailure {};

// The bytes of a backup's container text, pulled a buffer at a time: the data entry of an
// archive or the whole plain file. Keeps the CRC-32 of what it gave.
class TextPull {
public:
    // False when the text cannot be reached (the thorough read says why). `progress`
    // gets the bytes of the text read and its size (as the archive states it).
    bool open(const QString &path, bool archive, const BackupReadLimits &limits,
              LoadBackupTools::Progress progress = {})
    {
        m_limit = limits.maxStreamedData;
        m_progress = std::move(progress);
        if (archive) {
            QString detail;
            m_zip = openArchive(path, detail);
            if (!m_zip)
                return false;
            const zip_int64_t found = dataEntryIndex(m_zip.get());
            if (found < 0)
                return false;
            m_takenAt = entryTakenAt(m_zip.get(), found);
            m_mark = entryMark(m_zip.get(), found);
            zip_stat_t stat;
            zip_stat_init(&stat);
            if (zip_stat_index(m_zip.get(), zip_uint64_t(found), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE))
                m_size = qint64(std::min<zip_uint64_t>(stat.size, zip_uint64_t(m_limit)));
            m_entry.reset(zip_fopen_index(m_zip.get(), zip_uint64_t(found), 0));
            return m_entry != nullptr;
        }
        m_file.setFileName(path);
        m_size = m_file.size();
        return m_file.open(QIODevice::ReadOnly) && m_file.size() <= m_limit;
    }

    // Throws PullFailure on a damaged or oversized text.
    qint64 operator()(char *buffer, qint64 size)
    {
        const qint64 n = m_entry ? qint64(zip_fread(m_entry.get(), buffer, zip_uint64_t(size))) : m_file.read(buffer, size);
        if (n < 0) {
            m_failure = m_entry ? QString::fromLocal8Bit(zip_file_strerror(m_entry.get())) : m_file.errorString();
            throw PullFailure();
        }
        if ((m_total += n) > m_limit) {
            m_tooLarge = true;
            throw PullFailure();
        }
        m_crc = crc32_z(m_crc, reinterpret_cast<const Bytef *>(buffer), std::size_t(n));
        if (m_progress)
            m_progress(m_total, std::max(m_size, m_total));
        return n;
    }

    quint32 checksum() const { return quint32(m_crc); }
    // The size of the text as the archive states it (a plain file's own).
    qint64 size() const { return m_size; }
    // After a PullFailure: whether the text ran past the cap, or else why it could not be read.
    bool tooLarge() const { return m_tooLarge; }
    const QString &failure() const { return m_failure; }
    // When the archive's records were taken; none for a plain text or an archive that
    // does not tell.
    std::optional<qint64> takenAt() const { return m_takenAt; }
    // The mark the archive carries; none for a plain text or an archive without one.
    const std::optional<StoreMarks::ArchiveMark> &mark() const { return m_mark; }

private:
    std::optional<qint64> m_takenAt;
    std::optional<StoreMarks::ArchiveMark> m_mark;
    ZipHandle m_zip;
    ZipFileHandle m_entry;
    QFile m_file;
    qint64 m_total = 0;
    qint64 m_limit = 0;
    qint64 m_size = 0;
    bool m_tooLarge = false;
    QString m_failure;
    LoadBackupTools::Progress m_progress;
    uLong m_crc = crc32_z(0, nullptr, 0);
};

// The container of a well-formed backup file read as a stream, or none on any failure.
// A record over the JSON limits refuses the file (`refusal`): no other read is tried.
std::optional<DB> readStreamed(const QString &path, bool archive, const BackupReadLimits &limits, QString &refusal)
{
    try {
        TextPull text;
        if (!text.open(path, archive, limits))
            return std::nullopt;
        return BackupJsonReader::read([&](char *buffer, qint64 size) { return text(buffer, size); });
    } catch (const JsonGuard::LimitError &e) {
        refusal = QString::fromUtf8(e.what());
        return std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

constexpr const char *kRestore = "restore";

// A restore is one change to the person, written a batch at a time: its intention (the
// file it reads) is recorded before its first batch, the records merged are counted in
// it after each batch, and it is cleared when the merge ends whole (LargeWrite). A start
// after a crash part way names the file, says how much of it was merged and how to finish
// it. A merge that fails before anything was merged clears this attempt's intention: an
// earlier restore of the same file that a crash or a full disk cut is still told.
class RestoreIntent {
public:
    explicit RestoreIntent(QString archive) : m_archive(std::move(archive)) {}

    // Before a batch: recorded once, before the first. Throws when it cannot be.
    void before()
    {
        if (m_intent || m_finished)
            return;
        JsonMap args = JsonMap::object();
        args["archive"] = m_archive.toStdString();
        m_intent = std::make_unique<LargeWrite>(kRestore, std::string(kRestore) + ":" + m_archive.toStdString(),
                                                std::move(args));
    }
    void merged(qint64 records)
    {
        if (m_intent)
            m_intent->progress(records);
    }
    // The merge stopped with `records` merged (`why`): with none, this attempt's intention
    // goes (one an earlier restore of the file left stays as it was); otherwise it stays
    // with its count, in place of the earlier one, and is told at once as the next start
    // would tell it, where it stays until the person closes it.
    void failed(qint64 records, const std::string &why)
    {
        if (!m_intent || m_finished)
            return;
        if (records == 0) {
            m_finished = true;
            m_intent->nothingWritten();
            return;
        }
        m_intent->progress(records);
        m_intent->partlyWritten();
        QString told = LoadBackupTools::cutRestore(m_archive, records);
        const QString reason = ErrorReasons::of(QString::fromStdString(why));
        if (!reason.isEmpty())
            told += QLatin1Char('\n') + reason;
        m_intent->tell(QStringLiteral("بازگردانی فایل پشتیبان نیمه‌کاره ماند"), told);
    }
    void finish()
    {
        m_finished = true;
        if (m_intent)
            m_intent->finish();
    }

private:
    QString m_archive;
    std::unique_ptr<LargeWrite> m_intent;
    bool m_finished = false;
};

// The whole list, a bounded batch at a time (damage to the file from outside then costs
// one batch, not the list). The box then holds the records in their written bytes, not
// as objects (a restore of two years would hold them all decoded otherwise).
// With NewerStored::keep, leaves out the entries whose stored copy was changed since
// theirs (a later change date, or stock moved since), counting them as kept; read just
// before the write, on the thread that writes. A raw ware's differing stock counts as
// moved since as `moves` tells (the store's side read before the restore wrote anything).
// What it leaves out, `agreement` hears of.
template <class R>
void dropOlder(const yurn::Box<R> &box, std::vector<std::pair<yurn::Key, std::shared_ptr<R>>> &entries,
               LoadBackupTools::NewerStored newer, LoadBackupTools::RestoreReport &report,
               const ChangeDates::StockMoves *moves, StockAgreement *agreement)
{
    if (newer != LoadBackupTools::NewerStored::keep)
        return;
    const auto written = [&](const std::pair<yurn::Key, std::shared_ptr<R>> &e) {
        return !ChangeDates::changedSince(box, e.first, *e.second, moves);
    };
    const auto end = std::stable_partition(entries.begin(), entries.end(), written);
    if (agreement)
        for (auto it = end; it != entries.end(); ++it)
            agreement->leftOut(*it->second);
    report.keptNewer += int(entries.end() - end);
    entries.erase(end, entries.end());
}

// Whether the record keeps the bounds of the program's own fields; one that does not is
// left out, counted and named in the report.
template <class R>
bool withinBounds(const R &r, LoadBackupTools::RestoreReport &report)
{
    const QString why = RestoreBounds::refusal(r);
    if (why.isEmpty())
        return true;
    ++report.outOfBounds;
    constexpr qsizetype kNamed = 20;
    if (report.outOfBoundsRecords.size() < kNamed)
        report.outOfBoundsRecords << RestoreBounds::nameOf(r) + QStringLiteral(": ") + why;
    return false;
}

template <class R>
void putBatch(yurn::Box<R> box, const QList<R> &records, LoadBackupTools::RestoreReport &report, RestoreIntent &intent,
              LoadBackupTools::NewerStored newer, const ChangeDates::StockMoves *moves, StockAgreement &agreement)
{
    std::vector<std::pair<yurn::Key, std::shared_ptr<R>>> entries;
    entries.reserve(records.size());
    for (const R &r : records) {
        const QByteArray id = LoadBackupTools::idOf(r).toUtf8();
        if (id.isEmpty() || id.size() > 255) {
            ++report.skippedRecords;
            continue;
        }
        if (!withinBounds(r, report))
            continue;
        entries.emplace_back(yurn::Key(id.toStdString()), std::make_shared<R>(r));
    }
    dropOlder(box, entries, newer, report, moves, &agreement);
    if (entries.empty())
        return;
    agreement.writing(box, entries);
    intent.before();
    try {
        box.putAllKeepEncodedInBatches(entries);
    } catch (const yurn::PartialWriteError &e) {
        report.records += int(e.written()); // the batches before the failure are stored
        intent.failed(report.records, e.what());
        throw;
    } catch (const std::exception &e) {
        intent.failed(report.records, e.what());
        throw;
    } catch (...) {
        intent.failed(report.records, std::string());
        throw;
    }
    report.records += int(entries.size());
    intent.merged(report.records);
}

std::optional<QString> repointed(const std::optional<QString> &path, const QString &folder)
{
    if (!path)
        return std::nullopt;
    if (!path->isEmpty() && QFileInfo(*path).isFile())
        return path;
    const QString name = LoadBackupTools::extractFileName(*path);
    if (name.isEmpty())
        return std::nullopt;
    const QString candidate = folder + QLatin1Char('/') + name;
    if (QFileInfo(candidate).isFile())
        return candidate;
    return std::nullopt;
}

// A customer's picture after a restore: the restored file in the customers' picture folder,
// named by its file name alone (the records of older versions held a whole path of the
// machine that wrote them); none when the archive brought no such file.
std::optional<QString> restoredCustomerPicture(const std::optional<QString> &path, const QString &folder)
{
    if (!path)
        return std::nullopt;
    const QString name = LoadBackupTools::extractFileName(*path);
    if (name.isEmpty() || !QFileInfo(folder + QLatin1Char('/') + name).isFile())
        return std::nullopt;
    return name;
}

// Whether any folder from `root` (excluded) down to the parent of `relative` is a link.
bool passesThroughLink(const QString &root, const QString &relative)
{
    const QStringList parts = relative.split(QLatin1Char('/'));
    QString at = root;
    for (int i = 0; i < parts.size(); ++i) {
        at += QLatin1Char('/') + parts[i];
        const QFileInfo info(at);
        if (info.isSymLink())
            return true;
        if (!info.exists())
            return false;
    }
    return false;
}

} // namespace

LoadBackupTools::FileKind LoadBackupTools::kindOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    static const QStringList archives = {QStringLiteral("zip"), QStringLiteral("vqsv"), QStringLiteral("vcqsv"),
                                         QStringLiteral("cvc"), QStringLiteral("cqsv")};
    if (archives.contains(suffix))
        return FileKind::archive;
    if (suffix == QLatin1String("qsv") || suffix == QLatin1String("json"))
        return FileKind::json;
    return FileKind::unknown;
}

bool LoadBackupTools::isArchiveFile(const QString &path)
{
    return kindOf(path) != FileKind::unknown && startsWithZipSignature(path);
}

namespace {

// The checks before any reading: the kind, a readable file, the signature. False (and
// the failure in `result`) when the file is refused.
bool checkFile(const QString &path, LoadBackupTools::ReadResult &result, LoadBackupTools::FileKind &kind)
{
    auto fail = [&](const QString &error, const QString &detail) {
        result.db.reset();
        result.error = error;
        result.detail = error + QStringLiteral(": ") + detail;
        return false;
    };
    kind = LoadBackupTools::kindOf(path);
    if (kind == LoadBackupTools::FileKind::unknown)
        return fail(LoadBackupTools::unknownFormat, path);
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return fail(LoadBackupTools::unreadableFile, path);
    const bool zipBytes = startsWithZipSignature(path);
    if (kind == LoadBackupTools::FileKind::archive && !zipBytes)
        return fail(LoadBackupTools::notAnArchive, path);
    // A data file named like the JSON kind that is really an archive is read as one.
    if (kind == LoadBackupTools::FileKind::json && zipBytes)
        kind = LoadBackupTools::FileKind::archive;
    result.isArchive = kind == LoadBackupTools::FileKind::archive;
    return true;
}

// The text read whole and parsed as one tree: slow, but it tells what is wrong.
LoadBackupTools::ReadResult readThorough(const QString &path, bool archive, const BackupReadLimits &limits)
{
    LoadBackupTools::ReadResult result;
    result.isArchive = archive;
    auto fail = [&](const QString &error, const QString &detail = QString()) {
        result.db.reset();
        result.error = error;
        result.detail = detail.isEmpty() ? error : error + QStringLiteral(": ") + detail;
        return result;
    };
    QByteArray bytes;
    if (archive) {
        QString detail;
        ZipHandle zip = openArchive(path, detail);
        if (!zip)
            return fail(LoadBackupTools::damagedArchive, detail);
        const zip_int64_t found = dataEntryIndex(zip.get());
        if (found < 0)
            return fail(LoadBackupTools::dataEntryMissing);
        ZipFileHandle file(zip_fopen_index(zip.get(), zip_uint64_t(found), 0));
        if (!file)
            return fail(LoadBackupTools::damagedArchive, QString::fromLocal8Bit(zip_strerror(zip.get())));
        char buffer[kChunk];
        for (;;) {
            const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
            if (n < 0)
                return fail(LoadBackupTools::damagedArchive, QString::fromLocal8Bit(zip_file_strerror(file.get())));
            if (n == 0)
                break;
            if (bytes.size() + n > limits.maxData)
                return fail(LoadBackupTools::tooLarge);
            bytes.append(buffer, qsizetype(n));
        }
    } else {
        if (QFileInfo(path).size() > limits.maxData)
            return fail(LoadBackupTools::tooLarge);
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return fail(LoadBackupTools::unreadableFile, f.errorString());
        bytes = f.readAll();
        if (f.error() != QFileDevice::NoError)
            return fail(LoadBackupTools::unreadableFile, f.errorString());
    }
    try {
        result.db = DB::fromJson(QString::fromUtf8(bytes));
    } catch (const std::exception &e) {
        return fail(LoadBackupTools::notAContainer, QString::fromUtf8(e.what()));
    }
    return result;
}

// The refusal of a text the streamed read did not take. The text is read through once
// more, building nothing, so that what is wrong with it is found whatever its size: an
// archive entry that does not inflate, or JSON cut short, with a tail after its end, with
// a number no JSON text holds, or broken elsewhere. A text small enough to be read whole
// is then read the thorough way, which also tells what a well-formed text lacks; a larger
// well-formed one is refused as too large.
LoadBackupTools::ReadResult refusalOf(const QString &path, bool archive, const BackupReadLimits &limits)
{
    TextPull text;
    JsonGuard::Damage damage;
    try {
        if (!text.open(path, archive, limits))
            return readThorough(path, archive, limits); // it says why the text cannot be reached
        damage = BackupJsonReader::damageOf([&](char *buffer, qint64 size) { return text(buffer, size); });
        // Text broken inside an archive is most often the archive's damage (a changed byte
        // inflates to other text): its entry is read to its end, where its checksum is.
        if (archive && damage.kind != JsonGuard::Damage::Kind::none) {
            std::vector<char> rest(kChunk);
            while (text(rest.data(), kChunk) > 0) {
            }
        }
    } catch (const PullFailure &) {
        LoadBackupTools::ReadResult result;
        result.isArchive = archive;
        if (!text.tooLarge()) {
            result.error = archive ? LoadBackupTools::damagedArchive : LoadBackupTools::unreadableFile;
            result.detail = result.error + QStringLiteral(": ") + text.failure();
            result.damage = archive ? LoadBackupTools::damagedData : text.failure();
            return result;
        }
        if (damage.kind == JsonGuard::Damage::Kind::none) {
            result.error = LoadBackupTools::tooLarge;
            result.detail = result.error;
            return result;
        }
        // Past the cap only while its end was looked for: the damage found stands.
    }
    if (std::max(text.size(), qint64(0)) <= limits.maxData) {
        LoadBackupTools::ReadResult result = readThorough(path, archive, limits);
        if (!result.db)
            result.damage = LoadBackupTools::damageText(damage);
        return result;
    }
    LoadBackupTools::ReadResult result;
    result.isArchive = archive;
    if (damage.kind == JsonGuard::Damage::Kind::none) {
        result.error = LoadBackupTools::tooLarge;
        result.detail = result.error;
        return result;
    }
    result.error = LoadBackupTools::notAContainer;
    result.detail = result.error + QStringLiteral(": ") + QString::fromStdString(damage.what);
    result.damage = LoadBackupTools::damageText(damage);
    return result;
}

// An archive whose text is refused (too deep, a record too large) is first looked at for
// its own damage: a changed byte inflates to other text, and its entry then does not read
// to its end whole. That damage is what the person is told.
std::optional<LoadBackupTools::ReadResult> damageOfArchive(const QString &path, const BackupReadLimits &limits)
{
    LoadBackupTools::ReadResult r = refusalOf(path, true, limits);
    if (r.error == LoadBackupTools::damagedArchive)
        return r;
    return std::nullopt;
}

} // namespace

QString LoadBackupTools::damageText(const JsonGuard::Damage &damage)
{
    using Kind = JsonGuard::Damage::Kind;
    switch (damage.kind) {
    case Kind::none: return QString();
    case Kind::cut: return QStringLiteral("متن داده‌های آن نیمه‌کاره تمام می‌شود (فایل بریده شده است)");
    case Kind::tail: return QStringLiteral("پس از پایان داده‌ها نوشته اضافه‌ای آمده است");
    case Kind::notFinite: return QStringLiteral("عددی نامعتبر (NaN یا Infinity) در داده‌های آن هست");
    case Kind::broken:
        return QStringLiteral("متن داده‌های آن نزدیک بایت %1 خراب است").arg(utils::showCount(qint64(damage.at)));
    }
    return QString();
}

LoadBackupTools::ReadResult LoadBackupTools::read(const QString &path, const Limits &limits)
{
    ReadResult result;
    FileKind kind = FileKind::unknown;
    if (!checkFile(path, result, kind))
        return result;
    // The usual case, streamed; anything unusual is read again, the thorough way, which
    // tells what is wrong.
    QString refusal;
    if (std::optional<DB> db = readStreamed(path, kind == FileKind::archive, limits, refusal)) {
        result.db = std::move(db);
        return result;
    }
    if (!refusal.isEmpty()) {
        if (kind == FileKind::archive)
            if (std::optional<ReadResult> damaged = damageOfArchive(path, limits))
                return std::move(*damaged);
        result.error = notAContainer;
        result.detail = notAContainer + QStringLiteral(": ") + refusal;
        return result;
    }
    return refusalOf(path, kind == FileKind::archive, limits);
}

std::optional<qint64> LoadBackupTools::takenAtOf(const QString &path)
{
    if (path.isEmpty() || !isArchiveFile(path))
        return std::nullopt;
    QString detail;
    const ZipHandle zip = openArchive(path, detail);
    return zip ? entryTakenAt(zip.get(), dataEntryIndex(zip.get())) : std::nullopt;
}

std::optional<bool> LoadBackupTools::wholeOf(const QString &path, const std::optional<StoreMarks::ArchiveMark> &mark)
{
    if (mark)
        return mark->whole;
    // Exit backups have always been written whole, under this name and with no comment of
    // the backup screen's.
    if (BackupTools::isExitBackupName(extractFileName(path)) && !BackupTools::madeOnScreen(path))
        return true;
    return std::nullopt;
}

QString LoadBackupTools::marksNotRecorded(const QString &why)
{
    const QString reason = ErrorReasons::of(why);
    return QStringLiteral("داده‌ها بازگردانده شد، اما نشانه این فایل پشتیبان در برنامه ثبت نشد%1؛ "
                          "بازگردانی‌های بعدی تغییرات پس از این بازگردانی را با نشانه‌های پیشین برنامه یا تاریخ تغییر رکوردها می‌سنجند.")
        .arg(reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + QLatin1Char(')'));
}

std::optional<StoreMarks::ArchiveMark> LoadBackupTools::markOf(const QString &path)
{
    if (path.isEmpty() || !isArchiveFile(path))
        return std::nullopt;
    QString detail;
    const ZipHandle zip = openArchive(path, detail);
    return zip ? entryMark(zip.get(), dataEntryIndex(zip.get())) : std::nullopt;
}

LoadBackupTools::ScanResult LoadBackupTools::scan(const QString &path, const BackupJsonReader::BatchSink &visit,
                                                  const Limits &limits, const Progress &progress)
{
    ScanResult result;
    ReadResult checked;
    FileKind kind = FileKind::unknown;
    const bool fine = checkFile(path, checked, kind);
    result.isArchive = checked.isArchive;
    if (!fine) {
        result.error = checked.error;
        result.detail = checked.detail;
        return result;
    }
    // Taken before reading, so a file changed while it is read is not taken for the one read.
    const QFileInfo info(path);
    result.source = {path, result.isArchive, info.size(), info.lastModified(), 0};
    bool streamed = false;
    try {
        TextPull text;
        if (text.open(path, result.isArchive, limits, progress)) {
            // What the records tell of the stock's moves is noted before the visitor takes them.
            auto moves = std::make_shared<ChangeDates::StockMoves>();
            moves->setTakenAt(text.takenAt());
            moves->setMark(text.mark());
            const BackupJsonReader::BatchSink noting = [&](BackupJsonReader::Batch &b) {
                noteAll(*moves, b);
                visit(b);
            };
            streamed = BackupJsonReader::readBatches([&](char *buffer, qint64 size) { return text(buffer, size); }, noting);
            result.source.checksum = text.checksum();
            result.source.moves = std::move(moves);
        }
    } catch (const PullFailure &) {
        streamed = false;
    } catch (const std::exception &e) {
        // The visitor failed (memory, or a text it refused): reading it again whole would
        // not do better, unless the archive itself is damaged.
        if (result.isArchive)
            if (std::optional<ReadResult> damaged = damageOfArchive(path, limits)) {
                result.error = damaged->error;
                result.detail = damaged->detail;
                result.damage = damaged->damage;
                return result;
            }
        result.error = notAContainer;
        result.detail = notAContainer + QStringLiteral(": ") + QString::fromUtf8(e.what());
        return result;
    }
    if (streamed) {
        result.ok = true;
        return result;
    }
    ReadResult whole = refusalOf(path, result.isArchive, limits);
    if (!whole.db) {
        result.error = whole.error;
        result.detail = whole.detail;
        result.damage = whole.damage;
        return result;
    }
    result.ok = true;
    result.db = std::move(whole.db);
    return result;
}

std::optional<DB> LoadBackupTools::readBackupFile(QObject *context, const QString &path)
{
    ReadResult r = read(path);
    if (!r.db) {
        ErrorHandler::errorManger(context, r.detail,
                                  {.route = kReadRoute, .showSnackbar = true, .title = readErrorTitle, .reason = toldOf(r.error, r.damage)});
        return std::nullopt;
    }
    return std::move(r.db);
}

std::optional<QString> LoadBackupTools::safeImageEntry(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return std::nullopt;
    for (const QChar c : name) {
        // No control characters, and no ':' (drive letters, alternate streams).
        if (c.unicode() < 0x20 || c == QChar(0x7f) || c == QLatin1Char(':'))
            return std::nullopt;
    }
    QStringList parts;
    QString part;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\')) {
            parts << part;
            part.clear();
        } else {
            part += c;
        }
    }
    parts << part;
    if (parts.size() < 2 || (parts.first() != QLatin1String("items") && parts.first() != QLatin1String("customers")))
        return std::nullopt;
    for (const QString &p : parts) {
        if (p.isEmpty() || p == QLatin1String(".") || p == QLatin1String(".."))
            return std::nullopt;
    }
    return parts.join(QLatin1Char('/'));
}

LoadBackupTools::UnpackReport LoadBackupTools::unpackImages(const QString &archivePath, const QString &appFolder,
                                                            const Limits &limits, const Progress &progress)
{
    UnpackReport report;
    QString detail;
    ZipHandle zip = openArchive(archivePath, detail);
    if (!zip) {
        report.error = damagedArchive + QStringLiteral(": ") + detail;
        return report;
    }
    const QString root = QDir::cleanPath(appFolder);
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    qint64 total = 0;
    auto skip = [&report](const QString &name) {
        ++report.skipped;
        if (report.skippedNames.size() < 50)
            report.skippedNames << name;
    };
    for (zip_int64_t i = 0; i < count; ++i) {
        if (progress)
            progress(i, count);
        const char *raw = zip_get_name(zip.get(), zip_uint64_t(i), 0);
        if (!raw)
            continue;
        const QString name = QString::fromUtf8(raw);
        if (name == QLatin1String(kDataEntry))
            continue;
        // Folder entries make nothing by themselves: files create their folders.
        if (name.endsWith(QLatin1Char('/'))
            && (name == QLatin1String("items/") || name == QLatin1String("customers/") || safeImageEntry(name.chopped(1))))
            continue;
        const auto relative = safeImageEntry(name);
        if (!relative || isLinkEntry(zip.get(), zip_uint64_t(i))) {
            skip(name);
            continue;
        }
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
            skip(name);
            continue;
        }
        if (qint64(st.size) > limits.maxEntry || total + qint64(st.size) > limits.maxTotal
            || ZipEntryGuard::inflatesTooFar(st, limits.maxRatio)) {
            skip(name);
            continue;
        }
        const QString target = root + QLatin1Char('/') + *relative;
        if (passesThroughLink(root, *relative)) {
            skip(name);
            continue;
        }
        ZipFileHandle file(zip_fopen_index(zip.get(), zip_uint64_t(i), 0));
        if (!file) {
            skip(name);
            continue;
        }
        // The sizes in the directory may lie: what really comes out is counted too.
        const qint64 cap = ZipEntryGuard::inflatedCap(st, std::min(limits.maxEntry, limits.maxTotal - total),
                                                      limits.maxRatio);
        const std::optional<QByteArray> bytes = ZipEntryGuard::readCapped(file.get(), cap);
        // A damaged, oversized or undecodable entry: its file is left as it was.
        if (!bytes || !ZipEntryGuard::decodesAsPicture(*bytes)) {
            skip(name);
            continue;
        }
        if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
            report.error = QStringLiteral("could not make the folder of ") + target;
            return report;
        }
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly) || out.write(*bytes) != bytes->size() || !out.commit()) {
            report.error = QStringLiteral("could not write ") + target + QStringLiteral(": ") + out.errorString();
            return report;
        }
        total += bytes->size();
        ++report.written;
    }
    if (progress)
        progress(count, count);
    return report;
}

void LoadBackupTools::repointImages(DB &db, const QString &itemsImageFolder, const QString &customersImageFolder)
{
    for (Item &item : db.items)
        item.imagePath = repointed(item.imagePath, itemsImageFolder);
    if (db.customers) {
        for (User &customer : *db.customers)
            customer.image = restoredCustomerPicture(customer.image, customersImageFolder);
    }
}

LoadBackupTools::RestoreReport LoadBackupTools::mergeRecords(const DB &db, const QString &archive, NewerStored newer,
                                                             std::optional<bool> whole)
{
    RestoreReport report;
    mergeRecords(db, report, archive, newer, whole);
    return report;
}

void LoadBackupTools::mergeRecords(const DB &db, RestoreReport &report, const QString &archive, NewerStored newer,
                                   std::optional<bool> whole)
{
    report.ok = false;
    RestoreIntent intent(archive);
    const std::optional<StoreMarks::ArchiveMark> mark = markOf(archive);
    ChangeDates::StockMoves moves;
    moves.setTakenAt(takenAtOf(archive));
    moves.setMark(mark);
    moves.note(db);
    if (newer == NewerStored::keep)
        moves.readStore();
    // The stock agrees with the orders and bills stored after it (StockAgreement).
    StockAgreement agreement(whole.value_or(mark && mark->whole), moves.takenAt());
    if (!db.wares.isEmpty())
        agreement.sawWares();
    putBatch(YurnBoxes::getRawWare(), db.wares, report, intent, newer, &moves, agreement);
    putBatch(YurnBoxes::getItem(), db.items, report, intent, newer, &moves, agreement);
    if (db.customers)
        putBatch(YurnBoxes::getCustomers(), *db.customers, report, intent, newer, &moves, agreement);
    putBatch(YurnBoxes::getBills(), db.bills, report, intent, newer, &moves, agreement);
    putBatch(YurnBoxes::getOrders(), db.orders, report, intent, newer, &moves, agreement);
    if (db.notes)
        putBatch(YurnBoxes::getNotes(), *db.notes, report, intent, newer, &moves, agreement);
    if (db.expenses)
        putBatch(YurnBoxes::getExpenses(), *db.expenses, report, intent, newer, &moves, agreement);
    agreement.finish();
    goOnFrom(mark, report);
    intent.finish();
    report.ok = true;
}

namespace {

// A write of a box failed during a streamed merge: carried out through the reader.
struct WriteFailure {
    std::string what;
};

// The records replaced by a merge were made on this thread and the new ones on the
// reader's workers, in other arenas of the allocator: the pages the old ones leave are
// given back every few thousand records, or a restore over a full store would hold both
// sets at its peak.
class PageRelease {
public:
    void after(std::size_t records)
    {
        m_since += records;
        if (m_since < 3000)
            return;
        m_since = 0;
        FreedPages::giveBack(); // records built on the reader's workers are freed here
    }

private:
    std::size_t m_since = 0;
};

// The chosen records of one box, written a batch at a time; each written batch is held
// by the box in its bytes, and a record is decoded again when first read. A batch ends at
// a count of records or at a size of their text, whichever comes first: a two-year store's
// orders are large, and a thousand of them decoded at once would be tens of megabytes.
template <class R>
class BoxBatch {
public:
    BoxBatch(yurn::Box<R> box, PageRelease &released, RestoreIntent &intent, LoadBackupTools::NewerStored newer,
             const std::optional<ChangeDates::StockMoves> &moves, std::optional<StockAgreement> &agreement)
        : m_box(box), m_released(released), m_intent(intent), m_newer(newer), m_moves(moves), m_agreement(agreement)
    {
    }

    // A record of the archive that is not written (not chosen).
    void leftOut(const R &r)
    {
        if (m_agreement)
            m_agreement->leftOut(r);
    }

    void add(R &&r, qint64 bytes, LoadBackupTools::RestoreReport &report)
    {
        const QByteArray id = LoadBackupTools::idOf(r).toUtf8();
        if (id.isEmpty() || id.size() > 255) {
            ++report.skippedRecords;
            return;
        }
        if (!withinBounds(r, report))
            return;
        m_entries.emplace_back(yurn::Key(id.toStdString()), std::make_shared<R>(std::move(r)));
        m_bytes += bytes;
        if (m_entries.size() >= kSize || m_bytes >= kBytes)
            flush(report);
    }

    void flush(LoadBackupTools::RestoreReport &report)
    {
        if (m_entries.empty())
            return;
        const std::size_t taken = m_entries.size();
        dropOlder(m_box, m_entries, m_newer, report, m_moves ? &*m_moves : nullptr, m_agreement ? &*m_agreement : nullptr);
        if (m_entries.empty()) {
            m_released.after(taken);
            m_bytes = 0;
            return;
        }
        try {
            if (m_agreement)
                m_agreement->writing(m_box, m_entries);
            m_intent.before();
            // Within the engine's bound for one batch too (records far larger than
            // their share of the text go in more batches).
            m_box.putAllKeepEncodedInBatches(m_entries);
        } catch (const yurn::PartialWriteError &e) {
            report.records += int(e.written());
            m_intent.failed(report.records, e.what());
            throw WriteFailure{e.what()};
        } catch (const std::exception &e) {
            m_intent.failed(report.records, e.what());
            throw WriteFailure{e.what()};
        }
        report.records += int(m_entries.size());
        m_intent.merged(report.records);
        m_released.after(taken);
        m_entries.clear();
        m_bytes = 0;
    }

private:
    static constexpr std::size_t kSize = 1000;
    static constexpr qint64 kBytes = qint64(2) << 20;
    yurn::Box<R> m_box;
    PageRelease &m_released;
    RestoreIntent &m_intent;
    LoadBackupTools::NewerStored m_newer;
    const std::optional<ChangeDates::StockMoves> &m_moves;
    std::optional<StockAgreement> &m_agreement;
    std::vector<std::pair<yurn::Key, std::shared_ptr<R>>> m_entries;
    qint64 m_bytes = 0;
};

// Whether the container's text still has the checksum of the scan: read through once,
// unparsed, before anything is written, so a file changed in place is refused whole.
bool hasChecksum(const LoadBackupTools::Source &source, const BackupReadLimits &limits,
                 const LoadBackupTools::Progress &progress)
{
    try {
        TextPull text;
        if (!text.open(source.path, source.isArchive, limits, progress))
            return false;
        std::vector<char> buffer(256 * 1024);
        while (text(buffer.data(), qint64(buffer.size())) > 0) {
        }
        return text.checksum() == source.checksum;
    } catch (const PullFailure &) {
        return false;
    }
}

template <class R>
void addChosen(BoxBatch<R> &to, BackupJsonReader::Batch &b, QList<R> &records, const LoadBackupTools::Choose &choose,
               LoadBackupTools::RestoreReport &report)
{
    // Each record's share of the batch's text.
    const qint64 bytes = records.isEmpty() ? 0 : b.bytes / records.size();
    for (R &r : records) {
        if (choose(b.section, LoadBackupTools::idOf(r)))
            to.add(std::move(r), bytes, report);
        else
            to.leftOut(r);
    }
    records.clear();
}

} // namespace

struct LoadBackupTools::SourceMerge::Boxes {
    Boxes(const QString &archive, NewerStored newer) : intent(archive), newer(newer) {}
    PageRelease released;
    RestoreIntent intent;
    NewerStored newer;
    std::optional<ChangeDates::StockMoves> moves; // none: every differing stock counts as moved since
    std::optional<StockAgreement> agreement{std::in_place, false};
    std::optional<StoreMarks::ArchiveMark> mark; // the backup's, which the store goes on from
    BoxBatch<RawWare> wares{YurnBoxes::getRawWare(), released, intent, newer, moves, agreement};
    BoxBatch<Item> items{YurnBoxes::getItem(), released, intent, newer, moves, agreement};
    BoxBatch<User> customers{YurnBoxes::getCustomers(), released, intent, newer, moves, agreement};
    BoxBatch<Bill> bills{YurnBoxes::getBills(), released, intent, newer, moves, agreement};
    BoxBatch<Order> orders{YurnBoxes::getOrders(), released, intent, newer, moves, agreement};
    BoxBatch<Note> notes{YurnBoxes::getNotes(), released, intent, newer, moves, agreement};
    BoxBatch<Payment> expenses{YurnBoxes::getExpenses(), released, intent, newer, moves, agreement};
};

LoadBackupTools::SourceMerge::SourceMerge(const Choose &choose, const QString &itemsImageFolder,
                                          const QString &customersImageFolder, const QString &archive,
                                          NewerStored newer)
    : m_boxes(std::make_unique<Boxes>(archive, newer)), m_choose(choose), m_itemsImageFolder(itemsImageFolder),
      m_customersImageFolder(customersImageFolder)
{
}

LoadBackupTools::SourceMerge::~SourceMerge() = default;

void LoadBackupTools::SourceMerge::judgeStockBy(const std::shared_ptr<const ChangeDates::StockMoves> &moves,
                                                std::optional<bool> whole)
{
    m_boxes->agreement.emplace(whole.value_or(moves && moves->whole()),
                               moves ? moves->takenAt() : std::nullopt);
    if (moves)
        m_boxes->mark = moves->mark();
    if (!moves || m_boxes->newer != NewerStored::keep)
        return;
    m_boxes->moves = *moves;
    m_boxes->moves->readStore();
}

bool LoadBackupTools::SourceMerge::unchanged(const Source &source, const Limits &limits, const Progress &progress)
{
    const QFileInfo info(source.path);
    return info.isFile() && info.size() == source.size && info.lastModified() == source.modified
           && hasChecksum(source, limits, progress);
}

bool LoadBackupTools::SourceMerge::readAgain(const Source &source, const BackupJsonReader::BatchSink &visit,
                                             const Limits &limits)
{
    try {
        TextPull text;
        return text.open(source.path, source.isArchive, limits)
               && BackupJsonReader::readBatches([&](char *buffer, qint64 size) { return text(buffer, size); }, visit)
               && text.checksum() == source.checksum;
    } catch (const PullFailure &) {
        return false;
    }
}

void LoadBackupTools::SourceMerge::add(BackupJsonReader::Batch &b)
{
    using S = BackupJsonReader;
    Boxes &x = *m_boxes;
    m_report.oversizedRecords += b.skipped;
    try {
        switch (b.section) {
        case S::orders: addChosen(x.orders, b, b.orders, m_choose, m_report); break;
        case S::bills: addChosen(x.bills, b, b.bills, m_choose, m_report); break;
        case S::items:
            for (Item &item : b.items)
                item.imagePath = repointed(item.imagePath, m_itemsImageFolder);
            addChosen(x.items, b, b.items, m_choose, m_report);
            break;
        case S::wares:
            if (!b.wares.isEmpty() && x.agreement)
                x.agreement->sawWares();
            addChosen(x.wares, b, b.wares, m_choose, m_report);
            break;
        case S::customers:
            for (User &customer : b.customers)
                customer.image = restoredCustomerPicture(customer.image, m_customersImageFolder);
            addChosen(x.customers, b, b.customers, m_choose, m_report);
            break;
        case S::notes: addChosen(x.notes, b, b.notes, m_choose, m_report); break;
        case S::expenses: addChosen(x.expenses, b, b.expenses, m_choose, m_report); break;
        case S::sectionCount: break;
        }
    } catch (const WriteFailure &e) {
        throw std::runtime_error(e.what);
    }
}

void LoadBackupTools::SourceMerge::finish()
{
    Boxes &x = *m_boxes;
    try {
        x.wares.flush(m_report);
        x.items.flush(m_report);
        x.customers.flush(m_report);
        x.bills.flush(m_report);
        x.orders.flush(m_report);
        x.notes.flush(m_report);
        x.expenses.flush(m_report);
    } catch (const WriteFailure &e) {
        throw std::runtime_error(e.what);
    }
    try {
        x.agreement->finish();
    } catch (const std::exception &e) {
        x.intent.failed(m_report.records, e.what());
        throw;
    }
    goOnFrom(x.mark, m_report);
    x.intent.finish();
    m_report.ok = true;
}

LoadBackupTools::RestoreReport LoadBackupTools::mergeFromSource(const Source &source, const Choose &choose,
                                                                const QString &itemsImageFolder,
                                                                const QString &customersImageFolder,
                                                                const Limits &limits, NewerStored newer,
                                                                std::optional<bool> whole)
{
    if (!SourceMerge::unchanged(source, limits)) {
        RestoreReport report;
        report.error = fileChanged;
        return report;
    }
    SourceMerge merge(choose, itemsImageFolder, customersImageFolder, source.path, newer);
    merge.judgeStockBy(source.moves, whole);
    try {
        if (!SourceMerge::readAgain(source, [&](BackupJsonReader::Batch &b) { merge.add(b); }, limits)) {
            RestoreReport report = merge.report();
            report.ok = false;
            report.error = fileChanged;
            return report;
        }
        merge.finish();
    } catch (const std::exception &e) {
        RestoreReport report = merge.report();
        report.ok = false;
        report.error = QString::fromUtf8(e.what());
        return report;
    }
    return merge.report();
}

LoadBackupTools::RestoreReport LoadBackupTools::concludeRestore(QObject *context, const UnpackReport &images,
                                                                const Merge &merge)
{
    LoadBackupTools::RestoreReport report;
    try {
        if (images.error)
            throw std::runtime_error(images.error->toStdString());
        const auto itemsImage = Address::itemsImage();
        const auto customersImage = Address::customersImage();
        if (!itemsImage || !customersImage)
            throw std::runtime_error("the image folders cannot be made");
        report = merge(*itemsImage, *customersImage);
        if (!report.ok)
            throw std::runtime_error(report.error.toStdString());
        report.images = images;
        AppProviders::ware().loadCategories();
    } catch (const std::exception &e) {
        report.ok = false;
        report.images = images;
        report.error = QString::fromUtf8(e.what());
        ErrorOptions options{.route = kRestoreRoute, .showSnackbar = true, .title = LoadBackupTools::restoreErrorTitle};
        // Records merged before the failure stay: the user is told so, and how to finish.
        if (report.records > 0) {
            const QString reason = ErrorReasons::of(e);
            options.reason = (reason.isEmpty() ? QString() : reason + QLatin1Char('\n')) + partlyRestored(report.records);
        }
        ErrorHandler::errorManger(context, e, options);
        return report;
    }
    // What was left out and kept back is said under the outcome; the records left out
    // for their bounds are named in the error list too, every one the report names.
    QStringList told;
    if (report.outOfBounds > 0) {
        told << outOfBoundsText(report.outOfBounds, report.outOfBoundsRecords);
        ErrorHandler::errorManger(context, told.last(), {.route = kRestoreRoute});
    }
    if (report.keptNewer > 0)
        told << keptNewerText(report.keptNewer);
    if (!report.marksError.isEmpty()) {
        told << marksNotRecorded(report.marksError);
        ErrorHandler::errorManger(context, told.last(), {.route = kRestoreRoute});
    }
    const QString under = told.join(QLatin1Char('\n'));
    if (report.oversizedRecords > 0)
        UserMessages::showSnack(context, LoadBackupTools::restoredWithOversized(report.oversizedRecords, report.images.skipped),
                                SnackType::warning, under);
    else if (report.images.skipped > 0)
        UserMessages::showSnack(context, LoadBackupTools::restoredWithSkips(report.images.skipped), SnackType::warning, under);
    else if (report.outOfBounds > 0)
        UserMessages::showSnack(context, LoadBackupTools::restoredWithOutOfBounds(report.outOfBounds), SnackType::warning, under);
    else
        UserMessages::showSnack(context, LoadBackupTools::restoreSuccess, SnackType::success, under);
    return report;
}

LoadBackupTools::RestoreReport LoadBackupTools::finishRestore(QObject *context, const Source &source,
                                                              const Choose &choose, UnpackReport images,
                                                              const Limits &limits, NewerStored newer,
                                                              std::optional<bool> whole)
{
    return concludeRestore(context, images, [&](const QString &itemsImage, const QString &customersImage) {
        return mergeFromSource(source, choose, itemsImage, customersImage, limits, newer, whole);
    });
}

LoadBackupTools::RestoreReport LoadBackupTools::restoreSelectedItems(QObject *context, DB db,
                                                                     const std::optional<QString> &path,
                                                                     const Limits &limits)
{
    UnpackReport images;
    if (path && isArchiveFile(*path)) {
        const auto app = Address::appDirectory();
        if (!app) {
            images.error = QStringLiteral("the program's folder cannot be made");
        } else {
            images = unpackImages(*path, *app, limits);
        }
    }
    return finishRestore(context, std::move(db), std::move(images), path.value_or(QString()));
}

LoadBackupTools::RestoreReport LoadBackupTools::finishRestore(QObject *context, DB db, UnpackReport images,
                                                              const QString &archive, NewerStored newer,
                                                              std::optional<bool> whole)
{
    return concludeRestore(context, images, [&](const QString &itemsImage, const QString &customersImage) {
        repointImages(db, itemsImage, customersImage);
        RestoreReport report;
        try {
            mergeRecords(db, report, archive, newer, whole);
        } catch (const std::exception &e) {
            report.ok = false;
            report.error = QString::fromUtf8(e.what());
        }
        return report;
    });
}

std::optional<QString> LoadBackupTools::toldOf(const QString &error, const QString &damage)
{
    if (damage.isEmpty())
        return std::nullopt;
    return error + QStringLiteral("؛ ") + damage;
}

QString LoadBackupTools::idOf(const RawWare &r) { return r.wareId; }
QString LoadBackupTools::idOf(const Item &r) { return r.itemId; }
QString LoadBackupTools::idOf(const User &r) { return r.userId; }
QString LoadBackupTools::idOf(const Bill &r) { return r.billId; }
QString LoadBackupTools::idOf(const Order &r) { return r.orderId; }
QString LoadBackupTools::idOf(const Note &r) { return r.noteId.value_or(QString()); }
QString LoadBackupTools::idOf(const Payment &r) { return r.paymentId; }

QString LoadBackupTools::keptNewerText(qint64 count)
{
    return QStringLiteral("%1 رکورد ذخیره‌شده که از نسخه فایل پشتیبان تازه‌تر بود دست نخورد و همان نسخه تازه‌تر ماند.")
        .arg(utils::showCount(count));
}

QString LoadBackupTools::restoredWithSkips(int count)
{
    return QStringLiteral("فایل بکاپ بارگیری شد، اما %1 فایل ناامن، بیش از اندازه بزرگ یا غیرتصویری در آرشیو نادیده گرفته شد")
        .arg(utils::toPersianDigits(QString::number(count)));
}

QString LoadBackupTools::restoredWithOversized(int count, int entries)
{
    QString text = QStringLiteral("فایل بکاپ بارگیری شد، اما %1 رکورد که بیش از اندازه بزرگ بود یا فهرستی بیش از اندازه بلند داشت نادیده گرفته شد")
                       .arg(utils::showCount(count));
    if (entries > 0)
        text += QStringLiteral("؛ %1 فایل ناامن، بیش از اندازه بزرگ یا غیرتصویری در آرشیو هم نادیده گرفته شد")
                    .arg(utils::showCount(entries));
    return text;
}

QString LoadBackupTools::restoredWithOutOfBounds(int count)
{
    return QStringLiteral("فایل بکاپ بارگیری شد، اما %1 رکورد که عددی بیرون از مرزهای برنامه داشت بازگردانده نشد")
        .arg(utils::showCount(count));
}

QString LoadBackupTools::outOfBoundsText(int count, const QStringList &named)
{
    QString text = QStringLiteral("رکوردهای بازگردانده‌نشده: ") + named.join(QStringLiteral("؛ "));
    if (count > named.size())
        text += QStringLiteral("؛ و %1 رکورد دیگر").arg(utils::showCount(count - named.size()));
    return text;
}

QString LoadBackupTools::partlyRestored(qint64 records)
{
    return QStringLiteral("%1 رکورد پیش از این خطا بازگردانده شد و اکنون بخشی از فایل پشتیبان در داده‌های برنامه است. "
                          "پس از رفع مشکل، بازگردانی را دوباره اجرا کنید تا کامل شود؛ رکوردهای بازگردانده‌شده تکراری نمی‌شوند.")
        .arg(utils::showCount(records));
}

QString LoadBackupTools::cutRestore(const QString &archive, qint64 records)
{
    const QString file = archive.isEmpty() ? QStringLiteral("فایل پشتیبان")
                                           : QStringLiteral("فایل پشتیبان «%1»").arg(BidiText::path(archive));
    const QString merged = records > 0
                               ? QStringLiteral("دست‌کم %1 رکورد از آن بازگردانده شده است و بقیه نه.").arg(utils::showCount(records))
                               : QStringLiteral("ممکن است بخشی از رکوردهای آن بازگردانده شده باشد.");
    return QStringLiteral("بازگردانی %1 نیمه‌کاره ماند: %2 "
                          "برای کامل شدن، همین فایل را دوباره بازگردانی کنید؛ رکوردهای بازگردانده‌شده تکراری نمی‌شوند.")
        .arg(file, merged);
}

std::map<std::string, LargeWrite::Kind> LoadBackupTools::largeWriteKinds()
{
    // The file read; none recorded when the records came from no file.
    const auto archiveOf = [](const LargeWrite::Intent &i) {
        return QString::fromStdString(LargeWrite::textArgument(i, "archive", true));
    };
    return {{kRestore,
             {[archiveOf](const LargeWrite::Intent &i) {
                  return QStringLiteral("بازگردانی فایل پشتیبان «%1»").arg(BidiText::path(archiveOf(i)));
              },
              // The archive is read again only when the person asks: they are told what
              // was merged and how to finish, once.
              [archiveOf](const LargeWrite::Intent &i) { return cutRestore(archiveOf(i), i.done); },
              [](const std::string &target) {
                  const std::string prefix = std::string(kRestore) + ":";
                  if (target.rfind(prefix, 0) != 0)
                      return QString();
                  const QString archive = QString::fromStdString(target.substr(prefix.size()));
                  const QString file = archive.isEmpty() ? QStringLiteral("فایل پشتیبان")
                                                         : QStringLiteral("فایل پشتیبان «%1»").arg(BidiText::path(archive));
                  return QStringLiteral("یادداشت بازگردانی %1 آسیب دیده بود و کنار گذاشته شد؛ ممکن است بخشی از رکوردهای آن "
                                        "بازگردانده شده باشد و بقیه نه. برای کامل کردن آن، در صفحه پشتیبان‌گیری همین فایل را "
                                        "دوباره بازگردانی کنید؛ رکوردهای بازگردانده‌شده تکراری نمی‌شوند.")
                      .arg(file);
              }}}};
}

QString LoadBackupTools::extractFileName(const QString &path)
{
    if (path.isEmpty())
        return QString();
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (p.endsWith(QLatin1Char('/')))
        p.chop(1);
    const qsizetype at = p.lastIndexOf(QLatin1Char('/'));
    return at < 0 ? p : p.mid(at + 1);
}
