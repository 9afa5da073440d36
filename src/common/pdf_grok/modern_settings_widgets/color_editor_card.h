#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QSlider;
class QToolButton;

// One colour of a colour editor: its chip's label and icon, the current colour (none
// while empty), what to call with a new colour and, for a slot that may be emptied, the
// remove button's caption and action.
struct ColorSlot {
    QString label;
    QString icon;
    std::optional<QRgb> color;
    std::function<void(QRgb)> onChanged;
    bool nullable = false;
    QString nullableLabel = QStringLiteral("بدون رنگ");
    std::function<void()> onRemove;
};

// The arithmetic of the colour editor, without widgets.
namespace ColorEditing {
// The working colour: the slot's colour, or opaque white for an empty slot.
QRgb working(const std::optional<QRgb> &color);
// "#RRGGBB" in upper case; alpha is not shown.
QString hexText(QRgb color);
// Alpha as a whole percentage, "40%".
QString percentText(QRgb color);
QRgb withAlpha(QRgb color, double alpha);
// A swatch keeps the working colour's alpha.
QRgb swatchChoice(QRgb swatch, QRgb working);
const QList<QRgb> &swatches();
// Hue in degrees (0 for greys), saturation and lightness 0 to 1.
struct Hsl {
    double hue;
    double saturation;
    double lightness;
    double alpha;
};
Hsl toHsl(QRgb color);
QRgb fromHsl(const Hsl &hsl);
} // namespace ColorEditing

// Several colours edited in one place: a chip per slot, and for the chosen slot (the
// first at the start) a header with the colour and its hex text, the remove button of a
// nullable slot, an opacity slider "شفافیت رنگ" (0.05 to 1 in 19 steps, enabled while the
// slot has a colour), 16 swatches and hue, saturation and lightness sliders. Every change
// is reported at once through the slot; the card shows what it is given.
class ColorEditorCard : public QWidget {
    Q_OBJECT
public:
    explicit ColorEditorCard(QList<ColorSlot> slotList, const QColor &accent, QWidget *parent = nullptr);

    void setSlots(QList<ColorSlot> slotList);
    int selectedSlot() const;
    void selectSlot(int position);

    QList<QToolButton *> chips() const { return chips_; }
    QLabel *hexLabel() const { return hex_; }
    QLabel *percentLabel() const { return percent_; }
    QPushButton *removeButton() const { return remove_; }
    QSlider *opacitySlider() const { return opacity_; }
    QList<QToolButton *> swatchButtons() const { return swatchButtons_; }
    // The position of the swatch equal to the edited colour (alpha included), or -1.
    int markedSwatch() const;
    QSlider *hueSlider() const { return hue_; }
    QSlider *saturationSlider() const { return saturation_; }
    QSlider *lightnessSlider() const { return lightness_; }
    // A slider of the card is held down: the colours it reports are a run.
    bool isDragging() const;

signals:
    // A slider of the card was let go: the run of colours has ended.
    void released();

private:
    void rebuildChips();
    void refresh();
    void report(QRgb color);
    const ColorSlot *current() const;

    QList<ColorSlot> slots_;
    QColor accent_;
    int selected_ = 0;
    bool refreshing_ = false;
    QWidget *chipRow_;
    QList<QToolButton *> chips_;
    QLabel *swatch_;
    QLabel *hex_;
    QPushButton *remove_;
    QLabel *percent_;
    QSlider *opacity_;
    QList<QToolButton *> swatchButtons_;
    QSlider *hue_;
    QSlider *saturation_;
    QSlider *lightness_;
    QLabel *hueValue_;
    QLabel *saturationValue_;
    QLabel *lightnessValue_;
};
