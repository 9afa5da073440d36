/*
 * Converts colours between stored ARGB integers, QColor and HSL, and chooses black or white text
 * by the luminance of the fill. The functions keep no state. Both toArgb and fromHsl round through
 * `channel`, so equal fractions give equal bytes on either way.
 */
#include "common/pdf_grok/ware_list/ware_list_colors.h"

#include <algorithm>
#include <cmath>

namespace WareListColors {

QColor fromArgb(std::int64_t argb)
{
    // Only the low 32 bits count, so a sign-extended value works too: -1 reads as 0xFFFFFFFF,
    // opaque white.
    const auto v = std::uint32_t(argb & 0xFFFFFFFF);
    return QColor(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF), int((v >> 24) & 0xFF));
}

std::optional<QColor> fromArgb(const std::optional<std::int64_t> &argb)
{
    if (!argb) return std::nullopt;
    return fromArgb(*argb);
}

// round(f × 255); a hair added so that halves computed as x.4999… still round up.
static int channel(double f) { return int(std::lround(std::clamp(f, 0.0, 1.0) * 255.0 + 1e-7)); }

std::int64_t toArgb(const QColor &c)
{
    // The shifts are done unsigned, as an alpha of 128 or more would reach the sign bit of an int.
    // The result is therefore never negative: opaque red gives 4294901760.
    const std::uint32_t v = (std::uint32_t(channel(c.alphaF())) << 24) | (std::uint32_t(channel(c.redF())) << 16)
        | (std::uint32_t(channel(c.greenF())) << 8) | std::uint32_t(channel(c.blueF()));
    return std::int64_t(v);
}

// Undoes the sRGB curve, because the luminance weights apply to linear light.
static double linear(double c)
{
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double relativeLuminance(const QColor &c)
{
    return 0.2126 * linear(c.red() / 255.0) + 0.7152 * linear(c.green() / 255.0) + 0.0722 * linear(c.blue() / 255.0);
}

bool prefersBlackText(const QColor &fill)
{
    const double l = relativeLuminance(fill) + 0.05;
    // The switch lies at a luminance of about 0.337. Mid grey 128 has about 0.216, and 0.266² is
    // 0.071, so it takes white text.
    return l * l > 0.15;
}

QColor headerTextColor(const QColor &fill) { return prefersBlackText(fill) ? QColor(Qt::black) : QColor(Qt::white); }

Hsl toHsl(const QColor &c)
{
    const double r = c.red() / 255.0, g = c.green() / 255.0, b = c.blue() / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    Hsl out;
    out.l = (mx + mn) / 2;
    const double d = mx - mn;
    // Greys leave here with hue and saturation 0, before the divisions by `d`.
    if (d <= 0) return out;
    out.s = out.l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    double h;
    // Adding 6 keeps the hue from going negative: r 1, g 0, b 0.5 gives -0.5 + 6 = 5.5, that is
    // 330°.
    if (mx == r) h = (g - b) / d + (g < b ? 6 : 0);
    else if (mx == g) h = (b - r) / d + 2;
    else h = (r - g) / d + 4;
    out.h = std::fmod(h * 60.0, 360.0);
    return out;
}

static double hueToRgb(double m1, double m2, double h)
{
    // The hue is in turns here. Callers shift it by a third at most, so one step back into [0, 1]
    // is enough.
    if (h < 0) h += 1;
    if (h > 1) h -= 1;
    if (h * 6 < 1) return m1 + (m2 - m1) * h * 6;
    if (h * 2 < 1) return m2;
    if (h * 3 < 2) return m1 + (m2 - m1) * (2.0 / 3 - h) * 6;
    return m1;
}

// Hues outside one turn are wrapped, so -30 acts as 330; saturation, lightness and alpha are
// clamped to [0, 1].
QColor fromHsl(const Hsl &hsl, double alpha)
{
    // The algorithm of CSS Color 3.
    const double h = std::fmod(std::fmod(hsl.h, 360.0) + 360.0, 360.0) / 360.0;
    const double s = std::clamp(hsl.s, 0.0, 1.0), l = std::clamp(hsl.l, 0.0, 1.0);
    const double m2 = l <= 0.5 ? l * (s + 1) : l + s - l * s;
    const double m1 = l * 2 - m2;
    return QColor(channel(hueToRgb(m1, m2, h + 1.0 / 3)), channel(hueToRgb(m1, m2, h)),
                  channel(hueToRgb(m1, m2, h - 1.0 / 3)), channel(alpha));
}

} // namespace WareListColors
