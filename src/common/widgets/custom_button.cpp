/*
 * Draws a push button by hand and runs a callback when it is clicked. sizeHint() measures the text
 * at the full font size, while paintEvent() makes do with the width it really gets by shrinking
 * the font and then cutting the text. Mouse clicks and Enter meet in the clicked signal, to which
 * the callback is tied.
 */
#include "common/widgets/custom_button.h"

#include "common/widgets/kit_style.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

CustomButton::CustomButton(const QString &text, std::function<void()> onPressed, Options options, QWidget *parent)
    : QAbstractButton(parent), m_options(std::move(options))
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [fn = std::move(onPressed)] {
        if (fn)
            fn();
    });
    setFixedHeight(m_options.height);
    if (m_options.width)
        setFixedWidth(*m_options.width);
}

QSize CustomButton::sizeHint() const
{
    QFont f = font();
    f.setPixelSize(15);
    // The 22 is the 17-wide icon and its gap of 5. For a text 100 wide with an icon this gives
    // 146, of which paintEvent() leaves 106 for the text, so the preferred width needs no
    // shrinking.
    const int w = QFontMetrics(f).horizontalAdvance(text()) + 24 + (m_options.icon.isEmpty() ? 0 : 22);
    return QSize(m_options.width.value_or(w), m_options.height);
}

void CustomButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The extra pixel left at the bottom gives the shadow, drawn one pixel lower, room to show.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -2);
    QPainterPath path;
    path.addRoundedRect(box, m_options.borderRadius, m_options.borderRadius);
    p.fillPath(path.translated(0, 1), QColor(0, 0, 0, 40));
    if (m_options.color) {
        QLinearGradient g(box.topRight(), box.bottomLeft());
        QColor faded = *m_options.color;
        faded.setAlpha(150);
        g.setColorAt(0, *m_options.color);
        g.setColorAt(1, faded);
        p.fillPath(path, g);
    } else {
        p.fillPath(path, KitStyle::brandGradient(box));
    }
    if (hasFocus())
        KitStyle::drawFocusRing(p, box, m_options.borderRadius);
    const int iconSide = m_options.icon.isEmpty() ? 0 : 17;
    const double room = box.width() - 16 - (iconSide ? iconSide + 5 : 0);
    QFont f = font();
    int size = 15;
    // Tries 15 down to 11. If none fits, size ends at 10 without having been applied, so it is set
    // again after the loop and the text is cut with an ellipsis if needed.
    for (; size > 10; --size) {
        f.setPixelSize(size);
        if (QFontMetrics(f).horizontalAdvance(text()) <= room)
            break;
    }
    f.setPixelSize(size);
    p.setFont(f);
    const QFontMetrics fm(f);
    const QString shown = fm.elidedText(text(), Qt::ElideRight, int(room));
    const int tw = fm.horizontalAdvance(shown);
    const double total = tw + (iconSide ? iconSide + 5 : 0);
    // x starts at the right edge of the centred group and moves left. With a text 100 wide and an
    // icon the group is 122: the text runs from 61 right of the centre to 39 left of it, and the
    // icon from 44 to 61 left.
    double x = box.center().x() + total / 2;
    p.setPen(Qt::white);
    p.drawText(QRectF(x - tw, box.top(), tw, box.height()), Qt::AlignCenter, shown);
    if (iconSide) {
        x -= tw + 5;
        KitStyle::icon(m_options.icon, Qt::white, iconSide)
            .paint(&p, QRect(int(x - iconSide), int(box.center().y() - iconSide / 2.0), iconSide, iconSide));
    }
}

void CustomButton::keyPressEvent(QKeyEvent *event)
{
    // A held key clicks once, as its repeats go to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isEnabled() && !event->isAutoRepeat()) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
