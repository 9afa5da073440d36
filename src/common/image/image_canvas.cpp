/*
 * Draws a picture with its crop frame and preview line, and turns mouse, wheel, key and touchpad
 * input into zooming, panning or paths. CanvasViewport holds the mapping between widget and
 * picture points; the path, preview and frame are kept in picture coordinates, so they stay in
 * place on the picture when the view changes. A left press starts the path, moves extend it or
 * redraw the frame, and the release reports and clears it.
 */
#include "common/image/image_canvas.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QResizeEvent>
#include <QWheelEvent>

#include <cmath>
#include <QPainter>
#include <QPainterPath>

ImageCanvas::ImageCanvas(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(200, 200);
    setCursor(Qt::CrossCursor);
    // The canvas must be able to take the focus for the Ctrl shortcuts in keyPressEvent() to reach
    // it.
    setFocusPolicy(Qt::WheelFocus);
    m_view.setViewSize(size());
}

void ImageCanvas::setImage(const QImage &image)
{
    m_image = image;
    m_view.setImageSize(image.size());
    // A frame that still lies inside the new picture is kept; an empty or overhanging one is
    // replaced by the whole picture.
    if (m_cropMode && (m_crop.isEmpty() || !QRectF(image.rect()).contains(m_crop)))
        m_crop = QRectF(image.rect());
    update();
}

void ImageCanvas::setCropMode(bool on, double aspect)
{
    m_cropMode = on;
    m_aspect = aspect;
    // Each call starts again from the whole picture, so a frame set earlier is lost and
    // setCropRect() must come after this.
    m_crop = QRectF(m_image.rect());
    update();
}

void ImageCanvas::setCropRect(const QRectF &rect)
{
    // A drag may run past the picture's edge, so the frame is cut to the picture.
    m_crop = rect.intersected(QRectF(m_image.rect()));
    update();
}

void ImageCanvas::zoomAt(const QPointF &widgetPoint, double factor)
{
    m_view.zoomAt(widgetPoint, factor);
    update();
}

void ImageCanvas::resetZoom()
{
    m_view.reset();
    update();
}

void ImageCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0x21, 0x21, 0x21));
    if (m_image.isNull())
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area = imageArea();
    p.drawImage(area, m_image);
    auto toWidget = [this](const QPointF &ip) { return m_view.toView(ip); };
    // A line needs two points, so a preview of a single point draws nothing.
    if (m_preview.size() > 1) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 255, 255, 180), 1, Qt::DashLine));
        for (int i = 1; i < m_preview.size(); ++i)
            p.drawLine(toWidget(m_preview.at(i - 1)), toWidget(m_preview.at(i)));
    }
    if (m_cropMode) {
        const QRectF c(toWidget(m_crop.topLeft()), toWidget(m_crop.bottomRight()));
        // Subtracting the frame from the picture area leaves a shape with a hole, so only the part
        // to be cut away is darkened.
        QPainterPath outside;
        outside.addRect(area);
        QPainterPath inside;
        inside.addRect(c);
        p.fillPath(outside.subtracted(inside), QColor(0, 0, 0, 140));
        p.setPen(QPen(Qt::white, 2));
        p.drawRect(c);
    }
}

void ImageCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::MiddleButton) {
        m_panning = true;
        m_panFrom = event->position();
        setCursor(Qt::ClosedHandCursor);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    // The path starts with one point, which lets the release tell a click from a drag.
    m_path = {toImage(event->position())};
}

void ImageCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (m_panning) {
        m_view.panBy(event->position() - m_panFrom);
        // Each move pans by the distance since the last one. Without this step the whole distance
        // from the press would be added again on every move.
        m_panFrom = event->position();
        update();
        return;
    }
    if (!m_pressed)
        return;
    m_path << toImage(event->position());
    if (m_cropMode) {
        // Only the first and last points count here, and normalizing lets the drag go in any
        // direction.
        QRectF r = QRectF(m_path.first(), m_path.last()).normalized();
        // Shrinks whichever side is too long. With an aspect of 2, a 300 × 100 drag becomes 200 ×
        // 100 and a 100 × 100 drag becomes 100 × 50. A height of zero is skipped because the ratio
        // would divide by it.
        if (m_aspect > 0 && r.height() > 0) {
            if (r.width() / r.height() > m_aspect)
                r.setWidth(r.height() * m_aspect);
            else
                r.setHeight(r.width() / m_aspect);
        }
        setCropRect(r);
        return;
    }
    emit pathGrowing(m_path);
}

void ImageCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_panning && event->button() == Qt::MiddleButton) {
        m_panning = false;
        setCursor(Qt::CrossCursor);
        return;
    }
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    // A press without a move emits clicked and, outside crop mode, also pathDrawn with that single
    // point, in this order.
    if (m_path.size() == 1)
        emit clicked(m_path.first());
    if (!m_cropMode)
        emit pathDrawn(m_path);
    m_path.clear();
}

void ImageCanvas::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_image.isNull() && imageArea().contains(event->pos()))
        emit layerMenuRequested(toImage(event->pos()), event->globalPos());
}

void ImageCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base handler treats a double-click as another press, so a left double-click starts a new
    // path while a middle one starts no pan.
    if (event->button() == Qt::MiddleButton)
        resetZoom();
    else
        QWidget::mouseDoubleClickEvent(event);
}

void ImageCanvas::wheelEvent(QWheelEvent *event)
{
    if (m_image.isNull())
        return;
    const QPoint steps = event->angleDelta();
    if (event->modifiers() & Qt::ControlModifier) {
        // One notch zooms by a quarter.
        zoomAt(event->position(), std::pow(1.25, steps.y() / 120.0));
        event->accept();
        return;
    }
    // A purely sideways turn has no y part, so x is used instead.
    const double notches = (steps.y() ? steps.y() : steps.x()) / 120.0;
    if (m_wheelHandler && imageArea().contains(event->position())
        && m_wheelHandler(toImage(event->position()), notches, event->modifiers())) {
        event->accept();
        return;
    }
    // Scroll a zoomed picture; Shift turns the wheel sideways.
    QPointF offset = event->pixelDelta().isNull() ? QPointF(steps) / 2.0 : QPointF(event->pixelDelta());
    if (event->modifiers() & Qt::ShiftModifier)
        offset = QPointF(offset.y(), offset.x());
    // Reached when the handler is absent, declines, or the pointer is off the picture. Without a
    // pixel delta, one notch of 120 moves the picture by 60 pixels.
    m_view.panBy(offset);
    update();
    event->accept();
}

void ImageCanvas::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        const QPointF centre(width() / 2.0, height() / 2.0);
        switch (event->key()) {
        case Qt::Key_0: resetZoom(); return;
        case Qt::Key_Plus:
        // The equals key is the unshifted plus on many keyboards, so zooming in needs no Shift.
        case Qt::Key_Equal: zoomAt(centre, 1.25); return;
        case Qt::Key_Minus: zoomAt(centre, 0.8); return;
        default: break;
        }
    }
    QWidget::keyPressEvent(event);
}

void ImageCanvas::resizeEvent(QResizeEvent *event)
{
    m_view.setViewSize(event->size());
    QWidget::resizeEvent(event);
}

bool ImageCanvas::event(QEvent *event)
{
    // A touchpad pinch zooms like Ctrl+wheel; a double tap fits the picture again.
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture reports a change rather than a factor: 0.1 zooms by 1.1.
            zoomAt(gesture->position(), 1.0 + gesture->value());
            return true;
        }
        if (gesture->gestureType() == Qt::SmartZoomNativeGesture) {
            resetZoom();
            return true;
        }
    }
    return QWidget::event(event);
}
