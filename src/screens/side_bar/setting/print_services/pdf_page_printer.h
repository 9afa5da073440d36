#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QPagedPaintDevice;

// Paints every page of a PDF document onto a paged device (a printer or a PDF writer):
// each page on a paper of the page's own size, no margins, rendered at `dpi` on white.
// Whatever paper the device was set to is replaced. Gives the failure's text, or none.
namespace PdfPagePrinter {

inline constexpr int printDpi = 300;

std::optional<QString> printPages(QPagedPaintDevice &device, const QByteArray &pdf, int dpi = printDpi);

} // namespace PdfPagePrinter
