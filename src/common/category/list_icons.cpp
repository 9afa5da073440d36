/*
 * Paints a set of line icons with QPainter, so they need no picture files. draws() tells by name
 * whether an icon is painted here; pixmap() asks it first and hands other names to KitStyle::icon,
 * and icon() only wraps the result. Shapes are given as fractions of the side, from 0 to 1, and
 * multiplied by the wanted size, so one description serves all sizes. To add an icon, put its name
 * in draws() and a branch in pixmap().
 */
#include "common/category/list_icons.h"

#include <QPainter>
#include <QPainterPath>

#include "common/widgets/kit_style.h"

namespace ListIcons {

// The match is exact and case-sensitive. A name listed here without a branch in pixmap() gives a
// fully transparent picture; a branch whose name is not listed is never reached.
bool draws(const QString &name)
{
    static const QStringList own = {"tag", "category", "apps", "grid", "list", "print", "drink", "box",
                                    "fastfood", "history", "chart", "radio_on", "radio_off", "check"};
    return own.contains(name);
}

QPixmap pixmap(const QString &name, const QColor &color, int size)
{
    if (!draws(name))
        return KitStyle::icon(name, color, size).pixmap(size, size);
    QPixmap pm(size, size);
    // A new QPixmap has undefined content, so it is cleared before painting starts.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    // The line grows with the icon but stays visible on small ones: size 24 gives 2.0, while size
    // 12 would give 1.0 and is raised to 1.2.
    QPen pen(color, qMax(1.2, s / 12.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Turns a rectangle in fractions into pixels: at size 24, r(0.12, 0.12, 0.3, 0.3) starts at
    // 2.88 and is 7.2 wide.
    auto r = [s](double x, double y, double w, double h) { return QRectF(x * s, y * s, w * s, h * s); };
    if (name == QLatin1String("tag")) {
        QPainterPath path;
        path.moveTo(0.15 * s, 0.15 * s);
        path.lineTo(0.5 * s, 0.15 * s);
        path.lineTo(0.88 * s, 0.53 * s);
        path.lineTo(0.53 * s, 0.88 * s);
        path.lineTo(0.15 * s, 0.5 * s);
        path.closeSubpath();
        p.drawPath(path);
        p.drawEllipse(r(0.28, 0.28, 0.1, 0.1));
    } else if (name == QLatin1String("category")) {
        p.drawEllipse(r(0.12, 0.12, 0.3, 0.3));
        p.drawRect(r(0.58, 0.12, 0.3, 0.3));
        QPainterPath tri;
        tri.moveTo(0.27 * s, 0.58 * s);
        tri.lineTo(0.42 * s, 0.88 * s);
        tri.lineTo(0.12 * s, 0.88 * s);
        tri.closeSubpath();
        p.drawPath(tri);
        p.drawEllipse(r(0.58, 0.58, 0.3, 0.3));
    } else if (name == QLatin1String("apps") || name == QLatin1String("grid")) {
        const int n = name == QLatin1String("apps") ? 3 : 2;
        // The cells share 0.76 of the side, which leaves 0.12 free at each edge. With n = 2 a cell
        // is 0.38 wide; its square starts 0.0456 inside it and is 0.2888 wide, so neighbours do
        // not touch.
        const double cell = 0.76 / n;
        p.setBrush(name == QLatin1String("apps") ? QBrush(color) : Qt::NoBrush);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                p.drawRoundedRect(r(0.12 + i * cell + cell * 0.12, 0.12 + j * cell + cell * 0.12, cell * 0.76, cell * 0.76),
                                  s * 0.04, s * 0.04);
    } else if (name == QLatin1String("list")) {
        for (int i = 0; i < 3; ++i) {
            const double y = (0.25 + i * 0.25) * s;
            // The round cap of the pen turns this single point into a dot as wide as the line.
            p.drawPoint(QPointF(0.18 * s, y));
            p.drawLine(QPointF(0.32 * s, y), QPointF(0.85 * s, y));
        }
    } else if (name == QLatin1String("print")) {
        p.drawRect(r(0.28, 0.12, 0.44, 0.22));
        p.drawRoundedRect(r(0.12, 0.34, 0.76, 0.34), s * 0.06, s * 0.06);
        p.drawRect(r(0.28, 0.58, 0.44, 0.3));
    } else if (name == QLatin1String("drink")) {
        QPainterPath cup;
        cup.moveTo(0.22 * s, 0.3 * s);
        cup.lineTo(0.78 * s, 0.3 * s);
        cup.lineTo(0.68 * s, 0.88 * s);
        cup.lineTo(0.32 * s, 0.88 * s);
        cup.closeSubpath();
        p.drawPath(cup);
        p.drawLine(QPointF(0.55 * s, 0.3 * s), QPointF(0.68 * s, 0.08 * s));
    } else if (name == QLatin1String("box")) {
        p.drawRect(r(0.14, 0.32, 0.72, 0.54));
        p.drawLine(QPointF(0.14 * s, 0.32 * s), QPointF(0.26 * s, 0.14 * s));
        p.drawLine(QPointF(0.86 * s, 0.32 * s), QPointF(0.74 * s, 0.14 * s));
        p.drawLine(QPointF(0.26 * s, 0.14 * s), QPointF(0.74 * s, 0.14 * s));
        p.drawLine(QPointF(0.4 * s, 0.5 * s), QPointF(0.6 * s, 0.5 * s));
    } else if (name == QLatin1String("fastfood")) {
        // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock, so
        // this is the upper half of the ellipse, closed by a flat edge.
        p.drawChord(r(0.14, 0.2, 0.72, 0.5), 0, 180 * 16);
        p.drawLine(QPointF(0.14 * s, 0.58 * s), QPointF(0.86 * s, 0.58 * s));
        p.drawRoundedRect(r(0.14, 0.68, 0.72, 0.16), s * 0.06, s * 0.06);
    } else if (name == QLatin1String("history")) {
        // Starts at 120 degrees and sweeps 300, ending at 420, which is 60; the gap of 60 degrees
        // is therefore at the top.
        p.drawArc(r(0.14, 0.14, 0.72, 0.72), 120 * 16, 300 * 16);
        p.drawLine(QPointF(0.5 * s, 0.3 * s), QPointF(0.5 * s, 0.52 * s));
        p.drawLine(QPointF(0.5 * s, 0.52 * s), QPointF(0.65 * s, 0.62 * s));
    } else if (name == QLatin1String("chart")) {
        p.drawLine(QPointF(0.12 * s, 0.88 * s), QPointF(0.88 * s, 0.88 * s));
        p.drawPolyline(QPolygonF({QPointF(0.14 * s, 0.72 * s), QPointF(0.38 * s, 0.46 * s), QPointF(0.56 * s, 0.6 * s),
                                  QPointF(0.86 * s, 0.2 * s)}));
    } else if (name == QLatin1String("radio_on") || name == QLatin1String("radio_off")) {
        p.drawEllipse(r(0.14, 0.14, 0.72, 0.72));
        if (name == QLatin1String("radio_on")) {
            // The brush is set only after the ring is drawn; set earlier, it would fill the ring
            // as well.
            p.setBrush(color);
            p.drawEllipse(r(0.32, 0.32, 0.36, 0.36));
        }
    } else if (name == QLatin1String("check")) {
        p.drawPolyline(QPolygonF({QPointF(0.18 * s, 0.52 * s), QPointF(0.4 * s, 0.74 * s), QPointF(0.84 * s, 0.28 * s)}));
    }
    return pm;
}

QIcon icon(const QString &name, const QColor &color, int size) { return QIcon(pixmap(name, color, size)); }

} // namespace ListIcons
