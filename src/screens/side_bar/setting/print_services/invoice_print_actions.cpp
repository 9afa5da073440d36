/*
 * Builds, prints, previews and exports the documents of one order or bill. The record is held as a
 * variant, and the alternative it holds decides how PdfInvoiceApi is created. The plain print,
 * preview and export calls build the document on the calling thread, catch its exceptions and
 * report them through fail(). printReporting() instead runs a documentJob() on a worker thread and
 * goes on in the watcher's thread when the build ends.
 */
#include "invoice_print_actions.h"

#include <QUrl>

#include <QDir>

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include "common/pdf/pdf_api.h"
#include "common/pdf/pdf_invoice_api.h"
#include "constants/bidi_text.h"
#include "constants/error_handler.h"
#include "constants/user_messages.h"
#include "constants/utils.h"
#include "print_services.h"

InvoicePrintActions::Titles InvoicePrintActions::orderPanelTitles()
{
    return {QStringLiteral("printPanel-printPdf function error"), QStringLiteral("printPanel-printPdf2 function error"),
            QStringLiteral("printPanel-sharePdf function error")};
}

// The context is only watched through a QPointer and roads is a plain pointer, so neither is
// owned; roads has to outlive the prints started here.
InvoicePrintActions::InvoicePrintActions(QObject *context, Source source, bool reOrder, Titles titles,
                                         PrintRoads *roads)
    : context_(context), source_(std::move(source)), reOrder_(reOrder), titles_(std::move(titles)), roads_(roads)
{
}

void InvoicePrintActions::fail(const QString &title, const QString &text)
{
    // A panel closed meanwhile shows nothing.
    if (!context_)
        return;
    ErrorHandler::errorManger(context_.data(), text, {.showSnackbar = true, .title = title});
}

Bill InvoicePrintActions::bill() const
{
    if (const Order *order = std::get_if<Order>(&source_))
        return order->toBill();
    return std::get<Bill>(source_);
}

std::optional<QByteArray> InvoicePrintActions::invoiceBytes()
{
    try {
        if (const Order *order = std::get_if<Order>(&source_))
            return PdfInvoiceApi(*order).generateConfiguredPdf();
        return PdfInvoiceApi(std::get<Bill>(source_)).generateConfiguredPdf();
    } catch (const std::exception &e) {
        fail(titles_.printPdf, QString::fromUtf8(e.what()));
    }
    return std::nullopt;
}

std::optional<QByteArray> InvoicePrintActions::kitchenBytes()
{
    try {
        auto api = std::holds_alternative<Order>(source_) ? PdfInvoiceApi(std::get<Order>(source_)) : PdfInvoiceApi(std::get<Bill>(source_));
        api.setUnconfirmed(kitchenUnconfirmed_);
        return api.generateOrderPdf(reOrder_);
    } catch (const std::exception &e) {
        fail(titles_.printPdf2, QString::fromUtf8(e.what()));
    }
    return std::nullopt;
}

void InvoicePrintActions::print(const std::optional<QByteArray> &bytes, int printerNumber, Done done)
{
    // done runs even when there is nothing to print or no context, so a caller waiting for it is
    // not left hanging.
    if (!bytes || !context_) {
        if (done)
            done();
        return;
    }
    PrintServices(context_.data(), *bytes, printerNumber, roads_).printPriority(std::move(done));
}

std::function<InvoicePrintActions::Built()> InvoicePrintActions::documentJob(bool kitchen)
{
    PdfInvoiceApi api = std::holds_alternative<Order>(source_) ? PdfInvoiceApi(std::get<Order>(source_))
                                                                : PdfInvoiceApi(std::get<Bill>(source_));
    api.setUnconfirmed(kitchenUnconfirmed_);
    try {
        // detach() runs here, on the caller's thread, before the job exists. If it throws, the
        // reason is wrapped in a job that just returns it, so callers handle this failure like one
        // met while building.
        api.detach();
    } catch (const std::exception &e) {
        const QString why = QString::fromUtf8(e.what());
        return [why]() -> Built { return why; };
    }
    const bool reOrder = reOrder_;
    // The job captures copies and not this, so it can still run after this object is gone.
    return [api, kitchen, reOrder]() mutable -> Built {
        try {
            return kitchen ? api.generateOrderPdf(reOrder) : api.generateConfiguredPdf();
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
    };
}

void InvoicePrintActions::printReporting(bool kitchen, Outcome outcome, std::function<bool()> wanted)
{
    // When the context is already gone at the call, outcome is told at once, before this method
    // returns.
    if (!context_) {
        if (outcome)
            outcome(QStringLiteral("سند چاپ ساخته نشد"), QString());
        return;
    }
    // The watcher lives with the context: when the panel goes, the result goes with it.
    auto *watcher = new QFutureWatcher<Built>(context_.data());
    const int number = kitchen ? 2 : 1;
    const QString title = kitchen ? titles_.printPdf2 : titles_.printPdf;
    // Copies for the handler below, which does not use this: the InvoicePrintActions object may be
    // destroyed while the worker builds.
    QPointer<QObject> context = context_;
    PrintRoads *roads = roads_;
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, context, roads, number, title, outcome = std::move(outcome), wanted = std::move(wanted)] {
                         // Frees the watcher on every path out of the handler. The deletion waits
                         // for the event loop, so the result can still be read on the next line.
                         watcher->deleteLater();
                         const Built built = watcher->result();
                         if (!context || (wanted && !wanted()))
                             return;
                         if (const QString *why = std::get_if<QString>(&built)) {
                             ErrorHandler::errorManger(context.data(), *why, {.showSnackbar = true, .title = title});
                             if (outcome)
                                 outcome(QStringLiteral("سند چاپ ساخته نشد"), QString());
                             return;
                         }
                         PrintServices service(context.data(), std::get<QByteArray>(built), number, roads);
                         // Read before printing, so that outcome gets the printer's description
                         // with an error as well as with success.
                         const QString printer = service.printerDescription();
                         service.printReporting([outcome, printer](const std::optional<QString> &error) {
                             if (outcome)
                                 outcome(error, printer);
                         });
                     });
    // Set only after the connection is made, so a build that ends quickly still reaches the
    // handler.
    watcher->setFuture(QtConcurrent::run(documentJob(kitchen)));
}

void InvoicePrintActions::printInvoice(Done done)
{
    print(invoiceBytes(), 1, std::move(done));
}

void InvoicePrintActions::printKitchen(Done done)
{
    print(kitchenBytes(), 2, std::move(done));
}

std::optional<QString> InvoicePrintActions::preview(const std::optional<QByteArray> &bytes, const QString &title)
{
    if (!bytes)
        return std::nullopt;
    try {
        // Both documents are previewed under the same file name. If openFile() throws after the
        // save, the caller gets no path although the file was saved.
        const QString path = PdfApi::saveUni8File(previewFileName, *bytes);
        PdfApi::openFile(path, context_.data());
        return path;
    } catch (const std::exception &e) {
        fail(title, QString::fromUtf8(e.what()));
    }
    return std::nullopt;
}

std::optional<QString> InvoicePrintActions::previewInvoice()
{
    return preview(invoiceBytes(), titles_.printPdf);
}

std::optional<QString> InvoicePrintActions::previewKitchen()
{
    return preview(kitchenBytes(), titles_.printPdf2);
}

QString InvoicePrintActions::exportFileName() const
{
    const Bill b = bill();
    QString name;
    if (b.user)
        name = b.user->fullName();
    // A bill without a number is named with 0.
    return PdfExportTools::invoiceFileName(b.billNumber.value_or(0), name);
}

std::optional<QString> InvoicePrintActions::exportInvoice(const PathChooser &choosePath)
{
    try {
        // An order is turned into a bill first, so here PdfInvoiceApi gets a Bill for either kind
        // of record.
        const Bill b = bill();
        const QByteArray bytes = PdfInvoiceApi(b).generateConfiguredPdf();
        const std::optional<QString> saved = PdfExportTools::shareOrSave(bytes, exportFileName(), choosePath);
        // No location without an exception means the person cancelled, and nothing is shown. After
        // an exception the result is also none, but fail() has been called.
        if (saved && context_) {
            // The file as the person finds it on disk: its path, digits as in its name.
            const QString path = QDir::toNativeSeparators(QUrl(*saved).toLocalFile());
            UserMessages::showSnack(context_.data(), savedPrefix + BidiText::path(path), SnackType::success);
        }
        return saved;
    } catch (const std::exception &e) {
        fail(titles_.sharePdf, QString::fromUtf8(e.what()));
    }
    return std::nullopt;
}
