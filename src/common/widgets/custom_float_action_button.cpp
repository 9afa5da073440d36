/*
 * Paints a floating button by hand and keeps the result as a pixmap, so a repaint with nothing
 * changed is a single copy. The constructor fixes the size from sizeHint(), and paintEvent() calls
 * draw() only when the key of the stored picture no longer matches the button's present state.
 */
#include "common/widgets/custom_float_action_button.h"

#include "common/widgets/kit_style.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

CustomFloatActionButton::CustomFloatActionButton(std::function<void()> onPressed, Options options, QWidget *parent)
    : QAbstractButton(parent), m_options(std::move(options))
{
    setText(m_options.label);
    setToolTip(m_options.tooltip);
    setCursor(Qt::PointingHandCursor);
    // The callback may be empty; a click then does nothing.
    connect(this, &QAbstractButton::clicked, this, [fn = std::move(onPressed)] {
        if (fn)
            fn();
    });
    setFixedSize(sizeHint());
}

QSize CustomFloatActionButton::sizeHint() const
{
    if (m_options.label.isEmpty())
        return QSize(60, 60);
    QFont f = font();
    f.setPixelSize(17);
    // The 40 covers the gap of 8 that draw() puts between icon and label, and the side margins: a
    // label 80 wide with an icon of 35 gives 155.
    return QSize(QFontMetrics(f).horizontalAdvance(m_options.label) + m_options.iconSize + 40, 50);
}

void CustomFloatActionButton::paintEvent(QPaintEvent *)
{
    const qreal dpr = devicePixelRatioF();
    // Whatever draw() reads that can change must be in this key, or an old picture stays on
    // screen. The options are left out because nothing here changes them after construction.
    const QString key = QString::number(width()) + QLatin1Char('x') + QString::number(height()) + QLatin1Char(':') +
                        QString::number(dpr) + (isDown() ? QLatin1Char('d') : QLatin1Char('u')) +
                        (layoutDirection() == Qt::RightToLeft ? QLatin1Char('r') : QLatin1Char('l')) + font().key();
    if (m_picture.isNull() || key != m_pictureKey) {
        // The pixmap is sized in device pixels (60 by 60 at a ratio of 1.5 makes 90 by 90); with
        // the ratio set on it, draw() can go on working in widget coordinates.
        QPixmap picture((QSizeF(size()) * dpr).toSize());
        picture.setDevicePixelRatio(dpr);
        picture.fill(Qt::transparent);
        QPainter q(&picture);
        q.setLayoutDirection(layoutDirection());
        q.setFont(font());
        draw(q);
        q.end();
        m_picture = picture;
        m_pictureKey = key;
    }
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture);
}

void CustomFloatActionButton::draw(QPainter &p) const
{
    p.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for the shadow, which is the same shape moved down by 2: the box ends
    // 3 above the lower edge, the shadow 1 above it.
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -3);
    QPainterPath path;
    path.addRoundedRect(box, 15, 15);
    p.fillPath(path.translated(0, 2), QColor(0, 0, 0, 50));
    p.fillPath(path, isDown() ? m_options.bgColor.darker(115) : m_options.bgColor);
    p.setPen(QPen(m_options.iconColor, 1));
    p.drawPath(path);
    // Keeps the icon inside the box: at height 50 the box is 45 high, so the icon may be at most
    // 37.
    const int side = std::min(m_options.iconSize, int(box.height()) - 8);
    const QIcon ic = KitStyle::icon(m_options.icon, m_options.iconColor, side);
    if (m_options.label.isEmpty()) {
        ic.paint(&p, QRect(int(box.center().x() - side / 2.0), int(box.center().y() - side / 2.0), side, side));
        return;
    }
    QFont f = font();
    f.setPixelSize(17);
    p.setFont(f);
    const int tw = QFontMetrics(f).horizontalAdvance(m_options.label);
    const double total = tw + 8 + side;
    // x starts at the right end of the centred group and moves left, so the label stands to the
    // right of the icon in either layout direction.
    double x = box.center().x() + total / 2;
    p.setPen(Qt::white);
    p.drawText(QRectF(x - tw, box.top(), tw, box.height()), Qt::AlignCenter, m_options.label);
    x -= tw + 8;
    ic.paint(&p, QRect(int(x - side), int(box.center().y() - side / 2.0), side, side));
}
