// Font keys and files, and writing documents to disk.
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QRawFont>
#include <QTextLayout>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/pdf/doc_document.h"
#include "common/pdf/font_service.h"
#include "common/pdf/pdf_api.h"
#include "services/address.h"

namespace {

// Points the program's base folder at a temporary directory of the test's own, so fonts and saved
// files never touch the user's documents. That setting outlives a test object, so TearDown has to
// take it back before the next test.
class FontFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Address::setBaseFolders(Address::BaseFolders{dir.filePath(QStringLiteral("documents")), std::nullopt});
        QDir().mkpath(dir.filePath(QStringLiteral("documents")));
    }
    void TearDown() override { Address::setBaseFolders(std::nullopt); }

    // SetUp makes only the documents folder, not this one, so a test can see whether the font
    // service makes it.
    QString fontsDir() const { return dir.filePath(QStringLiteral("documents/custom_fonts")); }
    // The default content is no font, which is enough where only names matter. A failed ASSERT
    // here leaves this helper but not the test that called it. The file is closed, and so written
    // out, when f goes out of scope.
    void addFile(const QString &name, const QByteArray &bytes = "x")
    {
        QDir().mkpath(fontsDir());
        QFile f(fontsDir() + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(FontFilesTest, BuiltInKeysNeedNoDisk)
{
    EXPECT_EQ(FontService::getFontPath(QStringLiteral("mitra")), QStringLiteral("assets/fonts/mitra.ttf"));
    EXPECT_EQ(FontService::getFontPath(QStringLiteral("sahel-Bold")), QStringLiteral("assets/fonts/sahel-Bold.ttf"));
    // Keys are matched by exact case: this one differs from the key above only in its b.
    EXPECT_EQ(FontService::getFontPath(QStringLiteral("sahel-bold")), std::nullopt);
    EXPECT_EQ(FontService::builtInKeys().size(), 13);
}

TEST_F(FontFilesTest, EmptyFolderGivesTheBuiltInKeysAndIsMade)
{
    EXPECT_EQ(FontService::getAllFonts(), FontService::builtInKeys());
    // The folder exists only because getAllFonts was called first, so the order of these two
    // checks matters.
    EXPECT_TRUE(QDir(fontsDir()).exists());
}

TEST_F(FontFilesTest, CustomFontsByExactName)
{
    // Two of these six files count as custom fonts. An upper-case extension, another extension, a
    // leading dot and a double dot each rule a file out, while a name that is also built in does
    // not.
    addFile(QStringLiteral("MyFont.ttf"));
    addFile(QStringLiteral("Caps.TTF"));
    addFile(QStringLiteral("other.otf"));
    addFile(QStringLiteral(".hidden.ttf"));
    addFile(QStringLiteral("a..b.ttf"));
    addFile(QStringLiteral("mitra.ttf"));
    QStringList custom = FontService::getCustomFonts();
    // Sorted so that the check does not depend on the order of the folder listing; capitals come
    // before small letters.
    custom.sort();
    EXPECT_EQ(custom, (QStringList{QStringLiteral("MyFont"), QStringLiteral("mitra")}));
    EXPECT_TRUE(FontService::isCustomFont(QStringLiteral("MyFont")));
    EXPECT_FALSE(FontService::isCustomFont(QStringLiteral("myfont")));
    EXPECT_EQ(FontService::getFontPath(QStringLiteral("MyFont")), fontsDir() + QStringLiteral("/MyFont.ttf"));
    EXPECT_EQ(FontService::getFontPath(QStringLiteral("myfont")), std::nullopt);
    // A built-in name listed twice resolves to the packaged file.
    EXPECT_EQ(FontService::getAllFonts().count(QStringLiteral("mitra")), 2);
    EXPECT_EQ(FontService::getFontPath(QStringLiteral("mitra")), QStringLiteral("assets/fonts/mitra.ttf"));
}

TEST_F(FontFilesTest, KeysThatLeaveTheFolderAreNoCustomFonts)
{
    // This file really exists one level above the fonts folder. Without it the key "../evil" would
    // give no path simply for want of a file, and the test would prove nothing.
    QFile outside(dir.filePath(QStringLiteral("documents/evil.ttf")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("x");
    outside.close();
    for (const char *key : {"../evil", "..\\evil", "/etc/passwd", ".hidden", "a/b", ""})
        EXPECT_EQ(FontService::getFontPath(QString::fromUtf8(key)), std::nullopt) << key;
}

TEST_F(FontFilesTest, LoadingFallsBackToThePackagedFont)
{
    // The family of the packaged mitra font is kept as the yardstick: both failing keys below must
    // give the same one.
    const QString mitra = DocumentFonts::loadFamily(QStringLiteral("mitra"));
    EXPECT_FALSE(mitra.isEmpty());
    // A custom key whose file is not a font, and a key with no file at all, fall back.
    addFile(QStringLiteral("Broken.ttf"), "not a font");
    EXPECT_EQ(DocumentFonts::loadFamily(QStringLiteral("Broken")), mitra);
    EXPECT_EQ(DocumentFonts::loadFamily(QStringLiteral("nothing-here")), mitra);
    // A real custom font is loaded from its file.
    ASSERT_TRUE(FontService::readFontBytes(QStringLiteral("assets/fonts/arial.ttf")).size() > 1000);
    // The packaged font is stored under a new key, and the family expected below comes from the
    // data inside the font, not from the file's name.
    addFile(QStringLiteral("Mine.ttf"), FontService::readFontBytes(QStringLiteral("assets/fonts/arial.ttf")));
    EXPECT_EQ(DocumentFonts::loadFamily(QStringLiteral("Mine")), QStringLiteral("Liberation Sans"));
    // Every packaged key and fallback face exists.
    for (const QString &k : FontService::builtInKeys() + QStringList{"ariali", "arialbi", "tahoma", "tahomabd", "vazir", "vazir-bold"})
        EXPECT_GT(FontService::readFontBytes(QStringLiteral("assets/fonts/") + k + QStringLiteral(".ttf")).size(), 1000) << k.toStdString();
}

TEST_F(FontFilesTest, SavingReplacesWholeFilesOrKeepsTheOldOne)
{
    const QString path = PdfApi::saveUni8File(QStringLiteral("cache pdf.pdf"), "first");
    EXPECT_EQ(path, dir.filePath(QStringLiteral("documents/cache pdf.pdf")));
    // The second save must land on the same path, since the file is read back through the path
    // that the first one returned.
    PdfApi::saveUni8File(QStringLiteral("cache pdf.pdf"), "second");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("second"));
    // A path that cannot be written (its folder is a file) fails and writes nothing.
    EXPECT_THROW(PdfApi::writeFile(path + QStringLiteral("/inside.pdf"), "x"), std::runtime_error);

    // The save dialog: a chosen path gets the bytes, a cancel writes nothing.
    const QString target = dir.filePath(QStringLiteral("export.pdf"));
    QString askedTitle, askedName;
    // The lambda plays the save dialog. It answers with a name other than the suggested one, so
    // the check on target shows that the chosen path wins over the suggestion.
    auto url = PdfExportTools::shareOrSave("pdf", QStringLiteral("a-1.pdf"), [&](const QString &t, const QString &n) {
        askedTitle = t;
        askedName = n;
        return std::optional<QString>(target);
    });
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->startsWith(QStringLiteral("file://")));
    EXPECT_EQ(askedTitle, QStringLiteral("انتخاب مسیر ذخیره PDF"));
    EXPECT_EQ(askedName, QStringLiteral("a-1.pdf"));
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_EQ(PdfExportTools::shareOrSave("pdf", QStringLiteral("b.pdf"), [](const QString &, const QString &) {
                  return std::optional<QString>();
              }),
              std::nullopt);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("b.pdf"))));
}

namespace {

// The dark pixels of a picture, cut to the smallest rectangle that holds them.
QImage inkOf(const QImage &picture)
{
    // Cutting to the ink lets pictures be compared although their glyphs stand in different
    // places. Pixels of grey 128 or lighter, such as the faint edge of a smoothed outline, do not
    // count as ink.
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    QRect box;
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            if (qGray(grey.pixel(x, y)) < 128)
                box = box.united(QRect(x, y, 1, 1));
    // A null picture means that no dark pixel was found, so callers have to test for it.
    return box.isEmpty() ? QImage() : grey.copy(box);
}

// How much of two ink pictures of one size covers the same pixels (intersection over union).
double overlap(const QImage &a, const QImage &b)
{
    // Only the area common to both pictures is compared, so ink beyond the smaller one goes
    // unnoticed; the caller checks widths and heights as well. With 90 shared pixels out of 100
    // inked in either, the result is 0.9.
    int both = 0, either = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const bool inA = qGray(a.pixel(x, y)) < 128, inB = qGray(b.pixel(x, y)) < 128;
            both += inA && inB;
            either += inA || inB;
        }
    return either ? double(both) / either : 0;
}

const QString persianDigits = QStringLiteral("۰۱۲۳۴۵۶۷۸۹");

} // namespace

// Every document font draws a Persian digit on a Persian line with the font's own glyph
// for that digit, never a regional variant of another language (the Urdu ۴ and ۷, the
// Arabic ٦).
TEST_F(FontFilesTest, PersianDigitsAreDrawnWithTheirOwnGlyphs)
{
    for (const QString &key : FontService::builtInKeys()) {
        QFont font(DocumentFonts::loadFamily(key));
        font.setPixelSize(100);
        const QRawFont raw = QRawFont::fromFont(font);
        // This looks each character up in the font without any shaping, which gives the plain
        // glyphs to compare with. An index of 0 means the font has no glyph for that character.
        const QList<quint32> own = raw.glyphIndexesForString(persianDigits);
        if (own.contains(0u))
            continue; // a Latin face: the digits come from the fallback face
        // The Persian word puts the digits in the context where shaping could swap in other forms.
        // It takes four characters with its space, which is why the glyph runs below are read from
        // position 4.
        QTextLayout layout(QStringLiteral("عدد ") + persianDigits, font);
        QTextOption option;
        option.setTextDirection(Qt::RightToLeft);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        // The width is far more than the text needs, so all ten digits stay on this one line.
        line.setLineWidth(10000);
        layout.endLayout();
        QList<quint32> drawn;
        for (const QGlyphRun &run : line.glyphRuns(4, int(persianDigits.size())))
            drawn += run.glyphIndexes();
        // Digits run left to right even in a right-to-left line, so the drawn glyphs come in the
        // order of the string.
        EXPECT_EQ(drawn, own) << key.toStdString();
    }
}

// The ۴, ۶ and ۷ of a PDF, rendered at 600 dots per inch, have the outlines of the font's
// own glyphs for them.
TEST_F(FontFilesTest, ThePdfDrawsTheFontsOwnDigitOutlines)
{
    const QString family = DocumentFonts::loadFamily(QStringLiteral("mitra"));
    for (const QString &digit : {QStringLiteral("۴"), QStringLiteral("۶"), QStringLiteral("۷")}) {
        doc::TextStyle style;
        style.families = {family};
        style.size = 40;
        doc::Document document;
        doc::PageTheme theme{QSizeF(120, 120), QMarginsF(20, 20, 20, 20), {}, {}};
        document.flows.push_back(doc::Flow::onePage(theme, {doc::text(digit, style)}));
        // Each digit reuses this name; opening for writing empties the old file first.
        const QString path = dir.filePath(QStringLiteral("seven.pdf"));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(document.toPdf());
        out.close();
        QProcess render;
        // With -singlefile pdftoppm adds no page number, so the picture is exactly seven.png.
        render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("600"), QStringLiteral("-png"),
                                                  QStringLiteral("-singlefile"), path, dir.filePath(QStringLiteral("seven"))});
        ASSERT_TRUE(render.waitForFinished(60000));
        const QImage page(dir.filePath(QStringLiteral("seven.png")));
        ASSERT_FALSE(page.isNull());
        const QImage drawn = inkOf(page);

        QFont font(family);
        // The PDF text is 40 points high and a point is 1/72 inch, so at 600 dots per inch the
        // glyph needs 40 × 600 / 72 = 333 pixels.
        font.setPixelSize(qRound(40 * 600 / 72.0));
        const QRawFont raw = QRawFont::fromFont(font);
        QImage own(page.width(), page.height(), QImage::Format_RGB32);
        own.fill(Qt::white);
        QPainter p(&own);
        p.setRenderHint(QPainter::Antialiasing);
        // A glyph's outline rises from its baseline into negative y, so the origin is moved well
        // inside the picture; at (0, 0) the digit would be cut off.
        p.translate(own.width() / 4.0, own.height() / 2.0);
        p.fillPath(raw.pathForGlyph(raw.glyphIndexesForString(digit).value(0)), Qt::black);
        p.end();
        const QImage expected = inkOf(own);
        ASSERT_FALSE(drawn.isNull());
        // The sizes may differ by a few pixels because the two pictures come from different
        // renderers, and overlap relies on them being this close.
        EXPECT_LE(std::abs(drawn.width() - expected.width()), 3) << digit.toStdString();
        EXPECT_LE(std::abs(drawn.height() - expected.height()), 3) << digit.toStdString();
        EXPECT_GE(overlap(drawn, expected), 0.9) << digit.toStdString();
    }
}
