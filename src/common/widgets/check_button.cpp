/*
 * Shows a boolean as a coloured chip and turns taps into requests for a new value. Taps on the
 * chip's body and on the checkbox both end in m_onChanged, and neither path writes m_value itself.
 * The colours and the tick follow m_value through restyle(), which runs at construction and after
 * setValue().
 */
#include "common/widgets/check_button.h"

#include "common/widgets/kit_style.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

CheckButton::CheckButton(const QString &title, bool value, std::function<void(bool)> onChanged, const QString &icon,
                         QWidget *parent)
    : QFrame(parent), m_value(value), m_onChanged(std::move(onChanged)), m_iconName(icon)
{
    setObjectName(QStringLiteral("checkButton"));
    setFixedHeight(20);
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(5, 0, 2, 0);
    row->setSpacing(3);
    if (!icon.isEmpty()) {
        m_icon = new QLabel(this);
        row->addWidget(m_icon);
    }
    m_title = new QLabel(title, this);
    QFont f = m_title->font();
    f.setPixelSize(10);
    m_title->setFont(f);
    row->addWidget(m_title);
    m_box = new QCheckBox(this);
    m_box->setStyleSheet(QStringLiteral("QCheckBox::indicator{width:11px;height:11px;}"));
    row->addWidget(m_box);
    // clicked, unlike toggled, is not emitted by setChecked(), so the tick set in restyle() does
    // not call the owner back.
    connect(m_box, &QCheckBox::clicked, this, [this](bool checked) {
        if (m_onChanged)
            m_onChanged(checked);
    });
    restyle();
}

void CheckButton::setValue(bool value)
{
    m_value = value;
    restyle();
}

void CheckButton::restyle()
{
    const QColor text = m_value ? QColor(Qt::white) : QColor(0x21, 0x21, 0x21);
    setStyleSheet(QStringLiteral("#checkButton{border-radius:5px;background:%1;} QLabel{color:%2;}")
                      .arg(m_value ? KitStyle::accent().name() : QStringLiteral("#E0E0E0"), text.name()));
    // Outside code can reach the box through checkBox(); blocking its signals keeps a tick set
    // here from looking like a change to those listeners.
    const QSignalBlocker block(m_box);
    m_box->setChecked(m_value);
    if (m_icon)
        m_icon->setPixmap(KitStyle::icon(m_iconName, text, 17).pixmap(17, 17));
}

void CheckButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The release point is tested because a press that slides off the chip still delivers its
    // release here.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onChanged)
        m_onChanged(!m_value);
    QFrame::mouseReleaseEvent(event);
}
