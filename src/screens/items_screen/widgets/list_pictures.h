#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

#include <optional>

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

// Paths logged as missing so far (each once).
int loggedMissingCount();

} // namespace ListPictures
