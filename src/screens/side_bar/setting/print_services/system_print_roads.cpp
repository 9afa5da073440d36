/*
 * Delivers a finished print job by one of three routes: bytes to a network address, a PDF to a
 * named system queue, or a PDF to the printer picked in a dialog. The two PDF routes share the
 * same printer setup and page printing. They report through the callback, where no error means the
 * pages were printed.
 */
#include "system_print_roads.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

#include "constants/bidi_text.h"
#include "network_print_sender.h"
#include "pdf_page_printer.h"

namespace {

QString queueOf(const QVariantMap &printer)
{
    return printer.value(QStringLiteral("url")).toString();
}

void preparePrinter(QPrinter &printer)
{
    printer.setDocName(SystemPrintRoads::jobName);
    printer.setFullPage(true);
    printer.setResolution(PdfPagePrinter::printDpi);
    printer.setColorMode(QPrinter::Color);
}

// Climbs the parents to the first widget; a null context gives a dialog without a parent.
QWidget *windowOf(QObject *context)
{
    for (QObject *o = context; o; o = o->parent())
        if (auto *w = qobject_cast<QWidget *>(o))
            return w->window();
    return nullptr;
}

} // namespace

void SystemPrintRoads::sendToNetwork(const QString &address, const QByteArray &job, Done done)
{
    NetworkPrintSender::send(address, job, std::move(done));
}

bool SystemPrintRoads::systemPrinterExists(const QVariantMap &printer)
{
    const QString queue = queueOf(printer);
    return !queue.isEmpty() && !QPrinterInfo::printerInfo(queue).isNull();
}

void SystemPrintRoads::printOnSystem(const QVariantMap &stored, const QByteArray &pdf, Done done)
{
    // Looked up afresh, as the queue may have gone since systemPrinterExists was asked.
    const QPrinterInfo info = QPrinterInfo::printerInfo(queueOf(stored));
    if (info.isNull()) {
        done(QStringLiteral("پرینتر «%1» پیدا نشد").arg(BidiText::path(queueOf(stored))));
        return;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    preparePrinter(printer);
    done(PdfPagePrinter::printPages(printer, pdf));
}

void SystemPrintRoads::printWithDialog(QObject *context, const QByteArray &pdf, Done done)
{
    auto *printer = new QPrinter(QPrinter::HighResolution);
    preparePrinter(*printer);
    auto *dialog = new QPrintDialog(printer, windowOf(context));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("چاپ"));
    // Shared flag: a second finished signal would otherwise delete the printer and report twice.
    auto reported = std::make_shared<bool>(false);
    QObject::connect(dialog, &QDialog::finished, dialog, [printer, pdf, done, reported](int result) {
        if (*reported)
            return;
        *reported = true;
        std::optional<QString> error = PrintRoads::cancelled;
        if (result == QDialog::Accepted) {
            // The dialog writes its choices into the printer, so the fixed job settings are
            // applied again.
            preparePrinter(*printer);
            error = PdfPagePrinter::printPages(*printer, pdf);
        }
        delete printer;
        done(error);
    });
    dialog->open();
}

void SystemPrintRoads::installForApp()
{
    // Static, so the installed pointer stays valid after this call.
    static SystemPrintRoads roads;
    PrintRoads::install(&roads);
}
