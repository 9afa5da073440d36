#include "screens/items_screen/widgets/list_pictures.h"

#include <QDir>
#include <QImageReader>
#include <QPixmapCache>
#include <QSet>
#include <QBuffer>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include "constants/error_handler.h"
#include "constants/utils.h"
#include "providers/app_providers.h"
#include "providers/value_provider.h"

namespace ListPictures {

namespace {
QSet<QString> &logged()
{
    static QSet<QString> paths;
    return paths;
}
} // namespace

std::optional<QString> resolve(const std::optional<QString> &imagePath)
{
    if (!imagePath || imagePath->isEmpty())
        return std::nullopt;
    const auto name = utils::getFileName(*imagePath);
    const auto &folder = AppProviders::value().itemsImagePath();
    if (!name || name->isEmpty() || !folder)
        return std::nullopt;
    return QDir(*folder).filePath(*name);
}

QPixmap load(const std::optional<QString> &imagePath, const QSize &size)
{
    const auto path = resolve(imagePath);
    return path ? loadFile(*path, size) : QPixmap();
}

namespace {

QString cacheKey(const QString &path, const QSize &size)
{
    return QStringLiteral("list-picture:%1:%2x%3").arg(path).arg(size.width()).arg(size.height());
}

// The file's picture scaled to cover `size` and cropped to it; null (with the reader's
// error) when it cannot be read. Any thread.
QImage readCovering(const QString &path, const QSize &size, QString *error = nullptr)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // Read smaller only: a picture smaller than the cell is read as it is and scaled up
    // after, which costs less than having the decoder write the larger picture.
    if (full.isValid() && !full.isEmpty()) {
        const QSize covering = full.scaled(size, Qt::KeepAspectRatioByExpanding);
        if (covering.width() < full.width())
            reader.setScaledSize(covering);
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        if (error)
            *error = reader.errorString();
        return {};
    }
    const QImage scaled = image.size() == size ? image : image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QRect crop((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2, size.width(), size.height());
    return scaled.copy(crop);
}

} // namespace

QPixmap loadFile(const QString &path, const QSize &size)
{
    if (path.isEmpty() || size.isEmpty())
        return {};
    const QString key = cacheKey(path, size);
    QPixmap pm;
    if (QPixmapCache::find(key, &pm))
        return pm;
    QString error;
    const QImage image = readCovering(path, size, &error);
    if (image.isNull()) {
        if (!logged().contains(path)) {
            logged().insert(path);
            ErrorHandler::errorManger(nullptr, error,
                                      {.errorText = QStringLiteral("تصویر پیدا نشد: ") + path,
                                       .title = QStringLiteral("ItemImage load error")});
        }
        return {};
    }
    pm = QPixmap::fromImage(image);
    QPixmapCache::insert(key, pm);
    return pm;
}

void preload(const std::vector<std::pair<QString, QSize>> &wanted)
{
    struct Job {
        QString path;
        QSize size;
        QString key;
        QImage image;
    };
    std::vector<Job> jobs;
    QSet<QString> seen;
    for (const auto &[path, size] : wanted) {
        if (path.isEmpty() || size.isEmpty() || logged().contains(path))
            continue;
        QString key = cacheKey(path, size);
        QPixmap kept;
        if (seen.contains(key) || QPixmapCache::find(key, &kept))
            continue;
        seen.insert(key);
        jobs.push_back(Job{path, size, std::move(key), {}});
    }
    if (jobs.size() < 2)
        return; // one picture is read where it is painted
    // The calling thread reads too, so this never waits on a busy pool.
    QtConcurrent::blockingMap(jobs, [](Job &job) { job.image = readCovering(job.path, job.size); });
    for (const Job &job : jobs)
        if (!job.image.isNull())
            QPixmapCache::insert(job.key, QPixmap::fromImage(job.image));
}

void loadReaderAhead()
{
    (void)QtConcurrent::run([] {
        // Asking whether a few bytes can be read as JPEG loads the reader's plugin.
        QByteArray start("\xFF\xD8\xFF\xE0", 4);
        QBuffer bytes(&start);
        bytes.open(QIODevice::ReadOnly);
        QImageReader(&bytes, "jpeg").canRead();
    });
}

int loggedMissingCount() { return int(logged().size()); }

} // namespace ListPictures
