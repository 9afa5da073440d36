/*
 * Works out where a picture lies in a view from the two sizes, the zoom and the pan. The rectangle
 * is not stored: imageArea() computes it on each call, and toImage() and toView() scale against it
 * in opposite directions. Changes of view size, zoom or offset end in clampPan().
 */
#include "common/image/canvas_viewport.h"

#include <algorithm>
#include <cmath>

void CanvasViewport::setImageSize(const QSize &size)
{
    if (size == m_image)
        return;
    // A new picture size drops the zoom and pan, which belonged to the former picture.
    m_image = size;
    reset();
}

void CanvasViewport::setViewSize(const QSizeF &size)
{
    m_view = size;
    clampPan();
}

QSizeF CanvasViewport::fitted() const
{
    if (m_image.isEmpty())
        return {};
    // At least 1 on each side, so a view smaller than its margins gives no negative size.
    const QSizeF room(std::max(1.0, m_view.width() - 2 * margin), std::max(1.0, m_view.height() - 2 * margin));
    return QSizeF(m_image).scaled(room, Qt::KeepAspectRatio);
}

QRectF CanvasViewport::imageArea() const
{
    const QSizeF size = fitted() * m_zoom;
    if (size.isEmpty())
        return {};
    return QRectF(QPointF((m_view.width() - size.width()) / 2 + m_pan.x(), (m_view.height() - size.height()) / 2 + m_pan.y()),
                  size);
}

QPointF CanvasViewport::toImage(const QPointF &p) const
{
    const QRectF area = imageArea();
    if (area.isEmpty())
        return {};
    // Points outside the picture are not clamped; they give negative pixels or pixels past its
    // size.
    return QPointF((p.x() - area.left()) * m_image.width() / area.width(),
                   (p.y() - area.top()) * m_image.height() / area.height());
}

QPointF CanvasViewport::toView(const QPointF &p) const
{
    const QRectF area = imageArea();
    if (area.isEmpty())
        return {};
    return QPointF(area.left() + p.x() * area.width() / m_image.width(),
                   area.top() + p.y() * area.height() / m_image.height());
}

void CanvasViewport::zoomAt(const QPointF &viewPoint, double factor)
{
    if (m_image.isEmpty() || !std::isfinite(factor) || factor <= 0)
        return;
    // Taken before m_zoom changes, because toImage() depends on it.
    const QPointF held = toImage(viewPoint);
    m_zoom = std::clamp(m_zoom * factor, minZoom, maxZoom);
    // Put the held picture point back under the view point.
    const QSizeF size = fitted() * m_zoom;
    const QPointF left(viewPoint.x() - held.x() * size.width() / m_image.width(),
                       viewPoint.y() - held.y() * size.height() / m_image.height());
    m_pan = QPointF(left.x() - (m_view.width() - size.width()) / 2, left.y() - (m_view.height() - size.height()) / 2);
    clampPan();
}

void CanvasViewport::panBy(const QPointF &offset)
{
    m_pan += offset;
    clampPan();
}

void CanvasViewport::reset()
{
    m_zoom = 1.0;
    m_pan = {};
}

void CanvasViewport::clampPan()
{
    const QSizeF size = fitted() * m_zoom;
    // A picture 800 wide in a view 416 wide may move (800 - 416) / 2 + 8 = 200 either way, so its
    // left edge goes no further right than the margin of 8.
    const double roomX = std::max(0.0, (size.width() - m_view.width()) / 2 + margin);
    const double roomY = std::max(0.0, (size.height() - m_view.height()) / 2 + margin);
    m_pan.setX(size.width() + 2 * margin <= m_view.width() ? 0.0 : std::clamp(m_pan.x(), -roomX, roomX));
    m_pan.setY(size.height() + 2 * margin <= m_view.height() ? 0.0 : std::clamp(m_pan.y(), -roomY, roomY));
}
