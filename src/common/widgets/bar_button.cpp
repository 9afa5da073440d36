#include "common/widgets/bar_button.h"

#include "common/widgets/kit_style.h"

#include <QFontMetricsF>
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

namespace {
constexpr int kPad = 10;
// The room the red dot takes at the far end, while it shows.
constexpr int kBadgeRoom = 30;

QRectF boxOf(const QRect &rect) { return QRectF(rect).adjusted(2, 2, -2, -2); }
} // namespace

QRect BarButton::iconRect() const
{
    const QRectF box = boxOf(rect());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    return QRect(rtl ? int(box.right()) - kPad - m_iconSize : int(box.left()) + kPad,
                 int(box.center().y() - m_iconSize / 2.0), m_iconSize, m_iconSize);
}

QRectF BarButton::textRect() const
{
    // Between the icon and the far end; the dot's room is kept only while the dot shows.
    const QRectF box = boxOf(rect());
    const QRect icon = iconRect();
    const double end = m_badge ? kBadgeRoom : kPad;
    return layoutDirection() == Qt::RightToLeft
               ? QRectF(box.left() + end, box.top(), icon.left() - 8 - box.left() - end, box.height())
               : QRectF(icon.right() + 8, box.top(), box.right() - end - icon.right() - 8, box.height());
}

QFont BarButton::textFont() const
{
    // The title is written whole: a title too long for its room is written smaller.
    QFont f = font();
    const double room = textRect().width();
    for (int size = 15; size >= 11; --size) {
        f.setPixelSize(size);
        if (QFontMetricsF(f).horizontalAdvance(text()) <= room)
            break;
    }
    return f;
}

void BarButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxOf(rect());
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
    KitStyle::icon(m_icon, KitStyle::tealAccent(), m_iconSize).paint(&p, iconRect());
    p.setFont(textFont());
    p.setPen(Qt::white);
    p.drawText(textRect(), Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute, text());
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
