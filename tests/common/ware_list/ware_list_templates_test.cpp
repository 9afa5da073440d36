// The ware-list templates: texts and order on the element tree, real PDFs rendered.
#include "ware_list_fixture.h"
#include "../pdf/pdf_test_support.h"

#include "common/pdf_grok/ware_list/custom_pdf_api.h"
#include "common/pdf_grok/ware_list/modern_custom_pdf_api.h"
#include "common/pdf_grok/ware_list/page_templates.h"
#include "common/pdf_grok/ware_list/simple_pdf_api.h"
#include "common/pdf_grok/ware_list/social_export_api.h"

#include <QImageReader>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrent>

#include "common/pdf_grok/ware_list/catalog_pdf_api.h"
#include "constants/bidi_text.h"
#include <ZXing/ReadBarcode.h>

// The width between the margins of an A4 page with the default 10-point margin.
inline double pageSizeType_A4_printable() { return 595.2755905511811 - 20; }

using WareListTemplates = WareListFixture;

// Groups come in the order their categories first appear, and wares keep their order within a
// group: a2 moves up beside a1, ahead of b1.
TEST_F(WareListTemplates, SimpleListGroupsByCategory)
{
    QList<Ware> list{ware("a1", 1000, "A"), ware("b1", 2000, "B"), ware("a2", 3000, "A")};
    SimplePdfApi on(ctx, list);
    QStringList t = textsOf(on.simpleList());
    EXPECT_EQ(t, (QStringList{"A", "a1", QStringLiteral("۱,۰۰۰ تومان"), "a2", QStringLiteral("۳,۰۰۰ تومان"), "B", "b1",
                              QStringLiteral("۲,۰۰۰ تومان")}));
    ctx.settings.separateGroups = false;
    SimplePdfApi off(ctx, list);
    t = textsOf(off.simpleList());
    EXPECT_EQ(t.first(), "a1");
    EXPECT_FALSE(t.contains("A"));
    // Switching the headings off does not bring back the order typed: after a1 and its price comes
    // a2 at index 2, although b1 was given second.
    EXPECT_EQ(t.indexOf("a2"), 2);
    // A ware with a discount prints the reduced price only.
    Ware d = ware("d", 1000, "A");
    d.discount = 10;
    SimplePdfApi disc(ctx, {d});
    // 1000 less 10 % is 900; the full price does not appear beside it, unlike in the price chip.
    EXPECT_EQ(textsOf(disc.simpleList()), (QStringList{"d", QStringLiteral("۹۰۰ تومان")}));
}

TEST_F(WareListTemplates, SimpleListFlowsOverPages)
{
    QList<Ware> list;
    for (int i = 0; i < 120; ++i) list << ware(QStringLiteral("کالا %1").arg(i), 1000 * i, i < 60 ? "A" : "B");
    ctx.settings.printType = QStringLiteral("simple");
    const WareListOutcome out = WareListExport::generatePdf(ctx, list);
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    // 120 wares in two groups must take at least three pages, so the list has to break more than
    // once.
    EXPECT_GT(pageCount(out.filePath), 2);
}

// Compares the table's headers and cells as plain text, before any layout. The columns follow the
// map of shown fields, with the name present in each of these cases.
TEST_F(WareListTemplates, TableColumnsAndOrder)
{
    ctx.settings.showMap.insert("serial", true);
    ctx.settings.showMap.insert("des", true);
    Ware w = ware(QStringLiteral("چای 2"), 1000);
    w.description = QStringLiteral("داغ");
    CustomPdfApi api(ctx, {w});
    EXPECT_EQ(api.headers(), (QStringList{"#", QStringLiteral("نام محصول"), QStringLiteral("سریال"),
                                          QStringLiteral("قیمت فروش اصلی"), QStringLiteral("توضیحات")}));
    // The typed 2 comes out as a Persian digit. The name and the description are wrapped in
    // isolates, which keep their direction apart from the rest of the cell; the serial was not set
    // and leaves an empty cell.
    EXPECT_EQ(api.rowData({0}).first(), (QStringList{QStringLiteral("۱"), BidiText::isolate(QStringLiteral("چای ۲")), QString(),
                                                     QStringLiteral("۱,۰۰۰ تومان"), BidiText::isolate(QStringLiteral("داغ"))}));
    // A key missing from the map counts as off, never a failed build.
    ctx.settings.showMap = OrderedMap<QString, bool>();
    ctx.settings.showMap.insert("sale", true);
    CustomPdfApi sparse(ctx, {w});
    // Three columns from a map that holds only the sale price: number, name and price. The number
    // column is shown unless the map turns it off, so its absence from the map does not hide it.
    EXPECT_EQ(sparse.headers().size(), 3);
    ctx.settings.showMap.insert("rowNumber", false);
    CustomPdfApi noNumber(ctx, {w});
    // An explicit false is what takes the number column away; the name column is still there.
    EXPECT_EQ(noNumber.headers(), (QStringList{QStringLiteral("نام محصول"), QStringLiteral("قیمت فروش اصلی")}));
}

// The cells of a row are stored from left to right as they stand on paper. Read from the right,
// the number column is therefore the last cell; read from the left, it is the first.
TEST_F(WareListTemplates, TableNumberColumnSideFollowsDirection)
{
    for (auto dir : {Qt::RightToLeft, Qt::LeftToRight}) {
        ctx.settings.pdfTextDirection = dir == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr");
        CustomPdfApi api(ctx, {ware("x", 1000)});
        auto table = std::dynamic_pointer_cast<doc::Table>(api.customList());
        ASSERT_TRUE(table);
        const auto &cells = table->rows().front().cells;
        auto first = std::dynamic_pointer_cast<doc::Text>(cells.front());
        auto last = std::dynamic_pointer_cast<doc::Text>(cells.back());
        if (dir == Qt::RightToLeft) EXPECT_EQ(last->text(), "#");
        else EXPECT_EQ(first->text(), "#");
    }
}

// A ware is numbered by its place in the whole list, not in its group: the wares at index 0 and 2
// share category "1" and get 1 and 3, so the group shows a gap where B stands.
TEST_F(WareListTemplates, TableRowNumbersRunAcrossGroups)
{
    CustomPdfApi api(ctx, {ware("A", 1, "1"), ware("B", 1, "2"), ware("C", 1, "1")});
    const auto rows = api.rowData({0, 2});
    EXPECT_EQ(rows[0][0], QStringLiteral("۱"));
    EXPECT_EQ(rows[1][0], QStringLiteral("۳"));
}

TEST_F(WareListTemplates, TableHeaderColoursAndRowHeights)
{
    // The header's fill is the border colour, and its text colour follows from how light that fill
    // is. The flag adds a second price line, which raises the least row height from 25 to 37
    // points.
    struct Case { std::int64_t border; QColor headText; bool twoLines; } cases[] = {
        {0xFF000000, Qt::white, false}, {0xFF2196F3, Qt::white, true}, {0xFFFFFFFF, Qt::black, false}, {0xFFED921B, Qt::black, true},
    };
    for (const auto &c : cases) {
        ctx.settings.tableBorderColor = c.border;
        ctx.settings.separateGroups = false;
        ctx.shop.useAlternativeCurrency = c.twoLines;
        ctx.settings.showAlternativeCurrency = c.twoLines;
        ctx.shop.currencyRates = OrderedMap<QString, double>();
        ctx.shop.currencyRates->insert(QStringLiteral("ریال"), 10);
        CustomPdfApi api(ctx, {ware("x", 1000), ware("y", 2000)});
        auto table = std::dynamic_pointer_cast<doc::Table>(api.customList());
        // Row heights exist only after a layout; 500 is the width in points given to the table.
        table->layout(500);
        // The header row is measured along with the wares, so it has to meet the same least
        // height.
        for (double h : table->rowHeights()) EXPECT_GE(h, c.twoLines ? 37 : 25);
        auto head = std::dynamic_pointer_cast<doc::Text>(table->rows().front().cells.front());
        EXPECT_EQ(head->style().color, c.headText);
    }
}

// Sixty rows do not fit on one page. The repeated header is recognised by its colour on the
// rendered page, since the order of the texts alone would not show where it stands.
TEST_F(WareListTemplates, TableRepeatsHeaderOnNextPage)
{
    QList<Ware> list;
    for (int i = 0; i < 60; ++i) list << ware(QStringLiteral("کالا %1").arg(i), 1000);
    ctx.settings.separateGroups = false;
    ctx.settings.tableBorderColor = 0xFF2196F3;
    // With the page header and footer off, the table's own header row is the first thing below the
    // margin.
    ctx.settings.showHeader = false;
    ctx.settings.showFooter = false;
    const WareListOutcome out = WareListExport::generatePdf(ctx, list);
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    ASSERT_GE(pageCount(out.filePath), 2);
    // The header row's blue fill stands at the top of the second page too.
    const QImage page2 = render(out.filePath, 1, 72);
    bool blue = false;
    // At 72 dpi a pixel is a point, so this walks down the middle of the page through its top 80
    // points. Each channel may be off by 7, which allows for smoothing in the renderer.
    for (int y = 0; y < 80 && !blue; ++y) {
        const QColor c = page2.pixelColor(page2.width() / 2, y);
        blue = std::abs(c.red() - 0x21) < 8 && std::abs(c.green() - 0x96) < 8 && std::abs(c.blue() - 0xF3) < 8;
    }
    EXPECT_TRUE(blue);
}

// Every template over the 12-ware fixture, right to left and left to right: a real file,
// fonts embedded. With VR_WARELIST_SHOTS set, the files are kept there to be looked at.
TEST_F(WareListTemplates, EveryTemplateWritesTwelveWares)
{
    const QString keep = qEnvironmentVariable("VR_WARELIST_SHOTS");
    ctx.settings.showMap.insert("des", true);
    ctx.settings.showMap.insert("serial", true);
    ctx.settings.showPageNumbers = true;
    for (const char *key : {"simple", "custom", "modernCustom", "catalog", "catalog2", "catalog3", "catalogFullPage",
                            "imagesOnly", "ticket"}) {
        for (const char *dir : {"rtl", "ltr"}) {
            ctx.settings.printType = QString(key);
            ctx.settings.pdfTextDirection = QString(dir);
            // The name holds the template and the direction, so the eighteen exports do not
            // overwrite one another.
            ctx.settings.fileName = QStringLiteral("%1_%2").arg(key, dir);
            const WareListOutcome out = WareListExport::generatePdf(ctx, twelveWares());
            ASSERT_TRUE(out.ok) << key << " " << out.error.toStdString();
            // The fixture's pictures are all readable and its serials are plain letters and
            // digits, so a warning here points to a fault in the template.
            EXPECT_TRUE(out.warnings.isEmpty()) << key << " " << out.warnings.join(", ").toStdString();
            EXPECT_GE(pageCount(out.filePath), 1) << key;
            EXPECT_TRUE(run("pdffonts", {out.filePath}).contains("yes")) << key;
            if (!keep.isEmpty()) {
                QDir().mkpath(keep);
                // QFile::copy does not replace an existing file, so the copy of an earlier run has
                // to go first.
                QFile::remove(QDir(keep).filePath(QFileInfo(out.filePath).fileName()));
                QFile::copy(out.filePath, QDir(keep).filePath(QFileInfo(out.filePath).fileName()));
            }
        }
    }
}

namespace {

// The Code 128 symbols found on a page image, read one label cell at a time.
QStringList barcodesOf(const QImage &page, int columns, int rows)
{
    QStringList out;
    // The reader is told it gets plain brightness values, so the page must first become one byte
    // per pixel.
    const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    // Whole-number division: a few pixels at the right and lower edge may fall outside the cells,
    // which does no harm as long as no label reaches them.
    const int cw = grey.width() / columns, ch = grey.height() / rows;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // A cell of its own for each label, because ReadBarcode gives back one symbol per
            // picture.
            const QImage cell = grey.copy(c * cw, r * ch, cw, ch);
            // The view only points at the cell's pixels, so the cell must live until the reading
            // is done. The line length is passed along because QImage pads its rows to a multiple
            // of four bytes.
            ZXing::ImageView view(cell.constBits(), cell.width(), cell.height(), ZXing::ImageFormat::Lum,
                                  int(cell.bytesPerLine()));
            ZXing::DecodeHints hints;
            hints.setFormats(ZXing::BarcodeFormat::Code128);
            const auto res = ZXing::ReadBarcode(view, hints);
            if (res.isValid()) out << QString::fromStdString(res.text());
        }
    return out;
}

} // namespace

// Three serials, three outcomes: Latin text is encoded as it stands, Persian digits are encoded as
// 12345, and a Persian word gets no barcode but a warning.
TEST_F(WareListTemplates, LabelsCarryReadableBarcodes)
{
    ctx.settings.printType = QStringLiteral("ticket");
    ctx.settings.showMap.insert("serial", true);
    ctx.settings.showHeader = false;
    ctx.settings.showCurrentDate = false;
    ctx.settings.showFooter = false;
    Ware a = ware("a", 1000), b = ware("b", 2000), c = ware("c", 3000);
    a.serial = QStringLiteral("ABC123");
    b.serial = QStringLiteral("۱۲۳۴۵");
    c.serial = QStringLiteral("سریال");
    TicketPdfApi api(ctx, {a, b, c});
    auto wrap = std::dynamic_pointer_cast<doc::Wrap>(api.ticketTypeList());
    // The number of rows in a wrap is known only after it was laid out, here in the width an A4
    // page leaves between its margins.
    wrap->layout(pageSizeType_A4_printable());
    EXPECT_EQ(wrap->runCount(), 1); // three labels side by side on A4

    const WareListOutcome out = WareListExport::generatePdf(ctx, {a, b, c});
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    ASSERT_EQ(out.warnings.size(), 1);
    // The warning names the ware, so the user can tell which label went without its barcode.
    EXPECT_TRUE(out.warnings.first().contains("c"));
    // The bars need fine detail: 300 dpi gives about four pixels to a point.
    const QImage page = render(out.filePath, 0, 300);
    if (!qEnvironmentVariableIsEmpty("VR_WARELIST_SHOTS")) page.save(qEnvironmentVariable("VR_WARELIST_SHOTS") + "/labels.png");
    // The labels stand in one row at the top, so the upper quarter cut into three columns holds
    // one label in each cell.
    const QStringList found = barcodesOf(page.copy(0, 0, page.width(), page.height() / 4), 3, 1);
    EXPECT_TRUE(found.contains("ABC123")) << found.join(",").toStdString();
    EXPECT_TRUE(found.contains("12345")) << found.join(",").toStdString();
    // Exactly two, so neither a third symbol for the Persian serial nor one symbol read twice goes
    // unnoticed.
    EXPECT_EQ(found.size(), 2);
}

TEST_F(WareListTemplates, FullPageGivesEachWareItsPage)
{
    ctx.settings.printType = QStringLiteral("catalogFullPage");
    ctx.settings.showMap.insert("des", true);
    QList<Ware> three;
    for (int i = 0; i < 3; ++i) {
        Ware w = ware(QStringLiteral("کالای %1").arg(i), 1000 * (i + 1));
        // A text long enough to fill several lines, so the page has to make room for it instead of
        // spilling over onto a second one.
        w.description = QStringLiteral("یک توضیح بلند که چند خط را پر می‌کند و ادامه دارد تا جای صفحه را بگیرد. ").repeated(6);
        w.imagePath = QFileInfo(picture(QStringLiteral("f%1.png").arg(i))).fileName();
        three << w;
    }
    // The low, wide pages are the hard ones, as the picture and the long text have the least
    // height there.
    struct Case { const char *size, *orientation; } cases[] = {{"A4", "portrait"}, {"A5", "landscape"}, {"A4", "landscape"}};
    for (const auto &c : cases) {
        ctx.settings.pageSize = QString(c.size);
        ctx.settings.pageOrientation = QString(c.orientation);
        const WareListOutcome out = WareListExport::generatePdf(ctx, three);
        ASSERT_TRUE(out.ok);
        EXPECT_EQ(pageCount(out.filePath), 3) << c.size << " " << c.orientation;
    }
    ctx.settings.pageSize = QStringLiteral("A4");
    ctx.settings.pageOrientation = QStringLiteral("portrait");
    ctx.settings.coverPagePath = picture("cover.jpg", Qt::darkBlue, QSize(600, 800));
    WareListOutcome out = WareListExport::generatePdf(ctx, three);
    // The picture cover adds one page to the three of the wares.
    EXPECT_EQ(pageCount(out.filePath), 4);

    // A two-page PDF as cover: its pages come first, each its own size.
    doc::Document coverDoc;
    // Each flow starts on a new page, so two flows with one small box each make a two-page A5
    // document.
    for (int i = 0; i < 2; ++i) {
        doc::PageTheme t;
        t.size = QSizeF(419.5275590551181, 595.275590551181);
        auto b = doc::box();
        b->fixedSize(100, 100).fill(Qt::darkGreen);
        coverDoc.flows.push_back(doc::Flow::multiPage(t, {b}));
    }
    const QString coverPath = dir.filePath("cover.pdf");
    QFile coverFile(coverPath);
    ASSERT_TRUE(coverFile.open(QIODevice::WriteOnly));
    coverFile.write(coverDoc.toPdf());
    coverFile.close();
    // Checks the cover file itself first, so a wrong count further down cannot come from here.
    ASSERT_EQ(pageCount(coverPath), 2);
    ctx.settings.coverPagePath = coverPath;
    out = WareListExport::generatePdf(ctx, three);
    // Two cover pages and three wares.
    EXPECT_EQ(pageCount(out.filePath), 5);
    EXPECT_NEAR(pageSize(out.filePath, 0).width(), 419.53, 0.5);
    // Page index 2 is the first ware's page: it keeps the A4 width of 595.28 points, while the
    // cover pages before it stay at the 419.53 of A5.
    EXPECT_NEAR(pageSize(out.filePath, 2).width(), 595.28, 0.5);
}

TEST_F(WareListTemplates, UndecodablePictureGetsPlaceholderAndWarning)
{
    const QString broken = QDir(ctx.imageFolder).filePath("broken.jpg");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The text starts with the opening bytes of a JPEG and then holds no picture, so the file
    // exists and looks right by its name and start, yet cannot be decoded.
    f.write("\xFF\xD8\xFF garbage");
    f.close();
    Ware w = ware(QStringLiteral("خراب"), 1000);
    w.imagePath = QStringLiteral("broken.jpg");
    for (const char *key : {"catalog", "catalog2", "catalog3", "catalogFullPage", "imagesOnly", "modernCustom"}) {
        ctx.settings.printType = QString(key);
        const WareListOutcome out = WareListExport::generatePdf(ctx, {w});
        ASSERT_TRUE(out.ok) << key;
        // One bad picture gives one warning, and the export still succeeds. Two warnings would
        // mean the same picture was reported twice.
        EXPECT_EQ(out.warnings.size(), 1) << key;
    }
    ctx.settings.printType = QStringLiteral("social");
    // The picture export has an entry point of its own and must report the same way as the PDF
    // export.
    const WareListOutcome social = WareListExport::generateSocialImage(ctx, {w}, SocialFormat::Post);
    ASSERT_TRUE(social.ok);
    EXPECT_EQ(social.warnings.size(), 1);
}

TEST_F(WareListTemplates, ModernTableGroupsKeepWholeListNumbers)
{
    ctx.settings.printType = QStringLiteral("modernCustom");
    // An empty map: the thumbnail and number columns still appear, as the list of keys below
    // shows, because only an explicit false hides them.
    ctx.settings.showMap = OrderedMap<QString, bool>();
    ModernCustomPdfApi api(ctx, {ware("A", 1, "1"), ware("B", 1, "2"), ware("C", 1, "1")});
    const doc::Document d = api.modernCustomListSeparated();
    ASSERT_EQ(d.flows.size(), 1u);
    QStringList texts;
    for (const auto &b : d.flows.front().body) texts << textsOf(b);
    // Blocks without text would only get in the way of the order looked at here.
    texts.removeAll(QString());
    // The categories are named in Latin digits and the row numbers are Persian, so the two can be
    // told apart: heading 1 with wares numbered 1 and 3, then heading 2 with number 2.
    const QStringList expected{"1", "A", QStringLiteral("۱"), "C", QStringLiteral("۳"), "2", "B", QStringLiteral("۲")};
    QStringList picked;
    // Keeps the texts of interest in the order they were found and passes over the others, so
    // titles and prices do not matter to this test.
    for (const QString &t : texts)
        if (expected.contains(t)) picked << t;
    EXPECT_EQ(picked, expected);
    // Right to left: the thumbnail column stands at the right edge, the name leftmost.
    EXPECT_EQ(api.orderedKeys(), (QStringList{"name", "rowNumber", "image"}));
    ctx.settings.showMap.insert("image", false);
    ctx.settings.showMap.insert("rowNumber", false);
    ModernCustomPdfApi bare(ctx, {});
    // With both other columns turned off the name is left, so the table never loses its last
    // column here.
    EXPECT_EQ(bare.keys(), QStringList{"name"});
}

TEST_F(WareListTemplates, SocialPictures)
{
    QList<Ware> eight;
    for (int i = 0; i < 8; ++i) eight << ware(QStringLiteral("کالا %1").arg(i), 1000 * (i + 1));
    // Without a typed name the file gets a default name; with one, as "menu" below, the format is
    // added to it. Both land in the temporary folder, not in the output folder.
    ctx.settings.fileName = QString();
    WareListOutcome post = WareListExport::generateSocialImage(ctx, eight, SocialFormat::Post);
    ASSERT_TRUE(post.ok) << post.error.toStdString();
    EXPECT_EQ(post.filePath, QDir(ctx.tempFolder).filePath("social_export_post.png"));
    // The reader takes the size from the file's header, without decoding a picture of 3300 by 3300
    // pixels.
    EXPECT_EQ(QImageReader(post.filePath).size(), QSize(3300, 3300));
    ctx.settings.fileName = QStringLiteral("menu");
    WareListOutcome story = WareListExport::generateSocialImage(ctx, eight, SocialFormat::Story);
    ASSERT_TRUE(story.ok);
    EXPECT_EQ(story.filePath, QDir(ctx.tempFolder).filePath("menu_story.png"));
    // A story keeps the width and is higher by 16 / 9: 3300 × 16 / 9 is 5866.7, rounded to 5867.
    EXPECT_EQ(QImageReader(story.filePath).size(), QSize(3300, 5867));

    SocialExportApi api(ctx, eight);
    doc::BlockPtr content = api.buildSocialContent(QSizeF(1080, 1080));
    // Rows are counted during layout, so this must come before runCount is asked.
    content->layout(1080);
    std::shared_ptr<doc::Wrap> cards;
    // Keeps the last wrap met on the walk, which has to be the one with the ware cards for the
    // checks below to hold.
    walk(content, [&](const doc::BlockPtr &b) { if (auto w = std::dynamic_pointer_cast<doc::Wrap>(b)) cards = w; });
    ASSERT_TRUE(cards);
    // Of eight wares six are shown, and they fill two rows of cards.
    EXPECT_EQ(cards->children().size(), 6u);
    EXPECT_EQ(cards->runCount(), 2);
}

TEST_F(WareListTemplates, GeneratorsRunOnWorkerThreads)
{
    QList<QFuture<WareListOutcome>> runs;
    // Made once, on this thread, before any worker starts: it writes the picture files that the
    // workers then only read.
    const QList<Ware> list = twelveWares();
    for (const char *key : {"catalog", "custom", "ticket"}) {
        // Each run gets its own copy of the context and takes it by value, so changing the print
        // type for the next run cannot reach one already started. The print type also names the
        // file, which keeps the three outputs apart.
        WareListContext c = ctx;
        c.settings.printType = QString(key);
        runs << QtConcurrent::run([c, list] { return WareListExport::generatePdf(c, list); });
    }
    for (auto &f : runs) {
        // Waits until that run is finished; the checks stay on the test's own thread.
        const WareListOutcome out = f.result();
        EXPECT_TRUE(out.ok) << out.error.toStdString();
        EXPECT_GE(pageCount(out.filePath), 1);
    }
}

TEST_F(WareListTemplates, TableWidthsAndGallerySizes)
{
    ctx.settings.pdfTextDirection = QStringLiteral("rtl");
    // A width typed for a column is used when it is positive. Zero and a negative number count as
    // no width, and the column then gets its share from the layout.
    ctx.settings.columnWidths.insert(0, 200);
    ctx.settings.columnWidths.insert(1, 0);
    ctx.settings.columnWidths.insert(2, -5);
    CustomPdfApi api(ctx, {ware("x", 1000)});
    auto table = std::dynamic_pointer_cast<doc::Table>(api.customList());
    table->layout(575);
    EXPECT_NEAR(table->columnWidths()[0], 200, 0.01);
    // Column 1 was given 0 and must still end up with room to print in.
    EXPECT_GT(table->columnWidths()[1], 0);

    // The number of gallery columns is kept between 1 and 3, so 0 becomes 1 and 5 becomes 3;
    // without a setting there are two.
    struct Case { std::optional<std::int64_t> columns; int expected; } cols[] = {{0, 1}, {5, 3}, {std::nullopt, 2}, {2, 2}};
    for (const auto &c : cols) {
        ctx.settings.imagesOnlyColumns = c.columns;
        EXPECT_EQ(ImagesOnlyPdfApi(ctx, {}).columns(), c.expected);
    }
    // Tile widths are kept between 30 and 200 mm, so 10 becomes 30 and 500 becomes 200. Zero is
    // not raised to 30: it counts as not set and gives 80, as an absent value does.
    struct Size { std::optional<double> mm; double expected; } sizes[] = {{10, 30}, {500, 200}, {0, 80}, {std::nullopt, 80}};
    for (const auto &s : sizes) {
        ctx.settings.containerWidth = s.mm;
        EXPECT_EQ(ImagesOnlyPdfApi(ctx, {}).tileWidthMm(), s.expected);
    }
    // Seven wares in three columns: three rows, the last one with one picture.
    ctx.settings.imagesOnlyColumns = 3;
    QList<Ware> seven;
    for (int i = 0; i < 7; ++i) seven << ware(QString::number(i), 1000);
    ImagesOnlyPdfApi gallery(ctx, seven);
    // Seven wares over three columns are rows of three, three and one; the last row is kept though
    // it is not full.
    auto grid = std::dynamic_pointer_cast<doc::Table>(gallery.buildGrid({0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(grid->rows().size(), 3u);
}

TEST_F(WareListTemplates, PageBackgroundAndWatermark)
{
    ctx.settings.printType = QStringLiteral("simple");
    ctx.settings.pageSize = QStringLiteral("A5");
    // The top byte is full opacity and the rest a light cream, with all three channels high enough
    // for a faint dark mark to show against it.
    ctx.settings.tableBackgroundColor = 0xFFFFF3E0;
    ctx.settings.watermarkImagePath = picture("mark.png", Qt::black, QSize(200, 200));
    ctx.settings.showHeader = false;
    const WareListOutcome out = WareListExport::generatePdf(ctx, {ware("x", 1000)});
    ASSERT_TRUE(out.ok);
    EXPECT_TRUE(out.warnings.isEmpty());
    const QImage page = render(out.filePath, 0, 72);
    // The page is filled with the background colour; the faint watermark darkens it a little.
    int filled = 0, marked = 0;
    // Looks at every seventh pixel of the lower half, away from the single ware at the top, and
    // stops 80 pixels above the bottom edge to stay clear of the footer.
    for (int y = page.height() / 2; y < page.height() - 80; y += 7)
        for (int x = 5; x < page.width() - 5; x += 7) {
            const QColor c = page.pixelColor(x, y);
            // A pixel within 2 of the cream in each channel is plain ground. One that is darker
            // but still light counts as watermark: black at a tenth of its strength would bring
            // red from 255 down to about 230.
            if (std::abs(c.red() - 0xFF) < 3 && std::abs(c.green() - 0xF3) < 3 && std::abs(c.blue() - 0xE0) < 3) ++filled;
            else if (c.red() > 200 && c.red() < 250 && c.blue() < 0xE0) ++marked;
        }
    // Both counts are needed: the ground must show through between the marks, and the mark must be
    // there without covering it.
    EXPECT_GT(filled, 50);
    EXPECT_GT(marked, 50);
}

// The card's fill is taken from the item colour alone. When only the page's background colour is
// set, the cards have no fill instead of borrowing it.
TEST_F(WareListTemplates, CardFillComesFromItemColour)
{
    ctx.settings.itemBackgroundColor = 0xFF112233;
    ctx.settings.tableBackgroundColor.reset();
    EXPECT_EQ(Catalog3PdfApi(ctx, {}).tableBackgroundColor(), QColor(0x11, 0x22, 0x33));
    ctx.settings.itemBackgroundColor.reset();
    ctx.settings.tableBackgroundColor = 0xFF112233;
    EXPECT_FALSE(Catalog3PdfApi(ctx, {}).tableBackgroundColor());
}

TEST_F(WareListTemplates, GroupPagesAndOneFilePerTemplate)
{
    QList<Ware> list{ware("a", 1000, "A"), ware("b", 2000, "B"), ware("c", 3000, "C")};
    ctx.settings.separateGroups = true;
    // Three categories with one ware each, so every group fits on one page and the page count
    // equals the number of groups.
    ctx.settings.separatePagesForGroups = true;
    for (const char *key : {"custom", "catalog", "imagesOnly", "modernCustom"}) {
        ctx.settings.printType = QString(key);
        const WareListOutcome out = WareListExport::generatePdf(ctx, list);
        ASSERT_TRUE(out.ok) << key;
        EXPECT_EQ(pageCount(out.filePath), 3) << key; // each group on pages of its own
    }
    // Without a typed name every template writes a file of its own name, the one the
    // preview and the share action are told: one export never replaces another's file.
    ctx.settings.separatePagesForGroups = false;
    // Here the name is absent altogether, not just empty, and the template's default name must be
    // used.
    ctx.settings.fileName.reset();
    const QStringList keys{"simple", "custom", "modernCustom", "ticket", "catalog", "catalog2", "catalog3",
                           "catalogFullPage", "imagesOnly"};
    for (const bool grouped : {false, true}) {
        // Adds the current setting to the message of any check that fails within this pass.
        SCOPED_TRACE(grouped ? "grouped" : "one list");
        ctx.settings.separateGroups = grouped;
        // The folder is emptied for each pass, so the file count at its end covers this pass only.
        QDir(ctx.outputFolder).removeRecursively();
        QDir().mkpath(ctx.outputFolder);
        // Path and contents of each file as they were right after its export, for comparison once
        // the last template has run.
        QMap<QString, QByteArray> written;
        for (const QString &key : keys) {
            ctx.settings.printType = key;
            const WareListOutcome out = WareListExport::generatePdf(ctx, list);
            ASSERT_TRUE(out.ok) << key.toStdString() << " " << out.error.toStdString();
            EXPECT_EQ(QFileInfo(out.filePath).fileName(), WareListExport::defaultFileName(key)) << key.toStdString();
            // A path met a second time means two templates share a file name, which the default
            // names must prevent.
            EXPECT_FALSE(written.contains(out.filePath)) << key.toStdString() << " writes over another template's file";
            QFile f(out.filePath);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            written.insert(out.filePath, f.readAll());
        }
        // Nine templates, nine files: this also catches leftovers, such as a temporary file that
        // was not cleared away.
        EXPECT_EQ(QDir(ctx.outputFolder).entryList(QDir::Files).size(), keys.size());
        // Each file still holds what its own template wrote.
        for (auto it = written.cbegin(); it != written.cend(); ++it) {
            // Read again only after the last export, so a later template that changed an earlier
            // file is found out.
            QFile f(it.key());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), it.value()) << it.key().toStdString();
        }
    }
}

// Every reader gets a ware list's text as typed, in the list and table templates and in
// both directions: letters rather than presentation forms, no marks of the file's own,
// names and prices whole, phrases in order where the reader keeps a line's order.
TEST_F(WareListTemplates, ReadersGetTheTextAsTyped)
{
    // Two wares in two categories, with names of two words and of one, and prices grouped by a
    // comma: enough to see words, phrases and figures put in order by each reader.
    QList<Ware> list{ware(QStringLiteral("کیک شکلاتی"), 47600, QStringLiteral("شیرینی")),
                     ware(QStringLiteral("اسپرسو"), 65000, QStringLiteral("نوشیدنی گرم"))};
    // The Unicode blocks of ready-shaped Arabic letters. A file that maps its glyphs to these
    // looks right but cannot be searched with letters typed on a keyboard.
    static const QRegularExpression forms(QStringLiteral("[\\x{FB50}-\\x{FDFF}\\x{FE70}-\\x{FEFF}]"));
    // The invisible direction marks, embeddings and isolates. The program uses isolates inside its
    // texts for layout, and they must not come out when the text is copied.
    static const QRegularExpression marks(QStringLiteral("[\\x{200E}\\x{200F}\\x{061C}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    for (const char *type : {"simple", "custom", "modernCustom", "catalog"}) {
        for (const char *direction : {"rtl", "ltr"}) {
            ctx.settings.printType = QString::fromUtf8(type);
            ctx.settings.pdfTextDirection = QString::fromUtf8(direction);
            ctx.settings.fileName = QStringLiteral("readers_%1_%2").arg(QString::fromUtf8(type), QString::fromUtf8(direction));
            const WareListOutcome out = WareListExport::generatePdf(ctx, list);
            ASSERT_TRUE(out.ok) << out.error.toStdString();
            QString report;
            // The file's structure is checked first, by qpdf, so a damaged file is told apart from
            // one whose text is wrong.
            EXPECT_TRUE(pdf_test::qpdfAccepts(out.filePath, &report)) << type << " " << report.toStdString();
            for (const auto &[reader, text] : pdf_test::readerTexts(out.filePath)) {
                const std::string where = std::string(reader) + ", " + type + " " + direction + "\n" + text.toStdString();
                EXPECT_FALSE(text.contains(forms)) << "presentation forms: " << where;
                EXPECT_FALSE(text.contains(marks)) << "direction marks: " << where;
                const bool pdfium = std::string(reader) == "pdfium";
                // Single words are asked of each reader, as they hold even where a reader changes
                // the order within a line.
                for (const char *word : {"کیک", "شکلاتی", "اسپرسو", "کافه", "رودو"})
                    EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word << " in " << where;
                // The name is on the page once, so a second copy would come from the same text
                // being written twice.
                EXPECT_EQ(text.count(QStringLiteral("اسپرسو")), 1) << where;
                // pdfium orders a Persian line by its own count of words and figures, which
                // parts a grouped price at its comma ("۶۰۰,۴۷"): there its groups are checked.
                const std::vector<const char *> prices = pdfium ? std::vector<const char *>{"۴۷", "۶۰۰", "۶۵", "۰۰۰"}
                                                                : std::vector<const char *>{"۴۷,۶۰۰", "۶۵,۰۰۰"};
                for (const char *price : prices)
                    EXPECT_TRUE(text.contains(QString::fromUtf8(price))) << price << " in " << where;
                // Phrases depend on the order of words in a line, so they are asked only of the
                // readers that keep it, in the form that reader gives them.
                if (!pdfium)
                    for (const char *phrase : {"کیک شکلاتی", "کافه رودو"})
                        EXPECT_TRUE(text.contains(pdf_test::asRead(reader, phrase))) << phrase << " in " << where;
            }
        }
    }
}

// A ware list copied or searched gives the text it shows: joined letters, the lam-alef of
// "شکلاتی", Persian digits (never Arabic-Indic look-alikes), and bold headings once.
TEST_F(WareListTemplates, CopiedTextIsTheTextShown)
{
    QList<Ware> list{ware(QStringLiteral("کیک شکلاتی"), 47600, QStringLiteral("شیرینی")),
                     ware(QStringLiteral("اسپرسو"), 65000, QStringLiteral("نوشیدنی گرم"))};
    // Each font brings its own glyphs and joining rules, so the way back from glyphs to letters
    // has to hold for each of the four.
    for (const char *font : {"mitra", "sahel", "roya", "terafik"}) {
        for (const char *type : {"simple", "custom"}) {
            ctx.settings.pdfFont = QString::fromUtf8(font);
            ctx.settings.printType = QString::fromUtf8(type);
            ctx.settings.fileName = QStringLiteral("%1_%2").arg(QString::fromUtf8(font), QString::fromUtf8(type));
            const WareListOutcome out = WareListExport::generatePdf(ctx, list);
            ASSERT_TRUE(out.ok) << out.error.toStdString();
            for (const auto &[reader, text] : pdf_test::copiedTexts(out.filePath)) {
                const std::string where = std::string(reader) + ", " + font + " " + type + "\n" + text.toStdString();
                for (const char *shown : {"کیک شکلاتی", "اسپرسو", "شیرینی", "نوشیدنی گرم", "کافه رودو"})
                    EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << " in " << where;
                // pdfium puts a line's text in reading order by its own simple rules, under which
                // the comma of a grouped price on a Persian line parts the groups ("۶۰۰,۴۷"): the
                // prices are checked where the reader keeps them whole.
                if (std::string(reader) == "pdftotext")
                    for (const char *price : {"۴۷,۶۰۰", "۶۵,۰۰۰"})
                        EXPECT_TRUE(text.contains(QString::fromUtf8(price))) << price << " in " << where;
                else
                    for (const char *digits : {"۴۷", "۶۰۰", "۶۵", "۰۰۰"})
                        EXPECT_TRUE(text.contains(QString::fromUtf8(digits))) << digits << " in " << where;
                // A heading made bold by drawing it twice would be counted twice here.
                EXPECT_EQ(text.count(QStringLiteral("اسپرسو")), 1) << where;
                // Arabic-Indic digits start at U+0660 and Persian ones at U+06F0. Several of them
                // look the same on paper, so a mix-up shows only in the copied text.
                EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[\\x{0660}-\\x{0669}]")))) << where;
                // Nothing but the text: no glyph numbers read as characters between its words.
                EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[!\"$%&'*+<=>?@^_`{|}~0-9]"))))
                    << "stray characters: " << where;
            }
        }
    }
}

// A ware's name and the shop's name print as typed in every template, in both directions:
// markup is letters, and the brackets and ends stay where they were typed, as every reader
// copies them; a name wider than its column breaks between its words only.
TEST_F(WareListTemplates, TypedNamesPrintAsTyped)
{
    // Markup with an ampersand and a closing tag: a template that took the name for rich text
    // would swallow the tags or turn the ampersand into something else.
    const QString drink = QStringLiteral("Cold & Hot <b>Drink</b>");
    const QString cake = QStringLiteral("کیک (Vanilla)");
    const QString cafe = QStringLiteral("Cold & Hot <b>Cafe</b>");
    ctx.shop.shopName = cafe;
    ctx.settings.showMap.insert("des", true);
    // The first price is wide on purpose for a narrow column: its eight digits and two commas must
    // stay on one line.
    QList<Ware> list{ware(drink, 99999999), ware(cake, 47600, QStringLiteral("شیرینی"))};
    // Takes out blanks and line breaks alike, so a name that wrapped between its words still
    // compares equal to the one typed: "Cold & Hot" becomes "Cold&Hot".
    const auto squeezed = [](QString t) { return t.remove(QRegularExpression(QStringLiteral("\\s+"))); };
    for (const char *type : {"simple", "custom", "modernCustom", "catalog", "catalog2", "catalog3", "catalogFullPage"}) {
        for (const char *direction : {"rtl", "ltr"}) {
            ctx.settings.printType = QString::fromUtf8(type);
            ctx.settings.pdfTextDirection = QString::fromUtf8(direction);
            ctx.settings.fileName = QStringLiteral("typed_%1_%2").arg(QString::fromUtf8(type), QString::fromUtf8(direction));
            const WareListOutcome out = WareListExport::generatePdf(ctx, list);
            ASSERT_TRUE(out.ok) << out.error.toStdString();
            for (const pdf_test::CopiedText &read : pdf_test::copiedTexts(out.filePath)) {
                const std::string where = std::string(read.reader) + ", " + type + " " + direction + "\n" + read.text.toStdString();
                const QString text = squeezed(read.text);
                // Readers order a Persian line's brackets by rules of their own: of a text
                // that starts in Persian its words are read. A name may wrap between its
                // words in a narrow column, beside the other cells of its row.
                for (const QString &typed : {QStringLiteral("Cold & Hot"), QStringLiteral("<b>Drink</b>"), cafe,
                                             QStringLiteral("Vanilla")})
                    EXPECT_TRUE(text.contains(squeezed(typed))) << typed.toStdString() << " in " << where;
                // What the names look like when the angle brackets at their ends are mirrored or
                // moved by right-to-left ordering. The forms are written without blanks, as the
                // text they are sought in has none.
                for (const char *misread : {"<<b>", "</b<", "Cafe</b<"})
                    EXPECT_FALSE(text.contains(QString::fromUtf8(misread))) << misread << " in " << where;
                if (std::string(read.reader) == "pdftotext")
                    EXPECT_TRUE(text.contains(QStringLiteral("۹۹,۹۹۹,۹۹۹"))) << where;
            }
        }
    }
}

namespace {

// A block laid out in `width` and drawn on white.
QImage drawn(const doc::BlockPtr &b, double width)
{
    // The layout comes before painting, since it settles the line breaks and gives the height the
    // picture needs.
    const QSizeF s = b->layout(width);
    // Fractions of a point are rounded up, and one more row is added, so the lowest strokes are
    // not cut off.
    QImage img(int(std::ceil(width)), int(std::ceil(s.height())) + 1, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    b->paint(p, QPointF(0, 0));
    p.end();
    return img;
}


// The text block of a tree that shows `typed` (its isolates aside).
std::shared_ptr<doc::Text> textShowing(const doc::BlockPtr &tree, const QString &typed)
{
    std::shared_ptr<doc::Text> found;
    walk(tree, [&](const doc::BlockPtr &b) {
        // The first match in reading order wins. Isolates and outer blanks are set aside, because
        // a name may be stored with a space before it. Without a match the result is null.
        if (auto t = std::dynamic_pointer_cast<doc::Text>(b); t && !found && BidiText::withoutControls(t->text()).trimmed() == typed)
            found = t;
    });
    return found;
}

} // namespace

// A ware's serial, model and colour print as typed in the catalogues that show them, in both
// directions: markup is letters and the brackets stay where they were typed, as every
// reader copies them.
TEST_F(WareListTemplates, TypedDetailsPrintAsTypedInTheCatalogues)
{
    const QString serial = QStringLiteral("<b>S1</b>");
    const QString model = QStringLiteral("(Model) <i>X</i>");
    const QString colour = QStringLiteral("Red & <b>Blue</b>");
    // These three fields are switched on for the whole test; which of them a catalogue then prints
    // is noted with each case below.
    for (const char *key : {"serial", "model", "color"}) ctx.settings.showMap.insert(QString::fromLatin1(key), true);
    Ware w = ware(QStringLiteral("کیک"), 47600, QStringLiteral("شیرینی"));
    w.serial = serial;
    w.model = model;
    w.color = colour;
    const auto squeezed = [](QString t) { return t.remove(QRegularExpression(QStringLiteral("\\s+"))); };
    struct Case { const char *type; QStringList typed; };
    // The two plain catalogues are checked for the serial alone, the full-page one for the serial,
    // the model and the colour.
    const Case cases[] = {{"catalog", {serial}}, {"catalog3", {serial}}, {"catalogFullPage", {serial, model, colour}}};
    for (const Case &c : cases) {
        for (const char *direction : {"rtl", "ltr"}) {
            ctx.settings.printType = QString::fromUtf8(c.type);
            ctx.settings.pdfTextDirection = QString::fromUtf8(direction);
            ctx.settings.fileName = QStringLiteral("details_%1_%2").arg(QString::fromUtf8(c.type), QString::fromUtf8(direction));
            const WareListOutcome out = WareListExport::generatePdf(ctx, {w});
            ASSERT_TRUE(out.ok) << out.error.toStdString();
            for (const pdf_test::CopiedText &read : pdf_test::copiedTexts(out.filePath)) {
                const std::string where = std::string(read.reader) + ", " + c.type + " " + direction + "\n" + read.text.toStdString();
                const QString text = squeezed(read.text);
                for (const QString &typed : c.typed) {
                    // The colour stands after its Persian label on one line, whose brackets
                    // pdfium orders by rules of its own: there its words are read.
                    if (typed == colour && std::string(read.reader) == "pdfium") {
                        for (const char *word : {"Red", "Blue"})
                            EXPECT_TRUE(read.text.contains(QString::fromLatin1(word))) << word << " in " << where;
                        // The whole-phrase check below would ask for the brackets in their typed
                        // order, so it is passed over for this one text and reader.
                        continue;
                    }
                    EXPECT_TRUE(text.contains(squeezed(typed))) << typed.toStdString() << " in " << where;
                }
                // The same three details with their brackets turned or their parts swapped, once
                // for each, with blanks taken out.
                for (const char *misread : {">b>S1</b<", "<i>X</i>(Model)", "<Red&<b>Blue</b"})
                    EXPECT_FALSE(text.contains(QString::fromUtf8(misread))) << misread << " in " << where;
            }
        }
    }
}

// The post and story pictures print the shop's name as typed: the page they are drawn from
// reads it so, and the name draws as a left-to-right line of it alone does.
TEST_F(WareListTemplates, SocialPicturesPrintTheShopNameAsTyped)
{
    const QString cafe = QStringLiteral("Cold & Hot <b>Cafe</b>");
    ctx.shop.shopName = cafe;
    const QList<Ware> list{ware(QStringLiteral("Cold & Hot <b>Drink</b>"), 85000), ware(QStringLiteral("لاته"), 65000)};
    for (const SocialFormat format : {SocialFormat::Post, SocialFormat::Story}) {
        const std::string kind = format == SocialFormat::Post ? "post" : "story";
        const WareListOutcome out = WareListExport::generateSocialImage(ctx, list, format);
        ASSERT_TRUE(out.ok) << kind << " " << out.error.toStdString();
        // The picture is decoded in full here, so a file with a good header and broken contents
        // does not pass.
        EXPECT_FALSE(QImage(out.filePath).isNull()) << kind;

        SocialExportApi api(ctx, list);
        // A PNG has no text to copy, so the page behind the picture is written as a PDF and read
        // instead.
        doc::Document page = api.socialDocument(format);
        QString error;
        const QByteArray pdf = page.toPdf(&error);
        ASSERT_FALSE(pdf.isEmpty()) << error.toStdString();
        // A folder for this format alone, hiding the fixture's own dir until the end of the pass;
        // the PDF stays in it while the readers open it.
        QTemporaryDir dir;
        const QString path = pdf_test::writeTemp(dir, pdf, QStringLiteral("social.pdf"));
        for (const pdf_test::CopiedText &read : pdf_test::copiedTexts(path)) {
            const std::string where = kind + ", " + read.reader + "\n" + read.text.toStdString();
            // Blanks are not taken out here, so the name must stand on one line with its spaces as
            // typed.
            EXPECT_TRUE(read.text.contains(cafe)) << where;
            EXPECT_FALSE(read.text.contains(QStringLiteral("<Cold"))) << where;
            EXPECT_FALSE(read.text.contains(QStringLiteral("Cafe</b<"))) << where;
        }

        // The readers above judge the text; from here on the drawn letters are compared, since a
        // name can be stored rightly and still be drawn in the wrong order.
        const doc::BlockPtr content = api.buildSocialContent(SocialExportApi::pageSize(format));
        const std::shared_ptr<doc::Text> name = textShowing(content, cafe);
        ASSERT_TRUE(name) << kind;
        // The 40 points to spare keep the name on one line in both drawings.
        const double width = name->naturalWidth() + 40;
        const QImage shown = pdf_test::inked(drawn(name, width));
        // The yardstick: the same letters in the same style, set plainly from left to right.
        const QImage asTyped = pdf_test::inked(drawn(std::make_shared<doc::Text>(cafe, name->style(), Qt::AlignLeft, Qt::LeftToRight), width));
        // Up to one fiftieth of the picture's pixel count may differ, so small shifts in smoothing
        // pass while a bracket at the wrong end should not be lost among them.
        EXPECT_LT(pdf_test::inkDifference(shown, asTyped), shown.width() * shown.height() / 50) << kind;
    }
}

namespace {

// A word of a page as pdftotext places it: its box in points and its text (folded).
struct PlacedWord {
    // In points from the top left corner of the page, so top is less than bottom.
    QRectF box;
    QString text;
};

QList<PlacedWord> wordsOfFirstPage(const QString &pdf)
{
    QProcess p;
    // Only page 1 is asked for, and "-" sends the result to standard output instead of a file.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                          QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // Matches one word element with its four edges and its text; the pattern is built once and
    // shared by later calls.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<PlacedWord> out;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        const QPointF from(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF to(m.captured(3).toDouble(), m.captured(4).toDouble());
        // The text is folded so that it compares with letters as typed, whatever shape of them the
        // file gives.
        out.append({QRectF(from, to), pdf_test::foldedForSearch(m.captured(5))});
    }
    return out;
}

} // namespace

// The catalogue header keeps its date apart from the shop's name: whatever its length, a
// name that reaches the date's line leaves a clear gap before "تاریخ روز:" and its date, in
// both directions.
TEST_F(WareListTemplates, TheHeadersDateStandsApartFromTheShopName)
{
    // Eleven words, of which the first three up to all eleven are used, so the name grows step by
    // step from short to far too long for one line.
    const QStringList words = QStringLiteral("کافه رستوران بزرگ رودو خیابان ولیعصر نزدیک میدان ونک تهران ایران")
                                  .split(u' ');
    ctx.settings.showHeader = true;
    constexpr double kGap = 8; // points, a little under 3 mm
    for (const char *direction : {"rtl", "ltr"}) {
        // Counts the words of the name that stood level with the date, over all lengths in this
        // direction.
        int reached = 0;
        for (qsizetype count = 3; count <= words.size(); ++count) {
            ctx.shop.shopName = words.mid(0, count).join(u' ');
            const std::string where = std::string(direction) + ", " + std::to_string(count) + " words";
            ctx.settings.printType = QStringLiteral("catalog");
            ctx.settings.pdfTextDirection = QString::fromUtf8(direction);
            ctx.settings.fileName = QStringLiteral("header_%1_%2").arg(QString::fromUtf8(direction)).arg(count);
            // The wares bring pages of ordinary content, so the header has to be told apart from
            // other text by position and size.
            const WareListOutcome out = WareListExport::generatePdf(ctx, twelveWares());
            ASSERT_TRUE(out.ok) << out.error.toStdString();
            const QList<PlacedWord> placed = wordsOfFirstPage(out.filePath);
            // The header's date (the first on the page) and the label on its line, in its size.
            const PlacedWord *value = nullptr;
            for (const PlacedWord &w : placed)
                if (w.text == QStringLiteral("۱۴۰۳/۰۱/۰۹") && (!value || w.box.top() < value->box.top()))
                    value = &w;
            // Without the date there is nothing to measure from, and value is used freely below.
            // It points into placed, which stays unchanged for the rest of the pass.
            ASSERT_NE(value, nullptr) << "no date in the header: " << where;
            // Starts with the date and grows to take in its label: words whose top and bottom
            // agree to 0.05 points and whose middle lies within 150 points of the date's.
            QRectF date = value->box;
            for (const PlacedWord &w : placed)
                if (std::abs(w.box.top() - value->box.top()) < 0.05 && std::abs(w.box.bottom() - value->box.bottom()) < 0.05
                    && std::abs(w.box.center().x() - value->box.center().x()) < 150)
                    date = date.united(w.box);
            // The name's letters: the header's large type, on the date's line.
            for (const PlacedWord &w : placed) {
                // A word belongs to the name if it is at least one and a half times as high as the
                // date and shares some of its height on the page. Words wholly above or below the
                // date cannot run into it and are passed over.
                if (w.box.height() < 1.5 * value->box.height() || w.box.bottom() <= date.top() || w.box.top() >= date.bottom())
                    continue;
                ++reached;
                // Works for a name on either side: one difference is the distance, the other is
                // negative. With the date from 100 to 150 and a word from 160 to 200 these are 10
                // and -100, so the gap is 10. If the two overlap, both are negative and the check
                // fails.
                const double gap = std::max(w.box.left() - date.right(), date.left() - w.box.right());
                EXPECT_GE(gap, kGap) << w.text.toStdString() << " of the name stands " << gap << " pt from the date: " << where;
            }
        }
        // Without this the test would pass when no name ever came level with the date and no gap
        // was measured.
        EXPECT_GT(reached, 0) << "no name reached the date's line: " << direction;
    }
}
