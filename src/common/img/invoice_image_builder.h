#pragma once

#include <QImage>
#include <QString>
#include <optional>

#include "common/pdf/doc_blocks.h"
#include "common/pdf/pdf_invoice_api.h"
#include "models/bill.h"
#include "models/invoice_print_model.h"

// The invoice as a picture: laid out by the document kit at the pixel widths of the
// settings' paper (one unit per pixel), with its own texts and template rules. Bill lines
// are shown as stored (no merging, no service-charge rows).
class InvoiceImageBuilder {
public:
    InvoiceImageBuilder(Bill bill, InvoicePrintModel settings, ShopInfo shop);

    static int pageWidth(const QString &pageSize, const QString &orientation);
    static double pageMargin(int width, double pageMarginMm);
    // The family of the settings' font key ("InvoiceCustomFont"'s file for a custom font).
    static QString familyFor(const QString &fontFamily);
    // The automatic text colour over a background (own colour first, then fontColor).
    static QColor resolveTextColor(std::int64_t fontColor, std::optional<std::int64_t> own, std::optional<std::int64_t> background);

    int width() const { return width_; }
    doc::BlockPtr buildContent(); // the column inside the margins
    QImage render();              // the whole invoice on white

    // Writes the PNG as "<documents>/invoice_<ms>.png"; gives the path. Throws
    // std::runtime_error when it cannot be written.
    static QString writeImage(const QImage &image, qint64 msSinceEpoch);

private:
    doc::TextStyle style(double base, bool bold, const QColor &color) const;
    doc::BlockPtr divider() const;
    doc::BlockPtr infoRow(const QString &title, const QString &value, bool bold = false);
    doc::BlockPtr header();
    doc::BlockPtr info();
    doc::BlockPtr linesTable();
    doc::BlockPtr totals();
    doc::BlockPtr footer();

    Bill bill_;
    InvoicePrintModel s_;
    ShopInfo shop_;
    int width_;
    double margin_;
    QString family_;
    QString fallback_;
    double scale_;
};
