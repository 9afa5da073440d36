#pragma once

// Helpers of the backup tests: archives built entry by entry with libzip, files, and
// records with a recognisable field.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>

#include <sys/stat.h>
#include <zip.h>

#include <gtest/gtest.h>

#include "models/record_id.h"
#include "models/server_models/db.h"

namespace backup_test {

struct Entry {
    QByteArray name;
    QByteArray data;
    bool folder = false;
    bool link = false; // a Unix symbolic link whose target is `data`
    bool stored = false; // kept as it is, not deflated
    QByteArray comment;  // the entry's comment
};

// Writes an archive holding exactly these entries, in this order.
inline void writeArchive(const QString &path, const QList<Entry> &entries)
{
    int code = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(zip, nullptr);
    for (const Entry &e : entries) {
        zip_int64_t index;
        if (e.folder) {
            index = zip_dir_add(zip, e.name.constData(), ZIP_FL_ENC_RAW);
        } else {
            zip_source_t *src = zip_source_buffer_create(nullptr, 0, 0, nullptr);
            zip_source_begin_write(src);
            zip_source_write(src, e.data.constData(), e.data.size());
            zip_source_commit_write(src);
            index = zip_file_add(zip, e.name.constData(), src, ZIP_FL_ENC_RAW | ZIP_FL_OVERWRITE);
        }
        ASSERT_GE(index, 0) << e.name.constData() << ": " << zip_strerror(zip);
        if (e.stored)
            ASSERT_EQ(zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0), 0);
        if (!e.comment.isEmpty())
            ASSERT_EQ(zip_file_set_comment(zip, zip_uint64_t(index), e.comment.constData(), zip_uint16_t(e.comment.size()),
                                           ZIP_FL_ENC_RAW),
                      0);
        if (e.link)
            zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    ASSERT_EQ(zip_close(zip), 0);
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A PNG picture of noise, side by side pixels: it barely compresses, so its size grows
// with the side (about 3 bytes a pixel).
inline QByteArray pictureBytes(int side, quint32 seed = 1)
{
    QImage image(side, side, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, random.generate() | 0xFF000000u);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file and link under a folder, as paths relative to it, sorted.
inline QStringList filesUnder(const QString &root)
{
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}

inline QDateTime at(int d, int h = 12) { return QDateTime(QDate(2025, 5, d), QTime(h, 0), Qt::LocalTime); }

} // namespace backup_test
