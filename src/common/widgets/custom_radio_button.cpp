/*
 * Shows three checkable segments whose look follows one ButtonLogic value. A click asks the
 * current value for the next one through tapped(), applies it with setLogic() and then tells the
 * owner; a call of setLogic() from outside restyles the segments without a report. The constant
 * arrays and m_segments share one index, so a change of order must be made in all three arrays
 * alike.
 */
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
        b->setCheckable(true);
        const Segment s = kOrder[i];
        // The choice shows at once; the owner hears of it too.
        connect(b, &QPushButton::clicked, this, [this, s, onChange] {
            // Reads m_logic at the moment of the click, so a value set since construction is the
            // one that is tapped.
            const ButtonLogic next = m_logic.tapped(s);
            setLogic(next);
            if (onChange)
                onChange(next);
        });
        row->addWidget(b);
        m_segments << b;
    }
    // Must follow the loop, because setLogic() indexes m_segments and expects all three buttons
    // there.
    setLogic(logic);
}

void CustomRadioButton::setLogic(const ButtonLogic &logic)
{
    m_logic = logic;
    for (int i = 0; i < 3; ++i) {
        const bool chosen = logic.isSet(kOrder[i]);
        QColor c = KitStyle::accent();
        // Multiplies before dividing, as 60 / 100 in whole numbers would be 0: 60 gives an alpha
        // of 153, and 50 gives 127.
        if (!chosen)
            c.setAlpha(255 * kFaded[i] / 100);
        QPushButton *b = m_segments.at(i);
        // A click has already toggled the checkable button by itself; this puts its state back in
        // line with the value.
        b->setChecked(chosen);
        // The chosen segment is solid, bold and framed; the others faded.
        b->setStyleSheet(QStringLiteral("QPushButton{background:rgba(%1,%2,%3,%4);color:white;font-size:14px;"
                                        "font-weight:%5;border:%6;border-radius:6px;}")
                             .arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha())
                             .arg(chosen ? QStringLiteral("bold") : QStringLiteral("normal"))
                             .arg(chosen ? QStringLiteral("2px solid #8D5A00") : QStringLiteral("none")));
    }
}

// Gives nullptr for a segment that is not in kOrder.
QPushButton *CustomRadioButton::segment(Segment segment) const
{
    for (int i = 0; i < 3; ++i)
        if (kOrder[i] == segment)
            return m_segments.at(i);
    return nullptr;
}
