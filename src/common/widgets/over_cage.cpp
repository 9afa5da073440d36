/*
 * Wraps an optional child in a margin-free layout and paints a red dot under it while the flag is
 * set.
 */
#include "common/widgets/over_cage.h"

#include <QPainter>
#include <QVBoxLayout>

OverCage::OverCage(QWidget *child, bool showBadge, QWidget *parent) : QWidget(parent), m_show(showBadge)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
}

void OverCage::setShowBadge(bool show)
{
    m_show = show;
    update();
}

void OverCage::paintEvent(QPaintEvent *)
{
    if (!m_show)
        return;
    // Painted beneath the child: the child's own pixels cover the dot's inner part.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::red);
    // The centre lies 7 from the start edge, leaving 1 pixel beside the 6-pixel radius: at width
    // 100, right to left, x is 93.
    const double x = layoutDirection() == Qt::RightToLeft ? width() - 7 : 7;
    p.drawEllipse(QPointF(x, 7), 6, 6);
}
