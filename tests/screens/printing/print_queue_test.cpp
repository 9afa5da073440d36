// Prints on the real "PDF" queue of the print scheduler (scripts/cups-pdf-queue.sh adds
// it) and reads back the file it writes to ~/PDF. A missing queue fails the test.
#include <QDir>
#include <QFileInfo>
#include <QPdfDocument>
#include <QPrinterInfo>

#include <gtest/gtest.h>

#include "print_test_util.h"
#include "screens/side_bar/setting/print_services/system_print_roads.h"

namespace {

QStringList pdfFiles(const QDir &dir)
{
    return dir.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
}

// Prints on the queue and gives the path of the new file, once its size settles.
QString printOnQueue(const QByteArray &pdf)
{
    const QDir out(QDir::home().filePath(QStringLiteral("PDF")));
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
        ASSERT_FALSE(QPrinterInfo::printerInfo(QStringLiteral("PDF")).isNull())
            << "the PDF print queue is missing: run scripts/cups-pdf-queue.sh";
    }
};

TEST_F(PrintQueueTest, ThreePageA4InvoiceKeepsItsPages)
{
    const QByteArray pdf = print_test::makePdf(print_test::a4(), 3, [](int page, QPainter &p, QRect r) {
        p.fillRect(QRect(r.left() + 20, r.top() + 20 + page * 30, 200, 20), Qt::black);
    });
    const QString path = printOnQueue(pdf);
    ASSERT_FALSE(path.isEmpty()) << "no file from the queue";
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
    EXPECT_GE(size.width(), 226);
    EXPECT_LE(size.width(), 227.5);
    EXPECT_NEAR(size.height(), 600, 1.0);
    QFile::remove(path);
}
