/*
 * Paints a push button whose label and icon give way to a spinner while an asynchronous action
 * runs. A click reaches press(), which sets m_loading, starts the timer and hands the action a
 * callback; calling it clears the flag and stops the timer. paintEvent() chooses the face from
 * m_loading and turns the spinner by m_angle, which the timer advances.
 */
#include "common/widgets/dynamic_button.h"

#include "common/widgets/kit_style.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

DynamicButton::DynamicButton(AsyncAction onPress, Options options, QWidget *parent)
    : QAbstractButton(parent), m_onPress(std::move(onPress)), m_options(std::move(options))
{
    setText(m_options.label);
    setCursor(Qt::PointingHandCursor);
    m_spin = new QTimer(this);
    m_spin->setInterval(40);
    // Each 40 ms tick turns the spinner 20 degrees, so a full turn takes 18 ticks, about 0.72 s.
    connect(m_spin, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 20) % 360;
        update();
    });
    connect(this, &QAbstractButton::clicked, this, &DynamicButton::press);
    setFixedHeight(m_options.height + m_options.margin.top() + m_options.margin.bottom());
    if (m_options.width)
        setFixedWidth(*m_options.width + m_options.margin.left() + m_options.margin.right());
}

QMargins DynamicButton::effectivePadding() const
{
    if (m_options.padding)
        return *m_options.padding;
    return m_options.label.isEmpty() ? QMargins() : QMargins(5, 0, 5, 0);
}

bool DynamicButton::labelShown() const { return !m_loading && !m_options.label.isEmpty() && width() >= 100; }

QSize DynamicButton::sizeHint() const
{
    QFontMetrics fm(font());
    // A 60 pixel label with an icon gives 60 + 7 + 17 = 84; the default padding adds 10 and the
    // default margin 6, so the hint is 100 wide.
    int w = (m_options.label.isEmpty() ? 0 : fm.horizontalAdvance(m_options.label) + 7) + (m_options.icon.isEmpty() ? 0 : 17);
    w = std::max(w, m_options.height);
    const QMargins pad = effectivePadding();
    return QSize(m_options.width.value_or(w + pad.left() + pad.right()) + m_options.margin.left() + m_options.margin.right(),
                 m_options.height + m_options.margin.top() + m_options.margin.bottom());
}

void DynamicButton::press()
{
    if (m_loading || !m_onPress)
        return;
    // Set before the action starts, because the action may call its callback at once; set
    // afterwards, the flag would stay on.
    m_loading = true;
    m_spin->start();
    update();
    // The action may finish after the button is deleted; the guarded pointer then makes the
    // callback do nothing.
    QPointer<DynamicButton> self(this);
    m_onPress([self] {
        if (!self)
            return;
        self->m_loading = false;
        self->m_spin->stop();
        self->update();
    });
}

void DynamicButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).marginsRemoved(m_options.margin);
    KitStyle::drawButtonBox(p, box, m_options.borderRadius, isDown() ? m_options.bgColor.darker(110) : m_options.bgColor, m_options.borderColor);
    if (hasFocus())
        KitStyle::drawFocusRing(p, box, m_options.borderRadius);
    if (m_loading) {
        // At the default height of 35 the 8 pixel insets leave a 19 pixel spinner, centred
        // whatever the width.
        const double side = m_options.height;
        QColor c(Qt::white);
        c.setAlphaF(0.7f);
        KitStyle::drawSpinner(p, QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side).adjusted(8, 8, -8, -8),
                              c, 2, m_angle);
        return;
    }
    KitStyle::drawLabelAndIcon(p, box.marginsRemoved(effectivePadding()), labelShown() ? m_options.label : QString(),
                               m_options.labelColor, m_options.icon, m_options.iconColor, 17, 5);
}

void DynamicButton::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isEnabled() && !event->isAutoRepeat()) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
