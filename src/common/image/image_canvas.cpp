#include "common/image/image_canvas.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

ImageCanvas::ImageCanvas(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(200, 200);
    setCursor(Qt::CrossCursor);
}

void ImageCanvas::setImage(const QImage &image)
{
    m_image = image;
    if (m_cropMode && (m_crop.isEmpty() || !QRectF(image.rect()).contains(m_crop)))
        m_crop = QRectF(image.rect());
    update();
}

void ImageCanvas::setCropMode(bool on, double aspect)
{
    m_cropMode = on;
    m_aspect = aspect;
    m_crop = QRectF(m_image.rect());
    update();
}

void ImageCanvas::setCropRect(const QRectF &rect)
{
    m_crop = rect.intersected(QRectF(m_image.rect()));
    update();
}

QRectF ImageCanvas::imageArea() const
{
    if (m_image.isNull())
        return {};
    const QSizeF fitted = QSizeF(m_image.size()).scaled(QSizeF(size()) - QSizeF(16, 16), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

QPointF ImageCanvas::toImage(const QPointF &p) const
{
    const QRectF area = imageArea();
    if (area.isEmpty())
        return {};
    return QPointF((p.x() - area.left()) * m_image.width() / area.width(),
                   (p.y() - area.top()) * m_image.height() / area.height());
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
    const double sx = area.width() / m_image.width(), sy = area.height() / m_image.height();
    auto toWidget = [&](const QPointF &ip) { return QPointF(area.left() + ip.x() * sx, area.top() + ip.y() * sy); };
    if (m_preview.size() > 1) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 255, 255, 180), 1, Qt::DashLine));
        for (int i = 1; i < m_preview.size(); ++i)
            p.drawLine(toWidget(m_preview.at(i - 1)), toWidget(m_preview.at(i)));
    }
    if (m_cropMode) {
        const QRectF c(toWidget(m_crop.topLeft()), toWidget(m_crop.bottomRight()));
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
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_path = {toImage(event->position())};
}

void ImageCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    m_path << toImage(event->position());
    if (m_cropMode) {
        QRectF r = QRectF(m_path.first(), m_path.last()).normalized();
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
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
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
