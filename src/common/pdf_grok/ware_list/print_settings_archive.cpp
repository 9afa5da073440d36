/*
 * Packs a settings record and the pictures it points to into one zip, and turns such a zip back
 * into settings whose pictures lie in a local folder. Export adds the picture entries first and
 * collects a map from setting key to entry name, which goes into the JSON as "_imageFiles"; import
 * reads the JSON first and follows that map back to the entries. Both directions go by the same
 * key list, so a further picture setting has to be known to imageKeys, pathOf and setPath alike to
 * survive the round trip.
 */
#include "common/pdf_grok/ware_list/print_settings_archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>
#include <zip.h>

#include "common/pdf/pdf_api.h"
#include "models/json_guard.h"
#include "services/zip_entry_guard.h"

namespace {

// Discarding closes the archive without writing, so an export that throws halfway drops its
// pending changes. After a successful zip_close the handle must be released, or it would be freed
// twice.
struct ZipCloser {
    void operator()(zip_t *z) const { if (z) zip_discard(z); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;
struct FileCloser {
    void operator()(zip_file_t *f) const { if (f) zip_fclose(f); }
};

// The last part of a path, with backslashes counted as separators on every platform:
// "images\a/b.png" gives "b.png". A trailing slash, "." and ".." give none. The result holds no
// slash of either kind, so import can append it to a folder without leaving that folder.
std::optional<QString> baseName(const QString &path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString last = p.section(QLatin1Char('/'), -1);
    if (last.isEmpty() || last == QLatin1String(".") || last == QLatin1String("..")) return std::nullopt;
    return last;
}

// The entry's bytes; none when it is larger than `limit`, inflates beyond `maxRatio`
// times its packed size (0: any) or cannot be read.
std::optional<QByteArray> readEntry(zip_t *zip, zip_uint64_t index, qint64 limit, qint64 maxRatio = 0)
{
    zip_stat_t st;
    zip_stat_init(&st);
    // The stated size is checked before anything is inflated; an entry that states no size is
    // refused.
    if (zip_stat_index(zip, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || qint64(st.size) > limit
        || ZipEntryGuard::inflatesTooFar(st, maxRatio))
        return std::nullopt;
    std::unique_ptr<zip_file_t, FileCloser> f(zip_fopen_index(zip, index, 0));
    if (!f) return std::nullopt;
    // The read has its own cap, because the stated size is only the archive's claim.
    return ZipEntryGuard::readCapped(f.get(), ZipEntryGuard::inflatedCap(st, limit, maxRatio));
}

// Compares whole names exactly, case included; of duplicate names the first entry wins.
std::optional<zip_uint64_t> findEntry(zip_t *zip, const QString &name)
{
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *raw = zip_get_name(zip, zip_uint64_t(i), 0);
        if (raw && QString::fromUtf8(raw) == name) return zip_uint64_t(i);
    }
    return std::nullopt;
}

} // namespace

const QStringList &PrintSettingsArchive::imageKeys()
{
    static const QStringList keys{QStringLiteral("backgroundImagePath"), QStringLiteral("watermarkImagePath"),
                                  QStringLiteral("headerImagePath"), QStringLiteral("coverPagePath")};
    return keys;
}

static std::optional<QString> pathOf(const PrintSettingsFields &s, const QString &key)
{
    if (key == QLatin1String("backgroundImagePath")) return s.backgroundImagePath;
    if (key == QLatin1String("watermarkImagePath")) return s.watermarkImagePath;
    if (key == QLatin1String("headerImagePath")) return s.headerImagePath;
    if (key == QLatin1String("coverPagePath")) return s.coverPagePath;
    return std::nullopt;
}

// The counterpart of pathOf, with the same keys; an unknown key changes nothing.
static void setPath(PrintSettingsFields &s, const QString &key, const QString &path)
{
    if (key == QLatin1String("backgroundImagePath")) s.backgroundImagePath = path;
    else if (key == QLatin1String("watermarkImagePath")) s.watermarkImagePath = path;
    else if (key == QLatin1String("headerImagePath")) s.headerImagePath = path;
    else if (key == QLatin1String("coverPagePath")) s.coverPagePath = path;
}

void PrintSettingsArchive::exportTo(const PrintSettingsFields &settings, const QString &zipPath)
{
    QTemporaryDir work;
    if (!work.isValid()) throw Error(QStringLiteral("پوشه موقت ساخته نشد"));
    // The archive is built here and copied to `zipPath` as finished bytes, so a failure while
    // packing leaves an existing file there untouched.
    const QString tmp = work.filePath(archiveName);
    int code = 0;
    zip_t *raw = zip_open(QFile::encodeName(tmp).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!raw) throw Error(QStringLiteral("فایل زیپ ساخته نشد"));
    ZipHandle zip(raw);

    std::vector<std::unique_ptr<QByteArray>> keep; // libzip reads the buffers at close
    auto add = [&](const QString &name, QByteArray bytes) {
        keep.push_back(std::make_unique<QByteArray>(std::move(bytes)));
        // The final 0 leaves the bytes owned by `keep`; libzip only borrows them until the close.
        zip_source_t *src = zip_source_buffer(zip.get(), keep.back()->constData(), zip_uint64_t(keep.back()->size()), 0);
        if (!src || zip_file_add(zip.get(), name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            // libzip takes over the source only when the add succeeds; after a failed add it is
            // still ours to free.
            if (src) zip_source_free(src);
            throw Error(QStringLiteral("افزودن «%1» به فایل زیپ ممکن نشد").arg(name));
        }
    };

    JsonMap files = JsonMap::object();
    for (const QString &key : imageKeys()) {
        const std::optional<QString> path = pathOf(settings, key);
        // A setting without a file on disk is skipped, not an error, and its path still travels in
        // the JSON. A file that exists but can't be opened ends the export.
        if (!path || path->isEmpty() || !QFileInfo(*path).isFile()) continue;
        const std::optional<QString> base = baseName(*path);
        if (!base) continue;
        QFile f(*path);
        if (!f.open(QIODevice::ReadOnly)) throw Error(QStringLiteral("فایل «%1» خوانده نشد").arg(*path));
        // The key in front keeps two settings apart when their files share a name: /a/logo.png and
        // /b/logo.png become "images/headerImagePath_logo.png" and
        // "images/coverPagePath_logo.png".
        const QString entry = QStringLiteral("images/") + key + QLatin1Char('_') + *base;
        add(entry, f.readAll());
        files[key.toStdString()] = entry.toStdString();
    }
    PrintSettings record;
    // Only the fields part is assigned; whatever else a PrintSettings holds keeps its default.
    static_cast<PrintSettingsFields &>(record) = settings;
    JsonMap json = record.toJson();
    json["_imageFiles"] = files;
    // The JSON goes in last because the map is complete only after the loop.
    add(jsonEntry, QByteArray::fromStdString(json.dump()));
    // zip_close frees the handle only on success. On failure the handle is still valid and
    // ZipCloser discards it; on success the release below stops a second free.
    if (zip_close(zip.get()) != 0) throw Error(QStringLiteral("فایل زیپ نوشته نشد"));
    zip.release();

    QFile done(tmp);
    if (!done.open(QIODevice::ReadOnly)) throw Error(QStringLiteral("فایل زیپ خوانده نشد"));
    try {
        PdfApi::writeFile(zipPath, done.readAll());
    } catch (const std::exception &e) {
        throw Error(QString::fromStdString(e.what()));
    }
}

PrintSettingsFields PrintSettingsArchive::importFrom(const QString &zipPath, const QString &imagesFolder, qint64 nowMs)
{
    int code = 0;
    zip_t *raw = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &code);
    if (!raw) throw Error(invalidArchiveText());
    ZipHandle zip(raw);

    const std::optional<zip_uint64_t> jsonIndex = findEntry(zip.get(), jsonEntry);
    if (!jsonIndex) throw Error(invalidArchiveText());
    // The JSON has a tighter size limit than the pictures, and no ratio is passed, so its
    // compression isn't restricted.
    const std::optional<QByteArray> jsonBytes = readEntry(zip.get(), *jsonIndex, maxJsonBytes);
    if (!jsonBytes) throw Error(invalidArchiveText());

    PrintSettingsFields result;
    JsonMap files;
    try {
        const JsonMap json = JsonGuard::parse(std::string_view(jsonBytes->constData(), std::size_t(jsonBytes->size())));
        if (!json.is_object()) throw Error(invalidArchiveText());
        result = PrintSettings::fromJson(json).fields();
        // The map is optional: without it, or with null, the settings come back with the paths the
        // JSON carried. Any other value that isn't an object makes the archive invalid.
        if (json.contains("_imageFiles") && !json["_imageFiles"].is_null()) {
            files = json["_imageFiles"];
            if (!files.is_object()) throw Error(invalidArchiveText());
        }
    } catch (const Error &) {
        // Error is a std::exception too, so it has to be caught ahead of the general handler to
        // pass through unchanged.
        throw;
    } catch (const JsonGuard::LimitError &e) {
        // A broken limit keeps its own reason for the user; other parse failures get the general
        // text.
        throw Error(e.reason());
    } catch (const std::exception &) {
        throw Error(invalidArchiveText());
    }

    if (!files.is_object() || files.empty()) return result;
    if (!QDir().mkpath(imagesFolder)) throw Error(QStringLiteral("پوشه تصاویر ساخته نشد"));
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        if (!imageKeys().contains(key) || !it.value().is_string()) continue; // only the four picture settings
        const QString entry = QString::fromStdString(it.value().get<std::string>());
        const std::optional<QString> base = baseName(entry);
        if (!base) continue;
        const std::optional<zip_uint64_t> index = findEntry(zip.get(), entry);
        if (!index) continue; // its field keeps the path the JSON carried
        const std::optional<QByteArray> bytes =
            readEntry(zip.get(), *index, maxEntryBytes, ZipEntryGuard::maxPictureRatio);
        // Unlike an absent entry, one that is too large or unreadable ends the import.
        if (!bytes) throw Error(invalidArchiveText());
        // With `nowMs` 1700000000000 the entry "images/headerImagePath_logo.png" becomes
        // "1700000000000_headerImagePath_logo.png". The time is the same for all copies of one
        // import, so it is the key in the exported names that keeps them apart.
        const QString target = QDir(imagesFolder).filePath(QString::number(nowMs) + QLatin1Char('_') + *base);
        try {
            PdfApi::writeFile(target, *bytes);
        } catch (const std::exception &e) {
            throw Error(QString::fromStdString(e.what()));
        }
        // The field is switched only once its picture has been written.
        setPath(result, key, target);
    }
    return result;
}
