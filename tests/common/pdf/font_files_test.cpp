// Font keys and files, and writing documents to disk.
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/pdf/font_service.h"
#include "common/pdf/pdf_api.h"
#include "services/address.h"

namespace {

class FontFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Address::setBaseFolders(Address::BaseFolders{dir.filePath(QStringLiteral("documents")), std::nullopt});
        QDir().mkpath(dir.filePath(QStringLiteral("documents")));
    }
    void TearDown() override { Address::setBaseFolders(std::nullopt); }

    QString fontsDir() const { return dir.filePath(QStringLiteral("documents/custom_fonts")); }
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
    EXPECT_EQ(FontService::getFontPath(QStringLiteral("sahel-bold")), std::nullopt);
    EXPECT_EQ(FontService::builtInKeys().size(), 13);
}

TEST_F(FontFilesTest, EmptyFolderGivesTheBuiltInKeysAndIsMade)
{
    EXPECT_EQ(FontService::getAllFonts(), FontService::builtInKeys());
    EXPECT_TRUE(QDir(fontsDir()).exists());
}

TEST_F(FontFilesTest, CustomFontsByExactName)
{
    addFile(QStringLiteral("MyFont.ttf"));
    addFile(QStringLiteral("Caps.TTF"));
    addFile(QStringLiteral("other.otf"));
    addFile(QStringLiteral(".hidden.ttf"));
    addFile(QStringLiteral("a..b.ttf"));
    addFile(QStringLiteral("mitra.ttf"));
    QStringList custom = FontService::getCustomFonts();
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
    QFile outside(dir.filePath(QStringLiteral("documents/evil.ttf")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("x");
    outside.close();
    for (const char *key : {"../evil", "..\\evil", "/etc/passwd", ".hidden", "a/b", ""})
        EXPECT_EQ(FontService::getFontPath(QString::fromUtf8(key)), std::nullopt) << key;
}

TEST_F(FontFilesTest, LoadingFallsBackToThePackagedFont)
{
    const QString mitra = DocumentFonts::loadFamily(QStringLiteral("mitra"));
    EXPECT_FALSE(mitra.isEmpty());
    // A custom key whose file is not a font, and a key with no file at all, fall back.
    addFile(QStringLiteral("Broken.ttf"), "not a font");
    EXPECT_EQ(DocumentFonts::loadFamily(QStringLiteral("Broken")), mitra);
    EXPECT_EQ(DocumentFonts::loadFamily(QStringLiteral("nothing-here")), mitra);
    // A real custom font is loaded from its file.
    ASSERT_TRUE(FontService::readFontBytes(QStringLiteral("assets/fonts/arial.ttf")).size() > 1000);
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
    PdfApi::saveUni8File(QStringLiteral("cache pdf.pdf"), "second");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("second"));
    // A path that cannot be written (its folder is a file) fails and writes nothing.
    EXPECT_THROW(PdfApi::writeFile(path + QStringLiteral("/inside.pdf"), "x"), std::runtime_error);

    // The save dialog: a chosen path gets the bytes, a cancel writes nothing.
    const QString target = dir.filePath(QStringLiteral("export.pdf"));
    QString askedTitle, askedName;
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
