#include "common/shape/shape1.h"

namespace Shape1 {
QPainterPath clip(const QSizeF &size)
{
    const double w = size.width(), h = size.height();
    QPainterPath path(QPointF(w, h));
    path.lineTo(w, 0.8 * h);
    path.quadTo(QPointF(0.6 * w, 0.6 * h), QPointF(0.3 * w, h));
    path.closeSubpath();
    return path;
}
} // namespace Shape1
