/*
 * Turns a PDF held in memory into painted pages on a paged device. The document is loaded through
 * a buffer, the first page's size is set before the painter begins, and each later page sets its
 * layout before asking for a new sheet. Pages are rasterised by EscPosJob::renderPage and drawn
 * over the full sheet.
 */
#include "pdf_page_printer.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfDocument>

#include "esc_pos_job.h"

namespace {

QPageLayout layoutFor(const QSizeF &points)
{
    // A page wider than tall keeps its size: the paper is named by its portrait size
    // and turned.
    const bool wide = points.width() > points.height();
    // A page of 842 x 595 points becomes the paper 595 x 842 with Landscape, which gives 842 x 595
    // again.
    const QSizeF portrait = wide ? points.transposed() : points;
    return QPageLayout(QPageSize(portrait, QPageSize::Point, QString(), QPageSize::ExactMatch),
                       wide ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Point);
}

} // namespace

std::optional<QString> PdfPagePrinter::printPages(QPagedPaintDevice &device, const QByteArray &pdf, int dpi)
{
    QByteArray copy = pdf;
    // The document reads from this buffer, so the buffer is declared first and thus destroyed
    // last.
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() <= 0)
        return QStringLiteral("فایل PDF خوانده نشد");

    if (!device.setPageLayout(layoutFor(document.pagePointSize(0))))
        return QStringLiteral("اندازه صفحه روی پرینتر تنظیم نشد");
    QPainter painter;
    if (!painter.begin(&device))
        return QStringLiteral("چاپ روی پرینتر آغاز نشد");
    for (int page = 0; page < document.pageCount(); ++page) {
        if (page > 0) {
            // The layout applies to the sheet that newPage() starts, so it must be set before that
            // call.
            device.setPageLayout(layoutFor(document.pagePointSize(page)));
            if (!device.newPage()) {
                painter.end();
                return QStringLiteral("صفحه %1 به پرینتر نرسید").arg(page + 1);
            }
        }
        // PDF sizes are in points, 72 to the inch: at 300 dpi the scale is about 4.17, so a
        // 595-point width gives roughly 2479 pixels.
        const QImage image = EscPosJob::renderPage(document, page, dpi / 72.0);
        if (image.isNull()) {
            painter.end();
            return QStringLiteral("صفحه %1 فایل PDF رسم نشد").arg(page + 1);
        }
        // The painter keeps the first page's mapping across pages of other sizes.
        const QRect target(0, 0, device.width(), device.height());
        painter.setViewport(target);
        painter.setWindow(target);
        // The image is scaled to the target, so the device's resolution may differ from `dpi`.
        painter.drawImage(QRectF(target), image);
    }
    if (!painter.end())
        return QStringLiteral("چاپ روی پرینتر به پایان نرسید");
    return std::nullopt;
}
