#pragma once

#include <QPainterPath>
#include <QSizeF>

// The wave along the left side of the snack bar's background, with rounded left corners.
namespace Shape2 {
QPainterPath clip(const QSizeF &size);
}
