// The invoice and the kitchen ticket: block trees, page sizes and rendered pages.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/img/invoice_image_builder.h"
#include "common/pdf/pdf_invoice_api.h"
#include "common/txt/invoice_text_builder.h"
#include "common/time/clock.h"
#include "constants/bidi_text.h"
#include "invoice_orders.h"
#include "pdf_test_support.h"
#include "constants/money_rule.h"
#include "constants/utils.h"
#include <map>
#include "models/order.h"
#include "models/payment.h"

using namespace doc;

namespace {

// A plain copy of what a test needs from a text block, so it stays usable after the block tree is
// gone.
struct FoundText {
    QString text;
    double size;
    QColor color;
};

// Walks the tree depth first and takes a block before its children, so the order of the output
// follows the order of the tree. The tests rely on this when they take front() as the first text
// of a cell. A null block adds nothing.
void collect(const BlockPtr &b, std::vector<FoundText> &out)
{
    if (!b) return;
    // Typed names are isolated runs; the texts are compared as they read.
    if (auto t = std::dynamic_pointer_cast<Text>(b))
        out.push_back({BidiText::withoutControls(t->text()), t->style().size, t->style().color});
    for (auto &c : b->children()) collect(c, out);
}

std::vector<FoundText> textsOf(const BlockPtr &b)
{
    std::vector<FoundText> out;
    collect(b, out);
    return out;
}

// Compares the whole text, blanks included, and returns the first match. Where a text occurs
// twice, the size and colour checked are those of the first one.
std::optional<FoundText> find(const std::vector<FoundText> &all, const QString &s)
{
    for (auto &t : all)
        if (t.text == s) return t;
    return std::nullopt;
}

bool has(const std::vector<FoundText> &all, const QString &s) { return find(all, s).has_value(); }

// The currency is the rial, so amounts are expected whole. Tests that need cents replace
// currencyCode on their own copy.
ShopInfo shop()
{
    ShopInfo s;
    s.shopName = QStringLiteral("کافه نمونه");
    s.description = QStringLiteral("بهترین قهوه");
    s.address = QStringLiteral("تهران، خیابان آزادی");
    s.phoneNumber = QStringLiteral("021-1234");
    s.phoneNumber2 = QStringLiteral("0912");
    s.currencyCode = QStringLiteral("ریال");
    return s;
}

using invoice_orders::line;
using invoice_orders::pay;

// The figures are chosen to be traced by hand. Goods are 3 × 1000 + 2 × 500 = 4000, and the
// charges add 2000 and take 500, which makes 5500. The 10 and 9 on the lines act as percentages: a
// discount of 300 on the first line and a tax of 90 on the second.
Bill sampleBill()
{
    Bill b;
    b.billNumber = 7;
    b.billDate = DateTimes::local(2024, 3, 5, 14, 7);
    b.purchases = {line(QStringLiteral("قهوه"), 3, 1000, 10), line(QStringLiteral("کیک"), 2, 500, 0, 9)};
    ExpenseItem plus, minus;
    plus.title = QStringLiteral("سرویس");
    plus.amount = 2000;
    minus.title = QStringLiteral("کسر");
    minus.amount = 500;
    minus.isAddition = false;
    b.services = {plus, minus};
    // Cash and card make the 1500 expected as paid, and the discount payment joins the line
    // discount: 200 + 300 = 500. The 300 of the other kind enters none of the expected totals.
    b.payments = {pay(PayMethod::cash, 1000), pay(PayMethod::atm, 500), pay(PayMethod::discount, 200), pay(PayMethod::other, 300)};
    return b;
}

// The settings go in both as the loader and as the current value, so whichever a call reads, it
// finds the same model. The loader captures its own copy because it outlives this function's
// argument.
PdfInvoiceApi api(const Bill &bill, InvoicePrintModel settings)
{
    PdfInvoiceApi a(bill, shop());
    a.setSettingsLoader([settings] { return settings; });
    a.setSettings(settings);
    return a;
}

// Given a last page, pdfinfo lists a size for each page ("Page 1 size:") instead of one for the
// file. simplified() folds its column padding into single blanks, without which the expected
// strings would not match. If the tool does not start, the result is empty and the checks on it
// fail.
QString pdfInfo(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {QStringLiteral("-l"), QStringLiteral("100"), path});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// Counts a pixel as white from grey 245 up, so faint smoothing at an edge is tolerated. QRect's
// bottom() and right() lie inside the rectangle, hence the <= in both loops. The rectangle must
// lie within the image.
bool whiteArea(const QImage &img, const QRect &r)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(img.pixel(x, y)) < 245) return false;
    return true;
}

// Only grey below 100 counts, which takes in solid ink and leaves out pale fills and the soft
// edges of letters.
int darkPixels(const QImage &img, const QRect &r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(img.pixel(x, y)) < 100) ++n;
    return n;
}

using InvoiceTest = pdf_test::FixedClockTest;
using pdf_test::renderPdf;
using pdf_test::writeTemp;

} // namespace

TEST_F(InvoiceTest, PaperSizesFromTheSettings)
{
    QTemporaryDir dir;
    struct Case { const char *key; const char *orientation; const char *size; };
    // Sizes are in points: 72 mm is 72 / 25.4 × 72 = 204.094. For rolls only the width is given,
    // since the height follows the content. Landscape swaps the sides of A4 but leaves the 80 mm
    // roll as it is, and unknown keys print on that roll.
    for (const Case &c : {Case{"pA4", "portrait", "595.276 x 841.89"}, Case{"pA4", "landscape", "841.89 x 595.276"},
                          Case{"pA5", "portrait", "419.528 x 595.276"}, Case{"p72mm", "portrait", "204.094 x"},
                          Case{"p57mm", "portrait", "161.575 x"}, Case{"p80mm", "landscape", "226.772 x"},
                          Case{"a4", "portrait", "226.772 x"}, Case{"A4", "portrait", "226.772 x"}, Case{"", "portrait", "226.772 x"}}) {
        InvoicePrintModel s;
        s.pageSize = QString::fromUtf8(c.key);
        s.pageOrientation = QString::fromUtf8(c.orientation);
        PdfInvoiceApi a = api(sampleBill(), s);
        const QString info = pdfInfo(writeTemp(dir, a.generateConfiguredPdf()));
        EXPECT_TRUE(info.contains(QStringLiteral("Page 1 size: ") + QString::fromUtf8(c.size))) << c.key << "\n" << info.toStdString();
        // A roll is one strip however long the bill is, so a second page would mean the content
        // was cut.
        if (QString::fromUtf8(c.key) != QLatin1String("pA4") && QString::fromUtf8(c.key) != QLatin1String("pA5"))
            EXPECT_TRUE(info.contains(QStringLiteral("Pages: 1"))) << c.key;
    }
}

TEST_F(InvoiceTest, KitchenTicketIgnoresTheSettings)
{
    QTemporaryDir dir;
    InvoicePrintModel s;
    // Each of these three would visibly change an invoice. They are given through both the loader
    // and the setter, so the ticket has to ignore both ways.
    s.pageSize = QStringLiteral("pA4");
    s.fontFamily = QStringLiteral("titr");
    s.templateName = QStringLiteral("مدرن");
    Order order;
    order.tableNumber = 0;
    PdfInvoiceApi a(order, shop());
    a.setSettingsLoader([s] { return s; });
    a.setSettings(s);
    const QString info = pdfInfo(writeTemp(dir, a.generateOrderPdf()));
    EXPECT_TRUE(info.contains(QStringLiteral("Page 1 size: 226.772 x"))) << info.toStdString();
    // Printing a ticket leaves the object with default settings, not those set above. Code that
    // goes on to print an invoice with the same object can't count on the earlier ones.
    EXPECT_EQ(a.settings(), InvoicePrintModel());
}

TEST_F(InvoiceTest, KitchenTicketRows)
{
    Bill b;
    b.billNumber = 0;
    b.tableNumber = 0;
    PdfInvoiceApi a(b, shop());
    // The returned document is dropped. In this file a document is always built first on a
    // PdfInvoiceApi before its single block builders are called, and a new block test should keep
    // that order.
    a.kitchenDocument(false);
    auto info = std::dynamic_pointer_cast<Table>(a.buildKitchenInvoiceInfo(false));
    ASSERT_TRUE(info);
    // A first print has one row with the order and table numbers. Table 0 is still printed, as a
    // Persian zero, and not left blank.
    EXPECT_EQ(info->rows().size(), 1u);
    auto t = textsOf(info);
    EXPECT_TRUE(has(t, QStringLiteral("شماره سفارش:")));
    EXPECT_TRUE(has(t, QStringLiteral("شماره میز:")));
    EXPECT_TRUE(has(t, QStringLiteral("۰")));

    // The flag for a reprint is given per call, so the same object can build both forms. The
    // second row holds the reprint status.
    auto again = std::dynamic_pointer_cast<Table>(a.buildKitchenInvoiceInfo(true));
    ASSERT_EQ(again->rows().size(), 2u);
    t = textsOf(again);
    EXPECT_TRUE(has(t, QStringLiteral("تاریخ سفارش:")));
    EXPECT_TRUE(has(t, QStringLiteral("وضعیت:")));
    EXPECT_TRUE(has(t, QStringLiteral("چاپ مجدد")));

    // An order the cashier has not confirmed: no number, and the ticket says it waits.
    PdfInvoiceApi waiting(b, shop());
    // Set before the document is built, so that the ticket sees it. The order number becomes a
    // dash and a second row carries the waiting notice.
    waiting.setUnconfirmed(true);
    waiting.kitchenDocument(false);
    auto marked = std::dynamic_pointer_cast<Table>(waiting.buildKitchenInvoiceInfo(false));
    ASSERT_EQ(marked->rows().size(), 2u);
    t = textsOf(marked);
    EXPECT_TRUE(has(t, QStringLiteral("در انتظار تایید صندوق")));
    EXPECT_TRUE(has(t, QStringLiteral("—")));

    // Takeaway wins over the stored order type: the type set on the next line says dine-in, yet
    // the ticket has to say takeaway. A new object is made for the changed bill.
    b.takeaway = true;
    b.orderType = QStringLiteral("سالن");
    PdfInvoiceApi take(b, shop());
    take.kitchenDocument(false);
    t = textsOf(take.buildKitchenInvoiceInfo(false));
    EXPECT_TRUE(has(t, QStringLiteral("بیرون‌بر")));
    EXPECT_TRUE(has(t, QStringLiteral("نوع سفارش:")));
}

TEST_F(InvoiceTest, KitchenTicketLines)
{
    Bill b;
    // Two lines of one ware at one price are what an invoice would join. The kitchen has to see
    // each as it was ordered.
    b.purchases = {line(QStringLiteral("قهوه"), 1, 10), line(QStringLiteral("قهوه"), 2, 10)};
    PdfInvoiceApi a(b, shop());
    a.kitchenDocument(false);
    auto list = a.buildBillList();
    auto t = textsOf(list);
    // The headings are white because they stand on the black band that the next test looks for in
    // the rendered page. ASSERT stops before the optional is read when a heading is missing.
    for (const char *h : {"#", "نام آیتم", "تعداد", "توضیحات"}) {
        auto f = find(t, QString::fromUtf8(h));
        ASSERT_TRUE(f) << h;
        EXPECT_DOUBLE_EQ(f->size, 10.8);
        EXPECT_EQ(f->color, QColor(Qt::white));
    }
    EXPECT_DOUBLE_EQ(find(t, QStringLiteral("قهوه"))->size, 9.9);
    EXPECT_TRUE(has(t, QStringLiteral("۱")));
    EXPECT_TRUE(has(t, QStringLiteral("۲")));
    EXPECT_TRUE(has(t, QStringLiteral("توضیحات کلی سفارش:")));
    // The table of lines is the first child of the list, and the cast fails if another block is
    // put before it.
    auto table = std::dynamic_pointer_cast<Table>(list->children().front());
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rows().size(), 3u); // never merged
    // The widths are read after layout has been given the space. The shares add up to 8 + 3 + 6 +
    // 2 = 19, so 190 makes each share 10 and the widths whole numbers that compare exactly.
    table->layout(190);
    EXPECT_EQ(table->columnWidths(), (std::vector<double>{80, 30, 60, 20})); // 8:3:6:2 from the left
}

TEST_F(InvoiceTest, KitchenTicketHasABlackHeaderBand)
{
    QTemporaryDir dir;
    Bill b;
    b.purchases = {line(QStringLiteral("قهوه"), 1, 10)};
    PdfInvoiceApi a(b, shop());
    const QList<QImage> pages = renderPdf(dir, writeTemp(dir, a.generateOrderPdf()));
    ASSERT_EQ(pages.size(), 1);
    const QImage &img = pages.front();
    // Somewhere below the information rows a full-width row is dark across the page.
    int darkRows = 0;
    // Each strip is one pixel high and leaves out 20 pixels at both sides. Four fifths dark is
    // enough, since the white headings break the band; a row of ordinary text would not come near
    // that.
    for (int y = 0; y < img.height(); ++y)
        if (darkPixels(img, QRect(20, y, img.width() - 40, 1)) > (img.width() - 40) * 0.8) ++darkRows;
    EXPECT_GE(darkRows, 10);
}

TEST_F(InvoiceTest, KitchenTableNumberSitsBesideItsOwnLabel)
{
    // Two tickets that differ only in the table number: where their pages differ is where
    // the table number is printed. It must sit beside "شماره میز:" at the right (read
    // first), not against the order number's label at the middle of the ticket.
    auto render = [](qint64 table) {
        // The directory goes away when the lambda returns, so the page is handed back as an image
        // and not as a path.
        QTemporaryDir dir;
        Bill b;
        b.billNumber = 42;
        b.tableNumber = table;
        // A fixed time: two renders a minute apart would also differ in the printed clock.
        b.billDate = DateTimes::local(2026, 12, 14, 22, 7);
        b.purchases = {line(QStringLiteral("قهوه"), 1, 10)};
        PdfInvoiceApi a(b, shop());
        const QList<QImage> pages = renderPdf(dir, writeTemp(dir, a.generateOrderPdf()));
        return pages.isEmpty() ? QImage() : pages.front();
    };
    const QImage one = render(5);
    // One digit against four, so the changed area covers the full space the longer number takes.
    const QImage other = render(8888);
    ASSERT_FALSE(one.isNull());
    // Pixels are compared by position, which only makes sense, and only stays within both images,
    // when the sizes are equal.
    ASSERT_EQ(one.size(), other.size());
    QRect changed;
    // Joins every clearly changed pixel into one bounding rectangle. The step of 60 grey levels
    // keeps small smoothing differences out, because a single stray pixel elsewhere would stretch
    // the rectangle and fail the position checks.
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x)
            if (qAbs(qGray(one.pixel(x, y)) - qGray(other.pixel(x, y))) > 60)
                changed |= QRect(x, y, 1, 1);
    // An empty rectangle would mean the table number was not printed at all, and the checks below
    // would then say nothing about its place.
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_GT(changed.left(), one.width() * 0.6) << "the table number is right beside its label";
    EXPECT_LT(changed.bottom(), one.height() / 3) << "only the information row changes";
}

TEST_F(InvoiceTest, KitchenTicketDateAndTimeStandApart)
{
    Bill b;
    b.billNumber = 3;
    b.tableNumber = 2;
    // The date is expected in the Persian calendar: 14 December 2026 is 1405/09/23. The minute 7
    // is chosen because it shows whether the leading zero is kept.
    b.billDate = DateTimes::local(2026, 12, 14, 22, 7);
    PdfInvoiceApi a(b, shop());
    a.kitchenDocument(false);
    const auto t = textsOf(a.buildKitchenInvoiceInfo(false));
    // The clock time keeps two-digit minutes and is set apart from the date.
    bool found = false;
    for (const FoundText &f : t)
        if (f.text.contains(QStringLiteral("۲۲:۰۷"))) {
            found = true;
            // Two blanks and the word for "hour" stand between date and time, so their digits
            // can't be read as one number.
            EXPECT_TRUE(f.text.contains(QStringLiteral("۱۴۰۵/۰۹/۲۳  ساعت ۲۲:۰۷"))) << f.text.toStdString();
        }
    EXPECT_TRUE(found);
}

TEST_F(InvoiceTest, SmallRollSizes)
{
    InvoicePrintModel s;
    s.pageSize = QStringLiteral("p57mm");
    // The expected sizes follow the scaling rule with the default font size: the shop name is 16 ×
    // 0.7 = 11.2 and a table cell 11 × 0.7 = 7.7.
    PdfInvoiceApi a = api(sampleBill(), s);
    a.invoiceDocument(InvoiceRules::Paper::roll57);
    auto title = textsOf(a.buildTitle80(0.7));
    EXPECT_NEAR(find(title, QStringLiteral("کافه نمونه"))->size, 11.2, 1e-9);
    auto cells = textsOf(a.buildInvoice(0.7, true));
    EXPECT_NEAR(find(cells, QStringLiteral("قهوه"))->size, 7.7, 1e-9);
    // The information rows shrink by a further 0.8 on top of the 0.7 passed in: labels are 11 ×
    // 0.56 = 6.16 and values 12 × 0.56 = 6.72. The bill number is searched in Persian digits.
    auto info = textsOf(a.buildHeader(0.7));
    EXPECT_NEAR(find(info, QStringLiteral("شماره فاکتور:"))->size, 6.16, 1e-9);
    EXPECT_NEAR(find(info, QStringLiteral("۷"))->size, 6.72, 1e-9);
}

TEST_F(InvoiceTest, HeaderColourRules)
{
    InvoicePrintModel s;
    s.headerBackgroundColor = 0xFF202020;
    PdfInvoiceApi opaque = api(sampleBill(), s);
    opaque.invoiceDocument(InvoiceRules::Paper::a4);
    auto title = opaque.buildTitle();
    // On this title the shop name starts with a blank, unlike the roll title, and find compares
    // the whole text.
    EXPECT_EQ(find(textsOf(title), QStringLiteral(" کافه نمونه"))->color, QColor(Qt::white));
    // Same colour at half alpha. It no longer counts as a header surface, so the text turns black
    // and the frame below must have no visible fill; white text without the fill would vanish on
    // the paper.
    s.headerBackgroundColor = 0x80202020;
    PdfInvoiceApi half = api(sampleBill(), s);
    half.invoiceDocument(InvoiceRules::Paper::a4);
    auto t2 = half.buildTitle();
    EXPECT_EQ(find(textsOf(t2), QStringLiteral(" کافه نمونه"))->color, QColor(Qt::black));
    // The frame is taken as the last child of the title, so this check depends on the order in
    // which the title is put together.
    auto frame = std::dynamic_pointer_cast<Box>(t2->children().back());
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->fillStyle().visible());
}

TEST_F(InvoiceTest, TotalsAndWords)
{
    InvoicePrintModel s;
    PdfInvoiceApi a = api(sampleBill(), s);
    a.invoiceDocument(InvoiceRules::Paper::a4);
    auto t = textsOf(a.buildTotal());
    // The sum is the table's: the lines before their discount and tax, and the charges.
    for (const char *v : {"۵,۵۰۰ ریال", "۱,۵۰۰ ریال", "۵۰۰ ریال", "۹۰ ریال", "۳,۵۹۰ ریال"})
        EXPECT_TRUE(has(t, QString::fromUtf8(v))) << v;
    // The blanks at both ends belong to the block's text and have to be kept for the match.
    EXPECT_TRUE(has(t, QStringLiteral(" به حروف: سه هزار و پانصد و نود ریال ")));
    // Without a currency the fraction is cut, not rounded, so half a rial is not spoken here.
    // PersianWords::withCurrency, given the rial, would round the same half up.
    EXPECT_EQ(PdfInvoiceApi::payableWords(-3590.5), QStringLiteral("منفی سه هزار و پانصد و نود"));
}

TEST_F(InvoiceTest, LinesTableColumnsAndRows)
{
    InvoicePrintModel s;
    Bill b = sampleBill();
    // Equal in name, price and discount to the first line, so the count of rows shows whether the
    // table merges.
    b.purchases.append(line(QStringLiteral("قهوه"), 1, 1000, 10)); // merges with the first line
    PdfInvoiceApi a = api(b, s);
    a.invoiceDocument(InvoiceRules::Paper::a4);
    // Cells are stored from the left, while the table is read from the right. So cells.back() is
    // the number column and cells.front() the total.
    auto table = a.buildInvoice(1, false);
    // Header from the left: total, discount (a line has one), unit price, description,
    // quantity, name, number.
    auto header = textsOf(table->rows()[0].cells.back());
    EXPECT_EQ(header.front().text, QStringLiteral("#"));
    EXPECT_EQ(textsOf(table->rows()[0].cells.front()).front().text, QStringLiteral("جمع (ریال)"));
    EXPECT_EQ(textsOf(table->rows()[0].cells[1]).front().text, QStringLiteral("مبلغ تخفیف"));
    EXPECT_EQ(table->rows().size(), 1u + 2 + 2); // two merged lines, two charges
    // Charges continue the numbering of the goods: after two merged lines the first charge is row
    // 3.
    EXPECT_EQ(textsOf(table->rows()[3].cells.back()).front().text, QStringLiteral("۳"));
    // A charge's quantity is a figure like every other: in Persian digits.
    EXPECT_EQ(textsOf(table->rows()[3].cells[4]).front().text, QStringLiteral("۱"));
    // The charge that is not an addition shows its 500 with a minus, so the column adds up to the
    // printed sum.
    EXPECT_EQ(textsOf(table->rows()[4].cells.front()).front().text, QStringLiteral("-۵۰۰"));
    // Every data row in the data style, shaded alternately.
    for (size_t r = 1; r < table->rows().size(); ++r) {
        auto cell = textsOf(table->rows()[r].cells[2]);
        EXPECT_DOUBLE_EQ(cell.front().size, 11) << r;
        EXPECT_EQ(table->rows()[r].fill.color, r % 2 ? QColor(232, 234, 246) : QColor(Qt::white)) << r;
    }
    // The rolls drop the unit price to save width, which leaves six of the seven columns.
    auto rollTable = a.buildInvoice(1, true);
    EXPECT_EQ(rollTable->rows()[0].cells.size(), 6u); // no unit price on rolls
}

TEST_F(InvoiceTest, A4MarginsStayEmpty)
{
    QTemporaryDir dir;
    InvoicePrintModel s;
    s.pageSize = QStringLiteral("pA4");
    // The footer is turned off so that the test looks at the body alone.
    s.showFooter = false;
    PdfInvoiceApi a = api(sampleBill(), s);
    const QList<QImage> pages = renderPdf(dir, writeTemp(dir, a.generateConfiguredPdf()));
    ASSERT_EQ(pages.size(), 1);
    const QImage &img = pages.front();
    const int m = 55; // 20 mm
    // The four strips cover the whole edge of the page, corners included.
    EXPECT_TRUE(whiteArea(img, QRect(0, 0, img.width(), m)));
    EXPECT_TRUE(whiteArea(img, QRect(0, 0, m, img.height())));
    EXPECT_TRUE(whiteArea(img, QRect(img.width() - m, 0, m, img.height())));
    EXPECT_TRUE(whiteArea(img, QRect(0, img.height() - m, img.width(), m)));
    // Without this, a blank page would pass all the margin checks.
    EXPECT_GT(darkPixels(img, QRect(m, m, img.width() - 2 * m, img.height() - 2 * m)), 500);
}

TEST_F(InvoiceTest, LongA4InvoiceHasTheFooterOnEveryPage)
{
    QTemporaryDir dir;
    InvoicePrintModel s;
    s.pageSize = QStringLiteral("pA4");
    Bill b;
    // Every line has its own name and price, so none can merge and all 80 must come out as rows.
    for (int i = 0; i < 80; ++i) b.purchases.append(line(QStringLiteral("کالا ") + QString::number(i), 1, 100 + i));
    PdfInvoiceApi a = api(b, s);
    // The same invoice is checked twice: first as placed blocks, which tell rows and footers
    // apart, then as rendered pages, which show that the footer is really drawn.
    Document d = a.invoiceDocument(InvoiceRules::Paper::a4);
    const auto pages = d.layoutPages();
    ASSERT_GE(pages.size(), 3u);
    int dataRows = 0;
    for (const Page &p : pages) {
        bool footer = false;
        // The footer is recognised by its address label and must start below 600 points, in the
        // lower part of an A4 page about 842 points high.
        for (auto &placed : p.content) {
            for (auto &t : textsOf(placed.block))
                if (t.text == QStringLiteral("آدرس:")) {
                    footer = true;
                    EXPECT_GT(placed.at.y(), 600);
                }
            if (auto table = std::dynamic_pointer_cast<Table>(placed.block)) {
                // A page break splits the table and each part repeats the header, so one row per
                // part is taken off. The "#" heading tells this table from others. A total of 80
                // means no line was lost or printed twice at a break.
                if (table->headerRows() == 1 && table->rows().size() > 1 && textsOf(table->rows()[0].cells.back()).front().text == QStringLiteral("#"))
                    dataRows += int(table->rows().size()) - 1;
            }
        }
        EXPECT_TRUE(footer);
    }
    EXPECT_EQ(dataRows, 80);
    const QList<QImage> images = renderPdf(dir, writeTemp(dir, a.generatePdfA4()));
    // The separately generated file has to break into the same number of pages as the layout
    // above.
    ASSERT_EQ(images.size(), int(pages.size()));
    // Looks at a strip that ends 55 pixels above the bottom edge, just over the margin, where the
    // footer's ink should be.
    for (const QImage &img : images)
        EXPECT_GT(darkPixels(img, QRect(56, img.height() - 110, img.width() - 112, 55)), 50);
}

TEST_F(InvoiceTest, OtherArgumentsAndEmptyBills)
{
    // An empty bill still has to give a file. The settings arrive through the loader alone here,
    // so printing must work without a call to setSettings.
    PdfInvoiceApi a(Bill(), shop());
    InvoicePrintModel s;
    a.setSettingsLoader([s] { return s; });
    EXPECT_FALSE(a.generateConfiguredPdf().isEmpty());
    // The last name is unknown on purpose, so the fallback template is also carried through to a
    // full PDF.
    for (const char *name : {"مینیمال", "مدرن", "رسید فروشگاهی", "فاکتور رسمی", "ناشناخته"}) {
        InvoicePrintModel t;
        t.templateName = QString::fromUtf8(name);
        t.pageSize = QStringLiteral("pA5");
        PdfInvoiceApi b = api(sampleBill(), t);
        EXPECT_FALSE(b.generateConfiguredPdf().isEmpty()) << name;
    }
}

// What is copied out of an invoice is what it shows: every digit (۴, ۶ and ۷ too, never
// an Arabic-Indic look-alike), the lam-alef of "شکلاتی", and bold text once.
TEST_F(InvoiceTest, TextCopiedFromTheInvoiceIsTheTextDrawn)
{
    QTemporaryDir dir;
    Bill b = sampleBill();
    b.billNumber = 4767;
    // The totals are picked to hold the digits in question: 4 × 47,600 = 190,400 and 7 × 65,000 =
    // 455,000.
    b.purchases = {line(QStringLiteral("کیک شکلاتی"), 4, 47600), line(QStringLiteral("اسپرسو"), 7, 65000)};
    // Charges and payments are removed so that the figures in the text come from these two lines
    // and their totals.
    b.services.clear();
    b.payments.clear();
    for (const bool bold : {false, true}) {
        for (const char *font : {"mitra", "sahel", "vazir", "roya", "terafik", "koodak", "arial"}) {
            InvoicePrintModel s;
            s.pageSize = QStringLiteral("pA4");
            s.fontBold = bold;
            s.fontFamily = QString::fromUtf8(font);
            PdfInvoiceApi a = api(b, s);
            const QString path = writeTemp(dir, a.generateConfiguredPdf());
            // Each file is read back in more than one way where the helper offers it, and the
            // reader's name goes into the message, since readers may differ in how they map glyphs
            // to characters.
            for (const auto &[reader, text] : pdf_test::copiedTexts(path)) {
                const std::string where =
                    std::string(reader) + ", " + font + (bold ? " bold" : "") + "\n" + text.toStdString();
                for (const char *drawn : {"کیک", "شکلاتی", "اسپرسو", "۴", "۷", "۴۷,۶۰۰", "۶۵,۰۰۰", "۱۹۰,۴۰۰",
                                          "۴۵۵,۰۰۰", "۴۷۶۷", "کافه", "نمونه"})
                    EXPECT_TRUE(text.contains(QString::fromUtf8(drawn))) << drawn << " in " << where;
                // Bold that is made by drawing the text twice would be copied twice, which this
                // count catches.
                EXPECT_EQ(text.count(QStringLiteral("اسپرسو")), 1) << "drawn once: " << where;
                // Persian digits have their own code points from U+06F0. The range here is the
                // Arabic-Indic one, whose digits partly look the same but don't match in a search.
                EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[\\x{0660}-\\x{0669}]"))))
                    << "no Arabic-Indic digit is drawn: " << where;
                // U+FFFD stands in for a glyph that could not be mapped back to a character.
                EXPECT_FALSE(text.contains(QChar(0xFFFD))) << where;
                // Nothing but the text: no glyph numbers read as characters between its words.
                EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[!\"$%&'*+<=>?@^_`{|}~0-9]"))))
                    << "stray characters: " << where;
            }
        }
    }
}

// What an invoice prints adds up as its reader adds it, on every paper: the table's totals
// make "جمع خرید", and that less "پرداخت شده" and "تخفیف", plus "مالیات" (and "گرد کردن"
// when fractions leave one) is "قابل پرداخت", the bill's own payable. Read back from the
// text pdftotext extracts from the file, each line as it stands on the page.
TEST_F(InvoiceTest, PrintedFiguresAddUpOnEveryPaper)
{
    using namespace invoice_orders;
    QTemporaryDir dir;
    const QStringList labels{QStringLiteral("جمع خرید"), QStringLiteral("پرداخت شده"), QStringLiteral("تخفیف"),
                             QStringLiteral("مالیات"), QStringLiteral("گرد کردن"), QStringLiteral("قابل پرداخت")};
    for (const PrintedOrder &order : orders()) {
        // A text line counts as a table row when it holds one of these names, so names of goods
        // and charges are gathered together.
        QStringList names;
        for (const Purchase &p : order.bill.purchases) names << p.wareName;
        for (const ExpenseItem &e : order.bill.services) names << e.title;
        names.removeDuplicates();
        const qsizetype rowsExpected = order.rows;
        for (const char *paper : {"pA4", "pA5", "p80mm", "p72mm", "p57mm"}) {
            InvoicePrintModel s;
            s.pageSize = QString::fromLatin1(paper);
            // Leaves the descriptions out, so the lines read back are rows and totals and not free
            // text that could hold a name or a figure.
            s.showDescription = false;
            ShopInfo info = shop();
            info.currencyCode = order.currencyCode;
            PdfInvoiceApi a(order.bill, info);
            a.setSettingsLoader([s] { return s; });
            a.setSettings(s);
            const QString path = writeTemp(dir, a.generateConfiguredPdf());
            // With -layout, pdftotext keeps what stands side by side on one text line. The parsing
            // below needs this, since it pairs a label or a name with the figures on its own line.
            const QString text = pdf_test::foldedForSearch(pdf_test::run(
                QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")}));
            const std::string where = std::string(order.name) + ", " + paper + "\n" + text.toStdString();
            double tableSum = 0;
            int rows = 0;
            std::map<QString, double> totals;
            for (const QString &line : text.split(QLatin1Char('\n'))) {
                // Takes Persian digits with separators and an optional fraction. The minus may
                // stand on either side, because the direction of the text can move it behind the
                // number when it is extracted.
                static const QRegularExpression figure(QStringLiteral("-?[۰-۹][۰-۹,]*(\\.[۰-۹]+)?-?"));
                QStringList figures;
                for (auto it = figure.globalMatch(line); it.hasNext();) figures << it.next().captured(0);
                if (figures.isEmpty()) continue;
                bool isRow = false;
                for (const QString &name : names) isRow = isRow || line.contains(name);
                if (isRow) {
                    // The total is the table's left column.
                    tableSum += figureIn(figures.first()).value_or(NAN);
                    ++rows;
                    continue;
                }
                for (const QString &label : labels)
                    if (line.contains(label) && !line.contains(QStringLiteral("مبلغ تخفیف")))
                        totals[label] = figureIn(figures.first()).value_or(NAN);
            }
            EXPECT_EQ(rows, rowsExpected) << where;
            // Sum and payable have to be printed on every paper. The other labels may be missing,
            // as a bill without tax or payments has no need of them.
            for (const QString &label : {labels[0], labels[5]})
                EXPECT_EQ(totals.count(label), 1u) << label.toStdString() << " is not printed: " << where;
            // Reading a missing label from the map inserts it as 0, which is the right value for a
            // line that is not printed. So the presence of sum and payable has to be checked
            // before this.
            const double sum = totals[labels[0]], paid = totals[labels[1]], discount = totals[labels[2]], tax = totals[labels[3]],
                         rounding = totals[labels[4]], payable = totals[labels[5]];
            // The printed figures are compared with each other first and with the order's known
            // figures after that, so a failure tells a wrong addition from a wrong amount.
            EXPECT_TRUE(same(tableSum, sum)) << "the table's totals make the sum: " << where;
            EXPECT_TRUE(same(sum - paid - discount + tax + rounding, payable)) << where;
            EXPECT_TRUE(same(rounding, order.rounding)) << where;
            EXPECT_TRUE(same(payable, order.payable)) << "the payable is the figure owed: " << where;
            EXPECT_TRUE(settlesWhenPaid(order, payable)) << "paying the printed payable settles: " << where;
            // Blanks aside: a reader may set a symbol's blanks elsewhere in a Persian line.
            const QRegularExpression blanks(QStringLiteral("\\s+"));
            EXPECT_TRUE(QString(text).remove(blanks).contains(QString::fromUtf8(order.words).remove(blanks)))
                << "the words read the printed payable, its cents too: " << where;
        }
    }
}

// A shop in dollars: the payable in words carries its cents, on the A4 and on the roll.
TEST_F(InvoiceTest, ThePayableInWordsSaysTheCents)
{
    QTemporaryDir dir;
    Bill b = sampleBill();
    // A single line of 2.75 without charges or payments, so the payable is 2.75 and reads as two
    // dollars and seventy-five cents.
    b.purchases = {invoice_orders::line(QStringLiteral("Latte"), 1, 2.75)};
    b.services.clear();
    b.payments.clear();
    for (const char *paper : {"pA4", "p80mm"}) {
        InvoicePrintModel s;
        s.pageSize = QString::fromLatin1(paper);
        ShopInfo info = shop();
        info.currencyCode = QStringLiteral("دلار");
        PdfInvoiceApi a(b, info);
        a.setSettingsLoader([s] { return s; });
        a.setSettings(s);
        const QString path = writeTemp(dir, a.generateConfiguredPdf());
        QString text = pdf_test::foldedForSearch(pdf_test::run(
            QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")}));
        // A narrow roll may break the phrase over several lines. Folding all white space into
        // single blanks lets one search fit both papers.
        text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
        EXPECT_TRUE(text.contains(QStringLiteral("دو دلار و هفتاد و پنج سنت"))) << paper << "\n" << text.toStdString();
    }
}

// The counterparty's phone is printed as its own list shows it, on every paper and on the
// picture: a staff user who took an order without a customer has their mobile number kept
// without its leading "0" and shown with it; a customer's phone stands as typed, whole on
// one line even on the narrowest roll.
TEST_F(InvoiceTest, ThePhonePrintsAsTheCounterpartysListShowsIt)
{
    // notShown is needed because the number without its zero is part of the number with it.
    // Finding the short form alone would not prove that no zero was put in front.
    struct Case { const char *who; QString userType; QString stored; QString shown; QString notShown; };
    const std::vector<Case> cases{
        {"staff user", QStringLiteral("cashier"), QStringLiteral("9121111111"), QStringLiteral("۰۹۱۲۱۱۱۱۱۱۱"), QString()},
        {"customer typed with a zero", QStringLiteral("customer"), QStringLiteral("09351234567"), QStringLiteral("۰۹۳۵۱۲۳۴۵۶۷"), QString()},
        {"customer typed without one", QStringLiteral("customer"), QStringLiteral("9121111111"), QStringLiteral("۹۱۲۱۱۱۱۱۱۱"),
         QStringLiteral("۰۹۱۲۱۱۱۱۱۱۱")},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.who);
        User who;
        who.name = QStringLiteral("مینا");
        who.userType = c.userType;
        who.phone = c.stored;
        Order order;
        order.orderId = QStringLiteral("41");
        order.orderDate = DateTimes::local(2024, 3, 5, 14, 7);
        Item item;
        item.itemName = QStringLiteral("قهوه");
        item.quantity = 1;
        item.sale = 1000;
        order.items = {item};
        // The user type decides which side of the order the person is put on. The bill then gives
        // whichever was set as its customer.
        if (c.userType == QLatin1String("customer")) order.customer = who;
        else order.user = who;
        const Bill bill = order.toBill();
        // The zero is added when the phone is shown and not when the bill is made, so the stored
        // number has to come through unchanged.
        ASSERT_EQ(bill.customer().phone, c.stored) << "the stored form stays";
        for (const char *paper : {"pA4", "pA5", "p80mm", "p72mm", "p57mm"}) {
            InvoicePrintModel s;
            s.pageSize = QString::fromLatin1(paper);
            // The PDF is made from the order itself and the picture further down from its bill, so
            // both ways are covered.
            PdfInvoiceApi a(order, shop());
            a.setSettingsLoader([s] { return s; });
            a.setSettings(s);
            const QString path = writeTemp(dir, a.generateConfiguredPdf());
            for (const auto &[reader, text] : pdf_test::copiedTexts(path)) {
                EXPECT_TRUE(text.contains(c.shown)) << paper << ", " << reader << ":\n" << text.toStdString();
                if (!c.notShown.isEmpty()) EXPECT_FALSE(text.contains(c.notShown)) << paper << ", " << reader;
            }
        }
        InvoicePrintModel s;
        s.pageSize = QStringLiteral("p57mm");
        InvoiceImageBuilder picture(bill, s, shop());
        QString drawn;
        // The separator marks where one text ends. The label, the bar and the phone then have to
        // follow each other directly, so a wrong leading zero can't slip in between.
        for (const FoundText &t : textsOf(picture.buildContent())) drawn += t.text + QLatin1Char('|');
        EXPECT_TRUE(drawn.contains(QStringLiteral("شماره تماس:|") + c.shown)) << drawn.toStdString();
    }
}

// An order printed on any paper prints as payable the figure it owes, the one its board
// shows (half a rial read as a whole one, never cut), and paying what is printed settles it;
// with all but that half paid, one rial is printed, in figures and in words.
TEST_F(InvoiceTest, AnOrdersPrintedPayableIsTheFigureItOwesAndPayingItSettles)
{
    using invoice_orders::figureIn;
    Order order;
    order.orderId = QStringLiteral("42");
    order.orderDate = DateTimes::local(2024, 3, 5, 14, 7);
    Item tea, cake;
    tea.itemName = QStringLiteral("چای");
    tea.itemId = QStringLiteral("tea");
    // Tea is 2 × 12,345.5 = 24,691. Cake is 45,000 less 7.25 percent (3,262.5), which is 41,737.5.
    // Together that is 66,428.5, so half a rial is left to round.
    tea.quantity = 2;
    tea.sale = 12345.5;
    cake.itemName = QStringLiteral("کیک");
    cake.itemId = QStringLiteral("cake");
    cake.quantity = 1;
    cake.sale = 45000;
    cake.discount = 7.25;
    order.items = {tea, cake};
    // payable() is what remains after payments, so adding the payments back gives the full amount
    // that the money rule expects beside the sum paid.
    auto owed = [](const Order &o) { return MoneyRule::owed(o.payable() + o.paymentSum(), o.paymentSum(), QStringLiteral("ریال")); };
    struct Case {
        const char *name;
        QList<Payment> payments;
        double payable; // printed
        QString words;
    };
    QTemporaryDir dir;
    // 66,428.5 is owed as 66,429. After 66,428 is paid, half a rial remains and is owed as 1.
    // Cutting instead of rounding would print 66,428 and then 0.
    for (const Case &c : {Case{"nothing paid", {}, 66429, QStringLiteral("شصت و شش هزار و چهارصد و بیست و نه")},
                          Case{"all but half a rial paid", {pay(PayMethod::cash, 66428)}, 1, QStringLiteral("یک")}}) {
        Order o = order;
        o.payments = c.payments;
        // Checks the expected figure against the rule before any paper is made, so a failure here
        // points at the amount and not at the printing.
        ASSERT_EQ(owed(o), c.payable) << c.name << ": the board's figure";
        for (const char *paper : {"pA4", "pA5", "p80mm", "p72mm", "p57mm"}) {
            const std::string where = std::string(c.name) + ", " + paper;
            InvoicePrintModel s;
            s.pageSize = QString::fromLatin1(paper);
            PdfInvoiceApi a(o, shop());
            a.setSettingsLoader([s] { return s; });
            a.setSettings(s);
            const QString path = writeTemp(dir, a.generateConfiguredPdf());
            const QString text = pdf_test::foldedForSearch(pdf_test::run(
                QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")}));
            std::optional<double> printed;
            for (const QString &line : text.split(QLatin1Char('\n')))
                if (line.contains(QStringLiteral("قابل پرداخت"))) printed = figureIn(line);
            ASSERT_TRUE(printed) << where << "\n" << text.toStdString();
            EXPECT_EQ(*printed, c.payable) << where << "\n" << text.toStdString();
            // Paying 66,429 overshoots the exact amount by half a rial, and that has to count as
            // settled, with no debt and no credit left.
            Order paid = o;
            paid.payments.append(pay(PayMethod::cash, *printed));
            EXPECT_EQ(owed(paid), 0) << "paying the printed payable settles the order: " << where;
            // 12,345.5 has to show as 12,346. This is checked on A4, as the rolls have no unit
            // price column.
            if (QString::fromLatin1(paper) == QLatin1String("pA4"))
                EXPECT_TRUE(text.contains(QStringLiteral("۱۲,۳۴۶"))) << "the unit price is rounded, not cut: " << text.toStdString();
        }
        // The words are read from the block and not from the PDF, where a line break could split
        // them.
        PdfInvoiceApi a = api(o.toBill(), InvoicePrintModel());
        a.invoiceDocument(InvoiceRules::Paper::a4);
        EXPECT_TRUE(has(textsOf(a.buildTotal()), QStringLiteral(" به حروف: ") + c.words + QStringLiteral(" ریال ")))
            << "the words read the printed payable: " << c.name;
    }
}

// A tea line renamed "چای بدون شکر" ×2 beside two plain tea lines ×1 and ×2 of one price:
// every paper (the PDF on each size, the picture, the text receipt) lists the renamed line
// apart (2 × 7,000 = 14,000) and the plain lines as one (3 × 7,000 = 21,000), as they read;
// the kitchen ticket lists the three lines as ordered.
TEST_F(InvoiceTest, ARenamedLineIsPrintedApartFromTheItemsPlainLineOnEveryPaper)
{
    Order order;
    order.orderId = QStringLiteral("7");
    order.billNumber = 7;
    order.orderDate = DateTimes::local(2024, 3, 5, 14, 7);
    auto tea = [](const QString &name, double quantity) {
        Item l;
        l.itemId = QStringLiteral("tea");
        l.itemName = name;
        l.unit = QStringLiteral("عدد");
        l.sale = 7000;
        l.quantity = quantity;
        return l;
    };
    // The last name ends in a blank on purpose. It still has to join the plain line before it,
    // while the renamed line shares its item id and price and stays apart.
    order.items = {tea(QStringLiteral("چای بدون شکر"), 2), tea(QStringLiteral("چای"), 1), tea(QStringLiteral("چای "), 2)};
    const Bill bill = order.toBill();

    // Brings every output down to a name and a text, so the same checks run on the PDFs, the
    // picture and the receipt.
    struct Paper {
        std::string name;
        QString text; // as the paper reads back
    };
    std::vector<Paper> papers;
    QTemporaryDir dir;
    for (const char *size : {"pA4", "pA5", "p80mm", "p72mm", "p57mm"}) {
        InvoicePrintModel s;
        s.pageSize = QString::fromLatin1(size);
        PdfInvoiceApi a(order, shop());
        a.setSettingsLoader([s] { return s; });
        a.setSettings(s);
        const QString path = writeTemp(dir, a.generateConfiguredPdf());
        papers.push_back({size, pdf_test::foldedForSearch(pdf_test::run(QStringLiteral("pdftotext"),
                                                                         {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                                                          QStringLiteral("UTF-8"), path, QStringLiteral("-")}))});
    }
    QString drawn;
    // A line break after each text keeps the digits of neighbouring cells from running together
    // into one figure.
    for (const FoundText &t : textsOf(InvoiceImageBuilder(bill, InvoicePrintModel(), shop()).buildContent()))
        drawn += t.text + QLatin1Char('\n');
    papers.push_back({"picture", drawn});
    InvoiceTextShop textShop;
    textShop.shopName = shop().shopName;
    papers.push_back({"text receipt", InvoiceTextBuilder::generate(bill, textShop, InvoiceTextOptions(), QDateTime::currentDateTime())});

    for (const Paper &paper : papers) {
        SCOPED_TRACE(paper.name + "\n" + paper.text.toStdString());
        // The renamed line holds the word too, so two means one row for it and one for the merged
        // plain lines. Unmerged lines would give three.
        EXPECT_EQ(paper.text.count(QStringLiteral("چای")), 2) << "two rows of tea";
        EXPECT_EQ(paper.text.count(QStringLiteral("بدون شکر")), 1);
        std::vector<double> figures;
        static const QRegularExpression figure(QStringLiteral("[۰-۹][۰-۹,]*"));
        for (auto it = figure.globalMatch(paper.text); it.hasNext();)
            figures.push_back(invoice_orders::figureIn(it.next().captured(0)).value_or(NAN));
        // The totals are looked up among whole figures and not in the text, where 14,000 would
        // also be found inside a longer number.
        for (const double total : {14000.0, 21000.0})
            EXPECT_NE(std::find(figures.begin(), figures.end(), total), figures.end()) << "no row of " << total;
    }

    // The order goes straight to the ticket, with no settings given, and under a file name of its
    // own beside the invoices in the same directory.
    const QString ticket = writeTemp(dir, PdfInvoiceApi(order, shop()).generateOrderPdf(), QStringLiteral("ticket.pdf"));
    const QString kitchen = pdf_test::foldedForSearch(pdf_test::run(
        QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), ticket, QStringLiteral("-")}));
    EXPECT_EQ(kitchen.count(QStringLiteral("چای")), 3) << kitchen.toStdString();
}
