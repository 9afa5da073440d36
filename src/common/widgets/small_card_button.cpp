#include "common/widgets/small_card_button.h"

#include "common/widgets/card_button.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

SmallCardButton::SmallCardButton(const QString &title, const QString &image, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    auto *tile = new QLabel(this);
    tile->setFixedSize(100, 100);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("QLabel{border-radius:40px;background:qlineargradient(x1:0,y1:0,x2:1,y2:1,"
                                       "stop:0 #FAFAFA, stop:1 #E0E0E0);}"));
    const QPixmap pm = CardButton::assetPixmap(QStringLiteral("icons"), image);
    if (!pm.isNull())
        tile->setPixmap(pm.scaled(80, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    auto *shadow = new QGraphicsDropShadowEffect(tile);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 2);
    tile->setGraphicsEffect(shadow);
    column->addWidget(tile, 0, Qt::AlignHCenter);
    auto *label = new QLabel(title, this);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color:#757575;font-size:13px;"));
    column->addWidget(label);
}

void SmallCardButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}
