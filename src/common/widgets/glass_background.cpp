/*
 * Paints a blurred copy of the parent's own background behind a child that fills the widget.
 */
#include "common/widgets/glass_background.h"

#include "common/image/image_operations.h"

#include <QPainter>
#include <QVBoxLayout>

GlassBackground::GlassBackground(QWidget *child, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
}

void GlassBackground::paintEvent(QPaintEvent *)
{
    QWidget *below = parentWidget();
    // Rendering the parent during a paint could lead back here, so the flag ends a nested call.
    if (!below || m_grabbing || size().isEmpty())
        return;
    // What the parent itself draws under us, blurred.
    m_grabbing = true;
    QPixmap shot(size());
    shot.fill(Qt::transparent);
    // Without the DrawChildren flag, this widget and its siblings stay out of the picture.
    below->render(&shot, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
    m_grabbing = false;
    QPainter p(this);
    p.drawImage(rect(), ImageOperations::blur(shot.toImage(), 5));
}
