/*
 * Takes a PDF and sends it down one of two roads, chosen by the user's useIpPrinting setting when
 * printing starts. The network road first converts the PDF to an ESC/POS job; the system road
 * prints on the saved printer or opens the print dialog. Failures are shown through ErrorHandler
 * and also passed to the caller's callback, which may be empty.
 */
#include "print_services.h"

#include "constants/bidi_text.h"
#include "constants/error_handler.h"
#include "esc_pos_job.h"
#include "print_roads.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"

namespace {

QString printerName(const QVariantMap &printer)
{
    const QString name = printer.value(QStringLiteral("name")).toString();
    return name.isEmpty() ? printer.value(QStringLiteral("url")).toString() : name;
}

} // namespace

// The roads are resolved here, so a later PrintRoads::install() does not affect this object. They
// are not owned and must outlive its use.
PrintServices::PrintServices(QObject *context, QByteArray bytes, int printerNumber, PrintRoads *roads)
    : context_(context), bytes_(std::move(bytes)), printerNumber_(printerNumber),
      roads_(roads ? roads : &PrintRoads::installed())
{
}

std::optional<QVariantMap> PrintServices::selectedPrinter() const
{
    const UserProvider &user = AppProviders::user();
    // Number 1 means the first printer; any other number falls to the second.
    return printerNumber_ == 1 ? user.printer : user.printer2;
}

QString PrintServices::printerIp() const
{
    const UserProvider &user = AppProviders::user();
    return printerNumber_ == 1 ? user.printerIp : user.printerIp2;
}

void PrintServices::printPriority(std::function<void()> done)
{
    // The outcome is dropped here, but failures have already been shown by the road that ran.
    printReporting([done = std::move(done)](const std::optional<QString> &) {
        if (done)
            done();
    });
}

void PrintServices::printReporting(Outcome outcome)
{
    if (AppProviders::user().useIpPrinting)
        escPosPrint(printerIp(), std::move(outcome));
    else
        systemPrint(selectedPrinter(), std::move(outcome));
}

QString PrintServices::printerDescription() const
{
    // Follows the same switch as printReporting(), so the name matches the road taken. It is empty
    // when no system printer is saved.
    if (AppProviders::user().useIpPrinting)
        return printerIp();
    const auto printer = selectedPrinter();
    return printer ? printerName(*printer) : QString();
}

void PrintServices::escPosPrint(const QString &address, Outcome done)
{
    // The report can come after the context is destroyed, hence the guarded pointer. The callbacks
    // capture copies and not `this`, so they do not need this object to be alive.
    QPointer<QObject> context = context_;
    auto fail = [context](const QString &text) {
        ErrorHandler::errorManger(context.data(), text,
                                  {.showSnackbar = true, .title = PrintServices::escPosErrorTitle});
    };
    // The whole job is built before any connection is made.
    auto job = EscPosJob::fromPdf(bytes_);
    // The result holds either an error text or the job's bytes; on error nothing is sent.
    if (const QString *error = std::get_if<QString>(&job)) {
        fail(*error);
        if (done)
            done(*error);
        return;
    }
    roads_->sendToNetwork(address, std::get<QByteArray>(job), [fail, done](std::optional<QString> error) {
        if (error)
            fail(*error);
        if (done)
            done(error);
    });
}

void PrintServices::systemPrint(const std::optional<QVariantMap> &printer, Outcome done)
{
    QPointer<QObject> context = context_;
    auto report = [context, done](std::optional<QString> error) {
        // A dialog closed without printing is no failure: the caller is told, nothing is logged.
        if (error && !PrintRoads::isCancel(error))
            ErrorHandler::errorManger(context.data(), *error,
                                      {.showSnackbar = true, .title = PrintServices::printErrorTitle});
        if (done)
            done(error);
    };
    // An empty map counts as no saved printer and leads straight to the dialog.
    if (printer && !printer->isEmpty()) {
        if (roads_->systemPrinterExists(*printer)) {
            roads_->printOnSystem(*printer, bytes_, report);
            return;
        }
        // A printer the system no longer lists is reported, then the user picks one.
        const QString missing = QStringLiteral("پرینتر «%1» پیدا نشد").arg(BidiText::path(printerName(*printer)));
        // `done` is not called at this point: the dialog that follows gives the one outcome, so a
        // missing printer can still end in success.
        ErrorHandler::errorManger(context.data(), missing, {.showSnackbar = true, .title = missing});
    }
    roads_->printWithDialog(context.data(), bytes_, report);
}
