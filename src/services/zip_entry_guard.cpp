/*
 * Bounds how much an archive entry may inflate to, first from the sizes the directory states and
 * again while the bytes come out, and test-decodes a result as an image.
 */
#include "services/zip_entry_guard.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <algorithm>

namespace ZipEntryGuard {

bool inflatesTooFar(const zip_stat_t &st, qint64 maxRatio)
{
    if (maxRatio <= 0 || !(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE))
        return false;
    // A packed size of 0 counts as 1. At ratio 100, 50 packed bytes may state up to 5000 bytes;
    // 5001 is too far.
    return qint64(st.size) > std::max<qint64>(qint64(st.comp_size), 1) * maxRatio;
}

qint64 inflatedCap(const zip_stat_t &st, qint64 cap, qint64 maxRatio)
{
    if (maxRatio <= 0 || !(st.valid & ZIP_STAT_COMP_SIZE))
        return cap;
    return std::min(cap, std::max<qint64>(qint64(st.comp_size), 1) * maxRatio);
}

std::optional<QByteArray> readCapped(zip_file_t *file, qint64 cap)
{
    QByteArray bytes;
    char buffer[64 * 1024];
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return bytes;
        // Tested before the append, so the array never grows past cap; exactly cap bytes still
        // pass.
        if (bytes.size() + n > cap)
            return std::nullopt;
        bytes.append(buffer, qsizetype(n));
    }
}

bool decodesAsPicture(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    QImageReader reader(&buffer);
    return !reader.read().isNull();
}

} // namespace ZipEntryGuard
