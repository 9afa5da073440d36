#include "common/widgets/action_button.h"
#include "common/widgets/kit_style.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

ActionButton::ActionButton(std::function<void()> onPress, Options options, QWidget *parent)
    : ActionButton(std::move(onPress), std::move(options), nullptr, parent)
{
}

ActionButton::ActionButton(std::function<void()> onPress, Options options, QWidget *child, QWidget *parent)
    : QAbstractButton(parent), m_onPress(std::move(onPress)), m_options(std::move(options)), m_child(child)
{
    setCursor(Qt::PointingHandCursor);
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_Hover);
    m_spin = new QTimer(this);
    m_spin->setInterval(40);
    connect(m_spin, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 20) % 360;
        update();
    });
    if (m_child) {
        auto *layout = new QHBoxLayout(this);
        const QMargins pad = effectivePadding();
        layout->setContentsMargins(m_options.margin + pad);
        m_child->setParent(this);
        m_child->setLayoutDirection(Qt::LeftToRight);
        layout->addWidget(m_child);
    }
    setText(m_options.label);
    setEnabled(!m_options.disable);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!m_options.disable && m_onPress)
            m_onPress();
    });
    if (m_options.width)
        setFixedWidth(*m_options.width + m_options.margin.left() + m_options.margin.right());
    setFixedHeight(m_options.height + m_options.margin.top() + m_options.margin.bottom());
    syncSpinner();
}

void ActionButton::syncSpinner()
{
    if (m_options.loading)
        m_spin->start();
    else
        m_spin->stop();
    if (m_child)
        m_child->setVisible(!m_options.loading);
}

void ActionButton::setLoading(bool loading)
{
    m_options.loading = loading;
    syncSpinner();
    update();
}

void ActionButton::setDisable(bool disable)
{
    m_options.disable = disable;
    setEnabled(!disable);
    update();
}

void ActionButton::setIconColor(const QColor &color)
{
    m_options.iconColor = color;
    update();
}

void ActionButton::setIconName(const QString &icon)
{
    m_options.icon = icon;
    updateGeometry();
    update();
}

void ActionButton::setBgColor(const QColor &color)
{
    m_options.bgColor = color;
    update();
}

void ActionButton::setLabel(const QString &label)
{
    m_options.label = label;
    setText(label);
    updateGeometry();
    update();
}

QMargins ActionButton::effectivePadding() const
{
    if (m_options.padding)
        return *m_options.padding;
    if (!m_options.label.isEmpty())
        return QMargins(8, 0, 8, 0);
    return QMargins();
}

QColor ActionButton::currentBackground() const
{
    if (m_options.disable)
        return QColor(0xBD, 0xBD, 0xBD);
    // Under the pointer a coloured button keeps its colour, a shade deeper: light grey
    // would read as switched off (and hide a white label).
    if (m_hover)
        return m_options.bgColor.alpha() == 0 ? QColor(0xE0, 0xE0, 0xE0) : m_options.bgColor.darker(115);
    return m_options.bgColor;
}

QSize ActionButton::sizeHint() const
{
    const QMargins pad = effectivePadding();
    int w = 0;
    if (m_child) {
        w = m_child->sizeHint().width();
    } else {
        QFont f = font();
        f.setPixelSize(m_options.labelSize);
        if (!m_options.label.isEmpty())
            w += QFontMetrics(f).horizontalAdvance(m_options.label) + 2; // slack for fractional advances
        if (!m_options.icon.isEmpty())
            w += (m_options.label.isEmpty() ? 0 : 5) + m_options.iconSize;
        w = std::max(w, m_options.height / 2);
    }
    if (m_options.width)
        w = *m_options.width - pad.left() - pad.right();
    return QSize(w + pad.left() + pad.right() + m_options.margin.left() + m_options.margin.right(),
                 m_options.height + m_options.margin.top() + m_options.margin.bottom());
}

void ActionButton::enterEvent(QEnterEvent *event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ActionButton::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ActionButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).marginsRemoved(m_options.margin);
    KitStyle::drawButtonBox(p, box, m_options.borderRadius, currentBackground(), m_options.borderColor);
    if (hasFocus())
        KitStyle::drawFocusRing(p, box, m_options.borderRadius);
    if (m_options.loading) {
        const double side = m_options.height;
        KitStyle::drawSpinner(p, QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side),
                              Qt::white, 1.5, m_angle);
        return;
    }
    if (m_child)
        return;
    QFont f = font();
    f.setPixelSize(m_options.labelSize);
    p.setFont(f);
    KitStyle::drawLabelAndIcon(p, box.marginsRemoved(effectivePadding()), m_options.label, m_options.labelColor,
                               m_options.icon, m_options.iconColor, m_options.iconSize, 5);
}

void ActionButton::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && isEnabled() && !event->isAutoRepeat()) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
