#include "screens/backup_screen/services/load_backup_tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <zip.h>

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "constants/error_handler.h"
#include "constants/user_messages.h"
#include "constants/utils.h"
#include "providers/app_providers.h"
#include "screens/backup_screen/services/backup_json_reader.h"
#include "providers/ware_provider.h"
#include "services/address.h"
#include "services/yurn_boxes.h"
#include "services/zip_entry_guard.h"

namespace {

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

struct PullFailure {};

// The container of a well-formed backup file read as a stream, or none on any failure.
std::optional<DB> readStreamed(const QString &path, bool archive, const BackupReadLimits &limits)
{
    qint64 total = 0;
    try {
        if (archive) {
            QString detail;
            ZipHandle zip = openArchive(path, detail);
            if (!zip)
                return std::nullopt;
            const zip_int64_t found = dataEntryIndex(zip.get());
            if (found < 0)
                return std::nullopt;
            ZipFileHandle file(zip_fopen_index(zip.get(), zip_uint64_t(found), 0));
            if (!file)
                return std::nullopt;
            return BackupJsonReader::read([&](char *buffer, qint64 size) -> qint64 {
                const zip_int64_t n = zip_fread(file.get(), buffer, zip_uint64_t(size));
                if (n < 0 || (total += n) > limits.maxStreamedData)
                    throw PullFailure();
                return n;
            });
        }
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly) || f.size() > limits.maxStreamedData)
            return std::nullopt;
        return BackupJsonReader::read([&](char *buffer, qint64 size) -> qint64 {
            const qint64 n = f.read(buffer, size);
            if (n < 0 || (total += n) > limits.maxStreamedData)
                throw PullFailure();
            return n;
        });
    } catch (...) {
        return std::nullopt;
    }
}

template <class R>
QString idOf(const R &r);
template <>
QString idOf(const RawWare &r) { return r.wareId; }
template <>
QString idOf(const Item &r) { return r.itemId; }
template <>
QString idOf(const User &r) { return r.userId; }
template <>
QString idOf(const Bill &r) { return r.billId; }
template <>
QString idOf(const Order &r) { return r.orderId; }
template <>
QString idOf(const Note &r) { return r.noteId.value_or(QString()); }
template <>
QString idOf(const Payment &r) { return r.paymentId; }

// One write for the whole list.
template <class R>
void putBatch(yurn::Box<R> box, const QList<R> &records, LoadBackupTools::RestoreReport &report)
{
    std::vector<std::pair<yurn::Key, std::shared_ptr<R>>> entries;
    entries.reserve(records.size());
    for (const R &r : records) {
        const QByteArray id = idOf(r).toUtf8();
        if (id.isEmpty() || id.size() > 255) {
            ++report.skippedRecords;
            continue;
        }
        entries.emplace_back(yurn::Key(id.toStdString()), std::make_shared<R>(r));
    }
    if (entries.empty())
        return;
    box.putAll(entries);
    report.records += int(entries.size());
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

LoadBackupTools::ReadResult LoadBackupTools::read(const QString &path, const Limits &limits)
{
    ReadResult result;
    auto fail = [&](const QString &error, const QString &detail = QString()) {
        result.db.reset();
        result.error = error;
        result.detail = detail.isEmpty() ? error : error + QStringLiteral(": ") + detail;
        return result;
    };
    FileKind kind = kindOf(path);
    if (kind == FileKind::unknown)
        return fail(unknownFormat, path);
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return fail(unreadableFile, path);
    const bool zipBytes = startsWithZipSignature(path);
    if (kind == FileKind::archive && !zipBytes)
        return fail(notAnArchive, path);
    // A data file named like the JSON kind that is really an archive is read as one.
    if (kind == FileKind::json && zipBytes)
        kind = FileKind::archive;
    result.isArchive = kind == FileKind::archive;

    // The usual case, streamed; anything unusual is read again below, the thorough way,
    // which tells what is wrong.
    if (std::optional<DB> db = readStreamed(path, kind == FileKind::archive, limits)) {
        result.db = std::move(db);
        return result;
    }

    QByteArray bytes;
    if (kind == FileKind::archive) {
        QString detail;
        ZipHandle zip = openArchive(path, detail);
        if (!zip)
            return fail(damagedArchive, detail);
        const zip_int64_t found = dataEntryIndex(zip.get());
        if (found < 0)
            return fail(dataEntryMissing);
        ZipFileHandle file(zip_fopen_index(zip.get(), zip_uint64_t(found), 0));
        if (!file)
            return fail(damagedArchive, QString::fromLocal8Bit(zip_strerror(zip.get())));
        char buffer[kChunk];
        for (;;) {
            const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
            if (n < 0)
                return fail(damagedArchive, QString::fromLocal8Bit(zip_file_strerror(file.get())));
            if (n == 0)
                break;
            if (bytes.size() + n > limits.maxData)
                return fail(tooLarge);
            bytes.append(buffer, qsizetype(n));
        }
    } else {
        if (info.size() > limits.maxData)
            return fail(tooLarge);
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return fail(unreadableFile, f.errorString());
        bytes = f.readAll();
        if (f.error() != QFileDevice::NoError)
            return fail(unreadableFile, f.errorString());
    }
    try {
        result.db = DB::fromJson(QString::fromUtf8(bytes));
    } catch (const std::exception &e) {
        return fail(notAContainer, QString::fromUtf8(e.what()));
    }
    return result;
}

std::optional<DB> LoadBackupTools::readBackupFile(QObject *context, const QString &path)
{
    ReadResult r = read(path);
    if (!r.db) {
        ErrorHandler::errorManger(context, r.detail,
                                  {.route = kReadRoute, .showSnackbar = true, .title = readErrorTitle});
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
            customer.image = repointed(customer.image, customersImageFolder);
    }
}

LoadBackupTools::RestoreReport LoadBackupTools::mergeRecords(const DB &db)
{
    RestoreReport report;
    putBatch(YurnBoxes::getRawWare(), db.wares, report);
    putBatch(YurnBoxes::getItem(), db.items, report);
    if (db.customers)
        putBatch(YurnBoxes::getCustomers(), *db.customers, report);
    putBatch(YurnBoxes::getBills(), db.bills, report);
    putBatch(YurnBoxes::getOrders(), db.orders, report);
    if (db.notes)
        putBatch(YurnBoxes::getNotes(), *db.notes, report);
    if (db.expenses)
        putBatch(YurnBoxes::getExpenses(), *db.expenses, report);
    report.ok = true;
    return report;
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
    return finishRestore(context, std::move(db), std::move(images));
}

LoadBackupTools::RestoreReport LoadBackupTools::finishRestore(QObject *context, DB db, UnpackReport images)
{
    RestoreReport report;
    try {
        if (images.error)
            throw std::runtime_error(images.error->toStdString());
        const auto itemsImage = Address::itemsImage();
        const auto customersImage = Address::customersImage();
        if (!itemsImage || !customersImage)
            throw std::runtime_error("the image folders cannot be made");
        repointImages(db, *itemsImage, *customersImage);
        report = mergeRecords(db);
        report.images = std::move(images);
        AppProviders::ware().loadCategories();
    } catch (const std::exception &e) {
        report.ok = false;
        report.images = std::move(images);
        report.error = QString::fromUtf8(e.what());
        ErrorHandler::errorManger(context, e, {.route = kRestoreRoute, .showSnackbar = true, .title = restoreErrorTitle});
        return report;
    }
    if (report.images.skipped > 0)
        UserMessages::showSnack(context, restoredWithSkips(report.images.skipped), SnackType::warning);
    else
        UserMessages::showSnack(context, restoreSuccess, SnackType::success);
    return report;
}

QString LoadBackupTools::restoredWithSkips(int count)
{
    return QStringLiteral("فایل بکاپ بارگیری شد، اما %1 فایل ناامن، بیش از اندازه بزرگ یا غیرتصویری در آرشیو نادیده گرفته شد")
        .arg(utils::toPersianDigits(QString::number(count)));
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
