/*
 * Works out changes to a picture list and its main image as plain values: lists are copied before
 * they are altered, and the caller has to apply the returned ImageChange itself. Paths are matched
 * as exact strings, so the list, the main image and the path passed in should all have gone
 * through reroot with the same folder.
 */
#include "common/image/image_list_ops.h"

#include "constants/utils.h"

namespace ImageListOps {

QString reroot(const QString &directory, const QString &storedPath)
{
    // When no file name comes back, the result is just the folder and a slash.
    return directory + u'/' + utils::getFileName(storedPath).value_or(QString());
}

std::optional<QString> mainImagePath(const std::optional<QString> &mainImage, const QString &directory)
{
    if (!mainImage)
        return std::nullopt;
    return reroot(directory, *mainImage);
}

QStringList imageList(const QStringList &files, const QString &directory)
{
    QStringList list;
    list.reserve(files.size());
    for (const QString &f : files)
        list << reroot(directory, f);
    return list;
}

ImageChange added(const QStringList &list, const QString &path)
{
    QStringList next = list;
    next << path;
    return {next, path, std::nullopt};
}

ImageChange madeMain(const QString &path) { return {std::nullopt, path, std::nullopt}; }

ImageChange removed(const QStringList &list, const std::optional<QString> &mainImage, const QString &path)
{
    QStringList next = list;
    next.removeOne(path);
    std::optional<QString> main = mainImage;
    // Checked after the removal: deleting main "a" from [a, b] makes "b" main, and deleting it
    // from [a] leaves none.
    if (mainImage && *mainImage == path)
        main = next.isEmpty() ? std::nullopt : std::optional<QString>(next.first());
    return {next, main, path};
}

ImageChange edited(const QStringList &list, const std::optional<QString> &mainImage, const QString &path,
                   const QString &newPath)
{
    QStringList next = list;
    for (QString &entry : next) {
        if (entry == path)
            entry = newPath;
    }
    const std::optional<QString> main = (mainImage && *mainImage == path) ? std::optional<QString>(newPath) : mainImage;
    return {next, main, std::nullopt};
}

} // namespace ImageListOps
