#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTransform>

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

// A text (or an emoji) placed over the picture, centred on `position`, turned by
// `rotation` degrees (clockwise) and sized by `scale` about that centre.
struct TextLayer {
    QString text;
    QPointF position;
    QColor color = Qt::white;
    double fontScale = 1.0; // of a base size that follows the picture's size
    TextBackground background = TextBackground::none;
    Qt::Alignment alignment = Qt::AlignHCenter;
    bool emoji = false;
    double rotation = 0;
    double scale = 1.0;
};

// The smallest and largest size factor a layer may be given.
inline constexpr double minLayerScale = 0.1;
inline constexpr double maxLayerScale = 20.0;
// A rotation brought into (-180, 180] degrees.
double normalizedDegrees(double degrees);

// The turn and size change a drag about `centre` from `from` to `to` asks for: the
// change of angle in degrees (clockwise, the short way round) and the ratio of the
// distances from the centre (1 when either point sits on the centre).
struct RotateScale {
    double degrees = 0;
    double factor = 1;
};
RotateScale rotateScaleFromDrag(const QPointF &centre, const QPointF &from, const QPointF &to);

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

// The box a text layer covers on a picture of `imageSize` before it is turned and sized.
QRectF textBounds(const QSize &imageSize, const TextLayer &text);
// Maps the upright box onto the picture: turned and sized about the layer's position.
QTransform textTransform(const TextLayer &text);
// The outline the layer covers on the picture, widened by `margin` on every side of
// the upright box.
QPolygonF textOutline(const QSize &imageSize, const TextLayer &text, double margin = 0);

// Whether an eraser path passes within `tolerance` of a stroke.
bool strokeTouched(const PaintStroke &stroke, const QList<QPointF> &eraserPath, double tolerance);

// Emojis offered by the emoji tool.
QStringList emojis();

// The picture encoded as JPEG.
QByteArray toJpeg(const QImage &image, int quality = 90);

} // namespace ImageOperations
