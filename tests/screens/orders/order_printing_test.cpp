// Printing from an order's print panel with the real print roads: the invoice and the
// kitchen ticket on the real "PDF" queue, both on a stand-in network printer on
// 127.0.0.1 (ESC/POS), and the invoice saved as a PDF file.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPdfDocument>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <tuple>

#include <gtest/gtest.h>

#include "../printing/print_queue_util.h"
#include "../printing/print_store_fixture.h"
#include "../printing/print_test_util.h"
#include "common/time/clock.h"
#include "common/widgets/custom_dialog.h"
#include "order_fixture.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "screens/orders_screen/panels/print_panel.h"
#include "screens/side_bar/setting/print_services/esc_pos_job.h"
#include "screens/side_bar/setting/print_services/invoice_print_actions.h"
#include "screens/side_bar/setting/print_services/system_print_roads.h"

using namespace order_fixture;

namespace {

constexpr int kPrintInvoice = 0; // "چاپ نهایی"
constexpr int kSaveInvoice = 2;  // "اشتراک‌گذاری / ذخیره"
constexpr int kPrintKitchen = 5; // "چاپ سفارش"

const QByteArray kEscPosStart("\x1B\x61\x31\x1C\x2E\x1B\x33\x00", 8);
const QByteArray kEscPosEnd("\x0A\x0A\x0A\x0A\x0A\x1D\x56\x30", 8);

class OrderPrintingTest : public print_test::PrintStoreTest {
protected:
    void SetUp() override
    {
        PrintStoreTest::SetUp();
        Clock::setSource([] { return QDateTime(QDate(2026, 5, 2), QTime(12, 30)); });
        order = std::make_shared<Order>();
        order->orderId = QStringLiteral("print-order");
        order->billNumber = 41;
        order->tableNumber = 7;
        order->orderDate = DateTimes::local(2026, 5, 2, 12);
        order->modifiedDate = order->orderDate;
        order->items = {line(QStringLiteral("لاته"), 2, 85000), line(QStringLiteral("کیک شکلاتی"), 1, 120000),
                        line(QStringLiteral("چای"), 3, 30000)};
        YurnBoxes::getOrders().put(order->orderId.toStdString(), order);
    }
    void TearDown() override
    {
        if (panel)
            delete panel->dialog(); // the panel lives in its dialog
        Clock::setSource({});
        PrintStoreTest::TearDown();
    }
    PrintPanel *openPanel()
    {
        panel = new PrintPanel(order, false, nullptr, &roads); // the program's own roads
        panel->showOver();
        return panel;
    }
    // What the order's actions build, for comparing with what the printers got.
    QByteArray expected(bool kitchen)
    {
        QObject context;
        InvoicePrintActions actions(&context, *order, false, InvoicePrintActions::orderPanelTitles());
        const auto bytes = kitchen ? actions.kitchenBytes() : actions.invoiceBytes();
        EXPECT_TRUE(bytes.has_value());
        return bytes.value_or(QByteArray());
    }

    std::shared_ptr<Order> order;
    SystemPrintRoads roads;
    PrintPanel *panel = nullptr;
};

// The new file the queue writes to ~/PDF, once it is complete.
QString waitForQueueFile(const QStringList &before)
{
    const QDir out(print_test::pdfQueueFolder());
    QString found;
    qint64 lastSize = -1;
    int stable = 0;
    print_test::waitFor(
        [&] {
            if (found.isEmpty()) {
                for (const QString &name : print_test::pdfFiles(out))
                    if (!before.contains(name))
                        found = out.filePath(name);
                return false;
            }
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

// The share of dark pixels on the rendered first page: text and lines, not a blank page.
double inkOnFirstPage(QPdfDocument &document)
{
    const QSizeF points = document.pagePointSize(0);
    const QImage page = document.render(0, (points * 2).toSize());
    if (page.isNull())
        return 0;
    qint64 dark = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
    return double(dark) / (double(page.width()) * page.height());
}

QSizeF pageSizeOf(const QByteArray &pdf)
{
    QByteArray copy = pdf;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    return document.pageCount() > 0 ? document.pagePointSize(0) : QSizeF();
}

} // namespace

TEST_F(OrderPrintingTest, InvoiceAndKitchenTicketOnThePdfQueue)
{
    ASSERT_FALSE(QPrinterInfo::printerInfo(QStringLiteral("PDF")).isNull())
        << "the PDF print queue is missing: run scripts/cups-pdf-queue.sh";
    UserProvider &user = AppProviders::user();
    user.useIpPrinting = false;
    user.printer = QVariantMap{{"url", "PDF"}, {"name", "PDF"}};
    user.printer2 = QVariantMap{{"url", "PDF"}, {"name", "PDF"}};
    PrintPanel *p = openPanel();

    struct Case {
        const char *name;
        int button;
        bool kitchen;
    };
    for (const Case c : {Case{"invoice", kPrintInvoice, false}, Case{"kitchen ticket", kPrintKitchen, true}}) {
        SCOPED_TRACE(c.name);
        const QSizeF size = pageSizeOf(expected(c.kitchen));
        ASSERT_TRUE(size.isValid());
        const QStringList before = print_test::pdfFiles(QDir(print_test::pdfQueueFolder()));
        p->buttons()[c.button]->click();
        const QString path = waitForQueueFile(before);
        ASSERT_FALSE(path.isEmpty()) << "no file from the queue";
        QPdfDocument printed;
        ASSERT_EQ(printed.load(path), QPdfDocument::Error::None);
        ASSERT_GE(printed.pageCount(), 1);
        EXPECT_NEAR(printed.pagePointSize(0).width(), size.width(), 1.5);
        EXPECT_NEAR(printed.pagePointSize(0).height(), size.height(), 1.5);
        EXPECT_GT(inkOnFirstPage(printed), 0.002);
        printed.close();
        QFile::remove(path);
    }
    // The cashier is told each time that the print went out, and nothing else.
    EXPECT_TRUE(print_test::waitFor([&] { return snackTexts().size() >= 2; }, 10000));
    EXPECT_EQ(snackTexts().filter(QStringLiteral("چاپ ارسال شد: ")).size(), 2) << snackTexts().join(' ').toStdString();
    EXPECT_EQ(snackTexts().size(), 2) << snackTexts().join(' ').toStdString();
}

TEST_F(OrderPrintingTest, InvoiceAndKitchenTicketOnANetworkPrinter)
{
    print_test::PrinterStandIn counter;
    print_test::PrinterStandIn kitchen;
    UserProvider &user = AppProviders::user();
    user.useIpPrinting = true;
    user.printerIp = counter.address();
    user.printerIp2 = kitchen.address();
    PrintPanel *p = openPanel();

    p->buttons()[kPrintInvoice]->click();
    ASSERT_TRUE(print_test::waitFor([&] { return counter.closes == 1; }, 60000));
    p->buttons()[kPrintKitchen]->click();
    ASSERT_TRUE(print_test::waitFor([&] { return kitchen.closes == 1; }, 60000));

    for (auto [name, printer, isKitchen] : {std::tuple{"invoice", &counter, false}, std::tuple{"kitchen", &kitchen, true}}) {
        SCOPED_TRACE(name);
        const QByteArray &job = printer->received;
        EXPECT_TRUE(job.startsWith(kEscPosStart)) << job.left(16).toHex().toStdString();
        EXPECT_TRUE(job.endsWith(kEscPosEnd)) << job.right(16).toHex().toStdString();
        const auto built = EscPosJob::fromPdf(expected(isKitchen));
        ASSERT_TRUE(std::holds_alternative<QByteArray>(built));
        EXPECT_EQ(job, std::get<QByteArray>(built));
        EXPECT_EQ(printer->connections, 1);
    }
    // The cashier is told each time that the print went out, and nothing else.
    EXPECT_TRUE(print_test::waitFor([&] { return snackTexts().size() >= 2; }, 10000));
    EXPECT_EQ(snackTexts().filter(QStringLiteral("چاپ ارسال شد: ")).size(), 2) << snackTexts().join(' ').toStdString();
    EXPECT_EQ(snackTexts().size(), 2) << snackTexts().join(' ').toStdString();
}

TEST_F(OrderPrintingTest, SavedInvoiceIsAPdfOfItsPageSize)
{
    QTemporaryDir out;
    PrintPanel *p = openPanel();
    QString suggested;
    const QString target = QDir(out.path()).filePath(QStringLiteral("order.pdf"));
    p->setPathChooser([&](const QString &, const QString &name) -> std::optional<QString> {
        suggested = name;
        return target;
    });
    p->buttons()[kSaveInvoice]->click();
    EXPECT_TRUE(suggested.startsWith(QStringLiteral("بدون-نام-"))) << suggested.toStdString();
    ASSERT_TRUE(QFile::exists(target));

    const QSizeF size = pageSizeOf(expected(false));
    ASSERT_TRUE(size.isValid());
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {target});
    ASSERT_TRUE(info.waitForFinished(30000)) << "pdfinfo did not finish";
    ASSERT_EQ(info.exitCode(), 0) << info.readAllStandardError().toStdString();
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(text);
    ASSERT_TRUE(m.hasMatch()) << text.toStdString();
    EXPECT_NEAR(m.captured(1).toDouble(), size.width(), 1.0);
    EXPECT_NEAR(m.captured(2).toDouble(), size.height(), 1.0);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Pages:\\s+[1-9]")).match(text).hasMatch()) << text.toStdString();

    QPdfDocument saved;
    ASSERT_EQ(saved.load(target), QPdfDocument::Error::None);
    EXPECT_GT(inkOnFirstPage(saved), 0.002);
}
