/*
 * Covers the host window with a translucent backdrop and holds a panel at its bottom edge, whose
 * height is a fraction of the window's. place() is the one spot that turns fraction_ and a slide
 * offset into geometry; the opening animation, window resizes and handle drags all go through it.
 * Closing runs through dismiss() or finish(), which share the closing_ flag so that the closing
 * signals go out once, and ends in closeNow(). The event filter serves two objects: the host, for
 * resizes, and the handle, for drags.
 */
#include "bottom_sheet.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "kit_motion.h"

// The sheet is a child of the anchor's top-level window. With a null anchor host_ stays null, and
// open() and place() return without doing anything. The maximum is raised to at least the minimum
// because std::clamp needs ordered bounds.
BottomSheet::BottomSheet(QWidget *anchor, double initial, double minimum, double maximum)
    : QWidget(anchor ? anchor->window() : nullptr), host_(anchor ? anchor->window() : nullptr),
      fraction_(initial), minimum_(minimum), maximum_(std::max(minimum, maximum))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    setFocusPolicy(Qt::StrongFocus);
    fraction_ = std::clamp(initial, minimum_, maximum_);
    panel_ = new QFrame(this);
    panel_->setObjectName(QStringLiteral("sheetPanel"));
    panel_->setStyleSheet(QStringLiteral("QFrame#sheetPanel { background: white; border-top-left-radius: 20px;"
                                         " border-top-right-radius: 20px; }"));
    auto *column = new QVBoxLayout(panel_);
    column->setContentsMargins(14, 6, 14, 14);
    column->setSpacing(8);
    handle_ = new QWidget(panel_);
    handle_->setFixedHeight(18);
    handle_->setCursor(Qt::SizeVerCursor);
    handle_->setToolTip(QStringLiteral("برای تغییر اندازه بکشید"));
    handle_->installEventFilter(this);
    auto *grip = new QFrame(handle_);
    grip->setFixedSize(42, 5);
    grip->setStyleSheet(QStringLiteral("background: #d0d0d0; border-radius: 2px;"));
    // Presses on the grip must fall through to handle_, since only the handle has the event filter
    // that drags.
    grip->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *gripRow = new QHBoxLayout(handle_);
    gripRow->setContentsMargins(0, 6, 0, 6);
    gripRow->addWidget(grip, 0, Qt::AlignCenter);
    column->addWidget(handle_);
    content_ = new QVBoxLayout;
    content_->setSpacing(8);
    column->addLayout(content_, 1);
    slide_ = new QVariantAnimation(this);
    slide_->setDuration(220);
    slide_->setEasingCurve(QEasingCurve::OutCubic);
    connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { place(v.toInt()); });
    if (host_)
        host_->installEventFilter(this);
    // An explicit hide keeps the sheet from appearing along with its parent window before open()
    // is called.
    hide();
}

void BottomSheet::open()
{
    if (!host_)
        return;
    setGeometry(host_->rect());
    raise();
    show();
    const int height = int(host_->height() * fraction_);
    if (KitMotion::enabled()) {
        // Starts with the panel just below the window: at height 800 and fraction 0.5 the offset
        // runs from 400 to 0, so the panel's top goes from 800 to 400.
        slide_->setStartValue(height);
        slide_->setEndValue(0);
        slide_->start();
    } else {
        place();
    }
    // focusNextChild() moves on from the focused widget, so the sheet itself has to take focus
    // first.
    setFocus();
    focusNextChild();
}

void BottomSheet::place(int slide)
{
    if (!host_)
        return;
    const int width = std::min(host_->width(), 640);
    const int height = std::max(120, int(host_->height() * fraction_));
    panel_->setGeometry((host_->width() - width) / 2, host_->height() - height + slide, width, height);
    update();
}

void BottomSheet::setFraction(double fraction)
{
    fraction_ = std::clamp(fraction, minimum_, maximum_);
    // While the slide runs, its next step calls place() and picks up the new fraction; placing
    // here would jump to the end position.
    if (slide_->state() != QAbstractAnimation::Running)
        place();
}

void BottomSheet::dismiss()
{
    // Set before any signal goes out, so a slot that calls dismiss() or finish() again has no
    // effect.
    if (closing_)
        return;
    closing_ = true;
    emit dismissed();
    closeNow();
}

void BottomSheet::finish()
{
    if (closing_)
        return;
    closing_ = true;
    closeNow();
}

void BottomSheet::closeNow()
{
    if (host_)
        host_->removeEventFilter(this);
    emit closed();
    close();
}

bool BottomSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == host_ && event->type() == QEvent::Resize) {
        setGeometry(host_->rect());
        place();
    }
    if (watched == handle_ && host_ && host_->height() > 0) {
        if (event->type() == QEvent::MouseButtonPress) {
            dragStartY_ = static_cast<QMouseEvent *>(event)->globalPosition().toPoint().y();
            dragStartFraction_ = fraction_;
            return true;
        }
        if (event->type() == QEvent::MouseMove && dragStartY_ >= 0) {
            const int dy = static_cast<QMouseEvent *>(event)->globalPosition().toPoint().y() - dragStartY_;
            // Dragging down shrinks the sheet: 100 pixels in a 1000 pixel window takes 0.5 to 0.4.
            // Global coordinates are used because the handle moves with the panel during the drag.
            setFraction(dragStartFraction_ - double(dy) / host_->height());
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && dragStartY_ >= 0) {
            const int dy = static_cast<QMouseEvent *>(event)->globalPosition().toPoint().y() - dragStartY_;
            dragStartY_ = -1;
            // Pulled well past the lowest size: the sheet goes away.
            if (dragStartFraction_ - double(dy) / host_->height() < minimum_ - 0.12)
                dismiss();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BottomSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 100));
}

void BottomSheet::mousePressEvent(QMouseEvent *event)
{
    // Presses that the panel's children ignore also arrive here, so the position decides whether
    // the backdrop was hit.
    if (!panel_->geometry().contains(event->position().toPoint()))
        dismiss();
}

bool BottomSheet::event(QEvent *event)
{
    // Escape closes the sheet before any window shortcut (a back action) sees it.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // Accepting the override makes Qt send Escape as an ordinary key press, which then reaches
        // keyPressEvent().
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void BottomSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}
