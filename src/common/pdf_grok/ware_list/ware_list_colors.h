#pragma once

#include <QColor>
#include <QString>
#include <cstdint>
#include <optional>

// Colour helpers of the document settings: ARGB integers, contrast of header texts and the
// HSL model of the colour editor.
namespace WareListColors {

// A stored 32-bit ARGB value as a colour (alpha in the top byte).
QColor fromArgb(std::int64_t argb);
std::optional<QColor> fromArgb(const std::optional<std::int64_t> &argb);
// The colour as a stored ARGB value; each channel is round(f × 255).
std::int64_t toArgb(const QColor &color);

// The relative luminance of an sRGB colour (0 black … 1 white), alpha ignored.
double relativeLuminance(const QColor &color);
// Whether text on this fill reads better in black: (L + 0.05)² > 0.15.
bool prefersBlackText(const QColor &fill);
// Black or white, whichever reads on the fill.
QColor headerTextColor(const QColor &fill);

// Hue in degrees [0, 360), saturation and lightness in [0, 1].
struct Hsl {
    double h = 0;
    double s = 0;
    double l = 0;
};
Hsl toHsl(const QColor &color);
// The colour of an HSL triple, channels rounded to whole steps of 1/255.
QColor fromHsl(const Hsl &hsl, double alpha = 1.0);

} // namespace WareListColors
