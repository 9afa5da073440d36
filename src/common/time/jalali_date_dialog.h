#pragma once

#include <QDate>
#include <QDialog>

#include <optional>

class QCalendarWidget;
class QLabel;

// The Jalali month calendar for choosing one day, between two bounds, with its own
// confirm and cancel buttons.
class JalaliDateDialog : public QDialog {
    Q_OBJECT
public:
    JalaliDateDialog(const QDate &initial, const QDate &first, const QDate &last, QWidget *parent = nullptr);
    QCalendarWidget *calendar() const { return m_calendar; }
    // The chosen day once confirmed; none when dismissed.
    std::optional<QDate> chosenDay() const { return m_chosen; }

signals:
    void dayChosen(const std::optional<QDate> &day);

protected:
    void done(int r) override;

private:
    QCalendarWidget *m_calendar;
    std::optional<QDate> m_chosen;
};

// The Jalali calendar for choosing a range: the first click sets the start, the next
// the end (the two are put in order); the range is marked on the calendar.
class JalaliRangeDialog : public QDialog {
    Q_OBJECT
public:
    JalaliRangeDialog(const QDate &start, const QDate &end, const QDate &first, const QDate &last,
                      QWidget *parent = nullptr);
    QCalendarWidget *calendar() const { return m_calendar; }
    // Clicks a day, as the user does.
    void clickDay(const QDate &day);
    QDate start() const { return m_start; }
    QDate end() const { return m_end; }

signals:
    void rangeChosen(const std::optional<QPair<QDate, QDate>> &range);

protected:
    void done(int r) override;

private:
    void mark();
    QCalendarWidget *m_calendar;
    QLabel *m_summary;
    QDate m_start;
    QDate m_end;
    bool m_pickingEnd = false;
    QDate m_markedFrom;
    QDate m_markedTo;
};
