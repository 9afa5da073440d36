#pragma once

#include "common/time/jalali_tools.h"

#include <QFrame>

#include <functional>

class QLabel;
class QPushButton;

// A bar with "روز قبل", the shown day and "روز بعد". The buttons report the moment one
// calendar day earlier or later (same wall-clock time) with its day's bounds; a click on
// the day opens the date picker and reports the picked day.
class DaySlider : public QFrame {
    Q_OBJECT
public:
    using ChangeCallback = std::function<void(const JalaliTools::DayRange &)>;

    DaySlider(const QDateTime &date, ChangeCallback onChange, QWidget *parent = nullptr);

    void setDate(const QDateTime &date);
    QDateTime date() const { return m_date; }
    QString dayLabel() const;
    QPushButton *previousButton() const { return m_previous; }
    QPushButton *nextButton() const { return m_next; }
    QPushButton *dayButton() const { return m_day; }

private:
    void step(int days);
    QDateTime m_date;
    ChangeCallback m_onChange;
    QPushButton *m_previous;
    QPushButton *m_day;
    QPushButton *m_next;
};
