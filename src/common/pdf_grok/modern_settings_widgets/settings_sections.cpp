/*
 * Builds the settings page's containers and its strip of shortcut pills. A click on an accordion
 * header or a pill just runs the callback it was given; the new state comes back through setters
 * such as setExpanded() and setActive(). The accordion keeps its wanted state apart from the
 * arrow's current angle, so an animation can be reversed midway, and refresh() brings body,
 * summary and arrow into line with both. The strip owns its pills and scrolls a focused one into
 * view with a static helper that works on other scroll areas too.
 */
#include "settings_sections.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/widgets/kit_style.h"
#include "kit_motion.h"

namespace {

QLabel *iconTile(const QString &icon, const QColor &colour, QWidget *parent)
{
    auto *tile = new QLabel(parent);
    tile->setFixedSize(36, 36);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(KitStyle::icon(icon, colour, 20).pixmap(20, 20));
    QColor back = colour;
    back.setAlphaF(0.12);
    // The HexArgb form writes the alpha into the colour string; the plain name() would drop it and
    // paint the tile at full strength.
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(back.name(QColor::HexArgb)));
    return tile;
}

void styleCard(QFrame *card)
{
    // The style below selects by this name, so the border stays off nested frames, which include
    // QLabel since it derives from QFrame.
    card->setObjectName(QStringLiteral("settingsCard"));
    card->setStyleSheet(QStringLiteral("QFrame#settingsCard { background: white; border: 1px solid #e6e6e6;"
                                       " border-radius: 16px; }"));
}

} // namespace

SettingsSectionCard::SettingsSectionCard(const QString &icon, const QString &title, const QColor &iconColor,
                                         QWidget *parent)
    : QFrame(parent)
{
    styleCard(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->addWidget(iconTile(icon, iconColor, this));
    title_ = new QLabel(title, this);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    head->addWidget(title_, 1);
    column->addLayout(head);
    body_ = new QVBoxLayout;
    body_->setSpacing(8);
    column->addLayout(body_);
}

void SettingsSectionCard::addChild(QWidget *child)
{
    body_->addWidget(child);
}

QString SettingsSectionCard::title() const
{
    return title_->text();
}

SettingsAccordionSection::SettingsAccordionSection(const QString &icon, const QString &title,
                                                   const QColor &iconColor, std::function<void()> onToggle,
                                                   QWidget *parent)
    : QFrame(parent)
{
    styleCard(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(0);

    header_ = new QToolButton(this);
    header_->setObjectName(QStringLiteral("accordionHeader"));
    header_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    header_->setMinimumHeight(58);
    header_->setFocusPolicy(Qt::StrongFocus);
    header_->setAutoRaise(true);
    header_->setStyleSheet(QStringLiteral("QToolButton#accordionHeader { border: none; border-radius: 12px; }"
                                          "QToolButton#accordionHeader:focus { background: #fff3e0; }"
                                          "QToolButton#accordionHeader:hover { background: #fafafa; }"));
    auto *row = new QHBoxLayout(header_);
    row->setContentsMargins(10, 6, 10, 6);
    row->addWidget(iconTile(icon, iconColor, header_));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = new QLabel(title, header_);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    summary_ = new QLabel(header_);
    summary_->setStyleSheet(QStringLiteral("color: #757575;"));
    // Plain text keeps a summary that happens to contain markup characters from being rendered as
    // rich text.
    summary_->setTextFormat(Qt::PlainText);
    texts->addWidget(title_);
    texts->addWidget(summary_);
    row->addLayout(texts, 1);
    arrow_ = new QLabel(header_);
    row->addWidget(arrow_);
    // Mouse events pass through the labels to the button beneath, so pressing the title, summary
    // or arrow presses the header.
    for (QLabel *l : {title_, summary_, arrow_})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(header_);
    connect(header_, &QToolButton::clicked, this, [onToggle] {
        if (onToggle)
            onToggle();
    });

    body_ = new QWidget(this);
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(8, 4, 8, 8);
    bodyLayout_->setSpacing(10);
    column->addWidget(body_);
    // Sets the closed starting state: body hidden, arrow at 0 degrees, accessible name filled in.
    refresh();
}

void SettingsAccordionSection::addChild(QWidget *child)
{
    bodyLayout_->addWidget(child);
}

// Records the new state at once, then either animates towards it or jumps to it. The jump is taken
// when animation is off, when the section is not visible, and also when the state is unchanged, so
// repeating the same call during an animation ends it on the spot.
void SettingsAccordionSection::setExpanded(bool expanded)
{
    const bool changed = expanded != expanded_;
    expanded_ = expanded;
    // The animation is made on the first call; until then isAnimating() relies on the null
    // pointer.
    if (!anim_) {
        anim_ = new QVariantAnimation(this);
        anim_->setDuration(220);
        anim_->setEasingCurve(QEasingCurve::InOutCubic);
        // One number drives both effects: at t = 0.5 with a body hint of 200 the arrow stands at
        // 90 degrees and the body is capped at 100. The hint is read again on each tick, so a
        // child added meanwhile is counted.
        connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            const double t = v.toDouble(); // 0 closed, 1 open
            turn_ = 180.0 * t;
            paintArrow();
            body_->setMaximumHeight(int(body_->sizeHint().height() * t));
        });
        // The body stays visible while it shrinks and is hidden here, at the end. Lifting the cap
        // lets an open body grow with its content again.
        connect(anim_, &QVariantAnimation::finished, this, [this] {
            body_->setMaximumHeight(QWIDGETSIZE_MAX);
            body_->setVisible(expanded_);
        });
    }
    // Stopping early does not emit finished, so the height cap may still be in place; both paths
    // below set it anew.
    anim_->stop();
    if (changed && KitMotion::enabled() && isVisible()) {
        body_->setVisible(true);
        // Starts from where the arrow stands now: a section reversed at 90 degrees goes on from
        // 0.5 instead of jumping to an end.
        const double from = turn_ / 180.0;
        anim_->setStartValue(from);
        anim_->setEndValue(expanded ? 1.0 : 0.0);
        refresh();
        // The animation is not running yet, so when closing, refresh() has just hidden the body;
        // it must be visible again to be seen shrinking.
        body_->setVisible(true);
        // Sets the cap for the first frame; without it an opening body could appear at full height
        // before the animation's first tick.
        body_->setMaximumHeight(int(body_->sizeHint().height() * from));
        anim_->start();
        return;
    }
    turn_ = expanded ? 180.0 : 0.0;
    body_->setMaximumHeight(QWIDGETSIZE_MAX);
    refresh();
}

bool SettingsAccordionSection::isAnimating() const
{
    return anim_ && anim_->state() == QAbstractAnimation::Running;
}

void SettingsAccordionSection::paintArrow()
{
    QPixmap base = KitStyle::icon(QStringLiteral("down"), QColor(0x75, 0x75, 0x75), 20).pixmap(20, 20);
    QPixmap turned(base.size());
    // With the ratio copied, the painter works in logical units on a high-density screen, and (10,
    // 10) is the middle of the 20 by 20 icon that the rotation turns about.
    turned.setDevicePixelRatio(base.devicePixelRatio());
    turned.fill(Qt::transparent);
    QPainter p(&turned);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(10, 10);
    p.rotate(turn_);
    p.translate(-10, -10);
    p.drawPixmap(0, 0, base);
    p.end();
    arrow_->setPixmap(turned);
}

void SettingsAccordionSection::setSummary(const std::optional<QString> &summary)
{
    summaryText_ = summary;
    refresh();
}

QString SettingsAccordionSection::shownSummary() const
{
    // Asks whether the label would show if the header did, so the answer also holds while the page
    // itself is hidden.
    return summary_->isVisibleTo(header_) ? summary_->text() : QString();
}

QString SettingsAccordionSection::title() const
{
    return title_->text();
}

void SettingsAccordionSection::refresh()
{
    // During an animation the visibility is left to the finished handler; hiding the body here
    // would cut the closing movement short.
    if (!isAnimating())
        body_->setVisible(expanded_);
    const bool showSummary = !expanded_ && summaryText_ && !summaryText_->isEmpty();
    summary_->setVisible(showSummary);
    summary_->setText(showSummary ? *summaryText_ : QString());
    paintArrow();
    header_->setAccessibleName(title_->text());
}

QuickShortcutChip::QuickShortcutChip(const QString &icon, const QString &label, std::function<void()> onTap,
                                     bool active, QWidget *parent)
    : QAbstractButton(parent), icon_(icon), active_(active)
{
    setText(label);
    setAccessibleName(label);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(34);
    // The callback is copied into the connection, and an empty one makes the pill a button without
    // effect.
    connect(this, &QAbstractButton::clicked, this, [onTap] {
        if (onTap)
            onTap();
    });
}

void QuickShortcutChip::setActive(bool active)
{
    active_ = active;
    update();
}

void QuickShortcutChip::setLabel(const QString &label)
{
    setText(label);
    setAccessibleName(label);
    // The width in sizeHint() depends on the caption, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void QuickShortcutChip::setIconName(const QString &icon)
{
    icon_ = icon;
    update();
}

QSize QuickShortcutChip::sizeHint() const
{
    QFont f = font();
    f.setBold(true);
    // Left padding, icon, gap, caption and right padding: a caption 50 wide gives 12 + 16 + 6 + 50
    // + 14 = 98. The text is measured in bold because paintEvent() draws it bold, and 16 and 6
    // must match the icon size and gap passed there.
    return {12 + 16 + 6 + QFontMetrics(f).horizontalAdvance(text()) + 14, 34};
}

void QuickShortcutChip::keyPressEvent(QKeyEvent *event)
{
    // Space is left to the base class. click() goes through the same clicked signal as the mouse,
    // so the callback runs the same way.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void QuickShortcutChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset keeps the outline inside the widget. At height 34 the box is 32 high, so a radius
    // of 16 makes the ends half circles.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double r = box.height() / 2;
    const QColor content = active_ ? QColor(0x21, 0x21, 0x21) : QColor(Qt::white);
    p.setBrush(active_ ? QColor(0xFF, 0xC1, 0x07) : QColor(0, 0, 0, 77));
    p.setPen(QPen(active_ ? QColor(0xFF, 0xB3, 0x00) : QColor(255, 255, 255, 60), 1));
    p.drawRoundedRect(box, r, r);
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::white, 2));
        // The ring lies 1 further in with a radius 1 smaller, which keeps its curve parallel to
        // the outline.
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), r - 1, r - 1);
    }
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    KitStyle::drawLabelAndIcon(p, box, text(), content, icon_, content, 16, 6);
}

QuickShortcutBar::QuickShortcutBar(QWidget *parent) : QScrollArea(parent)
{
    setFixedHeight(42);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
    strip_ = new QWidget;
    strip_->setAutoFillBackground(false);
    row_ = new QHBoxLayout(strip_);
    row_->setContentsMargins(4, 4, 4, 4);
    row_->setSpacing(8);
    // The stretch takes up spare width, so the chips gather at the start edge. addChip() counts on
    // it being the last item.
    row_->addStretch();
    setWidget(strip_);
}

void QuickShortcutBar::addChip(QWidget *chip)
{
    chip->setParent(strip_);
    // Inserts before the closing stretch: with two chips the row counts 3 items, so the new chip
    // goes to index 2.
    row_->insertWidget(row_->count() - 1, chip);
    chips_ << chip;
    // Keyboard focus moving along the strip keeps the chip in view.
    chip->installEventFilter(this);
}

void QuickShortcutBar::clear()
{
    // Deleting a chip also takes it out of the layout, while the stretch remains for the next
    // addChip(). The chips are gone at once, so pointers taken earlier from chips() must not be
    // used afterwards.
    for (QWidget *chip : std::as_const(chips_))
        delete chip;
    chips_.clear();
}

void QuickShortcutBar::bringIntoView(QScrollArea *area, QWidget *child, int margin)
{
    // Sideways only, and right to left too: there the content's left edge stands at
    // value + viewport width - content width, so a larger value moves it right.
    QWidget *content = area->widget();
    // mapTo() needs the viewport to be an ancestor of the child, so a widget from elsewhere is
    // ignored.
    if (!content || !content->isAncestorOf(child))
        return;
    // Measured in the viewport, so the current scroll position is already included.
    const int left = child->mapTo(area->viewport(), QPoint()).x();
    const int right = left + child->width();
    const int room = area->viewport()->width();
    int shift = 0; // how far the content must move right
    if (left < margin)
        shift = margin - left;
    else if (right > room - margin)
        shift = std::max(margin - left, (room - margin) - right);
    if (shift == 0)
        return;
    QScrollBar *bar = area->horizontalScrollBar();
    // Left to right, a larger value moves the content left, hence the opposite sign. The bar
    // limits the result to its own range.
    bar->setValue(bar->value() + (area->layoutDirection() == Qt::RightToLeft ? shift : -shift));
}

bool QuickShortcutBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn)
        if (auto *chip = qobject_cast<QWidget *>(watched); chip && chips_.contains(chip))
            bringIntoView(this, chip, 8);
    // The event goes on as usual, so the chip still receives its focus.
    return QScrollArea::eventFilter(watched, event);
}

void QuickShortcutBar::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    // An ordinary wheel reports vertical movement, which is used for scrolling sideways; the
    // horizontal part counts when there is no vertical one.
    const int step = delta.y() != 0 ? delta.y() : delta.x();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - step);
    // Accepted even when the strip is at its end, so the surrounding page does not scroll instead.
    event->accept();
}
