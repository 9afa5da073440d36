#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>

// Where a picture sits in a view of a given size: fitted inside a small margin at
// zoom 1, enlarged about a chosen point when zoomed in, and moved by panning. Maps
// view points to picture pixels and back, so drawing, cropping and moving layers
// land on the right pixels at every zoom.
class CanvasViewport {
public:
    static constexpr double minZoom = 1.0;
    static constexpr double maxZoom = 10.0;
    static constexpr double margin = 8.0;

    void setImageSize(const QSize &size);
    void setViewSize(const QSizeF &size);
    QSize imageSize() const { return m_image; }
    QSizeF viewSize() const { return m_view; }

    double zoom() const { return m_zoom; }
    QPointF pan() const { return m_pan; }

    // Where the picture is drawn in view coordinates (empty without a picture).
    QRectF imageArea() const;
    QPointF toImage(const QPointF &viewPoint) const;
    QPointF toView(const QPointF &imagePoint) const;

    // Zooms by `factor` (kept within minZoom..maxZoom) so that the picture point under
    // `viewPoint` stays under it, as far as the picture's edges allow.
    void zoomAt(const QPointF &viewPoint, double factor);
    // Moves the picture by a view offset; a picture smaller than the view stays centred
    // and a larger one never leaves a gap at its edges.
    void panBy(const QPointF &offset);
    // Back to the whole picture fitted in the view.
    void reset();

private:
    QSizeF fitted() const;
    void clampPan();

    QSize m_image;
    QSizeF m_view;
    double m_zoom = 1.0;
    QPointF m_pan;
};
