#pragma once

#include <QDate>
#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class JalaliRangeDialog;

// A date-range field: the two dates under "از تاریخ" and " تا تاریخ" (or a calendar icon
// while either is missing) over the title; an optional switch at its top corner. While
// active a click opens the Jalali range picker (1385/8/1 to 1450/9/1, proposing the
// five days before today up to today) and reports the chosen range, or none; a chosen
// range shows at once. Enter or Space opens the picker too.
class CustomDateRangePicker : public QWidget {
    Q_OBJECT
public:
    using Range = std::optional<QPair<QDate, QDate>>;

    CustomDateRangePicker(const QString &title, const std::optional<QDateTime> &startDate,
                          const std::optional<QDateTime> &endDate, std::function<void(const Range &)> onChange,
                          std::function<void(bool)> onSwitch = {}, bool isActive = true, QWidget *parent = nullptr);

    bool showsDates() const { return m_showsDates; }
    // Shows another range (or the calendar icon without one).
    void setDates(const std::optional<QDateTime> &startDate, const std::optional<QDateTime> &endDate);
    QCheckBox *activeSwitch() const { return m_switch; }
    bool isActive() const { return m_active; }
    QStringList shownTexts() const;
    // Opens the range picker, as a click does; nothing while inactive.
    JalaliRangeDialog *openPicker();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Puts the field in force or out of it: its colours, its pointer and its focus.
    void showActive(bool active);

    std::function<void(const Range &)> m_onChange;
    bool m_active;
    bool m_showsDates = false;
    QCheckBox *m_switch = nullptr;
    QWidget *m_body;
    QWidget *m_dates;
};
