/*
 * Turns pictures and PDF pages into the byte stream that prints them as black dots. A job is
 * header(), the bands() of each picture and footer(), joined by fromImage() or fromPdf(). bands()
 * calls toLineWidth() itself, so a picture of any width may be passed. Nothing is kept between
 * calls, and problems come back as an empty result or, from fromPdf(), as a text.
 */
#include "esc_pos_job.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfDocumentRenderOptions>

#include <cmath>
#include <cstring>

namespace {

QString pdfErrorText(QPdfDocument::Error error)
{
    switch (error) {
    case QPdfDocument::Error::None: return QString();
    case QPdfDocument::Error::FileNotFound: return QStringLiteral("فایل PDF پیدا نشد");
    case QPdfDocument::Error::InvalidFileFormat: return QStringLiteral("فایل PDF معتبر نیست");
    case QPdfDocument::Error::IncorrectPassword: return QStringLiteral("فایل PDF رمز دارد");
    case QPdfDocument::Error::UnsupportedSecurityScheme: return QStringLiteral("فایل PDF رمز دارد");
    case QPdfDocument::Error::DataNotYetAvailable:
    case QPdfDocument::Error::Unknown: break;
    }
    return QStringLiteral("فایل PDF خوانده نشد");
}

} // namespace

QByteArray EscPosJob::header()
{
    // The array ends in a zero byte that belongs to the last command, so the length is passed
    // explicitly; read as a C string it would lose that byte.
    static const char bytes[] = {'\x1B', '\x61', '\x31', '\x1C', '\x2E', '\x1B', '\x33', '\x00'};
    return QByteArray(bytes, sizeof bytes);
}

QByteArray EscPosJob::footer()
{
    static const char bytes[] = {'\x1B', '\x32', '\x1B', '\x64', '\x02', '\x0A', '\x0A',
                                 '\x0A', '\x0A', '\x0A', '\x1D', '\x56', '\x30'};
    return QByteArray(bytes, sizeof bytes);
}

QImage EscPosJob::toLineWidth(const QImage &picture)
{
    if (picture.isNull() || picture.width() == dotsPerLine)
        return picture;
    // A 300 by 200 picture becomes 576 by 384. A very flat one, such as 2000 by 1, would round to
    // no rows, so at least one is kept.
    const int height = std::max(1, int(std::lround(double(picture.height()) * dotsPerLine / picture.width())));
    return picture.scaled(dotsPerLine, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QByteArray EscPosJob::bands(const QImage &source)
{
    if (source.isNull())
        return {};
    // Premultiplied ARGB lays a pixel on white by adding what its alpha leaves uncovered.
    const QImage picture = toLineWidth(source).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int height = picture.height();
    // A height of 50 gives 3 bands, the last with 2 rows used; 48 also gives 3, the last wholly
    // blank. The bytes start as zero, so only black dots need writing.
    const int bandCount = height / bandRows + 1;
    QByteArray out(qsizetype(bandCount) * bandBytes, '\0');
    char *base = out.data();
    for (int band = 0; band < bandCount; ++band) {
        char *p = base + qsizetype(band) * bandBytes;
        p[0] = '\x1B';
        p[1] = '\x2A';
        p[2] = '\x21';
        // The column count goes low byte first: 576 is 2 * 256 + 64, so 64 and then 2.
        p[3] = char(dotsPerLine & 0xFF);
        p[4] = char(dotsPerLine >> 8);
        p[bandBytes - 1] = '\x0A';
        auto *data = reinterpret_cast<unsigned char *>(p + 5);
        const int firstRow = band * bandRows;
        const int rows = std::min(bandRows, height - firstRow);
        for (int k = 0; k < rows; ++k) {
            const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(firstRow + k));
            // A column is 3 bytes with its top dot in the highest bit of the first: row 10 of a
            // band is byte 1, bit 0x20.
            const int byteInColumn = k >> 3;
            const unsigned char bit = 0x80 >> (k & 7);
            unsigned char *cell = data + byteInColumn;
            for (int x = 0; x < dotsPerLine; ++x, cell += 3) {
                const QRgb px = line[x];
                // An opaque pixel adds nothing; a clear one adds 255 to each channel, giving grey
                // 255 and no dot. Black at alpha 128 gives 127, which still prints.
                const int cover = 255 - qAlpha(px);
                // qGray's weights on the pixel laid on white.
                const int grey = ((qRed(px) + cover) * 11 + (qGreen(px) + cover) * 16 + (qBlue(px) + cover) * 5) / 32;
                if (grey < 128)
                    *cell |= bit;
            }
        }
    }
    return out;
}

QByteArray EscPosJob::fromImage(const QImage &picture)
{
    return header() + bands(picture) + footer();
}

QImage EscPosJob::renderPage(QPdfDocument &document, int page, double scale)
{
    const QSizeF points = document.pagePointSize(page);
    if (points.isEmpty())
        return {};
    const QSize size(std::max(1, int(std::lround(points.width() * scale))),
                     std::max(1, int(std::lround(points.height() * scale))));
    const QImage rendered = document.render(page, size);
    if (rendered.isNull())
        return {};
    QImage page_(rendered.size(), QImage::Format_RGB32);
    page_.fill(Qt::white);
    QPainter painter(&page_);
    painter.drawImage(0, 0, rendered);
    painter.end();
    return page_;
}

std::variant<QByteArray, QString> EscPosJob::fromPdf(const QByteArray &pdf)
{
    QByteArray copy = pdf;
    // The document reads from the buffer while pages are rendered, so the buffer is declared first
    // and outlives it.
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready)
        return pdfErrorText(document.error());
    if (document.pageCount() <= 0)
        return QStringLiteral("فایل PDF صفحه‌ای ندارد");
    QByteArray job = header();
    for (int page = 0; page < document.pageCount(); ++page) {
        const QImage image = renderPage(document, page, 4.0);
        // One failed page drops the whole job, so no partial document is returned.
        if (image.isNull())
            return QStringLiteral("صفحه %1 فایل PDF رسم نشد").arg(page + 1);
        job += bands(image);
    }
    document.close();
    job += footer();
    return job;
}
