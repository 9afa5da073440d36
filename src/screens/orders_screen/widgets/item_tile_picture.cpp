#include "screens/orders_screen/widgets/item_tile_picture.h"

#include <QFileInfo>
#include <QPainter>
#include <QPixmapCache>

#include "common/widgets/kit_style.h"
#include "screens/items_screen/widgets/list_pictures.h"

namespace ItemTilePicture {

QPixmap placeholder(const QSize &box, qreal devicePixelRatio)
{
    const QSize px = box * devicePixelRatio;
    QPixmap pm(px);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xEE, 0xEE, 0xEE));
    p.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(px)), 4 * devicePixelRatio, 4 * devicePixelRatio);
    const int icon = qMax(1, int(qMin(px.width(), px.height()) * 0.7));
    p.drawPixmap((px.width() - icon) / 2, (px.height() - icon) / 2,
                 KitStyle::icon(QStringLiteral("image"), QColor(0x9E, 0x9E, 0x9E), icon).pixmap(icon, icon));
    p.end();
    pm.setDevicePixelRatio(devicePixelRatio);
    return pm;
}

QPixmap forItem(const std::optional<QString> &imagePath, const QSize &box, qreal devicePixelRatio)
{
    const auto path = ListPictures::resolve(imagePath);
    if (!path || !QFileInfo(*path).isFile())
        return {};
    // A file that could not be read is not tried again on every paint.
    const QString broken = QStringLiteral("tile-picture-broken:") + *path;
    QPixmap mark;
    if (QPixmapCache::find(broken, &mark))
        return placeholder(box, devicePixelRatio);
    QPixmap pm = ListPictures::loadFile(*path, box * devicePixelRatio);
    if (pm.isNull()) {
        QPixmapCache::insert(broken, QPixmap(1, 1));
        return placeholder(box, devicePixelRatio);
    }
    pm.setDevicePixelRatio(devicePixelRatio);
    return pm;
}

QPixmap toggleIcon(bool showing, int size)
{
    QPixmap pm = KitStyle::icon(QStringLiteral("image"), QColor(0x61, 0x61, 0x61), size).pixmap(size, size);
    if (showing)
        return pm;
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x61, 0x61, 0x61), qMax(1.5, size / 10.0), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(size * 0.12, size * 0.12), QPointF(size * 0.88, size * 0.88));
    return pm;
}

} // namespace ItemTilePicture
