#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// Record pictures for the lists and panels: looked up by file name in the item-image
// folder, read already scaled to cover the asked size, cropped to it and kept in the
// pixmap cache. A file that is missing or unreadable gives a null pixmap and is logged
// once per path.
namespace ListPictures {

// The picture's path in the item-image folder, or none when the record has none.
std::optional<QString> resolve(const std::optional<QString> &imagePath);

QPixmap load(const std::optional<QString> &imagePath, const QSize &size);
// The same for a path that is already resolved.
QPixmap loadFile(const QString &path, const QSize &size);

// Reads the pictures of `wanted` (resolved path and size) that are not kept yet, several
// at a time on worker threads, and keeps them: cells about to be painted find them ready
// instead of reading their files one after another. A file that cannot be read is left
// to loadFile, which logs it.
void preload(const std::vector<std::pair<QString, QSize>> &wanted);

// Loads the reader of JPEG files, the item pictures' usual kind, on a worker thread, so
// that the first list of pictures does not wait for it.
void loadReaderAhead();

// Paths logged as missing so far (each once).
int loggedMissingCount();

} // namespace ListPictures
