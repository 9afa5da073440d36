#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// Picture operations of the image editor: each takes a picture and gives a new one,
// leaving its input alone.
namespace ImageOperations {

// Paint modes, in the order the editor offers them.
enum class PaintMode {
    moveAndZoom, freeStyle, arrow, line, rectangle, circle, dashLine, dashDotLine,
    hexagon, polygon, pixelate, blur, eraser
};
QList<PaintMode> paintModes();
// The label of a paint mode as the editor shows it.
QString paintModeLabel(PaintMode mode);

// One stroke drawn over the picture. Points are in picture pixels.
struct PaintStroke {
    PaintMode mode = PaintMode::freeStyle;
    QList<QPointF> points;
    QColor color = Qt::red;
    double width = 4;
    bool fill = false;
};

enum class TextBackground { none, solid, translucent };

// A text (or an emoji) placed over the picture, centred on `position`.
struct TextLayer {
    QString text;
    QPointF position;
    QColor color = Qt::white;
    double fontScale = 1.0; // of a base size that follows the picture's size
    TextBackground background = TextBackground::none;
    Qt::Alignment alignment = Qt::AlignHCenter;
    bool emoji = false;
};

// Crop and rotate.
QImage crop(const QImage &image, const QRect &area);
QImage rotate90(const QImage &image, int quarterTurns); // clockwise
QImage flip(const QImage &image, bool horizontal, bool vertical);
// A small rotation by `degrees`, cropped to the largest upright rectangle of the
// original proportions that holds no empty corner.
QImage tilt(const QImage &image, double degrees);

// Aspect ratios the crop tool offers, by label; 0 means free and -1 the picture's own.
struct AspectRatio {
    QString label;
    double ratio; // width / height
};
QList<AspectRatio> aspectRatios();
// The largest centred rectangle of the given ratio inside a picture of `size`
// (the whole picture for a free ratio).
QRect centredCropRect(const QSize &size, double ratio);

// Tune: brightness and contrast in -100..100, saturation in -100..100.
QImage tune(const QImage &image, int brightness, int contrast, int saturation);

// Filters, by name, the first being "No Filter".
QStringList filterNames();
QImage applyFilter(const QImage &image, const QString &name);

// Gaussian-like blur of the whole picture, radius in pixels (0 leaves it as it is).
QImage blur(const QImage &image, double radius);
// Blocks of `blockSize` pixels over an area.
QImage pixelate(const QImage &image, const QRect &area, int blockSize);
// The area blurred in place.
QImage blurArea(const QImage &image, const QRect &area, double radius);

// Draws strokes and texts on a copy of the picture.
QImage drawStroke(const QImage &image, const PaintStroke &stroke);
QImage drawText(const QImage &image, const TextLayer &text);

// The box a text layer covers on a picture of `imageSize`.
QRectF textBounds(const QSize &imageSize, const TextLayer &text);

// Whether an eraser path passes within `tolerance` of a stroke.
bool strokeTouched(const PaintStroke &stroke, const QList<QPointF> &eraserPath, double tolerance);

// Emojis offered by the emoji tool.
QStringList emojis();

// The picture encoded as JPEG.
QByteArray toJpeg(const QImage &image, int quality = 90);

} // namespace ImageOperations
