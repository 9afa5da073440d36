/*
 * Carries one press of a print button from locking the button to the message shown on the panel.
 * InvoicePrintActions::printReporting receives two callbacks: one takes the outcome, the other
 * answers whether the panel is still visible. Both hold guarded pointers, since the button or
 * panel may be destroyed before they run.
 */
#include "panel_printing.h"

#include <QPointer>
#include <QPushButton>

#include "constants/bidi_text.h"
#include "constants/user_messages.h"
#include "constants/utils.h"
#include "invoice_print_actions.h"
#include "print_roads.h"

namespace PanelPrinting {

void print(QPushButton *button, InvoicePrintActions &actions, bool kitchen, QWidget *dialog)
{
    if (!button || !button->isEnabled())
        return;
    // The label must be read before the busy text overwrites it, as restore() puts this copy back.
    const QString label = button->text();
    button->setEnabled(false);
    button->setText(busyText);
    QPointer<QPushButton> guard(button);
    QPointer<QWidget> panel(dialog);
    auto restore = [guard, label] {
        if (guard) {
            guard->setText(label);
            guard->setEnabled(true);
        }
    };
    actions.printReporting(
        kitchen,
        [panel, restore, kitchen](const std::optional<QString> &error, const QString &printer) {
            restore();
            if (!panel || !panel->isVisible())
                return;
            const QString which = kitchen ? QStringLiteral("پرینتر آشپزخانه") : QStringLiteral("پرینتر فاکتور");
            const QString named = printer.isEmpty() ? which
                                                    : which + QStringLiteral(" «") + BidiText::path(printer) +
                                                          QStringLiteral("»");
            // A cancel also arrives as a set error, so it has to be tested before the general
            // error branch.
            if (PrintRoads::isCancel(error))
                UserMessages::showSnack(panel, cancelledText, SnackType::normal);
            else if (error)
                UserMessages::showSnack(panel, QStringLiteral("چاپ انجام نشد: ") + named + QStringLiteral(" پاسخ نداد"),
                                        SnackType::error);
            else
                UserMessages::showSnack(panel, QStringLiteral("چاپ ارسال شد: ") + named, SnackType::success);
        },
        [panel, restore] {
            // A hidden panel may still exist and be shown again, so its button is released here
            // too.
            const bool shown = panel && panel->isVisible();
            if (!shown)
                restore();
            return shown;
        });
}

} // namespace PanelPrinting
