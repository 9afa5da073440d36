#pragma once

#include <QImage>
#include <QString>

#include <optional>

#include "common/scanner/scan_rule.h"

// Reads every barcode and QR code (all formats) in a picture. Safe to call from any
// thread: it touches nothing but the picture.
namespace BarcodeDecoder {

// The codes found, in the decoder's order, each with its text (none when it has none).
ScanRule::Detection decode(const QImage &image);

// The first code with a text in a picture file. Fills `error` and answers none when the
// file cannot be read as a picture, or holds no code.
std::optional<QString> decodeFile(const QString &path, QString *error = nullptr);

inline const QString unreadableFile = QStringLiteral("تصویر قابل خواندن نیست");
inline const QString noCodeFound = QStringLiteral("بارکدی در تصویر پیدا نشد");

} // namespace BarcodeDecoder
