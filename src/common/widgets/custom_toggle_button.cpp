/*
 * Builds one button per title and keeps them in title order, so an index means the same in
 * m_titles, m_buttons and the callback. A click only calls onPressed; the fill moves when
 * setSelected restyles the buttons, which the constructor also calls last to give them their first
 * look.
 */
#include "common/widgets/custom_toggle_button.h"

#include "common/widgets/kit_style.h"

#include <QHBoxLayout>
#include <QToolButton>

CustomToggleButton::CustomToggleButton(const QStringList &titles, const QString &selected,
                                       std::function<void(int)> onPressed, const QList<QWidget *> &children,
                                       QWidget *parent)
    : QWidget(parent), m_titles(titles)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < titles.size(); ++i) {
        auto *b = new QToolButton(this);
        b->setFixedHeight(35);
        b->setCursor(Qt::PointingHandCursor);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        if (i < children.size() && children.at(i)) {
            auto *inner = new QHBoxLayout(b);
            inner->setContentsMargins(6, 0, 6, 0);
            inner->addWidget(children.at(i));
            // The button's own size hint ignores its inner layout, so the width is the child's
            // plus the 6 pixel margin on both sides: a child 40 wide needs 52.
            b->setMinimumWidth(children.at(i)->sizeHint().width() + 12);
        } else {
            b->setText(titles.at(i));
            QFont f = b->font();
            f.setPixelSize(14);
            b->setFont(f);
        }
        connect(b, &QToolButton::clicked, this, [onPressed, i] {
            if (onPressed)
                onPressed(i);
        });
        row->addWidget(b);
        m_buttons << b;
    }
    setSelected(selected);
}

// Equal titles light up together; a title that is not in the list lights none.
void CustomToggleButton::setSelected(const QString &selected)
{
    m_selected = selected;
    for (int i = 0; i < m_buttons.size(); ++i) {
        const bool on = m_titles.at(i) == selected;
        // The first button is rounded on the right and the last on the left, as in a right-to-left
        // row; a lone button gets both.
        QString radius;
        if (i == 0)
            radius = QStringLiteral("border-top-right-radius:10px;border-bottom-right-radius:10px;");
        if (i == m_buttons.size() - 1)
            radius += QStringLiteral("border-top-left-radius:10px;border-bottom-left-radius:10px;");
        m_buttons.at(i)->setStyleSheet(QStringLiteral("QToolButton{border:1px solid #BDBDBD;%1background:%2;color:%3;padding:0 8px;}")
                                           .arg(radius, on ? KitStyle::accent().name() : QStringLiteral("white"),
                                                on ? QStringLiteral("white") : QStringLiteral("black")));
        m_buttons.at(i)->setCheckable(true);
        m_buttons.at(i)->setChecked(on);
    }
}

// Gives -1 when no title matches, and the first match when several do.
int CustomToggleButton::selectedIndex() const { return int(m_titles.indexOf(m_selected)); }

QAbstractButton *CustomToggleButton::button(int index) const { return m_buttons.value(index); }
