/*
 * Drives InvoicePrintActions from a bill or order to the place where the finished bytes arrive.
 * RecordingRoads takes the place of the network, the system printer and the dialog and reports
 * success at once, so just the last test needs a real print queue. The road depends on the shared
 * UserProvider, which the tests set before printing. Messages to the user collect in the fixture's
 * snacks. A test that needs a certain paper stores it before it asks for bytes.
 */
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPdfDocument>
#include <QPrinterInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/pdf/pdf_api.h"
#include "models/bill.h"
#include "models/bug.h"
#include "models/invoice_print_model.h"
#include "print_store_fixture.h"
#include "print_queue_util.h"
#include "print_test_util.h"
#include "providers/app_providers.h"
#include "providers/user_provider.h"
#include "screens/side_bar/setting/print_services/esc_pos_job.h"
#include "screens/side_bar/setting/print_services/invoice_print_actions.h"
#include "screens/side_bar/setting/print_services/print_roads.h"
#include "services/address.h"
#include "services/yurn_boxes.h"

namespace {

// Keeps the calls in order and runs done before returning, with std::nullopt for no error. As
// systemPrinterExists accepts any printer, tests can name printers the machine does not have.
class RecordingRoads : public PrintRoads {
public:
    // target is the address on the network road, the printer's "url" entry on the direct road and
    // empty for the dialog.
    struct Call {
        QString road;
        QString target;
        QByteArray bytes;
    };
    void sendToNetwork(const QString &address, const QByteArray &job, Done done) override
    {
        calls.push_back({"network", address, job});
        done(std::nullopt);
    }
    bool systemPrinterExists(const QVariantMap &) override { return true; }
    void printOnSystem(const QVariantMap &printer, const QByteArray &pdf, Done done) override
    {
        calls.push_back({"direct", printer.value("url").toString(), pdf});
        done(std::nullopt);
    }
    void printWithDialog(QObject *, const QByteArray &pdf, Done done) override
    {
        calls.push_back({"dialog", {}, pdf});
        done(std::nullopt);
    }
    std::vector<Call> calls;
};

// The id is copied from the numbered name, so no two lines share one. Callers that need several
// pages confirm the result with pageCount.
Bill longBill(int lines)
{
    Bill b;
    b.billNumber = 12;
    for (int i = 0; i < lines; ++i) {
        Purchase p;
        p.wareName = QStringLiteral("کالای %1").arg(i + 1);
        p.wareId = p.wareName;
        p.quantity = 1 + i % 3;
        p.price = 1000 * (i + 1);
        p.sale = p.price;
        p.unit = QStringLiteral("piece");
        b.purchases << p;
    }
    return b;
}

int pageCount(const QByteArray &pdf)
{
    // QBuffer needs a non-const array, hence the copy. The document is declared after the buffer
    // so that it is destroyed first and does not outlive the device it reads. A PDF that does not
    // load gives -1, which no real page count can equal.
    QByteArray copy = pdf;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    return document.status() == QPdfDocument::Status::Ready ? document.pageCount() : -1;
}

void storePaper(const QString &paper)
{
    auto box = YurnBoxes::getInvoicePrintSettings();
    auto record = InvoicePrintSettings::load(box);
    record->pageSize = paper;
    InvoicePrintSettings::save(box, record);
}

} // namespace

class InvoicePrintActionsTest : public print_test::PrintStoreTest {
protected:
    void TearDown() override
    {
        // The preview test's opener captures a local list by reference, so it must not stay set
        // once that test has ended.
        PdfApi::setOpener({});
        PrintStoreTest::TearDown();
    }
    InvoicePrintActions actions(InvoicePrintActions::Source source, bool reOrder = false)
    {
        return InvoicePrintActions(&panel, std::move(source), reOrder, InvoicePrintActions::orderPanelTitles(), &roads);
    }
    void wait(const std::function<void(InvoicePrintActions::Done)> &start)
    {
        // Turns a print call with a callback into a blocking step. On a timeout ASSERT_TRUE leaves
        // just this helper, so callers still check roads.calls.size() before they index it.
        bool done = false;
        start([&] { done = true; });
        ASSERT_TRUE(print_test::waitFor([&] { return done; }, 60000));
    }
    QObject panel;
    RecordingRoads roads;
};

TEST_F(InvoicePrintActionsTest, MultiPageA4InvoiceGoesWholeToEachRoad)
{
    storePaper(QStringLiteral("pA4"));
    auto a = actions(longBill(60));
    const auto bytes = a.invoiceBytes();
    ASSERT_TRUE(bytes.has_value());
    const int pages = pageCount(*bytes);
    ASSERT_GE(pages, 2);

    UserProvider &user = AppProviders::user();
    user.useIpPrinting = true;
    user.printerIp = QStringLiteral("10.1.1.1");
    wait([&](auto done) { a.printInvoice(done); });
    ASSERT_EQ(roads.calls.size(), 1u);
    EXPECT_EQ(roads.calls[0].road, "network");
    EXPECT_EQ(roads.calls[0].target, "10.1.1.1");
    // Every page's bands in one job: far more than one A4 page gives.
    const int onePage = 21 + 1734 * (int(std::lround(841.89 * 4 * 576 / std::lround(595.28 * 4))) / 24 + 1);
    // One A4 page scales to 815 rows: 34 bands, 58977 bytes. Two pages give 68 bands, well over
    // the 34 + 20 asked for here.
    EXPECT_GT(roads.calls[0].bytes.size(), onePage + 1734 * 20);
    EXPECT_EQ((roads.calls[0].bytes.size() - 21) % 1734, 0);

    // The same actions object prints again, so the road must be chosen from the provider at print
    // time, not when the object is made. The earlier call stays recorded, hence index 1 below.
    user.useIpPrinting = false;
    user.printer = QVariantMap{{"url", "Counter"}, {"name", "Counter"}};
    wait([&](auto done) { a.printInvoice(done); });
    ASSERT_EQ(roads.calls.size(), 2u);
    EXPECT_EQ(roads.calls[1].road, "direct");
    EXPECT_EQ(pageCount(roads.calls[1].bytes), pages);
    EXPECT_TRUE(snacks.isEmpty());
}

TEST_F(InvoicePrintActionsTest, KitchenTicketGoesToPrinterTwo)
{
    UserProvider &user = AppProviders::user();
    user.printer = QVariantMap{{"url", "Counter"}};
    // Both printers are set, so arriving at "Kitchen" shows that printer2 was chosen over a usable
    // first printer.
    user.printer2 = QVariantMap{{"url", "Kitchen"}};
    auto a = actions(Order{}, true);
    wait([&](auto done) { a.printKitchen(done); });
    ASSERT_EQ(roads.calls.size(), 1u);
    EXPECT_EQ(roads.calls[0].target, "Kitchen");
    EXPECT_EQ(pageCount(roads.calls[0].bytes), 1);
}

TEST_F(InvoicePrintActionsTest, PreviewWritesTheCacheFileAndOpensIt)
{
    QStringList opened;
    // Replaces the real opener, so no viewer starts; returning true reports that the file was
    // opened.
    PdfApi::setOpener([&](const QString &path) {
        opened << path;
        return true;
    });
    auto a = actions(longBill(3));
    const auto invoice = a.previewInvoice();
    ASSERT_TRUE(invoice.has_value());
    EXPECT_EQ(QFileInfo(*invoice).fileName(), "cache pdf.pdf");
    // Read before previewKitchen runs, because that call overwrites the same path and the final
    // comparison would otherwise see one content twice.
    const QByteArray first = [&] {
        QFile f(*invoice);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const auto kitchen = a.previewKitchen();
    ASSERT_TRUE(kitchen.has_value());
    EXPECT_EQ(*kitchen, *invoice); // the same file, overwritten
    EXPECT_EQ(opened, (QStringList{*invoice, *invoice}));
    QFile f(*kitchen);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_NE(f.readAll(), first);
}

TEST_F(InvoicePrintActionsTest, ExportUnderTheInvoiceFileName)
{
    QTemporaryDir out;
    auto a = actions(Order{});
    EXPECT_TRUE(a.exportFileName().startsWith(QStringLiteral("بدون-نام-0-")));
    QString suggestedSeen;
    // The callback plays the save dialog: it gets the suggested name and returns the chosen path,
    // or std::nullopt for a cancel.
    const auto saved = a.exportInvoice([&](const QString &, const QString &suggested) -> std::optional<QString> {
        suggestedSeen = suggested;
        return out.filePath(suggested);
    });
    ASSERT_TRUE(saved.has_value());
    EXPECT_TRUE(QFile::exists(out.filePath(suggestedSeen)));
    ASSERT_EQ(snacks.size(), 1);
    EXPECT_TRUE(snacks[0].startsWith(QStringLiteral("فایل PDF ذخیره شد: ")));

    // A cancel is not reported as an error or a success, so the message count stays at 1.
    const auto cancelled = a.exportInvoice([](const QString &, const QString &) { return std::nullopt; });
    EXPECT_FALSE(cancelled.has_value());
    EXPECT_EQ(snacks.size(), 1);
}

TEST_F(InvoicePrintActionsTest, FailuresUseThePanelTitles)
{
    // An unwritable documents folder: the preview file cannot be written.
    QFile blocker(dir.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // "blocked" is a plain file, so no folder can be made beneath it, even by a user whose rights
    // override permission bits.
    Address::setBaseFolders(Address::BaseFolders{dir.filePath("blocked/documents"), dir.filePath("downloads")});
    auto a = actions(longBill(2));
    EXPECT_FALSE(a.previewInvoice().has_value());
    EXPECT_EQ(snacks, QStringList{QStringLiteral("printPanel-printPdf function error")});
}

// A real A4 invoice of several pages on the real "PDF" queue: every page arrives in its
// own size under the job name "Document".
TEST_F(InvoicePrintActionsTest, RealInvoiceOnThePdfQueue)
{
    ASSERT_FALSE(QPrinterInfo::printerInfo(QStringLiteral("PDF")).isNull())
        << "the PDF print queue is missing: run scripts/cups-pdf-queue.sh";
    storePaper(QStringLiteral("pA4"));
    auto a = actions(longBill(60));
    const auto bytes = a.invoiceBytes();
    ASSERT_TRUE(bytes.has_value());
    const int pages = pageCount(*bytes);
    ASSERT_GE(pages, 2);
    const QString path = print_test::printOnQueue(*bytes);
    ASSERT_FALSE(path.isEmpty()) << "no file from the queue";
    QPdfDocument printed;
    ASSERT_EQ(printed.load(path), QPdfDocument::Error::None);
    EXPECT_EQ(printed.pageCount(), pages);
    for (int i = 0; i < printed.pageCount(); ++i) {
        // A4 is 595.28 × 841.89 points; one point of tolerance absorbs the rounding to 595 × 842.
        EXPECT_NEAR(printed.pagePointSize(i).width(), 595, 1.0) << i;
        EXPECT_NEAR(printed.pagePointSize(i).height(), 842, 1.0) << i;
    }
    EXPECT_TRUE(printed.metaData(QPdfDocument::MetaDataField::Title).toString().contains("Document"));
    // The document holds the file open, and some platforms refuse to delete an open file.
    printed.close();
    QFile::remove(path);
}
