#pragma once

#include <QPainterPath>
#include <QSizeF>

// The curved wedge of the list tile's background, in the bottom right corner of a box:
// from (w, h) up to (w, 0.8 h), a quadratic curve through (0.6 w, 0.6 h) to (0.3 w, h).
namespace Shape1 {
QPainterPath clip(const QSizeF &size);
}
