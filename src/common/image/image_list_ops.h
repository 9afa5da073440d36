#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the image holder reports after a change: a new list (or none), the main image
// (always reported; none means no main image) and a path to delete on save (or none).
struct ImageChange {
    std::optional<QStringList> newImageList;
    std::optional<QString> newMainImagePath;
    std::optional<QString> deletedImagePath;
};

// The list operations of the multi-image holder. Stored paths are re-rooted into the
// image folder by their file name before they are shown, compared or reported.
namespace ImageListOps {

// A stored path moved into `directory`: the folder, "/" and the path's file name.
QString reroot(const QString &directory, const QString &storedPath);

// The re-rooted main image, or none when there is none.
std::optional<QString> mainImagePath(const std::optional<QString> &mainImage, const QString &directory);
QStringList imageList(const QStringList &files, const QString &directory);

// A picked image appended; it becomes the main image.
ImageChange added(const QStringList &list, const QString &path);
// Another image made the main one.
ImageChange madeMain(const QString &path);
// The first entry equal to `path` removed; when it was the main image the first
// remaining entry becomes main (none when the list is empty).
ImageChange removed(const QStringList &list, const std::optional<QString> &mainImage, const QString &path);
// Every entry equal to `path` replaced by `newPath`; the main image follows.
ImageChange edited(const QStringList &list, const std::optional<QString> &mainImage, const QString &path,
                   const QString &newPath);

} // namespace ImageListOps
