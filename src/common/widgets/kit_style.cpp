/*
 * Draws the shared look of the widgets: the brand gradient, line icons, blurred dialog backdrops,
 * button boxes, focus rings and spinners. Icons are painted in code: icon() asks ListIcons first
 * and otherwise has drawGlyph paint the name at two sizes. hasGlyph relies on that same path,
 * telling unknown names by the ring drawGlyph falls back to. drawLabelAndIcon also gets its icon
 * through icon(). The functions keep no state apart from the ring cached in hasGlyph.
 */
#include "common/widgets/kit_style.h"

#include "common/category/list_icons.h"
#include "common/image/image_operations.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>
#include <QPainterPath>
#include <QPixmap>

namespace KitStyle {

QLinearGradient brandGradient(const QRectF &rect)
{
    // Runs from the top right to the bottom left corner of the given rectangle, so the colours
    // stretch with whatever box is passed in.
    QLinearGradient g(rect.topRight(), rect.bottomLeft());
    g.setColorAt(0.0, QColor(0x54, 0x30, 0x00));
    g.setColorAt(0.33, QColor(0xED, 0x92, 0x1B));
    g.setColorAt(0.66, QColor(0xC9, 0x5E, 0x00));
    g.setColorAt(1.0, QColor(0xBF, 0x92, 0x00));
    return g;
}

namespace {
// Paints one named glyph into a square of side s with the pen and brush the caller has set. Names
// are tested in turn, and the last branch draws a ring for the rest.
void drawGlyph(QPainter &p, const QString &name, double s)
{
    // A fifth of the side stays free on each edge, which leaves room for the stroke and for parts
    // that reach outside r. For s = 24 the margin is 4.8 and r is 14.4 wide.
    const double m = s * 0.2;
    const QRectF r(m, m, s - 2 * m, s - 2 * m);
    const QPointF c = r.center();
    // Takes fractions of r, with y growing downwards. For s = 24, line(0.5, 0, 0.5, 1) runs at x =
    // 12 from y = 4.8 to 19.2. Values below 0 or above 1 reach into the margin.
    auto line = [&](double x1, double y1, double x2, double y2) {
        p.drawLine(QPointF(r.left() + x1 * r.width(), r.top() + y1 * r.height()),
                   QPointF(r.left() + x2 * r.width(), r.top() + y2 * r.height()));
    };
    if (name == QLatin1String("add")) {
        line(0.5, 0, 0.5, 1); line(0, 0.5, 1, 0.5);
    } else if (name == QLatin1String("close")) {
        line(0.1, 0.1, 0.9, 0.9); line(0.9, 0.1, 0.1, 0.9);
    } else if (name == QLatin1String("search")) {
        // The lens has its centre and radius at 0.325, so its lower right edge lies near 0.555 on
        // the diagonal and the handle starts just beyond it at 0.6.
        p.drawEllipse(QRectF(r.left(), r.top(), r.width() * 0.65, r.height() * 0.65)); line(0.6, 0.6, 1, 1);
    } else if (name == QLatin1String("done")) {
        line(0.05, 0.55, 0.38, 0.88); line(0.38, 0.88, 0.95, 0.15);
    } else if (name == QLatin1String("edit")) {
        line(0.1, 0.9, 0.9, 0.1); line(0.1, 0.9, 0.1, 0.7); line(0.1, 0.9, 0.3, 0.9);
    } else if (name == QLatin1String("delete")) {
        p.drawRect(QRectF(r.left() + r.width() * 0.2, r.top() + r.height() * 0.25, r.width() * 0.6, r.height() * 0.75));
        line(0, 0.15, 1, 0.15); line(0.4, 0, 0.6, 0);
    } else if (name == QLatin1String("share")) {
        // The dots are centred on the edge of r and reach 0.08 of the side outwards, well within
        // the 0.2 margin.
        p.drawEllipse(QPointF(r.right(), r.top()), s * 0.08, s * 0.08);
        p.drawEllipse(QPointF(r.left(), c.y()), s * 0.08, s * 0.08);
        p.drawEllipse(QPointF(r.right(), r.bottom()), s * 0.08, s * 0.08);
        line(0, 0.5, 1, 0); line(0, 0.5, 1, 1);
    } else if (name == QLatin1String("arrow_back") || name == QLatin1String("arrow_forward")) {
        const bool back = name == QLatin1String("arrow_back");
        line(0, 0.5, 1, 0.5);
        if (back) { line(0, 0.5, 0.4, 0.1); line(0, 0.5, 0.4, 0.9); }
        else { line(1, 0.5, 0.6, 0.1); line(1, 0.5, 0.6, 0.9); }
    } else if (name == QLatin1String("up")) {
        line(0.1, 0.7, 0.5, 0.3); line(0.5, 0.3, 0.9, 0.7);
    } else if (name == QLatin1String("down")) {
        line(0.1, 0.3, 0.5, 0.7); line(0.5, 0.7, 0.9, 0.3);
    } else if (name == QLatin1String("calendar") || name == QLatin1String("date_range")) {
        p.drawRoundedRect(r, 2, 2); line(0, 0.3, 1, 0.3); line(0.25, -0.1, 0.25, 0.1); line(0.75, -0.1, 0.75, 0.1);
    } else if (name == QLatin1String("sort")) {
        line(0, 0.2, 1, 0.2); line(0, 0.5, 0.7, 0.5); line(0, 0.8, 0.4, 0.8);
    } else if (name == QLatin1String("image") || name == QLatin1String("add_photo")) {
        p.drawRoundedRect(r, 2, 2); line(0, 0.9, 0.4, 0.45); line(0.4, 0.45, 0.7, 0.75); line(0.6, 0.65, 0.8, 0.5);
        line(0.8, 0.5, 1, 0.7);
        if (name == QLatin1String("add_photo")) { line(0.75, 0.05, 0.75, 0.35); line(0.6, 0.2, 0.9, 0.2); }
    } else if (name == QLatin1String("person")) {
        p.drawEllipse(QRectF(r.left() + r.width() * 0.3, r.top(), r.width() * 0.4, r.height() * 0.4));
        // drawArc counts sixteenths of a degree, anticlockwise from three o'clock, so this is the
        // upper half of the ellipse. Its box extends below r, but its centre lies on the bottom
        // edge, where the shoulders end.
        p.drawArc(QRectF(r.left(), r.top() + r.height() * 0.5, r.width(), r.height()), 0, 180 * 16);
    } else if (name == QLatin1String("check_circle")) {
        p.drawEllipse(r); line(0.2, 0.5, 0.42, 0.72); line(0.42, 0.72, 0.8, 0.3);
    } else if (name == QLatin1String("analytics")) {
        line(0, 1, 1, 1);
        line(0.15, 1, 0.15, 0.6); line(0.4, 1, 0.4, 0.3); line(0.65, 1, 0.65, 0.5); line(0.9, 1, 0.9, 0.1);
    } else if (name == QLatin1String("receipt")) {
        QPolygonF paper;
        paper << QPointF(r.left() + 0.15 * r.width(), r.top()) << QPointF(r.left() + 0.85 * r.width(), r.top());
        // Walks the lower edge from right to left at x = 0.85, 0.675, 0.5, 0.325 and 0.15, lifting
        // the odd points by 8% to give a torn edge.
        for (int i = 0; i <= 4; ++i)
            paper << QPointF(r.left() + (0.85 - i * 0.175) * r.width(), r.bottom() - (i % 2 ? 0.08 * r.height() : 0));
        p.drawPolygon(paper);
        line(0.3, 0.25, 0.7, 0.25); line(0.3, 0.45, 0.7, 0.45); line(0.3, 0.65, 0.55, 0.65);
    } else if (name == QLatin1String("wallet")) {
        p.drawRoundedRect(QRectF(r.left(), r.top() + 0.2 * r.height(), r.width(), 0.8 * r.height()), s * 0.06, s * 0.06);
        p.drawRect(QRectF(r.left() + 0.6 * r.width(), r.top() + 0.45 * r.height(), 0.4 * r.width(), 0.3 * r.height()));
        line(0.1, 0.2, 0.75, 0);
    } else if (name == QLatin1String("credit_card")) {
        // A card with its magnetic band and a short line of print.
        const QRectF card(r.left(), r.top() + 0.15 * r.height(), r.width(), 0.7 * r.height());
        p.drawRoundedRect(card, s * 0.08, s * 0.08);
        // The brush is empty at this point, so the band is filled with the pen's colour.
        p.fillRect(QRectF(card.left(), card.top() + 0.2 * card.height(), card.width(), 0.18 * card.height()), p.pen().color());
        line(0.15, 0.68, 0.45, 0.68);
    } else if (name == QLatin1String("star")) {
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            const double rad = (i % 2 ? 0.2 : 0.5) * r.width();
            // Ten points 36 degrees apart, starting straight up; even ones lie on the outer radius
            // and odd ones on the inner.
            const double a = -M_PI / 2 + i * M_PI / 5;
            star << QPointF(c.x() + rad * std::cos(a), c.y() + rad * std::sin(a));
        }
        p.drawPolygon(star);
    } else if (name == QLatin1String("settings")) {
        p.drawEllipse(c, r.width() * 0.2, r.width() * 0.2); p.drawEllipse(r.adjusted(2, 2, -2, -2));
    } else if (name == QLatin1String("barcode")) {
        for (double x : {0.0, 0.15, 0.3, 0.5, 0.6, 0.8, 1.0}) line(x, 0, x, 1);
    } else if (name == QLatin1String("warning")) {
        p.drawPolygon(QPolygonF({QPointF(c.x(), r.top()), r.bottomRight(), r.bottomLeft()})); line(0.5, 0.35, 0.5, 0.65);
        // A stroke this short shows as a dot because icon() sets round caps.
        line(0.5, 0.8, 0.5, 0.82);
    } else if (name == QLatin1String("info")) {
        p.drawEllipse(r); line(0.5, 0.45, 0.5, 0.8); line(0.5, 0.25, 0.5, 0.27);
    } else if (name == QLatin1String("undo") || name == QLatin1String("redo")) {
        const bool undo = name == QLatin1String("undo");
        p.drawArc(r.adjusted(0, r.height() * 0.2, 0, 0), undo ? 0 : 0, 180 * 16);
        if (undo) { line(0, 0.6, 0, 0.3); line(0, 0.6, 0.3, 0.6); } else { line(1, 0.6, 1, 0.3); line(1, 0.6, 0.7, 0.6); }
    } else if (name == QLatin1String("crop")) {
        line(0.2, 0, 0.2, 0.8); line(0.2, 0.8, 1, 0.8); line(0, 0.2, 0.8, 0.2); line(0.8, 0.2, 0.8, 1);
    } else if (name == QLatin1String("dot")) {
        // The brush isn't put back, which is fine as long as each pixmap gets a painter of its
        // own, as in icon().
        p.setBrush(p.pen().color());
        p.drawEllipse(c, r.width() * 0.35, r.width() * 0.35);
    } else if (name == QLatin1String("power")) {
        p.drawArc(r, 120 * 16, -240 * 16); line(0.5, -0.05, 0.5, 0.45);
    } else if (name == QLatin1String("play_arrow")) {
        p.setBrush(p.pen().color());
        p.drawPolygon(QPolygonF({QPointF(r.left() + 0.2 * r.width(), r.top()), QPointF(r.right(), c.y()),
                                 QPointF(r.left() + 0.2 * r.width(), r.bottom())}));
    } else if (name == QLatin1String("notifications")) {
        // A bell: dome, flared rim, clapper.
        QPainterPath bell;
        bell.moveTo(r.left() + 0.1 * r.width(), r.top() + 0.78 * r.height());
        bell.lineTo(r.left() + 0.2 * r.width(), r.top() + 0.62 * r.height());
        bell.lineTo(r.left() + 0.2 * r.width(), r.top() + 0.4 * r.height());
        // Path arcs take whole degrees, unlike drawArc. Starting at 180 and sweeping -180 goes
        // over the top from left to right. The arc's box has its centre at 0.4, the height where
        // the previous line ended, so the outline joins without a step.
        bell.arcTo(QRectF(r.left() + 0.2 * r.width(), r.top() + 0.08 * r.height(), 0.6 * r.width(), 0.64 * r.height()), 180, -180);
        bell.lineTo(r.left() + 0.8 * r.width(), r.top() + 0.62 * r.height());
        bell.lineTo(r.left() + 0.9 * r.width(), r.top() + 0.78 * r.height());
        bell.closeSubpath();
        p.drawPath(bell);
        line(0.5, 0, 0.5, 0.08);
        p.drawArc(QRectF(r.left() + 0.38 * r.width(), r.top() + 0.8 * r.height(), 0.24 * r.width(), 0.2 * r.height()), 180 * 16, 180 * 16);
    } else if (name == QLatin1String("menu")) {
        line(0, 0.15, 1, 0.15); line(0, 0.5, 1, 0.5); line(0, 0.85, 1, 0.85);
    } else if (name == QLatin1String("copy")) {
        p.drawRoundedRect(QRectF(r.left(), r.top() + 0.25 * r.height(), 0.7 * r.width(), 0.75 * r.height()), s * 0.04, s * 0.04);
        line(0.3, 0.15, 0.3, 0); line(0.3, 0, 1, 0); line(1, 0, 1, 0.75); line(1, 0.75, 0.85, 0.75);
    } else if (name == QLatin1String("filter")) {
        p.drawPolygon(QPolygonF({r.topLeft(), r.topRight(), QPointF(r.left() + 0.6 * r.width(), c.y()),
                                 QPointF(r.left() + 0.6 * r.width(), r.bottom()), QPointF(r.left() + 0.4 * r.width(), r.bottom() - 0.15 * r.height()),
                                 QPointF(r.left() + 0.4 * r.width(), c.y())}));
    } else if (name == QLatin1String("lock")) {
        p.drawRoundedRect(QRectF(r.left(), r.top() + 0.45 * r.height(), r.width(), 0.55 * r.height()), s * 0.05, s * 0.05);
        // The arc's box is centred at 0.4 of the height, so the shackle's half circle ends there
        // and two short lines carry it down to the body at 0.45.
        p.drawArc(QRectF(r.left() + 0.2 * r.width(), r.top(), 0.6 * r.width(), 0.8 * r.height()), 0, 180 * 16);
        line(0.2, 0.4, 0.2, 0.45); line(0.8, 0.4, 0.8, 0.45);
    } else if (name == QLatin1String("view_column")) {
        p.drawRect(r);
        line(1.0 / 3, 0, 1.0 / 3, 1); line(2.0 / 3, 0, 2.0 / 3, 1);
    } else if (name == QLatin1String("request_quote")) {
        // A sheet with a few lines and a folded corner: a draft bill.
        p.drawPolygon(QPolygonF({r.topLeft() + QPointF(0.1 * r.width(), 0), QPointF(r.left() + 0.7 * r.width(), r.top()),
                                 QPointF(r.left() + 0.9 * r.width(), r.top() + 0.2 * r.height()),
                                 r.bottomRight() - QPointF(0.1 * r.width(), 0), r.bottomLeft() + QPointF(0.1 * r.width(), 0)}));
        line(0.3, 0.4, 0.7, 0.4); line(0.3, 0.6, 0.7, 0.6); line(0.3, 0.8, 0.55, 0.8);
    } else if (name == QLatin1String("wifi")) {
        const QPointF base(c.x(), r.bottom());
        // Each arc is a quarter circle centred on straight up, with radii of about 0.30, 0.60 and
        // 0.89 of the height around one base point.
        for (double k : {0.35, 0.7, 1.05}) {
            const double rad = k * r.height() * 0.85;
            p.drawArc(QRectF(base.x() - rad, base.y() - rad, 2 * rad, 2 * rad), 45 * 16, 90 * 16);
        }
        p.drawPoint(base - QPointF(0, s * 0.03));
    } else {
        // hasGlyph depends on this fallback: a glyph that looked exactly like this ring would be
        // reported as unknown.
        p.drawEllipse(r);
    }
}
} // namespace

// Renders the name and compares its pixels with the fallback ring, so a glyph added to drawGlyph
// is recognised without a separate list of names. The ring is made on the first call, which
// therefore needs a running GUI application, as pixmaps do.
bool hasGlyph(const QString &name)
{
    // A name the painter does not know is drawn as a plain ring.
    static const QPixmap ring = icon(QStringLiteral("\x01"), Qt::black, 24).pixmap(24, 24);
    return icon(name, Qt::black, 24).pixmap(24, 24).toImage() != ring.toImage();
}

QIcon icon(const QString &name, const QColor &color, int size)
{
    QIcon result;
    // ListIcons takes precedence, so a branch of drawGlyph with the same name would not be reached
    // from here.
    if (ListIcons::draws(name)) {
        for (int scale : {1, 2})
            result.addPixmap(ListIcons::pixmap(name, color, size * scale));
        return result;
    }
    // Two pixmaps, for example 24 and 48 pixels, let QIcon choose the larger one on dense screens
    // instead of enlarging the small one.
    for (int scale : {1, 2}) {
        const int s = size * scale;
        QPixmap pm(s, s);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // The stroke grows with the size but stays at 1.5 or more: 2 at 24 pixels, 4 at 48, and
        // 1.5 at 12, where s / 12 would give only 1.
        p.setPen(QPen(color, std::max(1.5, s / 12.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        drawGlyph(p, name, s);
        p.end();
        result.addPixmap(pm);
    }
    return result;
}

// Lays the dialog over its host window and returns a blurred picture of that window for it to
// paint. Without a parent the dialog only gets the fallback size, and the result is a null pixmap,
// which callers must be ready for.
QPixmap coverWithBackdrop(QWidget *dialog, const QSize &fallback)
{
    QWidget *host = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (!host) {
        dialog->resize(fallback);
        return {};
    }
    // A window's geometry leaves out its frame and is in screen coordinates, so a dialog that is a
    // window itself covers just the host's content.
    dialog->setGeometry(host->geometry());
    const QImage grab = host->grab().toImage();
    if (grab.isNull())
        return {};
    // Blurring a quarter-size copy is cheap and looks the same once scaled back.
    const QImage small = grab.scaled(grab.size() / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Enlarging the copy stretches the blur about fourfold as well, so the strength 2.5 and the
    // divisor 4 have to be changed together.
    return QPixmap::fromImage(
        ImageOperations::blur(small, 2.5).scaled(grab.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void drawFocusRing(QPainter &painter, const QRectF &box, double radius)
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(focusColor(), 2.5));
    // The box shrinks by half the pen width, which keeps the whole 2.5 pixel stroke inside it,
    // where a widget's edge would otherwise clip it.
    painter.drawRoundedRect(box.adjusted(1.25, 1.25, -1.25, -1.25), radius, radius);
    painter.restore();
}

void drawButtonBox(QPainter &painter, const QRectF &box, double radius, const QColor &fill,
                   const std::optional<QColor> &border)
{
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    painter.fillPath(path, fill);
    if (border) {
        // drawPath also uses the painter's current brush, so callers need an empty brush for the
        // fill to stay visible. The border pen remains set afterwards.
        painter.setPen(QPen(*border, 1));
        painter.drawPath(path);
    }
}

// Centres the label and icon as one group, with the label on the right and the icon to its left.
// The label is shortened when both don't fit, and either part may be empty.
void drawLabelAndIcon(QPainter &painter, const QRectF &rect, const QString &label, const QColor &labelColor,
                      const QString &iconName, const QColor &iconColor, int iconSize, int gap)
{
    const QFontMetrics fm(painter.font());
    const bool hasIcon = !iconName.isEmpty();
    // The gap counts only when there are both an icon and a label, so a lone icon sits exactly in
    // the middle.
    const int iconSpace = hasIcon ? iconSize + (label.isEmpty() ? 0 : gap) : 0;
    const int textRoom = std::max(0, int(rect.width()) - iconSpace);
    const QString shown = fm.elidedText(label, Qt::ElideRight, textRoom);
    // The shortened text is measured again, since centring needs its real width and not the room
    // it was offered.
    const int textWidth = shown.isEmpty() ? 0 : std::min(textRoom, fm.horizontalAdvance(shown));
    // x is the group's right edge and moves left as parts are drawn. In a 100 wide box at 0, with
    // text 40, icon 18 and gap 6, it starts at 82, the text covers 42 to 82, and the icon 18 to
    // 36.
    double x = rect.center().x() + (textWidth + iconSpace) / 2.0;
    if (textWidth > 0) {
        painter.setPen(labelColor);
        painter.drawText(QRectF(x - textWidth, rect.top(), textWidth, rect.height()), Qt::AlignCenter, shown);
        x -= textWidth + (hasIcon ? gap : 0);
    }
    if (hasIcon)
        icon(iconName, iconColor, iconSize)
            .paint(&painter, QRect(int(x - iconSize), int(rect.center().y() - iconSize / 2.0), iconSize, iconSize));
}

// Draws a single frame of the spinner; the motion comes from the caller passing a new angle in
// degrees each time.
void drawSpinner(QPainter &painter, const QRectF &rect, const QColor &color, double stroke, int angle)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
    // Taking off two stroke widths keeps the thick line inside the rectangle: 40 with a stroke of
    // 4 gives an arc box of 32.
    const double side = std::min(rect.width(), rect.height()) - stroke * 2;
    const QRectF box(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    // The minus sign makes a growing angle turn the arc clockwise, and the 270 degree span leaves
    // a quarter open so that the turning can be seen.
    painter.drawArc(box, -angle * 16, 270 * 16);
    painter.restore();
}

} // namespace KitStyle
