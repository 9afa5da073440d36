/*
 * Edits the colours of several slots with chips, swatches and sliders, on top of a small set of
 * widget-free colour functions. Every edit follows one loop: a control computes a new colour from
 * the current slot, report() hands it to the slot's callback, and the owner is expected to answer
 * with setSlots(), which redraws the card. The card never stores the edited colour itself.
 * Redrawing moves the sliders, so refreshing_ marks that phase and keeps their signals from being
 * reported as new edits.
 */
#include "color_editor_card.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "common/widgets/flow_layout.h"
#include "common/widgets/kit_style.h"

namespace ColorEditing {

QRgb working(const std::optional<QRgb> &color)
{
    return color.value_or(0xFFFFFFFFu);
}

QString hexText(QRgb color)
{
    // The mask drops alpha and the padding keeps leading zeros: 0xFF0000FF gives "#0000FF".
    return QStringLiteral("#%1").arg(color & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

QString percentText(QRgb color)
{
    return QString::number(std::lround(qAlpha(color) * 100.0 / 255.0)) + QStringLiteral("%");
}

QRgb withAlpha(QRgb color, double alpha)
{
    // Out-of-range input is clamped first, so the byte stays within 0 to 255. An alpha of 0.05
    // gives 12.75, rounded to 13.
    const int a = int(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
    return qRgba(qRed(color), qGreen(color), qBlue(color), a);
}

QRgb swatchChoice(QRgb swatch, QRgb workingColor)
{
    return qRgba(qRed(swatch), qGreen(swatch), qBlue(swatch), qAlpha(workingColor));
}

// The order matters: refresh() pairs entry i with swatch button i. All entries are opaque, so a
// translucent colour never equals one of them.
const QList<QRgb> &swatches()
{
    static const QList<QRgb> list{0xFFFFFFFF, 0xFF000000, 0xFFF5F5F5, 0xFFD0DEFF, 0xFFF44336, 0xFFFF9800,
                                  0xFFFFC107, 0xFF4CAF50, 0xFF009688, 0xFF2196F3, 0xFF3F51B5, 0xFF9C27B0,
                                  0xFFE91E63, 0xFF795548, 0xFF9E9E9E, 0xFF212121};
    return list;
}

// Hue comes from which channel is largest and how the other two differ. For 0xFFFF9800 red is
// largest, lightness is 0.5, saturation 1, and hue is 152/255 * 60, about 35.8 degrees.
Hsl toHsl(QRgb color)
{
    const double r = qRed(color) / 255.0, g = qGreen(color) / 255.0, b = qBlue(color) / 255.0;
    const double max = std::max({r, g, b}), min = std::min({r, g, b});
    const double l = (max + min) / 2;
    double h = 0, s = 0;
    const double d = max - min;
    // Greys have no spread, so they skip the divisions and keep hue and saturation 0. With a
    // spread above 0, neither saturation divisor can be 0.
    if (d > 0) {
        s = l > 0.5 ? d / (2 - max - min) : d / (max + min);
        if (max == r)
            h = (g - b) / d + (g < b ? 6 : 0);
        else if (max == g)
            h = (b - r) / d + 2;
        else
            h = (r - g) / d + 4;
        h *= 60;
    }
    return {h, s, l, qAlpha(color) / 255.0};
}

QRgb fromHsl(const Hsl &hsl)
{
    // The double fmod wraps any hue into one turn: -30 becomes 330, and 360 becomes 0, so both
    // ends of the hue slider mean red.
    const double h = std::fmod(std::fmod(hsl.hue, 360) + 360, 360) / 360;
    const double s = std::clamp(hsl.saturation, 0.0, 1.0), l = std::clamp(hsl.lightness, 0.0, 1.0);
    // Gives one channel from its position t on the colour wheel: rising from p to q, flat at q,
    // falling back, then flat at p. The callers shift t by a third for red and blue, so it can
    // leave 0 to 1 by less than a turn and one correction is enough.
    auto channel = [](double p, double q, double t) {
        if (t < 0)
            t += 1;
        if (t > 1)
            t -= 1;
        if (t < 1.0 / 6)
            return p + (q - p) * 6 * t;
        if (t < 0.5)
            return q;
        if (t < 2.0 / 3)
            return p + (q - p) * (2.0 / 3 - t) * 6;
        return p;
    };
    double r = l, g = l, b = l;
    if (s > 0) {
        // Hue 35.8 with saturation 1 and lightness 0.5 gives q = 1 and p = 0. Red has t = 0.43 and
        // gets 1, green has t = 0.099 and gets about 0.596, blue wraps to 0.77 and gets 0, which
        // is 0xFFFF9800 again.
        const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
        const double p = 2 * l - q;
        r = channel(p, q, h + 1.0 / 3);
        g = channel(p, q, h);
        b = channel(p, q, h - 1.0 / 3);
    }
    auto byte = [](double v) { return int(std::lround(v * 255)); };
    return qRgba(byte(r), byte(g), byte(b), byte(std::clamp(hsl.alpha, 0.0, 1.0)));
}

} // namespace ColorEditing

namespace {

// Draws a round colour sample. An absent colour becomes an empty circle with a cross, and a marked
// one gets an accent ring and a tick.
QPixmap dot(const std::optional<QRgb> &color, int size, bool marked = false, const QColor &accent = {})
{
    QPixmap out(size, size);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for half of the widest pen, 1.2 pixels, so the ring is not cut off at
    // the pixmap's edge.
    const QRectF r(1.5, 1.5, size - 3, size - 3);
    p.setPen(marked ? QPen(accent, 2.4) : QPen(QColor(0, 0, 0, 60), 1.0));
    p.setBrush(color ? QColor::fromRgba(*color) : QColor(Qt::transparent));
    p.drawEllipse(r);
    if (!color) {
        p.setPen(QPen(QColor(0x9e, 0x9e, 0x9e), 1.2));
        p.drawLine(QPointF(size * 0.3, size * 0.3), QPointF(size * 0.7, size * 0.7));
        p.drawLine(QPointF(size * 0.7, size * 0.3), QPointF(size * 0.3, size * 0.7));
    }
    if (marked && color) {
        auto lin = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        // Relative luminance picks a tick that stands out: 0xFFFFC107 comes to about 0.59 and gets
        // a black one, 0xFF2196F3 to about 0.29 and gets a white one.
        const double lum = 0.2126 * lin(qRed(*color) / 255.0) + 0.7152 * lin(qGreen(*color) / 255.0) +
                           0.0722 * lin(qBlue(*color) / 255.0);
        p.setPen(QPen(lum > 0.5 ? Qt::black : Qt::white, 2));
        p.drawLine(QPointF(size * 0.3, size * 0.52), QPointF(size * 0.45, size * 0.67));
        p.drawLine(QPointF(size * 0.45, size * 0.67), QPointF(size * 0.72, size * 0.36));
    }
    return out;
}

QSlider *slider(int min, int max, QWidget *parent)
{
    auto *s = new QSlider(Qt::Horizontal, parent);
    s->setRange(min, max);
    s->setFocusPolicy(Qt::StrongFocus);
    // Fixed left to right, so values grow to the right even inside a right-to-left window.
    s->setLayoutDirection(Qt::LeftToRight);
    return s;
}

} // namespace

ColorEditorCard::ColorEditorCard(QList<ColorSlot> slotList, const QColor &accent, QWidget *parent)
    : QWidget(parent), slots_(std::move(slotList)), accent_(accent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    chipRow_ = new QWidget(this);
    new FlowLayout(6, 6, chipRow_);
    column->addWidget(chipRow_);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("colorPanel"));
    panel->setStyleSheet(QStringLiteral("QFrame#colorPanel { background: #fafafa; border: 1px solid #eeeeee;"
                                        " border-radius: 12px; }"));
    auto *inner = new QVBoxLayout(panel);
    inner->setContentsMargins(12, 10, 12, 10);
    auto *head = new QHBoxLayout;
    swatch_ = new QLabel(panel);
    swatch_->setFixedSize(34, 34);
    head->addWidget(swatch_);
    hex_ = new QLabel(panel);
    hex_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = hex_->font();
    bold.setBold(true);
    hex_->setFont(bold);
    head->addWidget(hex_, 1);
    remove_ = new QPushButton(panel);
    remove_->setIcon(KitStyle::icon(QStringLiteral("close"), QColor(0xE5, 0x39, 0x35), 16));
    remove_->setFlat(true);
    head->addWidget(remove_);
    inner->addLayout(head);
    connect(remove_, &QPushButton::clicked, this, [this] {
        // A copy: the owner may hand new slots in while the callback runs.
        if (const ColorSlot *slot = current(); slot && slot->onRemove) {
            const std::function<void()> remove = slot->onRemove;
            remove();
        }
    });

    auto *opacityRow = new QHBoxLayout;
    opacityRow->addWidget(new QLabel(QStringLiteral("شفافیت رنگ"), panel), 1);
    percent_ = new QLabel(panel);
    opacityRow->addWidget(percent_);
    inner->addLayout(opacityRow);
    opacity_ = slider(1, 20, panel); // twentieths: 0.05 to 1.0 in 19 steps
    opacity_->setAccessibleName(QStringLiteral("شفافیت رنگ"));
    inner->addWidget(opacity_);
    connect(opacity_, &QSlider::valueChanged, this, [this](int v) {
        if (!refreshing_)
            report(ColorEditing::withAlpha(ColorEditing::working(current()->color), v / 20.0));
    });

    auto *swatchRow = new QWidget(panel);
    auto *flow = new FlowLayout(6, 6, swatchRow);
    for (QRgb colour : ColorEditing::swatches()) {
        auto *b = new QToolButton(swatchRow);
        b->setFixedSize(30, 30);
        b->setIconSize(QSize(28, 28));
        b->setAutoRaise(true);
        b->setAccessibleName(ColorEditing::hexText(colour));
        b->setToolTip(ColorEditing::hexText(colour));
        connect(b, &QToolButton::clicked, this, [this, colour] {
            report(ColorEditing::swatchChoice(colour, ColorEditing::working(current()->color)));
        });
        flow->addWidget(b);
        swatchButtons_ << b;
    }
    inner->addWidget(swatchRow);

    auto *grid = new QGridLayout;
    // value is a reference to the member pointer, so the helper creates the label and stores it
    // where refresh() will look for it.
    auto addRow = [&](int row, const QString &caption, QSlider *s, QLabel *&value) {
        grid->addWidget(new QLabel(caption, panel), row, 0);
        grid->addWidget(s, row, 1);
        value = new QLabel(panel);
        value->setMinimumWidth(30);
        grid->addWidget(value, row, 2);
        s->setAccessibleName(caption);
    };
    hue_ = slider(0, 360, panel);
    saturation_ = slider(0, 100, panel);
    lightness_ = slider(0, 100, panel);
    addRow(0, QStringLiteral("H"), hue_, hueValue_);
    addRow(1, QStringLiteral("S"), saturation_, saturationValue_);
    addRow(2, QStringLiteral("L"), lightness_, lightnessValue_);
    inner->addLayout(grid);
    for (QSlider *s : {hue_, saturation_, lightness_}) {
        connect(s, &QSlider::valueChanged, this, [this, s](int value) {
            if (refreshing_)
                return;
            // Starts from the slot's colour and replaces just the component of the moved slider.
            // The other two keep their exact values instead of the rounded slider positions, and
            // alpha is carried through.
            ColorEditing::Hsl hsl = ColorEditing::toHsl(ColorEditing::working(current()->color));
            if (s == hue_)
                hsl.hue = value;
            else if (s == saturation_)
                hsl.saturation = value / 100.0;
            else
                hsl.lightness = value / 100.0;
            report(ColorEditing::fromHsl(hsl));
        });
    }
    column->addWidget(panel);
    // sliderReleased comes at the end of a mouse drag. Keyboard steps report colours without it,
    // so an owner cannot rely on released() after each change.
    for (QSlider *s : {opacity_, hue_, saturation_, lightness_})
        connect(s, &QSlider::sliderReleased, this, &ColorEditorCard::released);
    // Must come last, because refresh() writes to every control created above.
    rebuildChips();
    refresh();
}

bool ColorEditorCard::isDragging() const
{
    for (const QSlider *s : {opacity_, hue_, saturation_, lightness_})
        if (s->isSliderDown())
            return true;
    return false;
}

// The pointer leads into slots_ and is invalid once setSlots() replaces the list, so it must not
// be used after a callback has run. It is null when there are no slots.
const ColorSlot *ColorEditorCard::current() const
{
    return slots_.isEmpty() ? nullptr : &slots_.at(selectedSlot());
}

// selected_ is stored as given and clamped on reading. With selected_ at 3 and two slots the
// result is 1; if four slots come back, it is 3 again.
int ColorEditorCard::selectedSlot() const
{
    return slots_.isEmpty() ? 0 : std::clamp(selected_, 0, int(slots_.size()) - 1);
}

void ColorEditorCard::selectSlot(int position)
{
    selected_ = position;
    rebuildChips();
    refresh();
}

// Can be called from inside a slot's callback, even during a slider drag. The chosen position is
// kept, so the same slot stays in the editor while its colour changes.
void ColorEditorCard::setSlots(QList<ColorSlot> slotList)
{
    slots_ = std::move(slotList);
    rebuildChips();
    refresh();
}

void ColorEditorCard::report(QRgb color)
{
    // A copy: the owner may hand new slots in while the callback runs.
    if (const ColorSlot *slot = current(); slot && slot->onChanged) {
        const std::function<void(QRgb)> changed = slot->onChanged;
        changed(color);
    }
}

void ColorEditorCard::rebuildChips()
{
    // This can run from a chip's own clicked signal through selectSlot(), so the chips are deleted
    // later and not while one of them is still emitting.
    for (QToolButton *chip : chips_)
        chip->deleteLater();
    chips_.clear();
    for (int i = 0; i < slots_.size(); ++i) {
        const ColorSlot &slot = slots_.at(i);
        const bool chosen = i == selectedSlot();
        auto *chip = new QToolButton(chipRow_);
        chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // Passes the optional itself and not the working colour, so an empty slot shows the
        // crossed circle instead of white.
        chip->setIcon(QIcon(dot(slot.color, 18)));
        chip->setText(slot.label);
        chip->setAccessibleName(slot.label);
        chip->setCheckable(true);
        chip->setChecked(chosen);
        QColor tint = accent_;
        tint.setAlphaF(0.12);
        chip->setStyleSheet(chosen ? QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: 14px;"
                                                    " padding: 4px 10px; color: %2; font-weight: bold; }")
                                         .arg(tint.name(QColor::HexArgb), accent_.name())
                                   : QStringLiteral("QToolButton { background: #f5f5f5; border: 1px solid #e0e0e0;"
                                                    " border-radius: 14px; padding: 4px 10px; color: #616161; }"
                                                    "QToolButton:focus { border: 1px solid %1; }")
                                         .arg(accent_.name()));
        // Capturing the position is enough, since the chips are rebuilt whenever the slots are
        // replaced.
        connect(chip, &QToolButton::clicked, this, [this, i] { selectSlot(i); });
        chipRow_->layout()->addWidget(chip);
        chips_ << chip;
    }
}

int ColorEditorCard::markedSwatch() const
{
    const ColorSlot *slot = current();
    // An empty slot counts as opaque white and so gives 0, the first swatch. 0x80FF9800 gives -1
    // because its alpha differs.
    return slot ? int(ColorEditing::swatches().indexOf(ColorEditing::working(slot->color))) : -1;
}

// Copies the chosen slot into all the controls. With no slots it returns early and leaves them as
// they were.
void ColorEditorCard::refresh()
{
    const ColorSlot *slot = current();
    if (!slot)
        return;
    // setValue() emits valueChanged, and without this flag each redraw would report a colour
    // rounded to the slider steps back to the owner.
    refreshing_ = true;
    const QRgb w = ColorEditing::working(slot->color);
    swatch_->setPixmap(dot(w, 34));
    hex_->setText(ColorEditing::hexText(w));
    remove_->setVisible(slot->nullable);
    remove_->setText(slot->nullableLabel);
    remove_->setEnabled(bool(slot->onRemove));
    percent_->setText(ColorEditing::percentText(w));
    opacity_->setEnabled(slot->color.has_value());
    // Turns alpha back into twentieths: 13 gives 1.02 and so step 1, matching what the slider
    // sent. Alpha 0 is shown at the lowest step, 1.
    opacity_->setValue(std::clamp(int(std::lround(qAlpha(w) * 20.0 / 255.0)), 1, 20));
    for (int i = 0; i < swatchButtons_.size(); ++i) {
        const QRgb s = ColorEditing::swatches().at(i);
        swatchButtons_[i]->setIcon(QIcon(dot(s, 28, s == w, accent_)));
        swatchButtons_[i]->setAccessibleDescription(s == w ? QStringLiteral("انتخاب شده") : QString());
    }
    const ColorEditing::Hsl hsl = ColorEditing::toHsl(w);
    // The sliders show whole numbers while the slot keeps its exact colour. A hue of 359.6 rounds
    // to 360, which the slider's range allows.
    hue_->setValue(int(std::lround(hsl.hue)));
    saturation_->setValue(int(std::lround(hsl.saturation * 100)));
    lightness_->setValue(int(std::lround(hsl.lightness * 100)));
    hueValue_->setText(QString::number(std::lround(hsl.hue)));
    saturationValue_->setText(QString::number(std::lround(hsl.saturation * 100)));
    lightnessValue_->setText(QString::number(std::lround(hsl.lightness * 100)));
    refreshing_ = false;
}
