#pragma once

#include <QByteArray>
#include <functional>
#include <memory>

#include "common/pdf/doc_document.h"
#include "common/pdf/doc_table.h"
#include "common/pdf/invoice_figures.h"
#include "common/pdf/invoice_rules.h"
#include "models/bill.h"
#include "models/invoice_print_model.h"
#include "models/order.h"

class UserProvider;

// What the invoice shows of the shop.
struct ShopInfo {
    QString shopName;
    QString shopCode;     // the shop's second line
    QString description;
    std::optional<QString> logoImage;
    std::optional<QString> signatureImage;
    std::optional<QString> stampImage;
    QString address;
    QString phoneNumber;
    QString phoneNumber2;
    QString currencyCode; // as kept in the shop record

    static ShopInfo fromProvider(const UserProvider &user);
    static ShopInfo current(); // from the app-wide user state, defaults when it is not there
};

// Builds the invoice of one bill (or order) as PDF bytes on the paper of the invoice print
// settings, and the kitchen ticket on the 80 mm roll. Each invoice generator loads the
// stored settings first; the ticket always draws with the default settings. Failures are
// thrown (std::runtime_error) for the caller to report.
class PdfInvoiceApi {
public:
    using SettingsLoader = std::function<InvoicePrintModel()>;

    PdfInvoiceApi(const Bill &bill, ShopInfo shop = ShopInfo::current());
    PdfInvoiceApi(const Order &order, ShopInfo shop = ShopInfo::current());
    // Replaces where the settings come from (the stored record by default).
    void setSettingsLoader(SettingsLoader loader) { loader_ = std::move(loader); }
    // The kitchen ticket of an order the cashier has not confirmed yet: its number is not
    // final, so the ticket shows none and says the order waits for confirmation.
    void setUnconfirmed(bool unconfirmed) { unconfirmed_ = unconfirmed; }
    static QString unconfirmedText() { return QStringLiteral("در انتظار تایید صندوق"); }
    // Reads now what the generators would read from the program: the stored print settings
    // (kept for every later generator) and the fonts of both documents. Afterwards a copy
    // of this object builds its documents on any thread, touching no shared state.
    void detach();

    QByteArray generateConfiguredPdf();
    QByteArray generatePdfA4();
    QByteArray generatePdfA5();
    QByteArray generatePdf80();
    QByteArray generatePdf72();
    QByteArray generatePdf57();
    QByteArray generateOrderPdf(bool reOrder = false);

    // The documents before they are written (for previews and tests).
    doc::Document invoiceDocument(InvoiceRules::Paper paper);
    doc::Document kitchenDocument(bool reOrder);

    // The blocks of a page.
    doc::BlockPtr buildTitle();
    doc::BlockPtr buildTitle80(double scale);
    doc::BlockPtr buildHeader(double scale = 1);
    std::shared_ptr<doc::Table> buildInvoice(double scale = 1, bool roll = false);
    // The lines table of a page (A4, A5) for the room across it, its type made smaller
    // where its words would not stand whole or its names would have too little room.
    std::shared_ptr<doc::Table> pageLines(double room);
    // The totals beside the stamp and signature; `compact` (A5) packs them into less height.
    doc::BlockPtr buildTotal(bool compact = false);
    doc::BlockPtr buildTotal80(double scale);
    doc::BlockPtr buildFooter();
    doc::BlockPtr buildKitchenInvoiceInfo(bool reOrder);
    doc::BlockPtr buildBillList();
    doc::BlockPtr buildText(const QString &label, const QString &value, double scale,
                            std::optional<QColor> color = std::nullopt, bool unite = false,
                            std::optional<doc::TextStyle> titleStyle = std::nullopt,
                            std::optional<doc::TextStyle> valueStyle = std::nullopt,
                            Qt::Alignment valueAlign = Qt::AlignLeft);

    const Bill &bill() const { return bill_; }
    const InvoicePrintModel &settings() const { return settings_; }
    void setSettings(const InvoicePrintModel &s) { settings_ = s; }
    QString currency() const;
    // The payable amount in words for the totals: whole part, "منفی " when negative.
    static QString payableWords(double payable);

private:
    void loadPrintSettings();
    QByteArray write(doc::Document document);
    doc::TextStyle style(double base, double scale, bool bold, const QColor &color) const;
    doc::TextStyle fixedStyle(double size, bool bold, const QColor &color) const;
    doc::BlockPtr separator() const;
    doc::BlockPtr doubleRule() const;
    doc::BlockPtr buildInvoiceInfo(double scale);
    doc::PageTheme pageTheme(InvoiceRules::Paper paper) const;
    void prepareFonts();
    InvoiceFigures figures() const;
    bool showsSum(const InvoiceFigures &figures) const;
    std::vector<std::pair<QString, double>> totalRows(const InvoiceFigures &figures) const;

    Bill bill_;
    ShopInfo shop_;
    InvoicePrintModel settings_;
    SettingsLoader loader_;
    // A5: the page's blocks take less height (tighter rows and spacing, a one-line footer).
    bool compactPage_ = false;
    double pageRoom_ = 0; // the width between the page's margins
    QString regularFamily_, boldFamily_, fallbackFamily_;
    bool distinctBold_ = false;
    bool unconfirmed_ = false;
};
