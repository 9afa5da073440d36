/*
 * The constructor loads the whole archive into memory through libzip, so lookups work after the
 * archive is closed. `names` and `contents` run in parallel, and `ok` stays false when the archive
 * cannot be opened.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <zip.h>

// Reads a ZIP archive back for the tests: entry names in archive order and contents.
struct ZipReader {
    QStringList names;
    QList<QByteArray> contents;
    bool ok = false;

    explicit ZipReader(const QString &path)
    {
        int code = 0;
        zip_t *zip = zip_open(path.toLocal8Bit().constData(), ZIP_RDONLY, &code);
        if (!zip)
            return;
        const zip_int64_t n = zip_get_num_entries(zip, 0);
        for (zip_int64_t i = 0; i < n; ++i) {
            zip_stat_t st;
            zip_stat_index(zip, i, 0, &st);
            names << QString::fromUtf8(st.name);
            QByteArray data(qsizetype(st.size), '\0');
            if (st.size > 0) {
                zip_file_t *f = zip_fopen_index(zip, i, 0);
                zip_fread(f, data.data(), st.size);
                zip_fclose(f);
            }
            contents << data;
        }
        zip_close(zip);
        ok = true;
    }

    QByteArray entry(const QString &name) const
    {
        // An unknown name gives an empty array, just as an empty entry does; `names` tells the two
        // apart. Of duplicate names, the first is found.
        const qsizetype i = names.indexOf(name);
        return i < 0 ? QByteArray() : contents.at(i);
    }
};
