#pragma once

#include <QColor>
#include <QIcon>
#include <QLinearGradient>
#include <QRectF>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <optional>

class QPainter;
class QWidget;

// The kit's look: the accent colour, the brand gradient and a few shared drawing steps.
namespace KitStyle {

inline QColor accent() { return QColor(0xED, 0x92, 0x1B); }
inline QColor teal() { return QColor(0x00, 0x96, 0x88); }
inline QColor tealAccent() { return QColor(0x64, 0xFF, 0xDA); }
// The ring of the control that has the keyboard focus: dark blue, readable on white,
// on the light cards and on the brand colour.
inline QColor focusColor() { return QColor(0x0D, 0x47, 0xA1); }

// The keyboard-focus ring around a control's box.
void drawFocusRing(QPainter &painter, const QRectF &box, double radius);

// The brand gradient over a rectangle, from its top right to its bottom left through
// 543000, ED921B, C95E00 and BF9200.
QLinearGradient brandGradient(const QRectF &rect);

// A named icon of the kit ("add", "close", "search", "edit", "delete", "share", "done",
// "settings", "calendar", "date_range", "arrow_back", "arrow_forward", "sort", "image",
// "person", "info", "warning", "check_circle", "star", "barcode", "add_photo", "up",
// "down", "undo", "redo", "crop", "analytics", "receipt", "wallet", ...), drawn in `color`.
QIcon icon(const QString &name, const QColor &color = Qt::white, int size = 24);
// Whether icon() has a drawing of its own for the name (an unknown name gets a plain ring).
bool hasGlyph(const QString &name);

// The window behind a dialog, blurred, for the dialog to paint as its backdrop; the
// dialog is placed over the window (or given `fallback` size when it has none).
QPixmap coverWithBackdrop(QWidget *dialog, const QSize &fallback);

// A button's rounded box: filled, with a thin outline when a border colour is given.
void drawButtonBox(QPainter &painter, const QRectF &box, double radius, const QColor &fill,
                   const std::optional<QColor> &border);

// A label and an icon centred in `rect`, right to left: the label (elided to fit) to the
// right of the icon, `gap` pixels apart.
void drawLabelAndIcon(QPainter &painter, const QRectF &rect, const QString &label, const QColor &labelColor,
                      const QString &icon, const QColor &iconColor, int iconSize, int gap);

// Draws a thin spinner of `stroke` width inside `rect`, at the animation `angle`.
void drawSpinner(QPainter &painter, const QRectF &rect, const QColor &color, double stroke, int angle);

} // namespace KitStyle
