#pragma once

// Printing on the real "PDF" queue and finding the file it writes to ~/PDF.

#include <QDir>
#include <QFileInfo>
#include <QPdfDocument>
#include <QThread>

#include <gtest/gtest.h>

#include "print_test_util.h"
#include "screens/side_bar/setting/print_services/system_print_roads.h"

namespace print_test {

inline QString pdfQueueFolder() { return QDir::home().filePath(QStringLiteral("PDF")); }

inline QStringList pdfFiles(const QDir &dir)
{
    return dir.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
}

// Prints on the queue and gives the path of the new file, once its size settles.
inline QString printOnQueue(const QByteArray &pdf)
{
    const QDir out(pdfQueueFolder());
    const QStringList before = pdfFiles(out);
    SystemPrintRoads roads;
    std::optional<std::optional<QString>> result;
    roads.printOnSystem({{"url", "PDF"}, {"name", "PDF"}}, pdf, [&](std::optional<QString> e) { result = e; });
    EXPECT_TRUE(print_test::waitFor([&] { return result.has_value(); }));
    EXPECT_EQ(result.value_or(QString("no report")), std::nullopt);
    QString found;
    qint64 lastSize = -1;
    int stable = 0;
    print_test::waitFor(
        [&] {
            if (found.isEmpty()) {
                for (const QString &name : pdfFiles(out))
                    if (!before.contains(name))
                        found = out.filePath(name);
                return false;
            }
            // The file is complete once it reads as a PDF and its size has settled.
            QThread::msleep(40);
            const qint64 size = QFileInfo(found).size();
            stable = (size > 0 && size == lastSize) ? stable + 1 : 0;
            lastSize = size;
            if (stable < 25)
                return false;
            QPdfDocument probe;
            return probe.load(found) == QPdfDocument::Error::None;
        },
        90000);
    return found;
}

} // namespace print_test
