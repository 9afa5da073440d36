#pragma once

#include <QFont>
#include <QWidget>
#include <functional>

#include "common/txt/invoice_text_builder.h"
#include "models/bill.h"
#include "models/order.h"

class QPlainTextEdit;
class QCheckBox;
class CustomDialog;

// The bill as a text receipt: shown, copied to the clipboard or handed to the mail program.
// Nine switches (the filter dialog) choose what the text holds; they live while the page is open.
class InvoiceTextPage : public QWidget {
    Q_OBJECT
public:
    explicit InvoiceTextPage(const Bill &bill, QWidget *parent = nullptr);
    explicit InvoiceTextPage(const Order &order, QWidget *parent = nullptr);

    QString generateInvoiceText() const;
    InvoiceTextOptions &options() { return options_; }
    void refresh();
    void copyText();
    void shareText();
    // Opens the filter dialog (without a modal loop) and gives it back.
    CustomDialog *openFilter();
    // What the share says when no mail program starts (the text is copied instead).
    static QString shareFailureText();
    // Replaces how the text is handed on (the mail program by default, through
    // PdfApi::openAddress).
    void setShareHandler(std::function<void(const QString &subject, const QString &body)> handler) { share_ = std::move(handler); }
    // The text as the page shows it.
    QPlainTextEdit *view() const { return view_; }
    // The font the text is shown in: monospace, then the shipped fonts for what it lacks.
    static QFont viewFont();

signals:
    void copied();

private:
    void build();

    Bill bill_;
    InvoiceTextShop shop_;
    InvoiceTextOptions options_;
    QPlainTextEdit *view_ = nullptr;
    std::function<void(const QString &, const QString &)> share_;
};
