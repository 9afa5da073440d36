#pragma once

// The small photo of a menu item on the order grids' tiles. The file is looked up by
// name in the item-image folder and read already scaled to the tile's box (kept in the
// pixmap cache), so a large photo never costs a full decode per paint.
//   * no photo set, or its file is gone from the folder: a null pixmap (the tile shows
//     the name only);
//   * a file that is there but cannot be read: the picture placeholder.

#include <QPixmap>
#include <QSize>
#include <QString>

#include <optional>

namespace ItemTilePicture {

QPixmap forItem(const std::optional<QString> &imagePath, const QSize &box, qreal devicePixelRatio = 1.0);
// The picture placeholder of the given box.
QPixmap placeholder(const QSize &box, qreal devicePixelRatio = 1.0);
// The image toggle's icon: the picture, crossed out while photos are hidden.
QPixmap toggleIcon(bool showing, int size);

} // namespace ItemTilePicture
