#include "common/widgets/bar_button.h"

#include "common/widgets/kit_style.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

BarButton::BarButton(const QString &title, const QString &icon, std::function<void()> onPressed, bool badge,
                     int iconSize, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_badge(badge), m_iconSize(iconSize)
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(44);
    connect(this, &QAbstractButton::clicked, this, [fn = std::move(onPressed)] {
        if (fn)
            fn();
    });
}

void BarButton::setBadge(bool badge)
{
    m_badge = badge;
    update();
}

void BarButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    QPainterPath path;
    path.addRoundedRect(box, 5, 5);
    p.fillPath(path, Qt::black);
    p.setOpacity(0.7);
    p.fillPath(path, KitStyle::brandGradient(box));
    p.setOpacity(1);
    if (hasFocus()) {
        p.setPen(QPen(Qt::white, 2.5));
        p.drawRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int pad = 10;
    const QRect iconRect(rtl ? int(box.right()) - pad - m_iconSize : int(box.left()) + pad,
                         int(box.center().y() - m_iconSize / 2.0), m_iconSize, m_iconSize);
    KitStyle::icon(m_icon, KitStyle::tealAccent(), m_iconSize).paint(&p, iconRect);
    QFont f = font();
    f.setPixelSize(15);
    p.setFont(f);
    p.setPen(Qt::white);
    const QRectF textBox = rtl ? QRectF(box.left() + 30, box.top(), iconRect.left() - 8 - box.left() - 30, box.height())
                               : QRectF(iconRect.right() + 8, box.top(), box.right() - 30 - iconRect.right() - 8, box.height());
    p.drawText(textBox, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute, text());
    if (m_badge) {
        p.setBrush(Qt::red);
        p.setPen(Qt::NoPen);
        const double cx = rtl ? box.left() + 15 : box.right() - 15;
        p.drawEllipse(QPointF(cx, box.center().y()), 7.5, 7.5);
    }
}

void BarButton::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isEnabled() && !event->isAutoRepeat()) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
