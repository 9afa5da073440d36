/*
 * Hosts one optional child and paints two overlapping bands behind it, measured from the window's
 * width.
 */
#include "common/shape/background_shape2.h"

#include "common/shape/shape2.h"

#include <QPainter>
#include <QVBoxLayout>

BackgroundShape2::BackgroundShape2(QWidget *child, const QColor &color, QWidget *parent)
    : QWidget(parent), m_color(color)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
}

void BackgroundShape2::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The window may be wider than this widget, so the bands are cut at its edges.
    p.setClipRect(rect());
    const double W = window()->width();
    auto band = [&](double w, double alpha) {
        const QSizeF size(w, 50);
        QColor c = m_color;
        c.setAlphaF(float(m_color.alphaF() * alpha));
        p.fillPath(Shape2::clip(size).translated(0, height() - 50), c); // bottom left
    };
    band(W, 0.5);
    // Where both bands cover, an opaque colour adds up to 1 - 0.5 * 0.3 = 85 %.
    band(0.5 * W, 0.7);
}
