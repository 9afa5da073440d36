#include "common/time/day_slider.h"

#include "common/time/clock.h"
#include "common/time/time.h"
#include "common/widgets/kit_style.h"

#include <QHBoxLayout>
#include <QPushButton>

DaySlider::DaySlider(const QDateTime &date, ChangeCallback onChange, QWidget *parent)
    : QFrame(parent), m_date(date), m_onChange(std::move(onChange))
{
    setLayoutDirection(Qt::RightToLeft);
    setObjectName(QStringLiteral("daySlider"));
    setStyleSheet(QStringLiteral("#daySlider{background:white;border-radius:10px;border:1px solid #EEEEEE;}"
                                 "QPushButton{border:none;padding:6px;}"));
    auto *row = new QHBoxLayout(this);
    m_previous = new QPushButton(KitStyle::icon(QStringLiteral("arrow_forward"), QColor(0x42, 0x42, 0x42), 18),
                                 QStringLiteral("روز قبل"), this);
    m_day = new QPushButton(this);
    m_day->setCursor(Qt::PointingHandCursor);
    m_next = new QPushButton(KitStyle::icon(QStringLiteral("arrow_back"), QColor(0x42, 0x42, 0x42), 18),
                             QStringLiteral("روز بعد"), this);
    m_next->setLayoutDirection(Qt::LeftToRight);
    row->addWidget(m_previous);
    row->addStretch(1);
    row->addWidget(m_day);
    row->addStretch(1);
    row->addWidget(m_next);
    connect(m_previous, &QPushButton::clicked, this, [this] { step(-1); });
    connect(m_next, &QPushButton::clicked, this, [this] { step(1); });
    connect(m_day, &QPushButton::clicked, this, [this] {
        TimeTools::chooseDate(this, m_date, [this](const std::optional<QDateTime> &day) {
            if (day && m_onChange)
                m_onChange(JalaliTools::pickedDay(day->date()));
        });
    });
    setDate(date);
}

void DaySlider::setDate(const QDateTime &date)
{
    m_date = date;
    m_day->setText(dayLabel());
}

QString DaySlider::dayLabel() const { return JalaliTools::dayLabel(m_date, Clock::now()); }

void DaySlider::step(int days)
{
    if (m_onChange)
        m_onChange(JalaliTools::stepDays(m_date, days));
}
