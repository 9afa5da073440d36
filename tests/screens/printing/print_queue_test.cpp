// Prints on the real "PDF" queue of the print scheduler (scripts/cups-pdf-queue.sh adds
// it) and reads back the file it writes to ~/PDF. A missing queue fails the test.
#include <QDir>
#include <QFileInfo>
#include <QPdfDocument>
#include <QPrinterInfo>

#include <gtest/gtest.h>

#include "print_test_util.h"
#include "print_queue_util.h"
#include "screens/side_bar/setting/print_services/system_print_roads.h"

namespace {

using print_test::printOnQueue;

// Sizes and slack are in points. The ASSERTs return from this helper only, so a caller that must
// act on a failure has to ask HasFailure().
void expectPages(const QString &path, int count, double width, double height, double slack)
{
    QPdfDocument printed;
    ASSERT_EQ(printed.load(path), QPdfDocument::Error::None) << path.toStdString();
    ASSERT_EQ(printed.pageCount(), count);
    for (int i = 0; i < count; ++i) {
        EXPECT_NEAR(printed.pagePointSize(i).width(), width, slack) << i;
        EXPECT_NEAR(printed.pagePointSize(i).height(), height, slack) << i;
    }
    EXPECT_TRUE(printed.metaData(QPdfDocument::MetaDataField::Title).toString().contains("Document"));
}

} // namespace

class PrintQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so nothing is sent to a
        // queue that is not there.
        ASSERT_FALSE(QPrinterInfo::printerInfo(QStringLiteral("PDF")).isNull())
            << "the PDF print queue is missing: run scripts/cups-pdf-queue.sh";
    }
};

TEST_F(PrintQueueTest, ThreePageA4InvoiceKeepsItsPages)
{
    const QByteArray pdf = print_test::makePdf(print_test::a4(), 3, [](int page, QPainter &p, QRect r) {
        // The bar moves down 30 points a page, with tops at 20, 50 and 80, so the three pages
        // differ.
        p.fillRect(QRect(r.left() + 20, r.top() + 20 + page * 30, 200, 20), Qt::black);
    });
    const QString path = printOnQueue(pdf);
    // printOnQueue returns an empty path if no new file appeared before its wait ran out.
    ASSERT_FALSE(path.isEmpty()) << "no file from the queue";
    // A4 is 595.28 by 841.89 points; a slack of one point absorbs the rounding.
    expectPages(path, 3, 595, 842, 1.0);
    if (HasFailure())
        qWarning() << "kept for a look:" << path;
    else
    QFile::remove(path);
}

TEST_F(PrintQueueTest, RollOf80MillimetresIsOnePage)
{
    const QByteArray pdf = print_test::makePdf(print_test::roll80(600), 1, [](int, QPainter &p, QRect r) {
        p.fillRect(QRect(r.left() + 10, r.top() + 10, 100, 20), Qt::black);
    });
    const QString path = printOnQueue(pdf);
    ASSERT_FALSE(path.isEmpty()) << "no file from the queue";
    QPdfDocument printed;
    ASSERT_EQ(printed.load(path), QPdfDocument::Error::None);
    ASSERT_EQ(printed.pageCount(), 1);
    const QSizeF size = printed.pagePointSize(0);
    // The roll is 226.77 points wide, so this range allows for rounding but fails if the page was
    // put on wider paper, such as A4 at 595.
    EXPECT_GE(size.width(), 226);
    EXPECT_LE(size.width(), 227.5);
    EXPECT_NEAR(size.height(), 600, 1.0);
    QFile::remove(path);
}
