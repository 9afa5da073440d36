/*
 * Does the pixel work of picture editing: geometry changes, colour changes, blurring, drawing of
 * strokes and text layers, and JPEG encoding. The functions keep no state; they take a QImage by
 * const reference and hand back a result, which may be the input itself when there is nothing to
 * do. Colour loops work on plain ARGB32 so that channels are independent of alpha, while QPainter
 * drawing goes through the premultiplied format. Text drawing, bounds and outline share one font
 * rule and one transform, so what is drawn and what is hit-tested stay in step. Coordinates are
 * picture pixels with y running down.
 */
#include "common/image/image_operations.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImageWriter>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace ImageOperations {

namespace {
// Gives the painting functions a format QPainter handles well whatever the source was, an indexed
// picture included. If the format already matches, the data is shared until the painter first
// writes, which detaches it and leaves the source untouched.
QImage argb(const QImage &image) { return image.convertToFormat(QImage::Format_ARGB32_Premultiplied); }

// The fraction is cut off, not rounded: 127.9 becomes 127, while 300 becomes 255 and -5 becomes 0.
int clampByte(double v) { return int(std::clamp(v, 0.0, 255.0)); }

// Places the corners on the ellipse inscribed in the box, so a box that is not square gives a
// stretched polygon. The first corner is at the top middle: in a 100 by 60 box at the origin, six
// corners start at (50, 0) and go on to about (93.3, 15).
QPolygonF regularPolygon(const QRectF &box, int corners)
{
    QPolygonF poly;
    const QPointF c = box.center();
    const double rx = box.width() / 2.0, ry = box.height() / 2.0;
    for (int i = 0; i < corners; ++i) {
        const double a = -M_PI / 2 + 2 * M_PI * i / corners;
        poly << QPointF(c.x() + rx * std::cos(a), c.y() + ry * std::sin(a));
    }
    return poly;
}

double distanceToSegment(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    // Both ends coincide, so the projection below would divide by zero; the distance to that
    // single point is used.
    if (len2 <= 0)
        return QLineF(p, a).length();
    // t is the position of the nearest point along the segment, held to its ends. For p (15, 0)
    // and the segment (0, 0) to (10, 0), t is 1.5, is cut to 1, and the distance is 5.
    const double t = std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0);
    return QLineF(p, a + t * ab).length();
}
} // namespace

QList<PaintMode> paintModes()
{
    return {PaintMode::moveAndZoom, PaintMode::freeStyle, PaintMode::arrow, PaintMode::line,
            PaintMode::rectangle, PaintMode::circle, PaintMode::dashLine, PaintMode::dashDotLine,
            PaintMode::hexagon, PaintMode::polygon, PaintMode::pixelate, PaintMode::blur, PaintMode::eraser};
}

QString paintModeLabel(PaintMode mode)
{
    // There is no default case, so a compiler can warn when a mode is added to the enum without a
    // label here.
    switch (mode) {
    case PaintMode::moveAndZoom: return QStringLiteral("Move");
    case PaintMode::freeStyle: return QStringLiteral("آزاد");
    case PaintMode::arrow: return QStringLiteral("پیکان");
    case PaintMode::line: return QStringLiteral("خط");
    case PaintMode::rectangle: return QStringLiteral("مستطیل");
    case PaintMode::circle: return QStringLiteral("دایره");
    case PaintMode::dashLine: return QStringLiteral("خط چین");
    case PaintMode::dashDotLine: return QStringLiteral("Dash-dot line");
    case PaintMode::hexagon: return QStringLiteral("Hexagon");
    case PaintMode::polygon: return QStringLiteral("Polygon");
    case PaintMode::pixelate: return QStringLiteral("Pixelate");
    case PaintMode::blur: return QStringLiteral("Blur");
    case PaintMode::eraser: return QStringLiteral("Eraser");
    }
    return {};
}

QImage crop(const QImage &image, const QRect &area)
{
    // The area is cut to the picture first, because QImage::copy would otherwise fill the part
    // outside it with blank pixels. An area that misses the picture altogether returns it
    // uncropped.
    const QRect r = area.intersected(image.rect());
    if (r.isEmpty())
        return image;
    return image.copy(r);
}

QImage rotate90(const QImage &image, int quarterTurns)
{
    // The remainder of a negative number is negative in C++, hence the added 4: -1 turn becomes 3,
    // that is 270 degrees clockwise.
    const int q = ((quarterTurns % 4) + 4) % 4;
    if (q == 0)
        return image;
    QTransform t;
    t.rotate(90.0 * q);
    return image.transformed(t);
}

QImage flip(const QImage &image, bool horizontal, bool vertical)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 9, 0)
    // Qt 6.9 introduced flipped, which takes a set of orientations; older versions take the two
    // flags through mirrored. Both flags together amount to a half turn.
    return image.flipped((horizontal ? Qt::Horizontal : Qt::Orientations()) | (vertical ? Qt::Vertical : Qt::Orientations()));
#else
    return image.mirrored(horizontal, vertical);
#endif
}

QImage tilt(const QImage &image, double degrees)
{
    if (std::fabs(degrees) < 1e-9 || image.isNull())
        return image;
    const double w = image.width(), h = image.height();
    // The sign of the angle does not matter for the size needed, so the scale is worked out from
    // its absolute value.
    const double a = std::fabs(degrees) * M_PI / 180.0;
    // Scale so the rotated picture still covers the whole original frame.
    const double scale = std::max((w * std::cos(a) + h * std::sin(a)) / w, (w * std::sin(a) + h * std::cos(a)) / h);
    // The result keeps the size of the input, and the enlarged corners fall outside it. A 400 by
    // 200 picture tilted by 10 degrees needs about 1.07 for its width and 1.33 for its height; the
    // larger factor is used for both so that proportions hold.
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Painter transforms apply to the picture in reverse order of the calls: it is centred on the
    // origin by the draw offset, scaled, turned, and then moved to the middle of the frame.
    p.translate(w / 2, h / 2);
    p.rotate(degrees);
    p.scale(scale, scale);
    p.drawImage(QPointF(-w / 2, -h / 2), image);
    p.end();
    return out;
}

QList<AspectRatio> aspectRatios()
{
    return {{QStringLiteral("Free"), 0},    {QStringLiteral("Original"), -1}, {QStringLiteral("1*1"), 1.0},
            {QStringLiteral("4*3"), 4.0 / 3}, {QStringLiteral("3*4"), 3.0 / 4},  {QStringLiteral("16*9"), 16.0 / 9},
            {QStringLiteral("9*16"), 9.0 / 16}};
}

QRect centredCropRect(const QSize &size, double ratio)
{
    // Covers both special values of aspectRatios, 0 and -1, which give the whole picture. It also
    // keeps the division below away from zero.
    if (ratio <= 0 || size.isEmpty())
        return QRect(QPoint(0, 0), size);
    int w = size.width();
    int h = int(std::lround(w / ratio));
    // Full width is tried first; if the height does not fit, the height sets the size instead. For
    // 1000 by 500 at ratio 1, the height of 1000 is too much, so the result is 500 by 500 at (250,
    // 0).
    if (h > size.height()) {
        h = size.height();
        w = int(std::lround(h * ratio));
    }
    return QRect((size.width() - w) / 2, (size.height() - h) / 2, w, h);
}

// Settings outside -100..100 are clamped, not refused. Saturation is applied first, then contrast,
// then brightness, and the order affects the result.
QImage tune(const QImage &image, int brightness, int contrast, int saturation)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    // Brightness becomes an offset of up to 255 either way, while contrast and saturation become
    // factors from 0 to 2 with 1 meaning no change.
    const double b = std::clamp(brightness, -100, 100) * 2.55;
    const double c = (100.0 + std::clamp(contrast, -100, 100)) / 100.0;
    const double s = (100.0 + std::clamp(saturation, -100, 100)) / 100.0;
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb px = line[x];
            double r = qRed(px), g = qGreen(px), bl = qBlue(px);
            // The weighted brightness of the pixel is the pivot for saturation: a factor of 0 puts
            // all three channels on it, and a factor above 1 pushes them away from it.
            const double grey = 0.299 * r + 0.587 * g + 0.114 * bl;
            r = grey + (r - grey) * s;
            g = grey + (g - grey) * s;
            bl = grey + (bl - grey) * s;
            // Contrast stretches around mid-grey 128: at contrast 50, a channel of 200 becomes 72
            // * 1.5 + 128 = 236. Values may leave 0..255 here and are clamped just once, when the
            // pixel is written.
            r = (r - 128) * c + 128 + b;
            g = (g - 128) * c + 128 + b;
            bl = (bl - 128) * c + 128 + b;
            line[x] = qRgba(clampByte(r), clampByte(g), clampByte(bl), qAlpha(px));
        }
    }
    return out;
}

// These strings are also the keys that applyFilter compares against, so renaming one here without
// changing it there turns that filter into a plain copy.
QStringList filterNames()
{
    return {QStringLiteral("No Filter"), QStringLiteral("Grayscale"), QStringLiteral("Sepia"),
            QStringLiteral("Invert"),    QStringLiteral("Warm"),      QStringLiteral("Cool"),
            QStringLiteral("Vintage"),   QStringLiteral("Vivid")};
}

QImage applyFilter(const QImage &image, const QString &name)
{
    if (name == QLatin1String("Vivid"))
        return tune(image, 0, 15, 40);
    // Calls itself once for the sepia step, then softens contrast and saturation and brightens a
    // little.
    if (name == QLatin1String("Vintage"))
        return tune(applyFilter(image, QStringLiteral("Sepia")), 5, -15, -20);
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    // An unknown name is treated like "No Filter": the picture comes back unfiltered, though
    // converted to ARGB32.
    if (name == QLatin1String("No Filter") || !filterNames().contains(name))
        return out;
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb px = line[x];
            const int r = qRed(px), g = qGreen(px), b = qBlue(px), a = qAlpha(px);
            if (name == QLatin1String("Grayscale")) {
                const int v = qGray(px);
                line[x] = qRgba(v, v, v, a);
            } else if (name == QLatin1String("Sepia")) {
                line[x] = qRgba(clampByte(0.393 * r + 0.769 * g + 0.189 * b), clampByte(0.349 * r + 0.686 * g + 0.168 * b),
                                clampByte(0.272 * r + 0.534 * g + 0.131 * b), a);
            } else if (name == QLatin1String("Invert")) {
                line[x] = qRgba(255 - r, 255 - g, 255 - b, a);
            } else if (name == QLatin1String("Warm")) {
                line[x] = qRgba(clampByte(r * 1.1 + 10), g, clampByte(b * 0.9), a);
            } else if (name == QLatin1String("Cool")) {
                line[x] = qRgba(clampByte(r * 0.9), g, clampByte(b * 1.1 + 10), a);
            }
        }
    }
    return out;
}

QImage blur(const QImage &image, double radius)
{
    if (radius <= 0 || image.isNull())
        return image;
    // Three box blurs approximate a Gaussian.
    QImage src = image.convertToFormat(QImage::Format_ARGB32);
    // The box reaches r pixels to either side, at least 1, so that even a tiny positive radius
    // blurs. A radius of 4 gives r = 2 and a box of 5 pixels.
    const int r = std::max(1, int(std::lround(radius / 2)));
    const int w = src.width(), h = src.height();
    QImage tmp(src.size(), QImage::Format_ARGB32);
    for (int pass = 0; pass < 3; ++pass) {
        // Direction 0 averages along rows from src into tmp, direction 1 along columns from tmp
        // back into src. Each pass therefore ends with its result in src, ready for the next pass
        // or for the return.
        for (int dir = 0; dir < 2; ++dir) {
            const QImage &in = dir == 0 ? src : tmp;
            QImage &out = dir == 0 ? tmp : src;
            const int len = dir == 0 ? w : h;
            const int lines = dir == 0 ? h : w;
            for (int l = 0; l < lines; ++l) {
                auto at = [&](int i) -> QRgb {
                    // Positions beyond an end repeat the edge pixel, so the box has the same
                    // number of samples everywhere and borders do not darken.
                    i = std::clamp(i, 0, len - 1);
                    return dir == 0 ? reinterpret_cast<const QRgb *>(in.constScanLine(l))[i]
                                    : reinterpret_cast<const QRgb *>(in.constScanLine(i))[l];
                };
                long sr = 0, sg = 0, sb = 0, sa = 0;
                // Sums the full box around position 0; the loop below then slides it instead of
                // summing again, so the cost per pixel does not grow with the radius.
                for (int i = -r; i <= r; ++i) {
                    const QRgb px = at(i);
                    sr += qRed(px); sg += qGreen(px); sb += qBlue(px); sa += qAlpha(px);
                }
                const int n = 2 * r + 1;
                for (int i = 0; i < len; ++i) {
                    const QRgb v = qRgba(int(sr / n), int(sg / n), int(sb / n), int(sa / n));
                    if (dir == 0)
                        reinterpret_cast<QRgb *>(out.scanLine(l))[i] = v;
                    else
                        reinterpret_cast<QRgb *>(out.scanLine(i))[l] = v;
                    // Moves the box from i to i + 1: the pixel entering on the far side is added
                    // and the one leaving is taken off. With r = 2 and i = 10, pixel 13 enters and
                    // pixel 8 leaves.
                    const QRgb add = at(i + r + 1), sub = at(i - r);
                    sr += qRed(add) - qRed(sub); sg += qGreen(add) - qGreen(sub);
                    sb += qBlue(add) - qBlue(sub); sa += qAlpha(add) - qAlpha(sub);
                }
            }
        }
    }
    return src;
}

QImage pixelate(const QImage &image, const QRect &area, int blockSize)
{
    // An area dragged up or to the left is normalized first, then cut to the picture.
    const QRect r = area.normalized().intersected(image.rect());
    if (r.isEmpty() || blockSize < 2)
        return image;
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int by = r.top(); by <= r.bottom(); by += blockSize) {
        for (int bx = r.left(); bx <= r.right(); bx += blockSize) {
            // The end positions are exclusive, while QRect::right and bottom are inclusive, hence
            // the + 1. Blocks at the far edges may be smaller: an area 50 wide with blocks of 20
            // gives widths 20, 20 and 10. A block has at least one pixel, so n is not zero below.
            const int ex = std::min(bx + blockSize, r.right() + 1), ey = std::min(by + blockSize, r.bottom() + 1);
            long sr = 0, sg = 0, sb = 0, sa = 0, n = 0;
            for (int y = by; y < ey; ++y)
                for (int x = bx; x < ex; ++x) {
                    const QRgb px = out.pixel(x, y);
                    sr += qRed(px); sg += qGreen(px); sb += qBlue(px); sa += qAlpha(px); ++n;
                }
            const QRgb v = qRgba(int(sr / n), int(sg / n), int(sb / n), int(sa / n));
            for (int y = by; y < ey; ++y)
                for (int x = bx; x < ex; ++x)
                    out.setPixel(x, y, v);
        }
    }
    return out;
}

QImage blurArea(const QImage &image, const QRect &area, double radius)
{
    const QRect r = area.normalized().intersected(image.rect());
    if (r.isEmpty())
        return image;
    // The area is cut out before blurring, so the pixels around it do not bleed in; its own edge
    // pixels are repeated instead.
    const QImage part = blur(image.copy(r), radius);
    QImage out = argb(image);
    QPainter p(&out);
    // Replaces the pixels instead of blending over them; otherwise the sharp original would show
    // through wherever the blurred part is partly transparent.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(r.topLeft(), part);
    p.end();
    return out;
}

QImage drawStroke(const QImage &image, const PaintStroke &stroke)
{
    // Moving and erasing leave no mark of their own. The check for empty points must come first,
    // as first() and last() below need at least one.
    if (stroke.points.isEmpty() || stroke.mode == PaintMode::moveAndZoom || stroke.mode == PaintMode::eraser)
        return image;
    // Box-shaped modes use just the first and last point as opposite corners, whichever way the
    // drag went.
    const QRectF box = QRectF(stroke.points.first(), stroke.points.last()).normalized();
    // Strength follows the pen width with a floor of 4: a width of 4 gives blocks of 8 pixels, and
    // the blur below a radius of 8.
    if (stroke.mode == PaintMode::pixelate)
        return pixelate(image, box.toRect(), std::max(4, int(stroke.width * 2)));
    if (stroke.mode == PaintMode::blur)
        return blurArea(image, box.toRect(), std::max(4.0, stroke.width * 2));

    QImage out = argb(image);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(stroke.color, stroke.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (stroke.mode == PaintMode::dashLine)
        pen.setStyle(Qt::DashLine);
    else if (stroke.mode == PaintMode::dashDotLine)
        pen.setStyle(Qt::DashDotLine);
    p.setPen(pen);
    p.setBrush(stroke.fill ? QBrush(stroke.color) : Qt::NoBrush);
    const QPointF a = stroke.points.first(), b = stroke.points.last();
    switch (stroke.mode) {
    case PaintMode::freeStyle: {
        // A click without a drag has no path to follow, so it is drawn as a dot as wide as the
        // pen.
        if (stroke.points.size() == 1) {
            p.drawPoint(a);
            break;
        }
        QPainterPath path(a);
        for (int i = 1; i < stroke.points.size(); ++i)
            path.lineTo(stroke.points.at(i));
        // Without this, a stroke with fill set would have the space enclosed by its open path
        // painted in.
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        break;
    }
    case PaintMode::line:
    case PaintMode::dashLine:
    case PaintMode::dashDotLine:
        p.drawLine(a, b);
        break;
    case PaintMode::arrow: {
        p.drawLine(a, b);
        // The shaft is taken from the tip back to the start, because setLength and setAngle keep
        // the first point of a line fixed. Both head lines thus begin at the tip and run back at
        // 30 degrees to either side; a width of 4 makes them 12 pixels long.
        const QLineF shaft(b, a);
        const double head = std::max(10.0, stroke.width * 3);
        QLineF l1 = shaft, l2 = shaft;
        l1.setLength(head); l2.setLength(head);
        l1.setAngle(shaft.angle() + 30); l2.setAngle(shaft.angle() - 30);
        p.drawLine(l1);
        p.drawLine(l2);
        break;
    }
    case PaintMode::rectangle:
        p.drawRect(box);
        break;
    case PaintMode::circle:
        p.drawEllipse(box);
        break;
    case PaintMode::hexagon:
        p.drawPolygon(regularPolygon(box, 6));
        break;
    case PaintMode::polygon: {
        QPolygonF poly;
        for (const QPointF &pt : stroke.points)
            poly << pt;
        p.drawPolygon(poly);
        break;
    }
    default:
        break;
    }
    p.end();
    return out;
}

namespace {
// The base size is a twelfth of the shorter side, so text keeps its proportion on pictures of
// different resolution: 75 pixels on a 1200 by 900 picture at fontScale 1. It never drops below 8
// pixels.
QFont textFont(const QSize &imageSize, const TextLayer &text)
{
    QFont font;
    font.setPixelSize(std::max(8, int(std::min(imageSize.width(), imageSize.height()) / 12.0 * text.fontScale)));
    return font;
}
} // namespace

QRectF textBounds(const QSize &imageSize, const TextLayer &text)
{
    const QFontMetricsF fm(textFont(imageSize, text));
    // Empty lines count towards the height, and the longest line sets the width. The box is
    // centred on the layer's position, which is also the point that textTransform turns about.
    const QStringList lines = text.text.split(u'\n');
    double width = 0;
    for (const QString &l : lines)
        width = std::max(width, fm.horizontalAdvance(l));
    const double height = fm.lineSpacing() * lines.size();
    return QRectF(text.position.x() - width / 2, text.position.y() - height / 2, width, height);
}

double normalizedDegrees(double degrees)
{
    // fmod keeps the sign and gives a value between -360 and 360, so one correction is enough: 270
    // becomes -90, and -180 becomes 180.
    double d = std::fmod(degrees, 360.0);
    if (d <= -180)
        d += 360;
    else if (d > 180)
        d -= 360;
    return d;
}

RotateScale rotateScaleFromDrag(const QPointF &centre, const QPointF &from, const QPointF &to)
{
    const QLineF a(centre, from), b(centre, to);
    // A point on the centre has no direction, and the ratio would divide by zero or collapse the
    // layer, so the default of no turn and factor 1 is returned.
    if (a.length() < 1e-6 || b.length() < 1e-6)
        return {};
    // QLineF angles run counter-clockwise with y up; on a picture y runs down, so the
    // drop in angle is a clockwise turn.
    return {normalizedDegrees(a.angle() - b.angle()), b.length() / a.length()};
}

QTransform textTransform(const TextLayer &text)
{
    // The last call acts on a point first: the position is moved to the origin, then the layer is
    // scaled and turned, then moved back. Another order would make the layer drift while it is
    // turned or sized.
    QTransform t;
    t.translate(text.position.x(), text.position.y());
    t.rotate(text.rotation);
    t.scale(text.scale, text.scale);
    t.translate(-text.position.x(), -text.position.y());
    return t;
}

QPolygonF textOutline(const QSize &imageSize, const TextLayer &text, double margin)
{
    // The margin is added before the transform and so grows with the layer: 4 pixels at scale 2
    // cover 8 pixels on the picture.
    return textTransform(text).map(QPolygonF(textBounds(imageSize, text).adjusted(-margin, -margin, margin, margin)));
}

QImage drawText(const QImage &image, const TextLayer &text)
{
    if (text.text.isEmpty())
        return image;
    QImage out = argb(image);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // With the transform set on the painter, the background and the text below are both laid out
    // in the upright box and turn and scale together.
    p.setTransform(textTransform(text));
    p.setFont(textFont(out.size(), text));
    const QRectF box = textBounds(out.size(), text);
    if (text.background != TextBackground::none) {
        // The background is picked to contrast with the text: black behind light colours, white
        // behind dark ones.
        QColor bg = text.color.lightness() > 128 ? QColor(Qt::black) : QColor(Qt::white);
        if (text.background == TextBackground::translucent)
            bg.setAlpha(140);
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        p.drawRoundedRect(box.adjusted(-6, -4, 6, 4), 6, 6);
    }
    p.setPen(text.color);
    p.drawText(box, int(text.alignment | Qt::AlignVCenter), text.text);
    p.end();
    return out;
}

bool strokeTouched(const PaintStroke &stroke, const QList<QPointF> &eraserPath, double tolerance)
{
    if (stroke.points.isEmpty())
        return false;
    // Points lie on the middle of the stroke, so half its width is added; the eraser then reacts
    // to the painted edge.
    const double reach = tolerance + stroke.width / 2;
    QList<QPointF> outline = stroke.points;
    // Free strokes and polygons are tested along their own points. Other modes are reduced to what
    // their first and last point span: the four sides of the box, also for circle and hexagon, or
    // a single straight line.
    if (stroke.mode != PaintMode::freeStyle && stroke.mode != PaintMode::polygon && outline.size() >= 2) {
        const QRectF box = QRectF(outline.first(), outline.last()).normalized();
        if (stroke.mode == PaintMode::rectangle || stroke.mode == PaintMode::circle || stroke.mode == PaintMode::hexagon
            || stroke.mode == PaintMode::pixelate || stroke.mode == PaintMode::blur)
            outline = {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft(), box.topLeft()};
        else
            outline = {outline.first(), outline.last()};
    }
    for (const QPointF &e : eraserPath) {
        // A single dot has no segments, so the loop below would never find it.
        if (outline.size() == 1 && QLineF(e, outline.first()).length() <= reach)
            return true;
        for (int i = 1; i < outline.size(); ++i)
            if (distanceToSegment(e, outline.at(i - 1), outline.at(i)) <= reach)
                return true;
    }
    return false;
}

QStringList emojis()
{
    return {QStringLiteral("😀"), QStringLiteral("😍"), QStringLiteral("😋"), QStringLiteral("👍"),
            QStringLiteral("❤️"), QStringLiteral("🔥"), QStringLiteral("⭐"), QStringLiteral("☕"),
            QStringLiteral("🍕"), QStringLiteral("🍔"), QStringLiteral("🍰"), QStringLiteral("🎉")};
}

// JPEG has no transparency, so the picture is first painted onto white; without that, see-through
// parts would lose their intended look. Failure to encode is reported as an empty array, which
// callers need to check for.
QByteArray toJpeg(const QImage &image, int quality)
{
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter p(&flat);
    p.drawImage(0, 0, image);
    p.end();
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(flat))
        return {};
    return out;
}

} // namespace ImageOperations
