#pragma once

// The print buttons of the order and bill print panels: the document is built away from
// the window while the button shows that it is on its way; then the panel says whether
// it went out, naming the printer that did not answer; a print dialog closed without
// printing is told as such, never as sent. A panel closed meanwhile drops the document
// (nothing is printed, nothing is said).

#include <QString>

class InvoicePrintActions;
class QPushButton;
class QWidget;

namespace PanelPrinting {

inline const QString busyText = QStringLiteral("در حال چاپ…");
inline const QString cancelledText = QStringLiteral("چاپ لغو شد؛ چیزی چاپ نشد");

// Prints the invoice (printer 1) or the kitchen ticket (printer 2) from `button` of the
// panel shown in `dialog`; a press while the button is busy does nothing.
void print(QPushButton *button, InvoicePrintActions &actions, bool kitchen, QWidget *dialog);

} // namespace PanelPrinting
