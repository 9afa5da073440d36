/*
 * Paints a soft background behind one optional child: BackgroundClipper sets the rounded clip,
 * then SoftGlowPainter lays two glows in the given colour and a white sheen over them.
 */
#include "common/shape/custom_bg_shape.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVBoxLayout>

// The strength replaces the colour's own alpha: 0.10 at the centre falls to 0.03 at half the
// radius and 0 at the rim.
void SoftGlowPainter::glow(QPainter &painter, const QPointF &centre, double radius, double strength) const
{
    QRadialGradient g(centre, radius);
    QColor c = m_color;
    c.setAlphaF(float(strength));
    g.setColorAt(0, c);
    c.setAlphaF(float(0.3 * strength));
    g.setColorAt(0.5, c);
    c.setAlphaF(0);
    g.setColorAt(1, c);
    painter.setPen(Qt::NoPen);
    painter.setBrush(g);
    painter.drawEllipse(centre, radius, radius);
}

void SoftGlowPainter::paint(QPainter &painter, const QSizeF &size) const
{
    const double w = size.width(), h = size.height();
    // Radii follow the height alone: at 100 px they are 130 and 140.
    glow(painter, QPointF(0.02 * w, 0.1 * h), 1.3 * h, 0.10);
    glow(painter, QPointF(w, 1.05 * h), 1.4 * h, 0.09);
    QLinearGradient sheen(QPointF(0, 0), QPointF(0, 0.6 * h));
    sheen.setColorAt(0, QColor(255, 255, 255, int(255 * 0.08)));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillRect(QRectF(0, 0, w, 0.6 * h), sheen);
}

BackgroundClipper::BackgroundClipper(QWidget *child, const QColor &color, QWidget *parent)
    : QWidget(parent), m_painter(color)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
}

void BackgroundClipper::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(rect()), 5, 5);
    // The circles reach past the widget, so the clip must be set before painting.
    p.setClipPath(rounded);
    m_painter.paint(p, size());
}
