/*
 * Turns a picture into the list of codes ZXing finds, and a picture file into the one text
 * ScanRule picks from that list.
 */
#include "common/scanner/barcode_decoder.h"

#include <QImageReader>

// Must stand before the ZXing header: it makes Result::text() a UTF-8 std::string, as
// fromStdString() expects.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

namespace BarcodeDecoder {

ScanRule::Detection decode(const QImage &image)
{
    ScanRule::Detection out;
    if (image.isNull())
        return out;
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    // The view borrows gray's pixels, so gray must outlive it. Rows are padded to 4 bytes: 101
    // pixels take 104.
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    for (const ZXing::Result &r : ZXing::ReadBarcodes(view, hints)) {
        if (!r.isValid())
            continue;
        const QString text = QString::fromStdString(r.text());
        out.append(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
    }
    return out;
}

std::optional<QString> decodeFile(const QString &path, QString *error)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        if (error)
            *error = unreadableFile;
        return std::nullopt;
    }
    // A fresh rule for each file, so an earlier scan cannot block this one.
    ScanRule rule;
    if (auto code = rule.take(decode(image)))
        return code;
    if (error)
        *error = noCodeFound;
    return std::nullopt;
}

} // namespace BarcodeDecoder
