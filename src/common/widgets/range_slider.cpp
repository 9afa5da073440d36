/*
 * Draws and moves two thumbs that share one pair of bounds. Mouse, key and wheel input all end in
 * moveThumb(), which limits the value, repaints and emits rangeChanged(); setBounds() and
 * setValues() change the same state without the signal. xOf() and valueAt() convert between values
 * and pixels, and both mirror for right-to-left layouts, so painting and hit testing agree.
 * m_active remembers the thumb for keys and wheel, while m_dragging is set only between press and
 * release.
 */
#include "common/widgets/range_slider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "common/widgets/kit_style.h"
#include "constants/utils.h"

namespace {
constexpr double kMargin = 16;
}

RangeSlider::RangeSlider(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // A format is set from the start because painting calls it for both thumbs, and calling an
    // empty std::function throws.
    m_format = [](double v) { return utils::showNumber(v, 0); };
}

// A maximum below the minimum is raised to it and a negative interval becomes 0. Both values are
// then pulled inside: 10 and 90 under new bounds 20 to 60 become 20 and 60.
void RangeSlider::setBounds(double minimum, double maximum, double interval)
{
    m_min = minimum;
    m_max = std::max(minimum, maximum);
    m_interval = std::max(0.0, interval);
    m_lower = std::clamp(m_lower, m_min, m_max);
    m_upper = std::clamp(m_upper, m_min, m_max);
    setEnabled(!isInactive());
    update();
}

void RangeSlider::setValues(double lower, double upper)
{
    // Swapped arguments are put in order first, so the lower value never exceeds the upper one.
    m_lower = std::clamp(std::min(lower, upper), m_min, m_max);
    m_upper = std::clamp(std::max(lower, upper), m_min, m_max);
    update();
}

double RangeSlider::xOf(double value) const
{
    const double w = width() - 2 * kMargin;
    // Equal bounds would make the division below 0 by 0.
    if (isInactive())
        return kMargin;
    // With bounds 0 to 100 and a width of 232, w is 200: value 25 lies at x = 66 left to right and
    // at 166 right to left.
    const double t = (value - m_min) / (m_max - m_min);
    // Right to left: the minimum stands at the right end.
    return layoutDirection() == Qt::RightToLeft ? kMargin + (1 - t) * w : kMargin + t * w;
}

double RangeSlider::valueAt(double x) const
{
    // At least 1, so a widget no wider than its margins doesn't divide by zero.
    const double w = std::max(1.0, width() - 2 * kMargin);
    double t = std::clamp((x - kMargin) / w, 0.0, 1.0);
    if (layoutDirection() == Qt::RightToLeft)
        t = 1 - t;
    return m_min + t * (m_max - m_min);
}

double RangeSlider::step() const
{
    if (m_interval > 0)
        return m_interval;
    // Without an interval a step is a hundredth of the range: 0.5 for 0 to 50.
    return (m_max - m_min) / 100;
}

void RangeSlider::moveThumb(int thumb, double value)
{
    // The thumbs can meet but not cross: with values 20 and 60, moving the lower one to 80 leaves
    // it at 60.
    value = std::clamp(value, m_min, m_max);
    if (thumb == 0)
        m_lower = std::min(value, m_upper);
    else
        m_upper = std::max(value, m_lower);
    update();
    emit rangeChanged(m_lower, m_upper);
}

void RangeSlider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double y = height() * 0.62;
    const QColor accent = isEnabled() ? KitStyle::accent() : QColor(0xBD, 0xBD, 0xBD);
    p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(kMargin, y), QPointF(width() - kMargin, y));
    // Ticks at every interval, or at the two ends.
    p.setPen(QPen(QColor(0x9E, 0x9E, 0x9E), 1));
    // The limit of 200 intervals bounds the loop: 0 to 1000 by 2 would need 500, so only the ends
    // are marked.
    if (m_interval > 0 && !isInactive() && (m_max - m_min) / m_interval <= 200) {
        for (double v = m_min; v <= m_max + m_interval / 2; v += m_interval)
            p.drawLine(QPointF(xOf(v), y + 5), QPointF(xOf(v), y + 9));
    } else {
        p.drawLine(QPointF(kMargin, y + 5), QPointF(kMargin, y + 9));
        p.drawLine(QPointF(width() - kMargin, y + 5), QPointF(width() - kMargin, y + 9));
    }
    p.setPen(QPen(accent, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(xOf(m_lower), y), QPointF(xOf(m_upper), y));
    for (int thumb = 0; thumb < 2; ++thumb) {
        const double v = thumb == 0 ? m_lower : m_upper;
        const QPointF c(xOf(v), y);
        const bool focused = hasFocus() && m_active == thumb;
        p.setPen(QPen(focused ? QColor(0x21, 0x21, 0x21) : Qt::white, focused ? 2 : 1));
        p.setBrush(accent);
        p.drawEllipse(c, 8, 8);
        const QString label = m_format(v);
        // Over its thumb, but kept whole inside the slider near its ends.
        const double labelWidth = fontMetrics().horizontalAdvance(label) + 4;
        // The inner max keeps the upper limit from going below 0 when the label is wider than the
        // slider, as std::clamp needs ordered limits.
        const double left = std::clamp(c.x() - labelWidth / 2, 0.0, std::max(0.0, width() - labelWidth));
        const QRectF box(left, 0, labelWidth, y - 10);
        p.setPen(QColor(0x42, 0x42, 0x42));
        p.drawText(box, Qt::AlignHCenter | Qt::AlignBottom, label);
    }
}

void RangeSlider::mousePressEvent(QMouseEvent *event)
{
    if (isInactive())
        return;
    const double x = event->position().x();
    const double dl = std::abs(x - xOf(m_lower));
    const double du = std::abs(x - xOf(m_upper));
    // The nearer thumb is taken. When both stand at 50 the distances tie, and the side decides: a
    // press at 30 takes the lower thumb, one at 70 the upper, so either can be pulled away.
    m_dragging = dl < du || (dl == du && valueAt(x) < m_lower) ? 0 : 1;
    m_active = m_dragging;
    moveThumb(m_dragging, valueAt(x));
}

void RangeSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging >= 0)
        moveThumb(m_dragging, valueAt(event->position().x()));
}

void RangeSlider::mouseReleaseEvent(QMouseEvent *) { m_dragging = -1; }

void RangeSlider::keyPressEvent(QKeyEvent *event)
{
    if (isInactive())
        return QWidget::keyPressEvent(event);
    const double v = m_active == 0 ? m_lower : m_upper;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    switch (event->key()) {
    case Qt::Key_Left:
        // Left and Right follow the screen, so they swap sign right to left; Up and Down follow
        // the value.
        moveThumb(m_active, v + (rtl ? step() : -step()));
        break;
    case Qt::Key_Right:
        moveThumb(m_active, v + (rtl ? -step() : step()));
        break;
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        moveThumb(m_active, v + step());
        break;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        moveThumb(m_active, v - step());
        break;
    case Qt::Key_Home:
        moveThumb(m_active, m_min);
        break;
    case Qt::Key_End:
        moveThumb(m_active, m_max);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void RangeSlider::wheelEvent(QWheelEvent *event)
{
    if (isInactive())
        return event->ignore();
    const double v = m_active == 0 ? m_lower : m_upper;
    moveThumb(m_active, v + (event->angleDelta().y() > 0 ? step() : -step()));
    event->accept();
}

bool RangeSlider::focusNextPrevChild(bool next)
{
    // Tab visits the lower thumb, then the upper one, then leaves.
    if (next && m_active == 0 && hasFocus() && !isInactive()) {
        m_active = 1;
        update();
        return true;
    }
    if (!next && m_active == 1 && hasFocus()) {
        m_active = 0;
        update();
        return true;
    }
    // Leaving forward resets to the lower thumb and leaving backward to the upper, so the next
    // pass in the same direction starts with the right one.
    m_active = next ? 0 : 1;
    return QWidget::focusNextPrevChild(next);
}
