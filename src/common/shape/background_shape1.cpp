/*
 * Hosts one optional child in a layout without margins and paints two tinted patches behind it,
 * sized afresh at each paint.
 */
#include "common/shape/background_shape1.h"

#include "common/shape/shape1.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

BackgroundShape1::BackgroundShape1(QWidget *child, const QColor &color, double height, QWidget *parent)
    : QWidget(parent), m_color(color), m_height(height)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
}

void BackgroundShape1::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(rect()), 10, 10);
    p.setClipPath(rounded);
    const double W = window()->width();
    auto patch = [&](double w, double h, double alpha) {
        const QSizeF size(w, h);
        // May be negative: a 1000 px window over a 600 px tile gives a 700 px patch at x = -100,
        // and the clip cuts the overhang.
        const QPointF origin(width() - w, height() - h); // bottom right
        QColor c = m_color;
        c.setAlphaF(float(m_color.alphaF() * alpha));
        p.fillPath(Shape1::clip(size).translated(origin), c);
    };
    patch(0.7 * W, 0.7 * m_height, 0.8);
    patch(width(), m_height, 0.25);
}
