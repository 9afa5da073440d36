#include "common/widgets/custom_radio_button.h"

#include "common/widgets/kit_style.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {
using Segment = ButtonLogic::Segment;
const Segment kOrder[3] = {Segment::unsettled, Segment::settled, Segment::creditor};
const char *const kTitles[3] = {"تسویه نشده", "تسویه شده", "بستانکار"};
const int kFaded[3] = {60, 60, 50};
} // namespace

CustomRadioButton::CustomRadioButton(const ButtonLogic &logic, std::function<void(const ButtonLogic &)> onChange,
                                     QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (int i = 0; i < 3; ++i) {
        auto *b = new QPushButton(QString::fromUtf8(kTitles[i]), this);
        b->setFixedHeight(40);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setCursor(Qt::PointingHandCursor);
        const Segment s = kOrder[i];
        connect(b, &QPushButton::clicked, this, [this, s, onChange] {
            if (onChange)
                onChange(m_logic.tapped(s));
        });
        row->addWidget(b);
        m_segments << b;
    }
    setLogic(logic);
}

void CustomRadioButton::setLogic(const ButtonLogic &logic)
{
    m_logic = logic;
    for (int i = 0; i < 3; ++i) {
        QColor c = KitStyle::accent();
        if (!logic.isSet(kOrder[i]))
            c.setAlpha(255 * kFaded[i] / 100);
        m_segments.at(i)->setStyleSheet(QStringLiteral("QPushButton{background:rgba(%1,%2,%3,%4);color:white;font-size:14px;"
                                                       "border:none;border-radius:6px;}")
                                            .arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha()));
    }
}

QPushButton *CustomRadioButton::segment(Segment segment) const
{
    for (int i = 0; i < 3; ++i)
        if (kOrder[i] == segment)
            return m_segments.at(i);
    return nullptr;
}
