/*
 * Checks that PdfPagePrinter copies a PDF onto a paged device page by page, keeping each page's
 * size and the place of its ink. Each case builds a source PDF in memory, prints it to a file
 * through a QPdfWriter set to another paper, then loads that file and measures and renders its
 * pages. The second test covers the error text returned for an unreadable source and for a device
 * that cannot be opened.
 */
#include <QPdfDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "print_test_util.h"
#include "screens/side_bar/setting/print_services/pdf_page_printer.h"

using print_test::makePdf;

// Pages painted onto a paged device keep their own sizes, whatever the device's paper.
TEST(PdfPagePrinter, PagesKeepTheirSizesOnAnyPaper)
{
    QTemporaryDir dir;
    struct Case {
        const char *name;
        QList<QSizeF> pages;
    };
    const Case cases[] = {
        {"three A4 pages", {print_test::a4(), print_test::a4(), print_test::a4()}},
        {"80 mm roll", {print_test::roll80(900)}},
        {"mixed sizes and a wide page", {print_test::a4(), QSizeF(841.89, 595.28), print_test::roll80(300)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A source document with pages of these sizes, each with a black square at its
        // top left.
        QByteArray source;
        {
            // The buffer, writer and painter live in this inner block, so the document is complete
            // before source is used.
            QBuffer buffer(&source);
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter writer(&buffer);
            // At 72 dots per inch one device pixel is one point, so the 50 by 50 square below
            // measures 50 points a side.
            writer.setResolution(72);
            QPainter painter;
            for (int i = 0; i < c.pages.size(); ++i) {
                // The layout is set before begin() or newPage(), because it applies to the page
                // that is about to start.
                writer.setPageLayout(QPageLayout(QPageSize(c.pages[i], QPageSize::Point, QString(),
                                                           QPageSize::ExactMatch),
                                                 QPageLayout::Portrait, QMarginsF()));
                if (i == 0)
                    painter.begin(&writer);
                else
                    writer.newPage();
                // The painter took its view from the first page. Setting viewport and window to
                // the same new size keeps one unit equal to one point on pages of other sizes.
                painter.setViewport(0, 0, writer.width(), writer.height());
                painter.setWindow(0, 0, writer.width(), writer.height());
                painter.fillRect(QRect(0, 0, 50, 50), Qt::black);
            }
            painter.end();
        }
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".pdf");
        QPdfWriter out(path);
        out.setPageSize(QPageSize(QPageSize::Letter)); // whatever the user picked
        // nullopt means success. The file is loaded below while out is still alive, so printPages
        // must have finished the document by the time it returns.
        ASSERT_EQ(PdfPagePrinter::printPages(out, source, 100), std::nullopt);

        QPdfDocument printed;
        ASSERT_EQ(printed.load(path), QPdfDocument::Error::None);
        ASSERT_EQ(printed.pageCount(), c.pages.size());
        for (int i = 0; i < c.pages.size(); ++i) {
            const QSizeF size = printed.pagePointSize(i);
            EXPECT_NEAR(size.width(), c.pages[i].width(), 1.0) << i;
            EXPECT_NEAR(size.height(), c.pages[i].height(), 1.0) << i;
            // The square is where the source put it: ink at its middle, none beside it.
            const QImage image = printed.render(i, (size * 2).toSize());
            // qGray ignores alpha, so the rendering is laid on white first; otherwise a
            // transparent pixel with zero colour would count as black.
            QImage flat(image.size(), QImage::Format_RGB32);
            flat.fill(Qt::white);
            QPainter(&flat).drawImage(0, 0, image);
            // The rendering has two pixels per point, so the square covers pixels 0 to 100. Pixel
            // 50 is its middle, and pixel 150, at point 75, lies outside it.
            EXPECT_LT(qGray(flat.pixel(50, 50)), 60) << i;
            EXPECT_GT(qGray(flat.pixel(150, 150)), 200) << i;
        }
    }
}

TEST(PdfPagePrinter, FailuresAreReported)
{
    QTemporaryDir dir;
    QPdfWriter out(dir.filePath("x.pdf"));
    EXPECT_TRUE(PdfPagePrinter::printPages(out, QByteArray("not a pdf")).has_value());
    // A device that cannot be painted on.
    QPdfWriter nowhere(dir.filePath("missing/folder/x.pdf"));
    // The source is a valid PDF here, so the error can come only from the device, whose folder
    // does not exist.
    EXPECT_TRUE(PdfPagePrinter::printPages(nowhere, makePdf(print_test::a4(), 1), 72).has_value());
}
