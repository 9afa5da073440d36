#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <functional>

// Shows a picture fitted into the widget and turns mouse gestures into picture
// coordinates: a press-drag-release gives a path; with a crop frame shown, the drag
// draws the frame (kept at an aspect ratio when one is set).
class ImageCanvas : public QWidget {
    Q_OBJECT
public:
    explicit ImageCanvas(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    void setPreviewPath(const QList<QPointF> &path) { m_preview = path; update(); }
    void setCropMode(bool on, double aspect);
    QRectF cropRect() const { return m_crop; }
    void setCropRect(const QRectF &rect);

    QPointF toImage(const QPointF &widgetPoint) const;
    QRectF imageArea() const;

signals:
    void pathDrawn(const QList<QPointF> &points);
    void pathGrowing(const QList<QPointF> &points);
    void clicked(const QPointF &imagePoint);
    void layerMenuRequested(const QPointF &imagePoint, const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QImage m_image;
    QList<QPointF> m_path;
    QList<QPointF> m_preview;
    bool m_cropMode = false;
    double m_aspect = 0;
    QRectF m_crop;
    bool m_pressed = false;
};
