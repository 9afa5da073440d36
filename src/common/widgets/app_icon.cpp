#include "common/widgets/app_icon.h"

#include "common/widgets/kit_style.h"

AppIcon::AppIcon(const QString &icon, const QColor &color, int size, QWidget *parent) : QLabel(parent), m_icon(icon)
{
    setPixmap(KitStyle::icon(icon, color, size).pixmap(size, size));
    setFixedSize(size, size);
}
