#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class QWidget;
class JalaliDateDialog;

// The Jalali date picker behind every date field, and the time-of-day text of the order
// tiles.
class TimeTools {
public:
    using DateCallback = std::function<void(const std::optional<QDateTime> &)>;

    // Opens the Jalali date picker (1375/8/1 to 1450/9/1) on the day of `initialDate`,
    // or on today; answers with the chosen day at its first instant, or with none when
    // the picker is dismissed. The dialog is opened without a modal loop and returned.
    static JalaliDateDialog *chooseDate(QWidget *parent, const std::optional<QDateTime> &initialDate,
                                        DateCallback onChosen);

    // "H:m" in Persian digits, without leading zeros.
    static QString showHour(const QDateTime &time);
};
