#include "common/time/time.h"

#include "common/time/clock.h"
#include "common/time/jalali_date_dialog.h"
#include "common/time/jalali_tools.h"

JalaliDateDialog *TimeTools::chooseDate(QWidget *parent, const std::optional<QDateTime> &initialDate,
                                        DateCallback onChosen)
{
    const QDate initial = initialDate ? initialDate->date() : Clock::now().date();
    auto *dialog = new JalaliDateDialog(initial, JalaliTools::pickerFirstDay(), JalaliTools::pickerLastDay(), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &JalaliDateDialog::dayChosen, dialog, [onChosen](const std::optional<QDate> &day) {
        if (!onChosen)
            return;
        onChosen(day ? std::optional<QDateTime>(day->startOfDay()) : std::nullopt);
    });
    dialog->open();
    return dialog;
}

QString TimeTools::showHour(const QDateTime &time) { return JalaliTools::showHour(time.time()); }
