#pragma once

#include "common/image/canvas_viewport.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <functional>

// Shows a picture fitted into the widget and turns mouse gestures into picture
// coordinates: a press-drag-release gives a path; with a crop frame shown, the drag
// draws the frame (kept at an aspect ratio when one is set). Ctrl+wheel (or a touchpad
// pinch) zooms about the pointer, the wheel or a middle-button drag moves a zoomed
// picture, and a middle-button double-click (or Ctrl+0) fits the whole picture again.
class ImageCanvas : public QWidget {
    Q_OBJECT
public:
    explicit ImageCanvas(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    void setPreviewPath(const QList<QPointF> &path) { m_preview = path; update(); }
    void setCropMode(bool on, double aspect);
    QRectF cropRect() const { return m_crop; }
    void setCropRect(const QRectF &rect);

    QPointF toImage(const QPointF &widgetPoint) const { return m_view.toImage(widgetPoint); }
    QPointF toWidget(const QPointF &imagePoint) const { return m_view.toView(imagePoint); }
    QRectF imageArea() const { return m_view.imageArea(); }

    double zoom() const { return m_view.zoom(); }
    void zoomAt(const QPointF &widgetPoint, double factor);
    void resetZoom();

    // Asked first about a wheel turn without Ctrl, with the picture point under the
    // pointer and the turn in notches; answering true keeps the canvas from panning.
    using WheelHandler = std::function<bool(const QPointF &imagePoint, double notches, Qt::KeyboardModifiers)>;
    void setWheelHandler(WheelHandler handler) { m_wheelHandler = std::move(handler); }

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
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    QImage m_image;
    QList<QPointF> m_path;
    QList<QPointF> m_preview;
    bool m_cropMode = false;
    double m_aspect = 0;
    QRectF m_crop;
    bool m_pressed = false;
    bool m_panning = false;
    QPointF m_panFrom;
    CanvasViewport m_view;
    WheelHandler m_wheelHandler;
};
