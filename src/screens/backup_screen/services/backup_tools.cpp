#include "screens/backup_screen/services/backup_tools.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "constants/error_handler.h"
#include "constants/user_messages.h"
#include "models/server_models/db.h"
#include "screens/backup_screen/services/backup_json_stream.h"
#include "services/address.h"
#include "services/yurn_boxes.h"

#include "io/env.h"
#include "registry/yurn.h"

namespace {

const QString kSuccess = QStringLiteral("فایل پشتیبان با موفقیت ذخیره شد !");
const QString kNoFolder = QStringLiteral("مسیر ذخیره‌سازی انتخاب نشده است!");
const QString kCreateBackupError = BackupTools::collectErrorTitle;
const QString kCreateZipError = BackupTools::writeErrorTitle;
// The comment of an archive made on the backup screen: an exit backup's pruning leaves
// it alone even when it carries an exit backup's name.
constexpr const char *kScreenArchiveComment = "vemko-cafe backup made on the backup screen";
// The data entry's comment: this, then when its records were taken (BackupTools::takenAtOf).
constexpr QByteArrayView kTakenAtPrefix = "vemko-cafe records taken at ms ";

struct ZipError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

QString zipErrorText(zip_t *zip)
{
    return QString::fromLocal8Bit(zip_strerror(zip));
}

// The written archive made durable under its final name, as the store's own durable copy
// does: the file synced, renamed over the target, the folder synced. Until the rename
// the target (an earlier archive of the same name) is untouched; on a failure the
// written file is removed.
void commitDurably(const QString &written, const QString &target, const QString &folder)
{
    yurn::Env &env = yurn::Yurn::instance().env();
    const std::string from = QFile::encodeName(written).toStdString();
    try {
        std::unique_ptr<yurn::File> file = env.open(from, yurn::Env::Mode::ReadWrite);
        file->sync();
        file->close();
        env.renameFile(from, QFile::encodeName(target).toStdString());
    } catch (...) {
        QFile::remove(written);
        throw;
    }
    env.syncDirectory(QFile::encodeName(folder).toStdString());
}

// Adds every sub-folder and file under `root` as entries named "<prefix>/<relative>",
// folders before their contents, names in sorted order.
void addTree(zip_t *zip, const QString &root, const QString &prefix, const QString &relative = QString())
{
    const QDir dir(relative.isEmpty() ? root : QDir(root).filePath(relative));
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QFileInfo &info : entries) {
        const QString rel = relative.isEmpty() ? info.fileName() : relative + QLatin1Char('/') + info.fileName();
        const QByteArray name = (prefix + QLatin1Char('/') + rel).toUtf8();
        if (info.isDir()) {
            if (zip_dir_add(zip, (name + '/').constData(), ZIP_FL_ENC_UTF_8) < 0)
                throw ZipError("could not add folder " + name.toStdString() + ": " + zip_strerror(zip));
            addTree(zip, root, prefix, rel);
        } else {
            const QByteArray path = QFile::encodeName(info.absoluteFilePath());
            zip_source_t *src = zip_source_file(zip, path.constData(), 0, -1);
            if (!src)
                throw ZipError("could not read " + path.toStdString() + ": " + zip_strerror(zip));
            const zip_int64_t index = zip_file_add(zip, name.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            if (index < 0) {
                zip_source_free(src);
                throw ZipError("could not add " + name.toStdString() + ": " + zip_strerror(zip));
            }
            // Pictures are compressed already: stored as they are, they cost no time.
            static const QStringList packed = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                               QStringLiteral("webp"), QStringLiteral("gif")};
            if (packed.contains(info.suffix().toLower()))
                zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
            else
                zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
        }
    }
}

QString ensureFolder(const QString &path)
{
    if (!path.isEmpty())
        QDir().mkpath(path);
    return path;
}

qint64 micros(const DateTime &d) { return DateTimes::micros(d); }

// Every record of the box as it holds it: a record not read since the store was opened
// stays in its stored bytes, in the box and in the backup.
template <class R>
std::vector<BackupRecord<R>> allRecords(const yurn::Box<R> &box)
{
    std::vector<BackupRecord<R>> out;
    out.reserve(box.length());
    yurn::forEachHeld(box.raw(), [&](const yurn::Key &, const yurn::HeldValue &held) {
        if (held.isStored())
            out.emplace_back(held);
        else if (held.decoded && !held.decoded->isNull())
            out.emplace_back(std::shared_ptr<const R>(yurn::Box<R>::Traits::fromValue(*held.decoded)));
        return true;
    });
    return out;
}

// Keeps the records `keep` accepts; a record in stored bytes is decoded for the test only.
template <class R, class Keep>
void keepOnly(std::vector<BackupRecord<R>> &list, Keep keep)
{
    std::size_t read = 0;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const auto &r) {
                                  return !keep(*r.read());
                              }),
               list.end());
}

// The data entry, pulled by libzip while it writes the archive: its text deflated piece
// by piece on the stream's threads, handed to libzip as data compressed already (the
// text's size and CRC-32 told once it has all been read), so that libzip only copies it.
class DataSource {
public:
    DataSource(std::shared_ptr<const BackupSnapshot> snapshot, BackupTools::Progress progress)
        : m_snapshot(std::move(snapshot)), m_progress(std::move(progress))
    {
        zip_error_init(&m_error);
    }
    ~DataSource() { zip_error_fini(&m_error); }

    // The first failure of the text itself (not of the archive), or empty.
    const std::string &textError() const { return m_textError; }
    // The same for the person, naming the record that could not be written; or empty.
    const QString &textTold() const { return m_textTold; }

    static zip_int64_t call(void *state, void *data, zip_uint64_t length, zip_source_cmd_t command)
    {
        return static_cast<DataSource *>(state)->handle(data, length, command);
    }

private:
    zip_int64_t handle(void *data, zip_uint64_t length, zip_source_cmd_t command)
    {
        switch (command) {
        case ZIP_SOURCE_OPEN:
            m_stream = std::make_unique<BackupJsonStream>(m_snapshot, 0, BackupJsonStream::Form::deflated);
            m_piece.clear();
            m_at = 0;
            m_ended = m_finished = false;
            m_compressedSize = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            try {
                while (m_at == m_piece.size()) {
                    m_at = 0;
                    if (m_ended) {
                        m_piece.clear();
                        m_finished = true;
                        return 0;
                    }
                    if (!m_stream->next(m_piece)) {
                        m_piece = BackupJsonStream::finalBlock();
                        m_ended = true;
                        continue;
                    }
                    if (m_progress)
                        m_progress(qint64(m_stream->recordsDone()), qint64(m_stream->recordCount()));
                }
            } catch (const BackupJsonStream::UnwritableRecord &e) {
                m_textError = e.what();
                m_textTold = e.told();
                zip_error_set(&m_error, ZIP_ER_INTERNAL, 0);
                return -1;
            } catch (const std::exception &e) {
                m_textError = e.what();
                zip_error_set(&m_error, ZIP_ER_INTERNAL, 0);
                return -1;
            }
            const std::size_t n = std::min<std::size_t>(length, m_piece.size() - m_at);
            std::memcpy(data, m_piece.data() + m_at, n);
            m_at += n;
            m_compressedSize += n;
            return zip_int64_t(n);
        }
        case ZIP_SOURCE_CLOSE:
            if (m_finished) {
                m_textSize = m_stream->textSize();
                m_textCrc = m_stream->textCrc();
            }
            m_stream.reset();
            m_piece = std::string();
            return 0;
        case ZIP_SOURCE_STAT: {
            auto *st = static_cast<zip_stat_t *>(data);
            zip_stat_init(st);
            st->mtime = time(nullptr);
            st->comp_method = ZIP_CM_DEFLATE;
            st->valid |= ZIP_STAT_MTIME | ZIP_STAT_COMP_METHOD;
            if (m_finished) {
                // Asked again once the data was copied: what the entry's headers tell.
                st->size = m_stream ? m_stream->textSize() : m_textSize;
                st->crc = m_stream ? m_stream->textCrc() : m_textCrc;
                st->comp_size = m_compressedSize;
                st->valid |= ZIP_STAT_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_SIZE;
            }
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&m_error, data, length);
        case ZIP_SOURCE_FREE:
            delete this;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&m_error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    std::shared_ptr<const BackupSnapshot> m_snapshot;
    BackupTools::Progress m_progress;
    std::unique_ptr<BackupJsonStream> m_stream;
    std::string m_piece;
    std::size_t m_at = 0;
    bool m_ended = false;    // the last block is in m_piece
    bool m_finished = false; // every byte was read
    std::uint64_t m_compressedSize = 0;
    std::uint64_t m_textSize = 0;
    std::uint32_t m_textCrc = 0;
    std::string m_textError;
    QString m_textTold;
    zip_error_t m_error;
};

} // namespace

BackupSnapshot BackupTools::snapshot(const BackupFilterOptions &o)
{
    BackupSnapshot db;
    // Taken before the first box is read: a change stored while the boxes are read counts
    // as after the backup.
    db.takenAt = DateTimes::micros(DateTimes::now()) / 1000;
    // What the store's records are at this moment, for the archive's mark.
    try {
        db.marksFolder = StoreMarks::folder();
        db.state = StoreMarks::readState();
        db.whole = o.includeOrders && o.includeBills && o.includeWares && !(o.useDateFilter && o.fromDate)
                   && !(o.useCategoryFilter && !o.wareCategories.isEmpty());
    } catch (const std::exception &) {
        db.state.reset(); // an archive without a mark: its restore goes by the dates
    }
    if (o.includeOrders)
        db.orders = allRecords(YurnBoxes::getOrders());
    if (o.includeBills)
        db.bills = allRecords(YurnBoxes::getBills());
    if (o.includeItems)
        db.items = allRecords(YurnBoxes::getItem());
    if (o.includeWares)
        db.wares = allRecords(YurnBoxes::getRawWare());
    if (o.includeCustomers) {
        // A backup never carries a credential.
        for (const auto &u : allRecords(YurnBoxes::getCustomers()))
            db.customers.emplace_back(std::make_shared<const User>(u.read()->withoutCredential()));
    }
    if (o.includeNotes)
        db.notes = allRecords(YurnBoxes::getNotes());
    if (o.includeExpenses)
        db.expenses = allRecords(YurnBoxes::getExpenses());

    if (o.useCategoryFilter) {
        if (o.includeItems && !o.itemCategories.isEmpty())
            keepOnly(db.items, [&](const Item &i) { return o.itemCategories.contains(i.category); });
        if (o.includeWares && !o.wareCategories.isEmpty())
            keepOnly(db.wares, [&](const RawWare &w) { return o.wareCategories.contains(w.category); });
    }
    if (o.useDateFilter && o.fromDate) {
        const qint64 start = QDateTime(o.fromDate->toLocalTime().date(), QTime(0, 0), Qt::LocalTime)
                                 .toMSecsSinceEpoch() * 1000;
        auto atOrAfter = [start](const DateTime &d) { return micros(d) >= start; };
        keepOnly(db.items, [&](const Item &r) { return atOrAfter(r.modifiedDate) || atOrAfter(r.createDate); });
        keepOnly(db.wares, [&](const RawWare &r) { return atOrAfter(r.modifiedDate) || atOrAfter(r.createDate); });
        keepOnly(db.customers, [&](const User &r) { return atOrAfter(r.modifiedDate) || atOrAfter(r.createDate); });
        keepOnly(db.orders, [&](const Order &r) { return atOrAfter(r.modifiedDate) || atOrAfter(r.orderDate); });
        keepOnly(db.bills, [&](const Bill &r) { return r.modifiedDate && atOrAfter(*r.modifiedDate); });
        keepOnly(db.notes, [&](const Note &r) { return atOrAfter(r.registrationDate); });
        keepOnly(db.expenses, [&](const Payment &r) { return atOrAfter(r.deliveryDate); });
    }
    return db;
}

DB BackupTools::collect(const BackupFilterOptions &o) { return snapshot(o).toContainer(); }

void BackupFilterOptions::toggleSelectAll(bool value)
{
    includeItems = includeWares = includeBills = includeOrders = value;
    includeCustomers = includeNotes = includeExpenses = value;
}

QByteArray BackupTools::takenAtComment(qint64 ms, const QByteArray &mark)
{
    return kTakenAtPrefix.toByteArray() + QByteArray::number(ms) + (mark.isEmpty() ? QByteArray() : " " + mark);
}

std::optional<StoreMarks::ArchiveMark> BackupTools::markOf(QByteArrayView comment)
{
    if (!takenAtOf(comment))
        return std::nullopt;
    const qsizetype space = comment.indexOf(' ', kTakenAtPrefix.size());
    return space < 0 ? std::nullopt : StoreMarks::fromText(comment.sliced(space + 1));
}

std::optional<qint64> BackupTools::takenAtOf(QByteArrayView comment)
{
    if (!comment.startsWith(kTakenAtPrefix))
        return std::nullopt;
    QByteArrayView digits = comment.sliced(kTakenAtPrefix.size());
    if (const qsizetype space = digits.indexOf(' '); space >= 0)
        digits = digits.first(space);
    bool ok = false;
    const qint64 ms = digits.toLongLong(&ok);
    if (!ok || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return ms;
}

BackupTools::BackupTools(bool quickBackup, std::optional<QString> backupFileName, bool appendDateTime,
                         const QDateTime &now)
    : m_quickBackup(quickBackup), m_backupFileName(std::move(backupFileName)), m_appendDateTime(appendDateTime),
      m_dateStamp(dateStampOf(now))
{
}

BackupTools BackupTools::exitBackup(const QDateTime &now)
{
    BackupTools tools(true, QString::fromLatin1(defaultFileName), true, now);
    tools.m_exit = true;
    return tools;
}

QString BackupTools::dateStampOf(const QDateTime &moment)
{
    // Hours 00 to 23, so names sort by time across midnight.
    return moment.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

QString BackupTools::zipFileName() const
{
    QString name = m_backupFileName.value_or(QString::fromLatin1(defaultFileName));
    if (m_appendDateTime)
        name += QLatin1Char('-') + m_dateStamp;
    name += m_quickBackup ? QStringLiteral("-database.vcqsv") : QStringLiteral("-full.vcqsv");
    return name;
}

void BackupTools::setImageFolders(const QString &itemsFolder, const QString &customersFolder)
{
    m_itemsFolder = itemsFolder;
    m_customersFolder = customersFolder;
}

std::optional<QString> BackupTools::folderFor(const std::optional<QString> &stored)
{
    if (stored && !stored->isEmpty())
        return stored;
    if (std::optional<QString> made = Address::backupDirectory())
        return made;
    return Address::backupDirectoryPath();
}

std::optional<QString> BackupTools::createBackup(QObject *context, const std::optional<QString> &folder,
                                                const std::optional<BackupFilterOptions> &filterOptions)
{
    std::shared_ptr<const BackupSnapshot> records;
    try {
        records = std::make_shared<const BackupSnapshot>(snapshot(filterOptions.value_or(BackupFilterOptions{})));
    } catch (const std::exception &e) {
        ErrorHandler::errorManger(context, e, {.showSnackbar = true, .title = kCreateBackupError});
        return std::nullopt;
    }
    if (!folder || folder->isEmpty()) {
        UserMessages::showSnack(context, kNoFolder, SnackType::warning);
        return std::nullopt;
    }
    prepareImageFolders();
    return createZipFile(records, context, *folder);
}

std::optional<QString> BackupTools::createZipFile(const QByteArray &json, QObject *context, const QString &folder)
{
    return report(writeArchive(json, folder), context);
}

std::optional<QString> BackupTools::createZipFile(std::shared_ptr<const BackupSnapshot> records, QObject *context,
                                                  const QString &folder)
{
    return report(writeArchive(std::move(records), folder), context);
}

std::optional<QString> BackupTools::report(const ArchiveResult &result, QObject *context)
{
    if (!result.path) {
        ErrorOptions options{.showSnackbar = true, .title = result.textFailed ? kCreateBackupError : kCreateZipError};
        if (!result.reason.isEmpty())
            options.reason = result.reason;
        ErrorHandler::errorManger(context, result.error, options);
        return std::nullopt;
    }
    if (!result.markError.isEmpty())
        ErrorHandler::errorManger(context, result.markError, {.title = markErrorTitle});
    UserMessages::showSnack(context, kSuccess, SnackType::success);
    return result.path;
}

BackupTools::ArchiveResult BackupTools::writeArchive(const QByteArray &json, const QString &folder,
                                                     const Progress &progress) const
{
    return writeArchive(folder, progress, [&json](zip_t *zip) -> zip_source_t * {
        // The data is copied into the source, so it outlives this call's buffer.
        zip_source_t *data = zip_source_buffer_create(nullptr, 0, 0, nullptr);
        if (!data)
            throw ZipError("out of memory");
        if (zip_source_begin_write(data) < 0 || zip_source_write(data, json.constData(), json.size()) < 0
            || zip_source_commit_write(data) < 0) {
            zip_source_free(data);
            throw ZipError("could not buffer the data entry");
        }
        (void)zip;
        return data;
    }, nullptr, std::nullopt);
}

BackupTools::ArchiveResult BackupTools::writeArchive(std::shared_ptr<const BackupSnapshot> records,
                                                     const QString &folder, const Progress &progress) const
{
    // Data only: the entry's text is all the work, so its records measure the progress.
    const bool textProgress = m_quickBackup && progress;
    DataSource *source = nullptr;
    QString told; // the record the text could not be written for, as the person is told
    // The store records the archive's mark before the archive is written; a store that
    // cannot record it gets an archive without one (its restore then goes by the dates).
    QByteArray mark;
    QString markError;
    if (records && records->state && records->takenAt) {
        try {
            StoreMarks::ArchiveMark recorded = StoreMarks::record(*records->state, records->marksFolder);
            recorded.whole = records->whole;
            mark = StoreMarks::text(recorded);
        } catch (const std::exception &e) {
            markError = QString::fromUtf8(e.what());
        }
    }
    const std::optional<QByteArray> comment =
        records && records->takenAt ? std::optional<QByteArray>(takenAtComment(*records->takenAt, mark)) : std::nullopt;
    ArchiveResult result = writeArchive(folder, textProgress ? Progress() : progress, [&](zip_t *zip) -> zip_source_t * {
        source = new DataSource(std::move(records), textProgress ? progress : Progress());
        zip_source_t *data = zip_source_function(zip, &DataSource::call, source);
        if (!data) {
            delete source;
            source = nullptr;
            throw ZipError(std::string("could not make the data entry: ") + zip_strerror(zip));
        }
        return data;
    }, [&source, &told]() -> std::string {
        if (!source)
            return std::string();
        told = source->textTold();
        return source->textError();
    }, comment);
    result.reason = told;
    result.markError = markError;
    return result;
}

BackupTools::ArchiveResult BackupTools::writeArchive(const QString &folder, const Progress &progress,
                                                     const std::function<zip_source_t *(zip_t *)> &makeData,
                                                     const std::function<std::string()> &textError,
                                                     const std::optional<QByteArray> &comment) const
{
    ArchiveResult result;
    const QString path = folder + QLatin1Char('/') + zipFileName();
    const QString written = path + QLatin1String(writingSuffix);
    removeLeftovers(folder);
    zip_t *zip = nullptr;
    try {
        if (!m_quickBackup) {
            if (m_itemsFolder.isEmpty() || m_customersFolder.isEmpty())
                throw ZipError("the image folders of a full backup are not known");
            ensureFolder(m_itemsFolder);
            ensureFolder(m_customersFolder);
        }
        int code = 0;
        // libzip writes the archive into a temporary file of its own beside `written` and
        // renames it to `written` in zip_close, only once everything was written; the
        // archive then takes the target's name only once it is on the disk for good.
        zip = zip_open(QFile::encodeName(written).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        if (!zip) {
            zip_error_t error;
            zip_error_init_with_code(&error, code);
            const std::string text = zip_error_strerror(&error);
            zip_error_fini(&error);
            throw ZipError("could not create " + path.toStdString() + ": " + text);
        }
        if (!m_exit)
            zip_set_archive_comment(zip, kScreenArchiveComment, zip_uint16_t(std::strlen(kScreenArchiveComment)));
        if (!m_quickBackup) {
            addTree(zip, m_itemsFolder, QStringLiteral("items"));
            addTree(zip, m_customersFolder, QStringLiteral("customers"));
        }
        zip_source_t *data = makeData(zip);
        const zip_int64_t dataIndex = zip_file_add(zip, dataEntryName, data, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (dataIndex < 0) {
            zip_source_free(data);
            throw ZipError(std::string("could not add the data entry: ") + zip_strerror(zip));
        }
        if (comment) {
            if (zip_file_set_comment(zip, zip_uint64_t(dataIndex), comment->constData(), zip_uint16_t(comment->size()), 0) < 0)
                throw ZipError(std::string("could not mark when the records were taken: ") + zip_strerror(zip));
        }
        // The fastest deflate level: the data text is large and repetitive, so it still
        // shrinks several times over (the records' entry comes deflated already and is
        // copied as it is).
        zip_set_file_compression(zip, zip_uint64_t(dataIndex), ZIP_CM_DEFLATE, 1);
        if (progress) {
            // libzip reads and compresses every entry while closing: report its share.
            zip_register_progress_callback_with_state(
                zip, 0.01,
                [](zip_t *, double share, void *state) {
                    (*static_cast<const Progress *>(state))(qint64(share * 1000), 1000);
                },
                nullptr, const_cast<Progress *>(&progress));
        }
        if (m_beforeFinish)
            m_beforeFinish();
        if (zip_close(zip) < 0) {
            const std::string text = textError ? textError() : std::string();
            if (!text.empty()) {
                result.textFailed = true;
                throw ZipError(text);
            }
            throw ZipError("could not write " + path.toStdString() + ": " + zipErrorText(zip).toStdString());
        }
        zip = nullptr;
        commitDurably(written, path, folder);
    } catch (const std::exception &e) {
        if (zip)
            zip_discard(zip);
        result.error = QString::fromUtf8(e.what());
        return result;
    }
    result.path = path;
    return result;
}

bool BackupTools::isLeftoverName(const QString &fileName)
{
    // Only the names this writer gives its temporary files: an archive's own name (a stem,
    // "-database.vcqsv" or "-full.vcqsv") with ".part", or with ".part" and the six letters
    // or digits libzip adds to the file it writes first. A file a person keeps beside the
    // archives ("….vcqsv.backup", "….vcqsv.copy01") is never one of them.
    static const QRegularExpression pattern(
        QStringLiteral("^.+-(database|full)\\.vcqsv\\.part(\\.[0-9A-Za-z]{6})?$"));
    return pattern.match(fileName).hasMatch();
}

int BackupTools::removeLeftovers(const QString &folder, const QDateTime &now)
{
    const QDir dir(folder);
    const QDateTime moment = now.isValid() ? now : QDateTime::currentDateTime();
    int removed = 0;
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!isLeftoverName(info.fileName()) || info.isSymLink())
            continue;
        // One still growing belongs to a run that is not over.
        if (info.lastModified().secsTo(moment) < leftoverAgeSeconds)
            continue;
        if (QFile::remove(info.filePath()))
            ++removed;
    }
    return removed;
}

bool BackupTools::isExitBackupName(const QString &fileName)
{
    static const QRegularExpression pattern(QStringLiteral("^") + QRegularExpression::escape(QLatin1String(defaultFileName))
                                            + QStringLiteral("-\\d{8}-\\d{6}-database\\.vcqsv$"));
    return pattern.match(fileName).hasMatch();
}

bool BackupTools::madeOnScreen(const QString &path)
{
    int code = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!zip)
        return false;
    int length = 0;
    const char *comment = zip_get_archive_comment(zip, &length, ZIP_FL_ENC_RAW);
    const bool made = comment && std::string_view(comment, std::size_t(std::max(length, 0))) == kScreenArchiveComment;
    zip_discard(zip);
    return made;
}

int BackupTools::pruneExitBackups(const QString &folder, int keep, const QString &written, const QDateTime &now)
{
    const QDir dir(folder);
    const QString spared = written.isEmpty() ? QString() : QFileInfo(written).canonicalFilePath();
    // A stamp later than now was written under a clock that was ahead, or before the clock
    // fell behind: it is older than every archive written since, whatever it says.
    const QString nowStamp = dateStampOf(now.isValid() ? now : QDateTime::currentDateTime());
    QStringList stale;
    QStringList names;
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (!isExitBackupName(name) || madeOnScreen(dir.filePath(name)))
            continue;
        if (stampOf(name) > nowStamp)
            stale << name;
        else
            names << name;
    }
    // The oldest first: the stale ones by their stamps, then the others by theirs.
    names = stale + names;
    int removed = 0;
    for (qsizetype i = 0; i + keep < names.size(); ++i) {
        const QString path = dir.filePath(names[i]);
        if (!spared.isEmpty() && QFileInfo(path).canonicalFilePath() == spared)
            continue;
        if (QFile::remove(path))
            ++removed;
    }
    return removed;
}

QString BackupTools::stampOf(const QString &exitBackupName)
{
    // "vemko-cafe-" is followed by "yyyyMMdd-HHmmss".
    return exitBackupName.mid(qsizetype(std::strlen(defaultFileName)) + 1, 15);
}

std::optional<QString> BackupTools::nameError(const QString &name)
{
    static const QString forbidden = QStringLiteral("/\\<>:\"|?*");
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c == QChar(0x7f) || forbidden.contains(c))
            return QStringLiteral("نام فایل نمی‌تواند این نویسه‌ها را داشته باشد: / \\ < > : \" | ? *");
    }
    const QString trimmed = name.trimmed();
    if (trimmed == QLatin1String(".") || trimmed == QLatin1String(".."))
        return QStringLiteral("این نام برای فایل پذیرفته نیست");
    if (name.toUtf8().size() > 200)
        return QStringLiteral("نام فایل بیش از اندازه بلند است");
    return std::nullopt;
}

void BackupTools::prepareImageFolders()
{
    if (!m_quickBackup && (m_itemsFolder.isEmpty() || m_customersFolder.isEmpty()))
        setImageFolders(Address::itemsDirectory().value_or(QString()), Address::customersDirectory().value_or(QString()));
}
