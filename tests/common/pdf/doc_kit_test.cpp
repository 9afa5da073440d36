// The document layout kit: measuring, right-to-left placement, splitting across pages,
// page numbers, barcodes and the PDF page boxes.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

#include "common/pdf/doc_document.h"
#include "common/pdf/doc_table.h"

using namespace doc;

namespace {

TextStyle plain(double size = 10)
{
    TextStyle s;
    s.families = {QStringLiteral("DejaVu Sans")};
    s.size = size;
    return s;
}

QImage solid(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

// Layout has to come before paint, because the picture takes its height from the size that layout
// returns unless a height above 0 is given. One spare row is added, so a block 20 high is painted
// on 21 rows.
QImage render(const BlockPtr &b, double width, double height = 0)
{
    const QSizeF s = b->layout(width);
    QImage img(int(std::ceil(width)), int(std::ceil(height > 0 ? height : s.height())) + 1, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; the white ground is what the tests read where a block
    // paints nothing.
    img.fill(Qt::white);
    QPainter p(&img);
    b->paint(p, QPointF(0, 0));
    // The painter must let go of the picture before the return, since as a local it would
    // otherwise be destroyed only after the result has been made.
    p.end();
    return img;
}

// Gives count + 1 rows: a heading, which callers pass to their table as its one header row, then
// rows told apart by the number in their second cell.
std::vector<TableRow> numberedRows(int count, double height)
{
    std::vector<TableRow> rows;
    rows.push_back({{std::make_shared<Spacer>(10, height), text(QStringLiteral("head"), plain())}, {}});
    for (int i = 0; i < count; ++i)
        rows.push_back({{std::make_shared<Spacer>(10, height), text(QString::number(i), plain())}, {}});
    return rows;
}

} // namespace

TEST(DocText, MaxLinesAndWrapping)
{
    const QString words = QStringLiteral("one two three four five six seven eight nine ten eleven twelve");
    struct Case { int maxLines; double width; int expectLinesAtMost; int expectLinesAtLeast; };
    // A maxLines of 0 sets no limit: at width 60 the twelve words then take at least three lines
    // and at most twelve, one word to a line.
    for (const Case &c : {Case{0, 1000, 1, 1}, Case{0, 60, 12, 3}, Case{2, 60, 2, 2}, Case{1, 60, 1, 1}}) {
        Text t(words, plain(), {}, Qt::LeftToRight, c.maxLines);
        t.layout(c.width);
        EXPECT_LE(t.lineCount(), c.expectLinesAtMost) << c.maxLines << " " << c.width;
        EXPECT_GE(t.lineCount(), c.expectLinesAtLeast) << c.maxLines << " " << c.width;
        EXPECT_LE(t.size().width(), c.width + 1e-6);
    }
    // Lines limited to two are exactly twice as tall as one.
    Text one(words, plain(), {}, Qt::LeftToRight, 1), two(words, plain(), {}, Qt::LeftToRight, 2);
    // At width 60 the words need three lines or more, so both limits take effect; at a width where
    // everything fits on one line the two heights would be equal.
    one.layout(60);
    two.layout(60);
    EXPECT_NEAR(two.size().height(), 2 * one.size().height(), 0.5);
}

TEST(DocText, NaturalWidthGrowsWithSize)
{
    Text small(QStringLiteral("شماره سفارش"), plain(10)), big(QStringLiteral("شماره سفارش"), plain(20));
    EXPECT_GT(small.naturalWidth(), 10);
    EXPECT_NEAR(big.naturalWidth(), 2 * small.naturalWidth(), 1.0);
}

TEST(DocRow, RightToLeftPutsTheFirstChildAtTheRight)
{
    // first and second are the left edges expected of the children, counted from the row's left
    // even when it runs right to left. From the right, 100 − 30 = 70 and 70 − 20 = 50; centred,
    // half of the 50 left over gives 25, then 25 + 30 = 55.
    struct Case { Qt::LayoutDirection dir; MainAlign main; double first, second; };
    // Children 30 and 20 wide in a row 100 wide.
    for (const Case &c : {Case{Qt::RightToLeft, MainAlign::start, 70, 50}, Case{Qt::LeftToRight, MainAlign::start, 0, 30},
                          Case{Qt::RightToLeft, MainAlign::spaceBetween, 70, 0}, Case{Qt::LeftToRight, MainAlign::end, 50, 80},
                          Case{Qt::LeftToRight, MainAlign::center, 25, 55}}) {
        Row r({spacer(30, 5), spacer(20, 5)});
        r.direction(c.dir).main(c.main);
        r.layout(100);
        EXPECT_DOUBLE_EQ(r.positions()[0], c.first);
        EXPECT_DOUBLE_EQ(r.positions()[1], c.second);
    }
}

TEST(DocRow, FlexSharesTheRest)
{
    auto a = box(), b = box();
    // A flex of 0 keeps the child's own width. The 80 units left are shared 1 to 3, giving 20 and
    // 60, so the last box starts at 20 + 20 = 40.
    Row r({spacer(20, 5), a, b}, {0, 1, 3});
    r.direction(Qt::LeftToRight);
    r.layout(100);
    EXPECT_DOUBLE_EQ(a->size().width(), 20);
    EXPECT_DOUBLE_EQ(b->size().width(), 60);
    EXPECT_DOUBLE_EQ(r.positions()[2], 40);
}

TEST(DocWrap, RunsBreakAtTheWidth)
{
    struct Case { Qt::Orientation axis; double width; double extent; int runs; };
    // Across, 40 + 5 + 40 = 85 fits in 100 and a third item would need 130, so five items make
    // runs of 2, 2 and 1. Down, an extent of 25 holds exactly 10 + 5 + 10; an extent of 0 sets no
    // limit, which leaves one run.
    for (const Case &c : {Case{Qt::Horizontal, 100, 0, 3}, Case{Qt::Horizontal, 1000, 0, 1}, Case{Qt::Vertical, 100, 25, 3},
                          Case{Qt::Vertical, 100, 0, 1}}) {
        std::vector<BlockPtr> items;
        for (int i = 0; i < 5; ++i) items.push_back(spacer(40, 10));
        Wrap w(items, c.axis);
        w.spacing(5).runSpacing(5).maxExtent(c.extent);
        w.layout(c.width);
        EXPECT_EQ(w.runCount(), c.runs) << int(c.axis) << " " << c.width;
    }
    // Right to left: the first item of a run stands at the right edge.
    std::vector<BlockPtr> items{spacer(40, 10), spacer(40, 10)};
    Wrap w(items);
    // No direction was set, so right to left is what a Wrap does by default: 100 − 40 = 60.
    w.layout(100);
    EXPECT_DOUBLE_EQ(w.positions()[0].x(), 60);
}

TEST(DocWrap, SplitsBetweenRunsAndFlowsOverPages)
{
    std::vector<BlockPtr> tiles;
    for (int i = 0; i < 10; ++i) {
        auto b = box();
        b->fixedSize(90, 40);
        tiles.push_back(b);
    }
    auto wrap = std::make_shared<Wrap>(tiles);
    wrap->spacing(10).runSpacing(5);
    wrap->layout(200); // two per run, five runs of 40 with 5 between
    auto parts = wrap->split(200, 100);
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->first->children().size(), 4u); // two runs: 85 high
    ASSERT_TRUE(parts->second);
    EXPECT_EQ(parts->second->children().size(), 6u);
    // split has two different endings: no result at all when the first run does not fit, and a
    // result without a second part when everything fits.
    EXPECT_FALSE(wrap->split(200, 30)); // not even one run fits
    auto all = wrap->split(200, 1000);
    ASSERT_TRUE(all);
    EXPECT_FALSE(all->second);

    Document d;
    // The margins leave 200 by 100, the same space as in the split above, so the five runs fall on
    // the pages as 2, 2 and 1.
    d.flows.push_back(Flow::multiPage(PageTheme{QSizeF(220, 120), QMarginsF(10, 10, 10, 10), {}, {}}, {wrap}));
    EXPECT_EQ(d.layoutPages().size(), 3u); // runs of two, two per page
}

TEST(DocBox, MinAndFixedSizes)
{
    struct Case { double minW, minH, fixW, fixH; bool expand; QSizeF expect; };
    // A zero leaves a setting off. Padding adds 2 on each side, a minimum only raises the padded
    // size, a fixed size replaces it with the padding included, and expand takes the offered width
    // of 200 but keeps the height of 14.
    for (const Case &c : {Case{0, 0, 0, 0, false, {30 + 4, 10 + 4}}, Case{50, 40, 0, 0, false, {50, 40}},
                          Case{0, 0, 20, 8, false, {20, 8}}, Case{0, 0, 0, 0, true, {200, 14}}}) {
        Box b(spacer(30, 10));
        b.padding(QMarginsF(2, 2, 2, 2)).minSize(c.minW, c.minH).fixedSize(c.fixW, c.fixH).expand(c.expand);
        EXPECT_EQ(b.layout(200), c.expect);
    }
}

TEST(DocImage, CoverContainFill)
{
    QRectF src;
    // A 200×100 picture in a 100×100 frame.
    const QRectF frame(0, 0, 100, 100);
    // The result is the place in the frame, and src receives the part of the picture to draw.
    // Contain scales by 0.5 to 100×50 and centres it, leaving 25 above and below.
    EXPECT_EQ(Image::targetRect(QSizeF(200, 100), frame, Fit::contain, &src), QRectF(0, 25, 100, 50));
    EXPECT_EQ(src, QRectF(0, 0, 200, 100));
    // Cover fills the frame by cutting the picture instead: at full height 100 of its 200 units of
    // width fit, so 50 are lost on each side.
    EXPECT_EQ(Image::targetRect(QSizeF(200, 100), frame, Fit::cover, &src), frame);
    EXPECT_EQ(src, QRectF(50, 0, 100, 100));
    EXPECT_EQ(Image::targetRect(QSizeF(200, 100), frame, Fit::fill, &src), frame);
    EXPECT_EQ(src, QRectF(0, 0, 200, 100));
}

TEST(DocImage, CircleClipLeavesCornersEmptyAndOpacityBlends)
{
    auto img = std::make_shared<Image>(solid(10, 10, Qt::red), 40, 40, Fit::fill);
    img->clip(ClipShape::circle);
    QImage out = render(img, 40, 40);
    // The circle has a radius of 20 around (20, 20), and this pixel lies about 26 from that
    // centre, so the white ground must show.
    EXPECT_EQ(out.pixelColor(1, 1), QColor(Qt::white));
    EXPECT_EQ(out.pixelColor(20, 20), QColor(Qt::red));

    auto half = std::make_shared<Image>(solid(10, 10, Qt::black), 40, 40, Fit::fill);
    half->opacity(0.5);
    QImage o2 = render(half, 40, 40);
    // Black at half strength over white gives about 127.5; the tolerance allows for rounding in
    // the blend.
    EXPECT_NEAR(o2.pixelColor(20, 20).red(), 128, 3);
}

TEST(DocImage, MaxHeightKeepsAspect)
{
    Image img(solid(400, 200, Qt::blue), 0, 0, Fit::contain);
    // At the full width of 300 the picture would stand 150 high. The limit of 70 brings the width
    // down with it, to 140.
    img.maxHeight(70);
    EXPECT_EQ(img.layout(300), QSizeF(140, 70));
}

TEST(DocTable, ColumnWidthsFixedFlexContent)
{
    std::vector<TableRow> rows{{{spacer(30, 5), spacer(10, 5), spacer(10, 5)}, {}}};
    // The flex column gets what the other two leave: 200 − 30 − 50 = 120. The padding is set to
    // zero below so that the content column measures exactly its spacer.
    Table t({ColumnWidth::contentWidth(), ColumnWidth::fixedWidth(50), ColumnWidth::flexWidth(1)}, rows);
    t.cellPadding(QMarginsF(0, 0, 0, 0));
    t.layout(200);
    EXPECT_EQ(t.columnWidths(), (std::vector<double>{30, 50, 120}));

    // The shares add up to 19, so at a width of 190 one share is 10 units.
    Table shares({ColumnWidth::flexWidth(2), ColumnWidth::flexWidth(6), ColumnWidth::flexWidth(3), ColumnWidth::flexWidth(8)},
                 {{{spacer(1, 1), spacer(1, 1), spacer(1, 1), spacer(1, 1)}, {}}});
    shares.layout(190);
    EXPECT_EQ(shares.columnWidths(), (std::vector<double>{20, 60, 30, 80}));
}

TEST(DocTable, MinRowHeightAndSplitRepeatsHeader)
{
    Table t({ColumnWidth::fixedWidth(20), ColumnWidth::flexWidth(1)}, numberedRows(10, 5), 1);
    t.cellPadding(QMarginsF(0, 0, 0, 0)).minRowHeight(20);
    t.layout(100);
    for (double h : t.rowHeights()) EXPECT_DOUBLE_EQ(h, 20);
    // 75 units hold the header and two whole rows; rows are never cut.
    auto parts = t.split(100, 75);
    ASSERT_TRUE(parts);
    // split hands back plain blocks, so the parts are cast to reach their rows. The header is
    // counted in both: 3 + 9 rows from a table of 11.
    auto head = std::static_pointer_cast<Table>(parts->first);
    auto tail = std::static_pointer_cast<Table>(parts->second);
    EXPECT_EQ(head->rows().size(), 3u);
    EXPECT_EQ(tail->rows().size(), 9u);
    // This compares pointers, so the repeated header must share the original cell block and not be
    // a copy of it.
    EXPECT_EQ(tail->rows()[0].cells[1], t.rows()[0].cells[1]); // the header again
    // Not even one row fits: no split.
    EXPECT_FALSE(t.split(100, 30));
}

TEST(DocTable, RowFillsPaint)
{
    std::vector<TableRow> rows{{{spacer(10, 10)}, Fill{QColor(Qt::green), {}}}, {{spacer(10, 10)}, {}}};
    auto t = table({ColumnWidth::flexWidth(1)}, rows);
    // Without padding each row is exactly 10 high, which puts y = 5 in the filled row and y = 15
    // in the plain one.
    t->cellPadding(QMarginsF(0, 0, 0, 0));
    QImage img = render(t, 50);
    EXPECT_EQ(img.pixelColor(25, 5), QColor(Qt::green));
    EXPECT_EQ(img.pixelColor(25, 15), QColor(Qt::white));
}

TEST(DocDocument, LongTableFlowsOverPagesWithHeaderRepeatedAndPageNumbers)
{
    Document d;
    PageTheme theme{QSizeF(200, 300), QMarginsF(10, 10, 10, 10), {}, {}};
    auto t = table({ColumnWidth::fixedWidth(20), ColumnWidth::flexWidth(1)}, numberedRows(30, 5), 1);
    t->minRowHeight(20);
    // The footer function keeps a reference to this list, so it must live until layoutPages has
    // run. The checks look at the last entry and search for page 2, and do not demand one call per
    // page.
    std::vector<QString> footers;
    d.flows.push_back(Flow::multiPage(theme, {text(QStringLiteral("title"), plain()), t}, {},
                                      [&footers](int page, int count) {
                                          const QString s = QStringLiteral("صفحه %1 از %2").arg(page).arg(count);
                                          footers.push_back(s);
                                          return text(s, plain());
                                      }));
    // Thirty rows of 20 need 600 units before any heading, while a page offers at most 280 between
    // its margins, so two pages cannot hold them.
    const auto pages = d.layoutPages();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(footers.back(), QStringLiteral("صفحه 3 از 3"));
    EXPECT_TRUE(std::find(footers.begin(), footers.end(), QStringLiteral("صفحه 2 از 3")) != footers.end());
    int dataRows = 0;
    for (const Page &p : pages)
        for (const auto &placed : p.content)
            if (auto tb = std::dynamic_pointer_cast<Table>(placed.block)) {
                EXPECT_EQ(tb->rows()[0].cells[1], t->rows()[0].cells[1]);
                // One row per page is the repeated header; without it the sum shows that no data
                // row was lost or printed twice.
                dataRows += int(tb->rows().size()) - 1;
                EXPECT_LE(placed.at.y() + tb->size().height(), 300 - 10 + 1e-6);
            }
    EXPECT_EQ(dataRows, 30);
}

TEST(DocDocument, PageBreakAndSinglePageHeight)
{
    Document d;
    PageTheme theme{QSizeF(200, 300), QMarginsF(5, 0, 5, 0), {}, {}};
    d.flows.push_back(Flow::multiPage(theme, {spacer(10, 10), pageBreak(), spacer(10, 10)}));
    // A single page takes its height from its content, 123.5 + 100, and not from the theme's 300.
    d.flows.push_back(Flow::onePage(theme, {spacer(10, 123.5), spacer(10, 100)}));
    const auto pages = d.layoutPages();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_DOUBLE_EQ(pages[2].size.height(), 223.5);
}

TEST(DocDocument, PdfPageBoxesAreExact)
{
    QTemporaryDir dir;
    Document d;
    d.flows.push_back(Flow::multiPage(PageTheme{QSizeF(595.2756, 841.8898), QMarginsF(), {}, {}}, {spacer(5, 5)}));
    // The height comes from the content, and so from the font's line height as well, which is why
    // only the width of page 2 is checked below.
    d.flows.push_back(Flow::onePage(PageTheme{QSizeF(226.7717, 0), QMarginsF(5, 0, 5, 0), {}, {}},
                                    {text(QStringLiteral("رسید"), plain()), spacer(10, 300.25)}));
    QString error;
    const QByteArray pdf = d.toPdf(&error);
    ASSERT_FALSE(pdf.isEmpty()) << error.toStdString();
    const QString path = dir.filePath(QStringLiteral("a.pdf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf);
    f.close();
    QProcess info;
    // Given a page range, pdfinfo prints a numbered size line for each page, which the checks rely
    // on; simplified() then collapses the spaces it uses to line up its columns.
    info.start(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("2"), path});
    ASSERT_TRUE(info.waitForFinished(20000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput()).simplified();
    EXPECT_TRUE(out.contains(QStringLiteral("Page 1 size: 595.276 x 841.89"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Page 2 size: 226.772 x"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Pages: 2"))) << out.toStdString();
}

TEST(DocDocument, BackgroundIgnoresMarginsAndForegroundPaintsOver)
{
    Document d;
    PageTheme theme{QSizeF(100, 100), QMarginsF(20, 20, 20, 20),
                    [](int, int) { return BlockPtr(std::make_shared<Image>(solid(4, 4, Qt::yellow), 100, 100, Fit::cover)); },
                    [](int, int) {
                        auto b = box();
                        b->fixedSize(10, 10).fill(Qt::blue);
                        auto corner = box(b);
                        corner->align(Qt::AlignLeft | Qt::AlignTop);
                        return BlockPtr(corner);
                    }};
    d.flows.push_back(Flow::multiPage(theme, {spacer(1, 1)}));
    const QList<QImage> imgs = d.toImages();
    ASSERT_EQ(imgs.size(), 1);
    // Both points lie inside the margin. The background covers the corner too, so blue at (5, 5)
    // shows that the foreground is painted after it.
    EXPECT_EQ(imgs[0].pixelColor(2, 50), QColor(Qt::yellow));
    EXPECT_EQ(imgs[0].pixelColor(5, 5), QColor(Qt::blue));
}

TEST(DocBarcode, Code128DecodesAndBadDataFailsOnlyItsBlock)
{
    auto code = std::make_shared<Barcode>(QStringLiteral("VR-12345"), 240, 60, plain(9));
    ASSERT_TRUE(code->ok()) << code->error().toStdString();
    auto framed = box(code);
    // Code 128 needs an empty zone on both sides of its bars to be read, and the padding provides
    // it.
    framed->padding(QMarginsF(20, 10, 20, 10));
    QImage img = render(framed, 400).convertToFormat(QImage::Format_Grayscale8);
    // The view only points at the pixels of img, which must therefore stay alive and unchanged
    // until ReadBarcode returns. The row stride is passed because QImage may pad its rows.
    ZXing::ImageView view(img.constBits(), img.width(), img.height(), ZXing::ImageFormat::Lum, int(img.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Code128);
    const auto result = ZXing::ReadBarcode(view, hints);
    ASSERT_TRUE(result.isValid());
    EXPECT_EQ(QString::fromStdString(result.text()), QStringLiteral("VR-12345"));

    auto bad = std::make_shared<Barcode>(QString(), 100, 40, plain(9));
    EXPECT_FALSE(bad->ok());
    // A barcode in error shares the page with a text, and the document must still produce a PDF.
    Document d;
    d.flows.push_back(Flow::onePage(PageTheme{QSizeF(200, 0), QMarginsF(), {}, {}}, {bad, text(QStringLiteral("after"), plain())}));
    EXPECT_FALSE(d.toPdf().isEmpty());
}
