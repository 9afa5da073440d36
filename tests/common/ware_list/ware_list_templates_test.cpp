// The ware-list templates: texts and order on the element tree, real PDFs rendered.
#include "ware_list_fixture.h"

#include "common/pdf_grok/ware_list/custom_pdf_api.h"
#include "common/pdf_grok/ware_list/simple_pdf_api.h"

using WareListTemplates = WareListFixture;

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
    EXPECT_EQ(t.indexOf("a2"), 2);
    // A ware with a discount prints the reduced price only.
    Ware d = ware("d", 1000, "A");
    d.discount = 10;
    SimplePdfApi disc(ctx, {d});
    EXPECT_EQ(textsOf(disc.simpleList()), (QStringList{"d", QStringLiteral("۹۰۰ تومان")}));
}

TEST_F(WareListTemplates, SimpleListFlowsOverPages)
{
    QList<Ware> list;
    for (int i = 0; i < 120; ++i) list << ware(QStringLiteral("کالا %1").arg(i), 1000 * i, i < 60 ? "A" : "B");
    ctx.settings.printType = QStringLiteral("simple");
    const WareListOutcome out = WareListExport::generatePdf(ctx, list);
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_GT(pageCount(out.filePath), 2);
}

TEST_F(WareListTemplates, TableColumnsAndOrder)
{
    ctx.settings.showMap.insert("serial", true);
    ctx.settings.showMap.insert("des", true);
    Ware w = ware(QStringLiteral("چای 2"), 1000);
    w.description = QStringLiteral("داغ");
    CustomPdfApi api(ctx, {w});
    EXPECT_EQ(api.headers(), (QStringList{"#", QStringLiteral("نام محصول"), QStringLiteral("سریال"),
                                          QStringLiteral("قیمت فروش اصلی"), QStringLiteral("توضیحات")}));
    EXPECT_EQ(api.rowData({0}).first(), (QStringList{QStringLiteral("۱"), QStringLiteral("چای ۲"), QString(),
                                                     QStringLiteral("۱,۰۰۰ تومان"), QStringLiteral("داغ")}));
    // A key missing from the map counts as off, never a failed build.
    ctx.settings.showMap = OrderedMap<QString, bool>();
    ctx.settings.showMap.insert("sale", true);
    CustomPdfApi sparse(ctx, {w});
    EXPECT_EQ(sparse.headers().size(), 3);
    ctx.settings.showMap.insert("rowNumber", false);
    CustomPdfApi noNumber(ctx, {w});
    EXPECT_EQ(noNumber.headers(), (QStringList{QStringLiteral("نام محصول"), QStringLiteral("قیمت فروش اصلی")}));
}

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

TEST_F(WareListTemplates, TableRowNumbersRunAcrossGroups)
{
    CustomPdfApi api(ctx, {ware("A", 1, "1"), ware("B", 1, "2"), ware("C", 1, "1")});
    const auto rows = api.rowData({0, 2});
    EXPECT_EQ(rows[0][0], QStringLiteral("۱"));
    EXPECT_EQ(rows[1][0], QStringLiteral("۳"));
}

TEST_F(WareListTemplates, TableHeaderColoursAndRowHeights)
{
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
        table->layout(500);
        for (double h : table->rowHeights()) EXPECT_GE(h, c.twoLines ? 37 : 25);
        auto head = std::dynamic_pointer_cast<doc::Text>(table->rows().front().cells.front());
        EXPECT_EQ(head->style().color, c.headText);
    }
}

TEST_F(WareListTemplates, TableRepeatsHeaderOnNextPage)
{
    QList<Ware> list;
    for (int i = 0; i < 60; ++i) list << ware(QStringLiteral("کالا %1").arg(i), 1000);
    ctx.settings.separateGroups = false;
    ctx.settings.tableBorderColor = 0xFF2196F3;
    ctx.settings.showHeader = false;
    ctx.settings.showFooter = false;
    const WareListOutcome out = WareListExport::generatePdf(ctx, list);
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    ASSERT_GE(pageCount(out.filePath), 2);
    // The header row's blue fill stands at the top of the second page too.
    const QImage page2 = render(out.filePath, 1, 72);
    bool blue = false;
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
            ctx.settings.fileName = QStringLiteral("%1_%2").arg(key, dir);
            const WareListOutcome out = WareListExport::generatePdf(ctx, twelveWares());
            ASSERT_TRUE(out.ok) << key << " " << out.error.toStdString();
            EXPECT_TRUE(out.warnings.isEmpty()) << key << " " << out.warnings.join(", ").toStdString();
            EXPECT_GE(pageCount(out.filePath), 1) << key;
            EXPECT_TRUE(run("pdffonts", {out.filePath}).contains("yes")) << key;
            if (!keep.isEmpty()) {
                QDir().mkpath(keep);
                QFile::remove(QDir(keep).filePath(QFileInfo(out.filePath).fileName()));
                QFile::copy(out.filePath, QDir(keep).filePath(QFileInfo(out.filePath).fileName()));
            }
        }
    }
}
