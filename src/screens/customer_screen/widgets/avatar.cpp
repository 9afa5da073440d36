/*
 * Draws a person's picture once, in the constructor: cropped() reads the file and cuts it to a
 * square, which is painted through a circular clip; when nothing usable comes back, the icon on
 * its coloured ground is painted instead.
 */
#include "screens/customer_screen/widgets/avatar.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include "common/widgets/kit_style.h"

QPixmap Avatar::cropped(const QString &path, const QSize &size)
{
    QImageReader reader(path);
    // Applies the orientation stored in the file; without it a phone's photo could lie on its
    // side.
    reader.setAutoTransform(true);
    // A palette picture (a one-bit PNG, say) becomes full colour before it is scaled: a
    // one-bit pixmap is drawn as a mask in the pen's colour, a black pattern.
    const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    const QImage scaled = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // A 400x200 picture for a 48x48 box is scaled to 96x48, and the box starts at x = 24, so equal
    // parts fall off both sides.
    const QRect box((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2, size.width(),
                    size.height());
    return QPixmap::fromImage(scaled.copy(box));
}

Avatar::Avatar(const std::optional<QString> &image, int diameter, QWidget *parent) : QLabel(parent)
{
    setFixedSize(diameter, diameter);
    QPixmap round(diameter, diameter);
    round.fill(Qt::transparent);
    QPainter p(&round);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, diameter, diameter));
    p.setClipPath(circle);
    const QPixmap picture = image && !image->isEmpty() ? cropped(*image, QSize(diameter, diameter)) : QPixmap();
    if (!picture.isNull()) {
        p.drawPixmap(0, 0, picture);
        m_picture = true;
    } else {
        p.fillRect(QRect(0, 0, diameter, diameter), KitStyle::accent());
        // For a diameter of 48 the icon is 28 wide and starts 10 from the edges.
        const int icon = diameter * 6 / 10;
        p.drawPixmap((diameter - icon) / 2, (diameter - icon) / 2,
                     KitStyle::icon(QStringLiteral("person"), Qt::white, icon).pixmap(icon, icon));
    }
    p.end();
    setPixmap(round);
}
