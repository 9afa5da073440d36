/*
 * Builds a clickable tile with a picture above a title and runs one callback for a left click or
 * for Return, Enter or Space. The constructor looks for the named image first and uses the
 * fallback icon only when that gives no pixmap; with neither, the tile stays blank. Focus changes
 * request a repaint, because the focus ring is drawn only while the button has focus.
 */
#include "common/widgets/small_card_button.h"

#include "common/widgets/card_button.h"
#include "common/widgets/kit_style.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

SmallCardButton::SmallCardButton(const QString &title, const QString &image, std::function<void()> onTap, QWidget *parent,
                                 const QString &fallbackIcon)
    : QWidget(parent), m_onTap(std::move(onTap)), m_title(title)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    auto *tile = new QLabel(this);
    tile->setFixedSize(100, 100);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("QLabel{border-radius:40px;background:qlineargradient(x1:0,y1:0,x2:1,y2:1,"
                                       "stop:0 #FAFAFA, stop:1 #E0E0E0);}"));
    m_tile = tile;
    const QPixmap pm = CardButton::assetPixmap(QStringLiteral("icons"), image);
    if (!pm.isNull()) {
        // Scaled to fit within 80 by 80 without distortion: a 160 by 80 image becomes 80 by 40.
        tile->setPixmap(pm.scaled(80, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        m_hasPicture = true;
    } else if (!fallbackIcon.isEmpty()) {
        tile->setStyleSheet(QStringLiteral("QLabel{border-radius:40px;background:qlineargradient(x1:1,y1:0,x2:0,y2:1,"
                                           "stop:0 #ED921B, stop:1 #C95E00);}"));
        tile->setPixmap(KitStyle::icon(fallbackIcon, Qt::white, 48).pixmap(48, 48));
        m_hasPicture = true;
    }
    auto *shadow = new QGraphicsDropShadowEffect(tile);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 2);
    // The widget takes ownership of the effect, and setting it on the tile alone keeps the title
    // free of shadow.
    tile->setGraphicsEffect(shadow);
    column->addWidget(tile, 0, Qt::AlignHCenter);
    auto *label = new QLabel(title, this);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color:#424242;font-size:13px;"));
    column->addWidget(label);
}

void SmallCardButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The callback runs on release inside the button, so dragging out before letting go cancels
    // the click. An empty callback is skipped, as calling it would throw.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

void SmallCardButton::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && m_onTap) {
        m_onTap();
        return;
    }
    // Other keys, and the three above when there is no callback, go on to the default handling.
    QWidget::keyPressEvent(event);
}

void SmallCardButton::paintEvent(QPaintEvent *)
{
    if (!hasFocus())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    KitStyle::drawFocusRing(p, QRectF(rect()), 12);
}

void SmallCardButton::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
}

void SmallCardButton::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}
