#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

#include "models/bill.h"
#include "models/order.h"

class PrintRoads;
class QObject;

// What the print panels of orders and bills do with one record: build its invoice (or,
// for an order, its kitchen ticket), print it on printer 1 or 2, preview it as
// "cache pdf.pdf" in the documents folder, or export it under its invoice file name.
// Failures are reported under the panel's titles, with a snack bar, while the panel's
// context lives; nothing is passed on.
class InvoicePrintActions {
public:
    struct Titles {
        QString printPdf;
        QString printPdf2;
        QString sharePdf;
    };
    static Titles orderPanelTitles();

    static inline const QString previewFileName = QStringLiteral("cache pdf.pdf");
    static inline const QString savedPrefix = QStringLiteral("فایل PDF ذخیره شد: ");

    using Source = std::variant<Order, Bill>;
    using PathChooser = std::function<std::optional<QString>(const QString &title, const QString &suggested)>;
    using Done = std::function<void()>;

    InvoicePrintActions(QObject *context, Source source, bool reOrder, Titles titles, PrintRoads *roads = nullptr);

    // The kitchen ticket is of an order the cashier has not confirmed (PdfInvoiceApi).
    void setKitchenUnconfirmed(bool unconfirmed) { kitchenUnconfirmed_ = unconfirmed; }

    // The documents, or none after a reported failure.
    std::optional<QByteArray> invoiceBytes();
    std::optional<QByteArray> kitchenBytes();

    // Prints the invoice on printer 1 / the kitchen ticket on printer 2.
    void printInvoice(Done done = {});
    void printKitchen(Done done = {});
    // The same for either document, telling `outcome` whether it went out and to which
    // printer (as the user knows it); a document that could not be built is an error too.
    // The document is built on a worker thread, so the window stays responsive; `outcome`
    // comes later on the window's thread. `wanted` is asked when the document is ready:
    // when it says no (the panel was closed meanwhile), or the context is gone, the
    // document is dropped: nothing is printed and nothing is told.
    using Outcome = std::function<void(const std::optional<QString> &error, const QString &printer)>;
    void printReporting(bool kitchen, Outcome outcome, std::function<bool()> wanted = {});

    // A document, or why it could not be built.
    using Built = std::variant<QByteArray, QString>;
    // The build of the invoice or the kitchen ticket as a job for any thread: it works on
    // its own copies of the record, the shop and the print settings, read here.
    std::function<Built()> documentJob(bool kitchen);
    // Writes the document to the preview file and opens it; gives the file's path.
    std::optional<QString> previewInvoice();
    std::optional<QString> previewKitchen();
    // Asks where to save the invoice; gives the saved location, or none when cancelled.
    std::optional<QString> exportInvoice(const PathChooser &choosePath);

    // The suggested export name: the bill's counterparty or staff user, its number.
    QString exportFileName() const;
    Bill bill() const;

private:
    std::optional<QString> preview(const std::optional<QByteArray> &bytes, const QString &title);
    void print(const std::optional<QByteArray> &bytes, int printerNumber, Done done);
    void fail(const QString &title, const QString &text);

    QPointer<QObject> context_;
    Source source_;
    bool reOrder_;
    bool kitchenUnconfirmed_ = false;
    Titles titles_;
    PrintRoads *roads_;
};
