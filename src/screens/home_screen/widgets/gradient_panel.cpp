#include "screens/home_screen/widgets/gradient_panel.h"

#include <QPainter>
#include <QPainterPath>

#include "common/widgets/kit_style.h"

GradientPanel::GradientPanel(double radius, QWidget *parent) : QWidget(parent), m_radius(radius)
{
    setAttribute(Qt::WA_StyledBackground, false);
}

void GradientPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    QPainterPath path;
    path.addRoundedRect(r, m_radius, m_radius);
    p.fillPath(path, KitStyle::brandGradient(r));
}

LightCard::LightCard(QWidget *parent) : QWidget(parent) {}

void LightCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient stripes(r.topLeft(), r.topLeft() + QPointF(12, 12));
    stripes.setSpread(QGradient::RepeatSpread);
    stripes.setColorAt(0.0, Qt::white);
    stripes.setColorAt(0.5, Qt::white);
    stripes.setColorAt(0.5001, QColor(0xF4, 0xF4, 0xF4));
    stripes.setColorAt(1.0, QColor(0xF4, 0xF4, 0xF4));
    QPainterPath path;
    path.addRoundedRect(r, 14, 14);
    p.fillPath(path, stripes);
    p.setPen(QColor(0xE0, 0xE0, 0xE0));
    p.drawPath(path);
}
