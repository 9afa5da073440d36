#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// File names, size texts and the compressor of the image compression dialog.
namespace CompressionTools {

// The working copy: `folder`, "/temp_work_", the milliseconds since the epoch, ".jpg".
QString workingCopyPath(const QString &folder, qint64 msecsSinceEpoch);

// The accepted file: `folder`, "/", the picked file's base name (before its first
// "."), "-", the time as "yyyyMMdd-kkmmss", "-edited." and an extension that matches
// the bytes (".jpg" for JPEG bytes, ".png" for PNG, ...). When the bytes are of no
// known image format the picked file's own extension is kept.
QString acceptedFilePath(const QString &folder, const QString &pickedPath, const QDateTime &localTime,
                         const QByteArray &bytes);

// The picked file's base name and extension (both the whole name when it has no ".").
QString baseName(const QString &path);
QString extension(const QString &path);

// The file extension that matches the image format of the bytes, or an empty text.
QString extensionForBytes(const QByteArray &bytes);

// "1023 بایت", "1.00 کیلوبایت", "1.00 مگابایت" (Latin digits).
QString formatFileSize(qint64 bytes);

// The time stamp "yyyyMMdd-kkmmss", kk being the hour from 1 to 24.
QString timeStamp(const QDateTime &localTime);

// Fits the image within maxWidth × maxHeight, keeping its proportions (a smaller image
// keeps its size), and encodes it as JPEG at the given quality (0..100). None when the
// bytes are not an image or encoding fails.
std::optional<QByteArray> compress(const QByteArray &bytes, int maxWidth, int maxHeight, int quality);

} // namespace CompressionTools
