#include "common/widgets/card_button.h"

#include "common/widgets/kit_style.h"

#include <QFile>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

QPixmap CardButton::assetPixmap(const QString &folder, const QString &name)
{
    const QString resource = QStringLiteral(":/%1/%2").arg(folder, name);
    if (QFile::exists(resource))
        return QPixmap(resource);
    return QPixmap(QStringLiteral("assets/%1/%2").arg(folder, name));
}

CardButton::CardButton(const QString &title, const QString &image, std::function<void()> onTap, Options options,
                       QWidget *parent)
    : QAbstractButton(parent), m_options(options), m_picture(assetPixmap(QStringLiteral("images"), image))
{
    setText(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(60, 60);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    connect(this, &QAbstractButton::clicked, this, [fn = std::move(onTap)] {
        if (fn)
            fn();
    });
}

void CardButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = QRectF(rect()).adjusted(5, 5, -5, -5);
    QPainterPath path;
    path.addRoundedRect(box, 8, 8);
    p.fillPath(path.translated(0, 2), QColor(0, 0, 0, 40));
    p.fillPath(path, Qt::white);
    p.setClipPath(path);
    if (m_picture.isNull()) {
        // No picture shipped for this card: the brand gradient keeps the white title readable.
        p.fillPath(path, KitStyle::brandGradient(box));
    } else {
        const QPixmap scaled = m_picture.scaled(box.size().toSize(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawPixmap(QPointF(box.center().x() - scaled.width() / 2.0, box.center().y() - scaled.height() / 2.0), scaled);
    }
    const QPointF from = box.bottomRight();
    const QPointF to = m_options.verticalShade ? QPointF(box.right(), box.top()) : box.topLeft();
    QLinearGradient shade(from, to);
    QColor a = KitStyle::accent();
    shade.setColorAt(0.1, a);
    a.setAlpha(0);
    shade.setColorAt(0.6, a);
    p.fillPath(path, shade);
    QFont f = font();
    f.setPixelSize(18);
    f.setBold(true);
    p.setFont(f);
    const QRectF textBox = box.adjusted(10, 10, -10, -10);
    p.setPen(QColor(0, 0, 0, 120));
    p.drawText(textBox.translated(1, 1), Qt::AlignRight | Qt::AlignBottom | Qt::AlignAbsolute, text());
    p.setPen(Qt::white);
    p.drawText(textBox, Qt::AlignRight | Qt::AlignBottom | Qt::AlignAbsolute, text());
    if (hasFocus()) {
        p.setClipping(false);
        KitStyle::drawFocusRing(p, QRectF(rect()).adjusted(1, 1, -1, -1), 10);
    }
}

void CardButton::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isEnabled() && !event->isAutoRepeat()) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
