#include "common/shape/shape2.h"

namespace Shape2 {
QPainterPath clip(const QSizeF &size)
{
    const double w = size.width(), h = size.height();
    QPainterPath path(QPointF(0, h + 20));
    path.lineTo(0, 20);
    path.quadTo(QPointF(0, 0), QPointF(20, 0));
    path.lineTo(0.5 * w, 0);
    path.quadTo(QPointF(0.4 * w, 0.3 * h), QPointF(0.1 * w, 0.5 * h));
    path.quadTo(QPointF(0.32 * w, 0.39 * h), QPointF(0.1 * w, 0.75 * h));
    path.quadTo(QPointF(0.25 * w, 0.8 * h), QPointF(40, h));
    path.lineTo(20, h);
    path.quadTo(QPointF(0, h), QPointF(0, h - 20));
    path.lineTo(0, 20);
    path.closeSubpath();
    return path;
}
} // namespace Shape2
