#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

#include "models/bill.h"
#include "models/order.h"

class QLabel;

// The invoice as a picture: shown scrollable, written as "invoice_<ms>.png" into the
// documents folder to share (its folder is offered) or to open with the image viewer.
class InvoicePage : public QWidget {
    Q_OBJECT
public:
    explicit InvoicePage(const Bill &bill, QWidget *parent = nullptr);
    explicit InvoicePage(const Order &order, QWidget *parent = nullptr);

    const QImage &image() const { return image_; }
    std::optional<QString> lastImagePath() const { return lastPath_; }
    // Writes a new picture file; none (reported) when it cannot be written.
    std::optional<QString> generateInvoiceImage();
    // Both open through PdfApi (its opener seam), which tells the person when nothing opens.
    void shareInvoice();
    void openInvoice();

private:
    void build();

    Bill bill_;
    QImage image_;
    QLabel *picture_ = nullptr;
    std::optional<QString> lastPath_;
};
