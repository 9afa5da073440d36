/*
 * Builds the file names and size texts for picture compression and does the compression itself, as
 * free functions that hold no state. acceptedFilePath() joins the name helpers, and compress()
 * decodes, shrinks, flattens and encodes entirely in memory, which lets it run on a worker thread.
 */
#include "common/image/compression_tools.h"

#include "constants/utils.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

namespace CompressionTools {

QString workingCopyPath(const QString &folder, qint64 msecsSinceEpoch)
{
    return folder + QStringLiteral("/temp_work_") + QString::number(msecsSinceEpoch) + QStringLiteral(".jpg");
}

QString baseName(const QString &path)
{
    const QString name = utils::getFileName(path).value_or(QString());
    // The base name ends at the first dot but extension() starts after the last one:
    // "photo.v2.png" gives "photo" and "png".
    const qsizetype dot = name.indexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

QString extension(const QString &path)
{
    const QString name = utils::getFileName(path).value_or(QString());
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.mid(dot + 1);
}

QString extensionForBytes(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The format is recognised from the content, so a PNG named .jpg still yields "png".
    const QByteArray format = QImageReader::imageFormat(&buffer).toLower();
    if (format.isEmpty())
        return {};
    if (format == "jpeg")
        return QStringLiteral("jpg");
    return QString::fromLatin1(format);
}

QString timeStamp(const QDateTime &localTime)
{
    int hour = localTime.time().hour();
    // Only the hour changes at midnight, not the date: 00:05:09 on 2 March 2024 gives
    // "20240302-240509".
    if (hour == 0)
        hour = 24;
    return localTime.toString(QStringLiteral("yyyyMMdd-")) + QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0'))
        + localTime.toString(QStringLiteral("mmss"));
}

QString acceptedFilePath(const QString &folder, const QString &pickedPath, const QDateTime &localTime,
                         const QByteArray &bytes)
{
    QString ext = extensionForBytes(bytes);
    if (ext.isEmpty())
        ext = extension(pickedPath);
    return folder + u'/' + baseName(pickedPath) + u'-' + timeStamp(localTime) + QStringLiteral("-edited.") + ext;
}

QString formatFileSize(qint64 bytes)
{
    if (bytes < 1024)
        return utils::showCount(bytes) + QStringLiteral(" بایت");
    // The units are powers of 1024, so 1536 bytes are shown as 1.5 of this unit.
    if (bytes < 1048576)
        return utils::showNumber(double(bytes) / 1024.0, 2) + QStringLiteral(" کیلوبایت");
    return utils::showNumber(double(bytes) / 1048576.0, 2) + QStringLiteral(" مگابایت");
}

std::optional<QByteArray> compress(const QByteArray &bytes, int maxWidth, int maxHeight, int quality)
{
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    QImageReader reader(&in);
    // Applies the stored orientation while decoding, so the limits below are compared with the
    // upright width and height.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull() || maxWidth <= 0 || maxHeight <= 0)
        return std::nullopt;

    // With limits of 800 × 600, a 1600 × 900 picture becomes 800 × 450. The test keeps smaller
    // pictures from being enlarged.
    if (image.width() > maxWidth || image.height() > maxHeight)
        image = image.scaled(maxWidth, maxHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    // JPEG has no transparency: lay the picture on white.
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, image);
        // The painter must let go of the picture before it is handed over.
        p.end();
        image = flat;
    }

    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(qBound(0, quality, 100));
    if (!writer.write(image))
        return std::nullopt;
    return out;
}

} // namespace CompressionTools
