#include "common/time/jalali_date_dialog.h"

#include "common/time/jalali_tools.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace {
QCalendarWidget *makeCalendar(QWidget *parent, const QDate &first, const QDate &last)
{
    auto *calendar = new QCalendarWidget(parent);
    calendar->setCalendar(JalaliTools::calendar());
    calendar->setLocale(QLocale(QLocale::Persian, QLocale::Iran));
    calendar->setLayoutDirection(Qt::RightToLeft);
    calendar->setFirstDayOfWeek(Qt::Saturday);
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setDateRange(first, last);
    // The Persian week rests on جمعه (Friday), not on Saturday and Sunday.
    QTextCharFormat workday = calendar->weekdayTextFormat(Qt::Monday);
    QTextCharFormat holiday = workday;
    holiday.setForeground(QColor(0xE5, 0x39, 0x35));
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        calendar->setWeekdayTextFormat(Qt::DayOfWeek(day), day == Qt::Friday ? holiday : workday);
    return calendar;
}

QDialogButtonBox *makeButtons(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(dialog);
    buttons->addButton(QStringLiteral("تأیید"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("لغو"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}
} // namespace

JalaliDateDialog::JalaliDateDialog(const QDate &initial, const QDate &first, const QDate &last, QWidget *parent)
    : QDialog(parent)
{
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("انتخاب تاریخ"));
    auto *column = new QVBoxLayout(this);
    m_calendar = makeCalendar(this, first, last);
    m_calendar->setSelectedDate(initial);
    column->addWidget(m_calendar);
    column->addWidget(makeButtons(this));
    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);
}

void JalaliDateDialog::done(int r)
{
    m_chosen = r == Accepted ? std::optional<QDate>(m_calendar->selectedDate()) : std::nullopt;
    QDialog::done(r);
    emit dayChosen(m_chosen);
}

JalaliRangeDialog::JalaliRangeDialog(const QDate &start, const QDate &end, const QDate &first, const QDate &last,
                                     QWidget *parent)
    : QDialog(parent), m_start(start), m_end(end)
{
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("انتخاب بازه"));
    auto *column = new QVBoxLayout(this);
    m_summary = new QLabel(this);
    m_summary->setAlignment(Qt::AlignCenter);
    column->addWidget(m_summary);
    m_calendar = makeCalendar(this, first, last);
    m_calendar->setSelectedDate(end);
    column->addWidget(m_calendar);
    column->addWidget(makeButtons(this));
    connect(m_calendar, &QCalendarWidget::clicked, this, &JalaliRangeDialog::clickDay);
    mark();
}

void JalaliRangeDialog::clickDay(const QDate &day)
{
    if (!m_pickingEnd) {
        m_start = day;
        m_end = day;
        m_pickingEnd = true;
    } else {
        if (day < m_start) {
            m_end = m_start;
            m_start = day;
        } else {
            m_end = day;
        }
        m_pickingEnd = false;
    }
    mark();
}

void JalaliRangeDialog::mark()
{
    if (m_markedFrom.isValid())
        for (QDate d = m_markedFrom; d <= m_markedTo; d = d.addDays(1))
            m_calendar->setDateTextFormat(d, QTextCharFormat());
    QTextCharFormat in;
    in.setBackground(QColor(0xED, 0x92, 0x1B, 90));
    for (QDate d = m_start; d.isValid() && d <= m_end; d = d.addDays(1))
        m_calendar->setDateTextFormat(d, in);
    m_markedFrom = m_start;
    m_markedTo = m_end;
    m_summary->setText(JalaliTools::formatDigits(m_start) + QStringLiteral("  تا  ") + JalaliTools::formatDigits(m_end));
}

void JalaliRangeDialog::done(int r)
{
    QDialog::done(r);
    if (r == Accepted)
        emit rangeChosen(QPair<QDate, QDate>(m_start, m_end));
    else
        emit rangeChosen(std::nullopt);
}
