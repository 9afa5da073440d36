// The frame shared by the ware-list templates: colours, names, picture paths, price texts,
// page set-up, writing and failures.
#include "ware_list_fixture.h"

#include <QRegularExpression>
#include <unistd.h>

#include "common/pdf_grok/ware_list/simple_pdf_api.h"
#include "common/pdf_grok/ware_list/ware_list_colors.h"

using namespace WareListColors;

// The header text turns from white to black as the fill gets lighter. By the usual sRGB formula
// the blue has a luminance of about 0.29 and the orange about 0.39, so the switch lies between
// them.
TEST(WareListColors, LuminanceAndHeaderText)
{
    struct Case { std::int64_t argb; QColor text; } cases[] = {
        {0xFF000000, Qt::white}, {0xFF2196F3, Qt::white}, {0xFFFFFFFF, Qt::black}, {0xFFED921B, Qt::black},
    };
    for (const auto &c : cases)
        EXPECT_EQ(headerTextColor(fromArgb(c.argb)), c.text) << std::hex << c.argb;
    // Black is exact, as each term of the sum is zero; white adds up three weighted channels and
    // is compared with a tolerance.
    EXPECT_DOUBLE_EQ(relativeLuminance(Qt::black), 0.0);
    EXPECT_NEAR(relativeLuminance(Qt::white), 1.0, 1e-9);
}

TEST(WareListColors, ArgbAndHslRoundTrip)
{
    // Alpha is the top byte: 0x80 is 128, and the next three bytes are red, green and blue.
    EXPECT_EQ(fromArgb(std::int64_t(0x80FF0000)), QColor(255, 0, 0, 128));
    EXPECT_EQ(toArgb(QColor(255, 0, 0, 128)), 0x80FF0000);
    // Hue is in degrees, the other two run from 0 to 1. For the last colour, lightness is (243 +
    // 33) / 2 / 255 = 0.541 and hue is 240 - 60 × 117 / 210 = 206.57. Grey has no hue and is given
    // 0.
    struct Case { QColor rgb; double h, s, l; } cases[] = {
        {QColor(255, 0, 0), 0, 1, 0.5}, {QColor(0, 255, 0), 120, 1, 0.5}, {QColor(0, 0, 255), 240, 1, 0.5},
        {QColor(128, 128, 128), 0, 0, 128 / 255.0}, {QColor(0x21, 0x96, 0xF3), 206.57, 0.897, 0.541},
    };
    for (const auto &c : cases) {
        const Hsl h = toHsl(c.rgb);
        EXPECT_NEAR(h.h, c.h, 0.01);
        EXPECT_NEAR(h.s, c.s, 0.001);
        EXPECT_NEAR(h.l, c.l, 0.001);
        // The way back must hit the same 8-bit channels exactly, not merely come near.
        EXPECT_EQ(fromHsl(h), c.rgb);
    }
    // CSS Color 3: hsl(60, 100%, 25%) is rgb(128, 128, 0) with channels round(f × 255).
    EXPECT_EQ(fromHsl({60, 1, 0.25}), QColor(128, 128, 0));
}

TEST(WareListNames, SafeFileNames)
{
    // Slashes, backslashes, colons and line breaks turn into hyphens and leading dots are dropped.
    // When nothing but dots or blanks was typed, the fallback stands in.
    struct Case { QString in, out; } cases[] = {
        {"menu", "menu"}, {"a/b", "a-b"}, {"a\\b:c", "a-b-c"}, {"..hidden", "hidden"},
        {QStringLiteral("منو\n۱"), QStringLiteral("منو-۱")}, {"", "fallback"}, {"...", "fallback"}, {"  ", "fallback"},
    };
    for (const auto &c : cases) EXPECT_EQ(PdfBase::safeFileName(c.in, "fallback"), c.out) << c.in.toStdString();
}

// The names follow no single pattern ("catalog_fullpage_list.pdf", "images_only_gallery.pdf"), and
// an unknown key gets the name of the simple list.
TEST(WareListNames, DefaultFileNames)
{
    struct Case { const char *key, *name; } cases[] = {
        {"custom", "custom_ware_list.pdf"}, {"catalog", "catalog_ware_list.pdf"}, {"catalog3", "catalog3_ware_list.pdf"},
        {"catalogFullPage", "catalog_fullpage_list.pdf"}, {"imagesOnly", "images_only_gallery.pdf"},
        {"ticket", "ticket_ware_list.pdf"}, {"modernCustom", "modern_custom_ware_list.pdf"},
        {"catalog2", "catalog2_ware_list.pdf"}, {"simple", "simple_ware_list.pdf"}, {"nonsense", "simple_ware_list.pdf"},
    };
    for (const auto &c : cases) EXPECT_EQ(WareListExport::defaultFileName(c.key), QString(c.name)) << c.key;
}

using WareListFrame = WareListFixture;

// A bare name is looked for in the image folder, while a full path in Windows or Unix form stays
// as it is on either system. None of these files exist: the path is worked out without asking the
// disk.
TEST_F(WareListFrame, ImagePaths)
{
    PdfBase base(ctx, {});
    EXPECT_FALSE(base.getImagePath(std::nullopt));
    EXPECT_FALSE(base.getImagePath(QString()));
    EXPECT_EQ(*base.getImagePath(QStringLiteral("a.png")), ctx.imageFolder + "/a.png");
    EXPECT_EQ(*base.getImagePath(QStringLiteral("C:\\pics\\a.png")), QStringLiteral("C:\\pics\\a.png"));
    EXPECT_EQ(*base.getImagePath(QStringLiteral("/srv/a.png")), QStringLiteral("/srv/a.png"));
}

TEST_F(WareListFrame, PriceTexts)
{
    ctx.shop.useAlternativeCurrency = true;
    ctx.alternativeCurrency = QStringLiteral("ریال");
    // The map has to be set before the insert below can reach into it.
    ctx.shop.currencyRates = OrderedMap<QString, double>();
    ctx.shop.currencyRates->insert(QStringLiteral("ریال"), 10);
    ctx.settings.showAlternativeCurrency = true;
    // The rate multiplies the price: 1000 at a rate of 10 is 10,000. The fifth case turns the
    // shop's own flag off, and then the mode no longer counts.
    struct Case { QString mode; bool shopFlag; double rate; QString text; } cases[] = {
        {"alongside", true, 10, QStringLiteral("۱,۰۰۰ تومان\n۱۰,۰۰۰ ریال")},
        {"secondaryFirst", true, 10, QStringLiteral("۱۰,۰۰۰ ریال\n۱,۰۰۰ تومان")},
        {"replace", true, 10, QStringLiteral("۱۰,۰۰۰ ریال")},
        {"primaryOnly", true, 10, QStringLiteral("۱,۰۰۰ تومان")},
        {"secondaryFirst", false, 10, QStringLiteral("۱,۰۰۰ تومان")},
        // Without a positive rate the same number under another currency would be a wrong price.
        {"alongside", true, 0, QStringLiteral("۱,۰۰۰ تومان")},
        {"replace", true, -2, QStringLiteral("۱,۰۰۰ تومان")},
    };
    for (const auto &c : cases) {
        ctx.settings.alternativeCurrencyMode = c.mode;
        ctx.shop.useAlternativeCurrency = c.shopFlag;
        // Replaces the rate under the same key, so each case works with its own rate alone.
        ctx.shop.currencyRates->insert(QStringLiteral("ریال"), c.rate);
        PdfBase base(ctx, {});
        EXPECT_EQ(base.priceText(1000), c.text) << c.mode.toStdString() << " " << c.rate;
    }
}

// A discounted price shows as three texts: the old price without a currency, the percentage, and
// the reduced price with the currency.
TEST_F(WareListFrame, PriceChipWithDiscount)
{
    Ware w = ware(QStringLiteral("لاته"), 80000);
    w.discount = 12.5;
    PdfBase base(ctx, {});
    const QStringList texts = textsOf(base.priceHolder(w));
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[0], QStringLiteral("۸۰,۰۰۰"));
    EXPECT_EQ(texts[1], QStringLiteral("۱۲.۵ %"));
    EXPECT_EQ(texts[2], QStringLiteral("۷۰,۰۰۰ تومان")); // 87.5 % of the price
    // With a discount of zero the chip falls back to a single text, the full price with its
    // currency.
    w.discount = 0;
    EXPECT_EQ(textsOf(base.priceHolder(w)), QStringList{QStringLiteral("۸۰,۰۰۰ تومان")});
    // A price of 0 draws no text at all, not even the label given with it.
    EXPECT_TRUE(textsOf(base.priceHolder2(QStringLiteral("قیمت"), 0)).isEmpty());
}

TEST_F(WareListFrame, PageSizes)
{
    // Sizes are in points, with width and height as the page lies: A5 landscape is 595.276 wide
    // because its long side lies across.
    struct Case { const char *size, *orientation; double w, h; } cases[] = {
        {"A5", "landscape", 595.276, 419.528}, {"A3", "portrait", 841.89, 1190.55}, {"A4", "portrait", 595.276, 841.89},
    };
    for (const auto &c : cases) {
        ctx.settings.pageSize = QString(c.size);
        ctx.settings.pageOrientation = QString(c.orientation);
        // Each size gets its own file name, so no case reads the file of another.
        ctx.settings.fileName = QString(c.size);
        const WareListOutcome out = WareListExport::generatePdf(ctx, {ware(QStringLiteral("چای"), 1000)});
        ASSERT_TRUE(out.ok) << out.error.toStdString();
        // The size is read by a program other than the one that wrote the file. If pdfinfo gives
        // nothing, the pattern does not match and the test stops below.
        const QString info = run("pdfinfo", {out.filePath});
        const QRegularExpression re("Page size:\\s+([0-9.]+) x ([0-9.]+) pts");
        const auto m = re.match(info);
        ASSERT_TRUE(m.hasMatch()) << info.toStdString();
        EXPECT_NEAR(m.captured(1).toDouble(), c.w, 0.5) << c.size;
        EXPECT_NEAR(m.captured(2).toDouble(), c.h, 0.5) << c.size;
    }
}

TEST_F(WareListFrame, FileNamesAndFonts)
{
    ctx.settings.printType = QStringLiteral("simple");
    ctx.settings.fileName = QStringLiteral("menu");
    WareListOutcome out = WareListExport::generatePdf(ctx, {ware(QStringLiteral("چای"), 1000)});
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.filePath, QDir(ctx.outputFolder).filePath("menu.pdf"));
    EXPECT_TRUE(run("pdffonts", {out.filePath}).contains("yes")); // embedded
    // The leading dots go and the slash turns into a hyphen, so "../escape" becomes "-escape" and
    // the file stays in the output folder.
    ctx.settings.fileName = QStringLiteral("../escape");
    out = WareListExport::generatePdf(ctx, {ware(QStringLiteral("چای"), 1000)});
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.filePath, QDir(ctx.outputFolder).filePath("-escape.pdf"));
    // An empty name counts as none typed: the print type then names the file.
    ctx.settings.fileName = QString();
    out = WareListExport::generatePdf(ctx, {ware(QStringLiteral("چای"), 1000)});
    EXPECT_EQ(QFileInfo(out.filePath).fileName(), QStringLiteral("simple_ware_list.pdf"));
}

TEST_F(WareListFrame, BrokenCustomFontFallsBack)
{
    // A custom font file that is no font: the document is still made, with a warning.
    const QString fonts = QDir::home().filePath("Documents/custom_fonts");
    // Custom fonts are looked up in the user's home folder, outside the temporary tree, so this
    // test has to clean up after itself.
    QDir().mkpath(fonts);
    const QString bad = QDir(fonts).filePath("vr_broken_test_font.ttf");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a font");
    f.close();
    // The setting holds the file's name without its ".ttf" ending.
    ctx.settings.pdfFont = QStringLiteral("vr_broken_test_font");
    const WareListOutcome out = WareListExport::generatePdf(ctx, {ware(QStringLiteral("چای"), 1000)});
    // Removed before the first check on the result: an ASSERT that fails leaves the function at
    // once and would leave the file in the home folder.
    QFile::remove(bad);
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_TRUE(run("pdffonts", {out.filePath}).contains("yes"));
    // The run succeeds with an embedded font all the same; the warning is the sign that it is not
    // the chosen one.
    EXPECT_FALSE(out.warnings.isEmpty());
}

TEST_F(WareListFrame, UnwritableFolderKeepsEarlierFile)
{
    ctx.settings.printType = QStringLiteral("simple");
    WareListOutcome out = WareListExport::generatePdf(ctx, {ware(QStringLiteral("چای"), 1000)});
    ASSERT_TRUE(out.ok);
    QFile f(out.filePath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The bytes of the good file, held for comparison after the export that has to fail.
    const QByteArray before = f.readAll();
    f.close();
    // A folder that cannot be written: read-only, or (for root, who writes anywhere) one
    // that cannot exist because a file stands in its path.
    const QString good = ctx.outputFolder;
    QFile::setPermissions(good, QFile::ReadOwner | QFile::ExeOwner);
    if (getuid() == 0) {
        QFile blocker(dir.filePath("blocker"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A plain file named "blocker" stands where a folder would be needed, so not even root can
        // make "blocker/out".
        ctx.outputFolder = dir.filePath("blocker/out");
    }
    // Another ware and price than before, so if this export did overwrite the file, its bytes
    // would differ.
    out = WareListExport::generatePdf(ctx, {ware(QStringLiteral("قهوه"), 2000)});
    // Write access comes back before the checks, so a check that ends the test early still leaves
    // a folder that can be deleted with the temporary tree.
    QFile::setPermissions(good, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The good folder is put back so that the file looked for below is the earlier one, also when
    // the blocked path was used.
    ctx.outputFolder = good;
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.failureTitle, QStringLiteral("خطا در ساخت پی دی افی"));
    EXPECT_FALSE(out.error.isEmpty());
    QFile again(QDir(ctx.outputFolder).filePath("simple_ware_list.pdf"));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), before);
}

// The footer and the page numbers are switched separately. Numbers alone give the one text "page 2
// of 3" in Persian digits; with both off there is no footer builder.
TEST_F(WareListFrame, FooterAndPageNumbers)
{
    ctx.settings.showFooter = false;
    ctx.settings.showPageNumbers = true;
    PdfBase base(ctx, {});
    EXPECT_EQ(textsOf(base.buildFooter(2, 3)), QStringList{QStringLiteral("صفحه ۲ از ۳")});
    ctx.settings.showPageNumbers = false;
    PdfBase none(ctx, {});
    // The builder itself is empty here, so the page can do without a footer instead of drawing a
    // blank one.
    EXPECT_FALSE(none.footerBuilder(true));
    ctx.settings.showFooter = true;
    PdfBase full(ctx, {});
    const QStringList t = textsOf(full.buildFooter(1, 1));
    EXPECT_TRUE(t.contains(QStringLiteral("آدرس:")));
    // Both phone numbers stand in one text with a hyphen between them. The list is searched for
    // whole entries, so this exact joined form must be there.
    EXPECT_TRUE(t.contains(ctx.shop.phoneNumber + " - " + ctx.shop.phoneNumber2));
}

// Two dates with different labels are at play: one goes with the shop's logo row, the other is a
// line of its own under showCurrentDate. The two halves of the test show one without the other.
TEST_F(WareListFrame, TitleBlock)
{
    ctx.settings.showHeader = false;
    ctx.settings.headerImagePath = picture("banner.png", Qt::red, QSize(800, 200));
    PdfBase base(ctx, {});
    QStringList t = textsOf(base.buildTitle());
    // The shop's name carries a leading space in this block, and contains compares whole entries,
    // so the space belongs to the text looked for.
    EXPECT_FALSE(t.contains(" " + ctx.shop.shopName)); // no logo row
    EXPECT_TRUE(t.contains(QStringLiteral("تاریخ:")));
    EXPECT_TRUE(t.contains(QStringLiteral("۱۴۰۳/۰۱/۰۹")));
    ctx.settings.showHeader = true;
    ctx.settings.showCurrentDate = false;
    PdfBase shown(ctx, {});
    t = textsOf(shown.buildTitle());
    EXPECT_TRUE(t.contains(" " + ctx.shop.shopName));
    EXPECT_TRUE(t.contains(QStringLiteral("تاریخ روز:")));
    // With showCurrentDate off its own line is gone, while the date in the logo row stays.
    EXPECT_FALSE(t.contains(QStringLiteral("تاریخ:")));
}

// The pill is drawn only while the groups are separated. With separation off the header gives no
// text, whatever the category.
TEST_F(WareListFrame, CategoryPill)
{
    ctx.settings.separateGroups = false;
    PdfBase off(ctx, {});
    EXPECT_TRUE(textsOf(off.categoryHeader("A")).isEmpty());
    ctx.settings.separateGroups = true;
    PdfBase on(ctx, {});
    EXPECT_EQ(textsOf(on.categoryHeader("A")), QStringList{"A"});
    // Wares of no category get a named pill, not an empty black one.
    EXPECT_EQ(textsOf(on.categoryHeader("")), QStringList{PdfBase::uncategorisedTitle()});
    // A name made of blanks is treated like an empty one.
    EXPECT_EQ(textsOf(on.categoryHeader("  ")), QStringList{PdfBase::uncategorisedTitle()});
}

// Without wares there are no groups to lay out, yet the export must still succeed and hold one
// page.
TEST_F(WareListFrame, EmptyGroupedListStillHasAPage)
{
    ctx.settings.printType = QStringLiteral("custom");
    ctx.settings.separateGroups = true;
    const WareListOutcome out = WareListExport::generatePdf(ctx, {});
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_EQ(pageCount(out.filePath), 1);
}

TEST_F(WareListFrame, ImageCoverComesFirst)
{
    ctx.settings.printType = QStringLiteral("simple");
    ctx.settings.coverPagePath = picture("cover.png", Qt::darkRed, QSize(400, 600));
    const WareListOutcome out = WareListExport::generatePdf(ctx, {ware(QStringLiteral("چای"), 1000)});
    ASSERT_TRUE(out.ok);
    // One page for the cover and one for the single ware.
    EXPECT_EQ(pageCount(out.filePath), 2);
    // A coarse picture will do, since only the pixel at the centre is read, and the cover has a
    // single colour.
    const QImage first = render(out.filePath, 0, 30);
    EXPECT_EQ(first.pixelColor(first.width() / 2, first.height() / 2).rgb(), QColor(Qt::darkRed).rgb());
}
