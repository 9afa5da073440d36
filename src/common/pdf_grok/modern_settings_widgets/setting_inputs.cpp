/*
 * Draws and wires the input controls of the settings pages on top of plain Qt widgets. Control
 * runs in a loop: a user action calls the stored callback, the owner keeps the new value and hands
 * it back through a setter, and the setter redraws from the stored member. Changes made by the
 * setters must not come back as user changes, so the slider raises a flag while it is being set,
 * and the text fields listen to textEdited, which setText does not emit. A callback may delete its
 * control, so code that goes on after one checks a QPointer first.
 */
#include "setting_inputs.h"

#include <QEvent>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "common/widgets/kit_style.h"
#include "common/widgets/number_field.h"
#include "kit_motion.h"
#include "settings_kit_logic.h"

namespace {

// Blends each channel, alpha included, on its own: t = 0 gives a, t = 1 gives b. A red of 97 going
// to 0 at t = 0.5 is 48.5, which lround makes 49.
QColor mix(const QColor &a, const QColor &b, double t)
{
    auto lerp = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(lerp(a.red(), b.red()), lerp(a.green(), b.green()), lerp(a.blue(), b.blue()),
                  lerp(a.alpha(), b.alpha()));
}

// Takes the colour by value, so the caller's accent keeps its own alpha.
QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(alpha);
    return c;
}

// The same grey as the #616161 in the style sheet of unmarked segments; change both together or
// icon and caption drift apart.
const QColor greyText(0x61, 0x61, 0x61);

// A slider whose thumb jumps to where the track is pressed, then follows the drag.
class JumpSlider : public QSlider {
public:
    using QSlider::QSlider;

protected:
    // Moves the value first and hands the press to QSlider afterwards. By then the thumb is
    // normally under the pointer, so the base class starts a drag instead of a page step. A press
    // on the thumb itself skips the jump, so grabbing it off centre does not shift the value.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton) {
            QStyleOptionSlider option;
            initStyleOption(&option);
            const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
            if (!handle.contains(event->position().toPoint())) {
                const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
                // The thumb's left edge can travel the groove's width less its own. The floor of 1
                // keeps the bounds of the clamp below in order when the widget is narrower than
                // the thumb.
                const int span = std::max(1, groove.width() - handle.width());
                // Taking off half a thumb puts its centre, not its left edge, under the pointer.
                // With a groove of 216 starting at 0 and a thumb of 16, the span is 200, and a
                // press at x = 108 gives 100, the middle of the range.
                const int at = int(event->position().x()) - groove.x() - handle.width() / 2;
                // In a right-to-left layout the minimum is at the right end, so the position has
                // to be counted from there.
                const bool upsideDown = layoutDirection() == Qt::RightToLeft;
                setValue(QStyle::sliderValueFromPosition(minimum(), maximum(), std::clamp(at, 0, span), span, upsideDown));
            }
        }
        QSlider::mousePressEvent(event);
    }
};

} // namespace

// ---------------------------------------------------------------- toggle chip

ModernToggleChip::ModernToggleChip(const QString &label, const QString &icon, bool value,
                                   std::function<void(bool)> onChanged, const QColor &accent, QWidget *parent)
    : QAbstractButton(parent), icon_(icon), value_(value), shown_(value ? 1.0 : 0.0), onChanged_(std::move(onChanged)),
      accent_(accent)
{
    setText(label);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(label);
    anim_ = new QVariantAnimation(this);
    anim_->setDuration(180);
    anim_->setEasingCurve(QEasingCurve::OutCubic);
    // shown_ is the only thing the animation drives; paintEvent derives every colour, opacity and
    // weight from it.
    connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        shown_ = v.toDouble();
        update();
    });
    // Reads value_ at the time of the click and leaves it alone. If the owner does not answer with
    // setValue, the chip stays as it was and the next click reports the same value again.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onChanged_)
            onChanged_(!value_);
    });
}

// value_ changes at once while shown_ catches up, so value() is already right during the
// animation. An unchanged value returns early, which lets a running animation finish when the
// owner sets the same value again.
void ModernToggleChip::setValue(bool value)
{
    if (value == value_)
        return;
    value_ = value;
    const double target = value ? 1.0 : 0.0;
    // Without the stop, an animation still running would go on overwriting shown_ after the direct
    // jump in the else branch.
    anim_->stop();
    if (KitMotion::enabled() && isVisible()) {
        // Starting from what is on screen makes a reversal smooth: switched off at 0.4, the chip
        // goes from 0.4 back to 0 and does not jump to 1 first.
        anim_->setStartValue(shown_);
        anim_->setEndValue(target);
        anim_->start();
    } else {
        shown_ = target;
        update();
    }
}

QSize ModernToggleChip::sizeHint() const
{
    // Room for the caption in bold (its widest look), both icons, their gaps and some air.
    QFont f = font();
    f.setWeight(QFont::Bold);
    const int textWidth = QFontMetrics(f).horizontalAdvance(text());
    // The fixed parts add up to 90, so a caption of 100 asks for a width of 190. paintEvent uses
    // 74 of them for border, margins, icons and gaps, which leaves the caption 116, 16 more than
    // it needs. Keep these numbers in step with the offsets there.
    return {1 + 11 + 18 + 6 + textWidth + 8 + 18 + 11 + 1 + 16, 40};
}

QSize ModernToggleChip::minimumSizeHint() const
{
    return sizeHint();
}

// The base class already clicks on Space. Enter is added here through click(), so it takes the
// same route to the callback as the mouse.
void ModernToggleChip::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// Paints back to front: white base, tint with border, focus ring, leading icon, state mark,
// caption. All of it depends on shown_ rather than value_, so a frame in the middle of the
// animation is consistent in itself.
void ModernToggleChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double t = shown_;
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    // Half the height makes the ends full semicircles: a height of 40 leaves a box of 38 and a
    // radius of 19.
    const double radius = box.height() / 2;
    const QColor offFill(0xF5, 0xF5, 0xF5);
    const QColor fill = mix(offFill, withAlpha(accent_, 0.12), t);
    const QColor onBorder = accent_;
    const QColor border = mix(QColor(0, 0, 0, 30), onBorder, t);
    const QColor content = mix(greyText, accent_, t);
    // The tint over white so that it reads the same on any card.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(box, radius, radius);
    p.setBrush(fill);
    p.setPen(QPen(border, 1.0 + 0.4 * t));
    p.drawRoundedRect(box, radius, radius);
    if (hasFocus())
        KitStyle::drawFocusRing(p, box, radius);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int iconSize = 18;
    const double cy = box.center().y();
    QRectF leading(0, cy - iconSize / 2.0, iconSize, iconSize);
    QRectF trailing = leading;
    // The icons swap sides in a right-to-left layout; the 11 pixel margins are those counted in
    // sizeHint.
    if (rtl) {
        leading.moveRight(box.right() - 11);
        trailing.moveLeft(box.left() + 11);
    } else {
        leading.moveLeft(box.left() + 11);
        trailing.moveRight(box.right() - 11);
    }
    p.drawPixmap(leading.toRect(), KitStyle::icon(icon_, content, iconSize).pixmap(iconSize, iconSize));
    // The state mark cross-fades between an empty circle and a filled check.
    p.setOpacity(1.0 - t);
    p.setPen(QPen(QColor(0x9E, 0x9E, 0x9E), 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(trailing.adjusted(2, 2, -2, -2));
    p.setOpacity(t);
    p.drawPixmap(trailing.toRect(), KitStyle::icon(QStringLiteral("check_circle"), accent_, iconSize).pixmap(iconSize, iconSize));
    // Opacity applies to whatever is drawn next, so without this reset the caption would fade with
    // t and be invisible while the chip is off.
    p.setOpacity(1.0);

    QFont f = font();
    // The weight flips in one step at the middle of the animation, while the colours change
    // gradually.
    f.setBold(t >= 0.5);
    f.setWeight(t >= 0.5 ? QFont::Bold : QFont::Medium);
    p.setFont(f);
    p.setPen(content);
    // The caption gets what is left between the two icons, with 6 pixels of air beside the leading
    // one and 8 beside the mark, whichever side they are on.
    const QRectF textBox = rtl ? QRectF(trailing.right() + 8, box.top(), leading.left() - 6 - trailing.right() - 8, box.height())
                               : QRectF(leading.right() + 6, box.top(), trailing.left() - 8 - leading.right() - 6, box.height());
    // Measured with the same font that draws it, so the cut fits. It only shows when the chip is
    // given less width than sizeHint asks for.
    p.drawText(textBox, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft),
               QFontMetrics(f).elidedText(text(), Qt::ElideRight, int(textBox.width())));
}

// ---------------------------------------------------------------- segmented toggle

IconSegmentedToggle::IconSegmentedToggle(const QStringList &icons, const QStringList &labels, int selectedIndex,
                                         std::function<void(int)> onChanged, const QColor &accent, QWidget *parent)
    : QWidget(parent), icons_(icons), selected_(selectedIndex), onChanged_(std::move(onChanged)), accent_(accent)
{
    setObjectName(QStringLiteral("segmentTray"));
    // A plain QWidget subclass paints its style sheet background only with this attribute. The
    // object name in the selector keeps the rule off the child buttons.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#segmentTray { background: #eeeeee; border-radius: 12px; }"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    // The icons decide how many segments there are. A missing label becomes an empty caption
    // through value(i), and surplus labels are ignored.
    for (int i = 0; i < icons.size(); ++i) {
        auto *b = new QToolButton(this);
        b->setText(labels.value(i));
        b->setAccessibleName(labels.value(i));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIconSize(QSize(20, 20));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        b->setMinimumHeight(54);
        b->setFocusPolicy(Qt::StrongFocus);
        // Key presses go to the focused button, so the tray has to filter them there to handle
        // arrows and Enter.
        b->installEventFilter(this);
        connect(b, &QToolButton::clicked, this, [this, i] {
            // The callback may rebuild the page and delete this toggle; the pointer is then null
            // and the refresh is skipped.
            QPointer<IconSegmentedToggle> self(this);
            if (onChanged_)
                onChanged_(i);
            // A click flips a checkable button by itself; the mark follows the page only.
            if (self)
                refresh();
        });
        row->addWidget(b, 1);
        segments_ << b;
    }
    refresh();
}

// Does not call onChanged_: setChecked in refresh emits toggled but not clicked, and only clicked
// is connected.
void IconSegmentedToggle::setSelectedIndex(int index)
{
    selected_ = index;
    refresh();
}

// Brings all segments in line with selected_. It is safe to repeat, and it also undoes the check
// state that a click has just flipped.
void IconSegmentedToggle::refresh()
{
    for (int i = 0; i < segments_.size(); ++i) {
        QToolButton *b = segments_.at(i);
        const bool on = i == selected_;
        // The colour is part of the icon itself and the style sheet's color reaches only the
        // caption, so the icon is made anew whenever the mark moves.
        b->setIcon(KitStyle::icon(icons_.value(i), on ? QColor(Qt::white) : greyText, 20));
        b->setCheckable(true);
        b->setChecked(on);
        b->setStyleSheet(on ? QStringLiteral("QToolButton { background: %1; color: white; font-weight: bold;"
                                             " border: none; border-radius: 10px; padding: 4px; }"
                                             "QToolButton:focus { border: 2px solid %2; }")
                                  .arg(accent_.name(), KitStyle::focusColor().name())
                            : QStringLiteral("QToolButton { background: transparent; color: #616161; border: none;"
                                             " border-radius: 10px; padding: 4px; }"
                                             "QToolButton:focus { border: 2px solid %1; }")
                                  .arg(KitStyle::focusColor().name()));
    }
}

bool IconSegmentedToggle::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // A watched object that is no tool button casts to null, which is not in the list, so at
        // is -1 and the event passes on.
        const int at = segments_.indexOf(qobject_cast<QToolButton *>(watched));
        if (at >= 0 && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right)) {
            // Arrows move the focus the way they point on screen.
            const bool towardsEnd = (key->key() == Qt::Key_Right) == (layoutDirection() == Qt::LeftToRight);
            // In a right-to-left layout the Left key gives false == false, so towardsEnd is true
            // and the focus goes from segment 1 to segment 2, which lies to its left.
            const int next = at + (towardsEnd ? 1 : -1);
            if (next >= 0 && next < segments_.size())
                segments_.at(next)->setFocus(Qt::TabFocusReason);
            // Swallowed at the ends too: the focus stops there, and the button's own arrow
            // handling does not run.
            return true;
        }
        if (at >= 0 && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            // Uses click() so that the keyboard goes through the same callback and refresh as the
            // mouse.
            segments_.at(at)->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- slider

ModernSliderField::ModernSliderField(const QString &icon, const QString &label, double value, double min, double max,
                                     int divisions, const QString &suffix, std::function<void(double)> onChanged,
                                     const QColor &accent, int decimals, QWidget *parent)
    : QWidget(parent), value_(value), min_(min), max_(std::max(min, max)), divisions_(std::max(1, divisions)),
      suffix_(suffix), decimals_(decimals), onChanged_(std::move(onChanged))
{
    // From here on max_ is at least min_ and divisions_ at least 1, whatever was passed in; the
    // calculations below use the members, not the raw arguments.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *head = new QHBoxLayout;
    auto *iconLabel = new QLabel(this);
    iconLabel->setPixmap(KitStyle::icon(icon, accent, 20).pixmap(20, 20));
    head->addWidget(iconLabel);
    auto *caption = new QLabel(label, this);
    caption->setStyleSheet(QStringLiteral("font-weight: 600;"));
    head->addWidget(caption, 1);
    badge_ = new QLabel(this);
    badge_->setObjectName(QStringLiteral("sliderBadge"));
    badge_->setAlignment(Qt::AlignCenter);
    // HexArgb keeps the alpha in the colour's name; the plain name() would drop it and give the
    // badge a solid accent background.
    badge_->setStyleSheet(QStringLiteral("QLabel#sliderBadge { background: %1; color: %2; font-weight: bold;"
                                         " border-radius: 8px; padding: 2px 8px; }")
                              .arg(withAlpha(accent, 0.12).name(QColor::HexArgb), accent.darker(130).name()));
    head->addWidget(badge_);
    column->addLayout(head);
    slider_ = new JumpSlider(Qt::Horizontal, this);
    // The QSlider counts whole steps from 0 to divisions_, not values; SliderSteps converts both
    // ways. From 0 to 100 in 20 divisions, step 5 stands for 25.
    slider_->setRange(0, divisions_);
    slider_->setSingleStep(1);
    // Page keys move about a tenth of the range: 50 divisions give 5 steps. With 8 the division
    // yields 0, and the floor of 1 keeps the keys working.
    slider_->setPageStep(std::max(1, divisions_ / 10));
    slider_->setAccessibleName(label);
    slider_->setFocusPolicy(Qt::StrongFocus);
    // The margin of -6px lets the 16 pixel thumb stand out evenly from the 4 pixel groove: (16 -
    // 4) / 2 = 6 on each side.
    slider_->setStyleSheet(
        QStringLiteral("QSlider::groove:horizontal { height: 4px; background: %2; border-radius: 2px; }"
                       "QSlider::sub-page:horizontal { background: %1; border-radius: 2px; }"
                       "QSlider::add-page:horizontal { background: %2; border-radius: 2px; }"
                       "QSlider::handle:horizontal { background: %1; width: 16px; height: 16px; margin: -6px 0;"
                       " border-radius: 8px; }"
                       "QSlider::handle:horizontal:focus { border: 2px solid %3; }")
            .arg(accent.name(), withAlpha(accent, 0.15).name(QColor::HexArgb), KitStyle::focusColor().name()));
    column->addWidget(slider_);
    // Runs for user moves and for refresh() alike; the flag tells them apart. A setValue from
    // inside the callback moves the slider with the flag up, so the nested signal returns here and
    // no loop starts.
    connect(slider_, &QSlider::valueChanged, this, [this](int k) {
        if (refreshing_)
            return;
        // The callback may delete this field, and refresh() would then work on freed members.
        QPointer<ModernSliderField> self(this);
        if (onChanged_)
            onChanged_(SliderSteps::valueAt(k, min_, max_, divisions_));
        // The thumb stands where the page's value says.
        if (self)
            refresh();
    });
    connect(slider_, &QSlider::sliderReleased, this, &ModernSliderField::released);
    // Qt emits actionTriggered before the slider takes its new value. The queued call puts
    // released() after valueChanged, so a save on released() sees the new value. Moves of a drag
    // are left out, since sliderReleased ends those.
    connect(slider_, &QSlider::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderMove && !slider_->isSliderDown())
            QMetaObject::invokeMethod(this, &ModernSliderField::released, Qt::QueuedConnection);
    });
    refresh();
}

// Keeps the value as given, even between steps or out of range, so value() returns exactly what
// the owner set.
void ModernSliderField::setValue(double value)
{
    value_ = value;
    refresh();
}

QString ModernSliderField::badgeText() const
{
    return SliderSteps::badgeText(value_, min_, max_, decimals_, suffix_);
}

// Moves the thumb to the step for value_ without reporting it. Only the thumb sits on a whole
// step; value_ itself is not rounded.
void ModernSliderField::refresh()
{
    refreshing_ = true;
    slider_->setValue(SliderSteps::stepOf(value_, min_, max_, divisions_));
    refreshing_ = false;
    badge_->setText(badgeText());
    // The slider's own number is a step count, so assistive tools are given the badge's text as
    // well.
    slider_->setAccessibleDescription(badgeText());
}

// ---------------------------------------------------------------- text input

ModernTextInput::ModernTextInput(const QString &label, const QString &text,
                                 std::function<void(const QString &)> onChanged, QWidget *parent)
    : QWidget(parent), label_(label)
{
    setObjectName(QStringLiteral("modernTextInput"));
    setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 4, 10, 4);
    column->setSpacing(0);
    floating_ = new QLabel(label, this);
    floating_->setStyleSheet(QStringLiteral("color: #009688; font-size: 11px;"));
    column->addWidget(floating_);
    auto *row = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(KitStyle::icon(QStringLiteral("edit"), KitStyle::teal(), 20).pixmap(20, 20));
    row->addWidget(icon);
    edit_ = new QLineEdit(text, this);
    edit_->setFrame(false);
    edit_->setAccessibleName(label);
    edit_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 4px 0; }"));
    // Label and outline depend on the focus of the inner edit, which this widget only learns of by
    // filtering its events.
    edit_->installEventFilter(this);
    row->addWidget(edit_, 1);
    column->addLayout(row);
    // Focus given to the whole control lands in the edit, so callers need not know about the inner
    // widget.
    setFocusProxy(edit_);
    // Refreshes before reporting, so nothing here touches the widget after the callback has run.
    connect(edit_, &QLineEdit::textEdited, this, [this, onChanged](const QString &t) {
        refresh();
        if (onChanged)
            onChanged(t);
    });
    connect(edit_, &QLineEdit::editingFinished, this, &ModernTextInput::editingFinished);
    refresh();
}

QString ModernTextInput::text() const
{
    return edit_->text();
}

// Equal text is not set again, because QLineEdit::setText moves the cursor to the end and clears
// the undo history, which would disturb typing when the owner hands back the same text.
void ModernTextInput::setText(const QString &text)
{
    if (edit_->text() != text)
        edit_->setText(text);
    refresh();
}

bool ModernTextInput::labelFloats() const
{
    return !edit_->text().isEmpty() || edit_->hasFocus();
}

// Qt updates the focus before it sends these events, so hasFocus() in refresh() already gives the
// new state. The event is only observed and still reaches the edit.
bool ModernTextInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        refresh();
    return QWidget::eventFilter(watched, event);
}

void ModernTextInput::refresh()
{
    const bool floats = labelFloats();
    // The label keeps its room so that the field does not jump when it floats.
    floating_->setText(floats ? label_ : QString());
    // The label shows in one place at a time: as placeholder while the field is empty and
    // unfocused, otherwise above it. Without the clearing, an empty focused field would show it
    // twice.
    edit_->setPlaceholderText(floats ? QString() : label_);
    setStyleSheet(QStringLiteral("QWidget#modernTextInput { background: #f5f5f5; border-radius: 12px; border: %1; }")
                      .arg(edit_->hasFocus() ? QStringLiteral("1.4px solid #009688") : QStringLiteral("none")));
}

// ---------------------------------------------------------------- column width

ModernColumnWidthField::ModernColumnWidthField(int index, const std::optional<double> &width,
                                               std::function<void(const QString &)> onChanged, const QColor &accent,
                                               QWidget *parent)
    : QWidget(parent), width_(width), onChanged_(std::move(onChanged))
{
    setObjectName(QStringLiteral("columnWidthBox"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#columnWidthBox { background: #f5f5f5; border: 1px solid #e0e0e0;"
                                 " border-radius: 10px; }"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(4);
    auto *icon = new QLabel(this);
    icon->setPixmap(KitStyle::icon(QStringLiteral("view_column"), accent, 16).pixmap(16, 16));
    row->addWidget(icon);
    edit_ = new NumberField(NumberRules::decimal(0, 1000), this);
    edit_->setFrame(false);
    edit_->setAlignment(Qt::AlignCenter);
    edit_->setPlaceholderText(ColumnWidth::hint(index));
    // index counts from 0 and the spoken name from 1, like the hint: index 0 is read as column 1.
    edit_->setAccessibleName(QStringLiteral("عرض ستون ") + QString::number(index + 1));
    edit_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"
                                        "QLineEdit:focus { border-bottom: 2px solid %1; }")
                             .arg(KitStyle::focusColor().name()));
    edit_->setMinimumWidth(44);
    edit_->installEventFilter(this);
    row->addWidget(edit_, 1);
    setFocusProxy(edit_);
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString &t) {
        // Set before the callback, because the owner may call setWidth from inside it. With the
        // flag still false, typing "4" could be rewritten as "4.0" under the cursor.
        editing_ = true;
        if (onChanged_)
            onChanged_(t);
    });
    // The flag falls and the stored width replaces the typed text before the signal goes out, so a
    // listener calling text() gets the stored form. Text the owner did not store is dropped here.
    connect(edit_, &QLineEdit::editingFinished, this, [this] {
        editing_ = false;
        showStored();
        emit editingFinished();
    });
    showStored();
}

void ModernColumnWidthField::setWidth(const std::optional<double> &width)
{
    width_ = width;
    // What is being typed stays as typed; the stored value shows once the edit ends.
    if (!editing_)
        showStored();
}

QString ModernColumnWidthField::text() const
{
    return edit_->text();
}

// No width leaves the field empty, which brings up the hint. setText does not emit textEdited, so
// this neither reports to the owner nor starts an edit.
void ModernColumnWidthField::showStored()
{
    edit_->setText(width_ ? ColumnWidth::display(*width_) : QString());
}

bool ModernColumnWidthField::eventFilter(QObject *watched, QEvent *event)
{
    // QLineEdit emits no editingFinished for input a validator rejects, or when the window merely
    // loses activation. Ending the edit here covers those cases; otherwise editing_ would stay
    // true and setWidth would go on showing nothing. When both run, the second only shows the same
    // value again.
    if (watched == edit_ && event->type() == QEvent::FocusOut) {
        editing_ = false;
        showStored();
    }
    return QWidget::eventFilter(watched, event);
}
