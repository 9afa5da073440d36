#include "screens/items_screen/widgets/list_pictures.h"

#include <QDir>
#include <QImageReader>
#include <QPixmapCache>
#include <QSet>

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

QPixmap loadFile(const QString &path, const QSize &size)
{
    if (path.isEmpty() || size.isEmpty())
        return {};
    const QString key = QStringLiteral("list-picture:%1:%2x%3").arg(path).arg(size.width()).arg(size.height());
    QPixmap pm;
    if (QPixmapCache::find(key, &pm))
        return pm;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && !full.isEmpty())
        reader.setScaledSize(full.scaled(size, Qt::KeepAspectRatioByExpanding));
    const QImage image = reader.read();
    if (image.isNull()) {
        if (!logged().contains(path)) {
            logged().insert(path);
            ErrorHandler::errorManger(nullptr, reader.errorString(),
                                      {.errorText = QStringLiteral("تصویر پیدا نشد: ") + path,
                                       .title = QStringLiteral("ItemImage load error")});
        }
        return {};
    }
    const QImage scaled = image.size() == size ? image : image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QRect crop((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2, size.width(), size.height());
    pm = QPixmap::fromImage(scaled.copy(crop));
    QPixmapCache::insert(key, pm);
    return pm;
}

int loggedMissingCount() { return int(logged().size()); }

} // namespace ListPictures
