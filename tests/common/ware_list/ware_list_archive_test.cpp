// The backup archive of the ware-list settings: real and crafted ZIP files.
#include "ware_list_fixture.h"

#include <zip.h>

#include "common/pdf_grok/ware_list/print_settings_archive.h"
#include "models/json_guard.h"

namespace {

// Gives the entry names in their order inside the archive, so a test can check that order as well
// as the names. A file that does not open as a ZIP gives an empty list.
QStringList entries(const QString &zipPath)
{
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &code);
    QStringList out;
    if (!z) return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) out << QString::fromUtf8(zip_get_name(z, i, 0));
    // Opened for reading only, so the handle is dropped with nothing to write back.
    zip_discard(z);
    return out;
}

// Reads one entry whole, in pieces of up to 4096 bytes. The archive has to open; a name it does
// not hold gives an empty array, since both the loop and the close test f first.
QByteArray entry(const QString &zipPath, const QString &name)
{
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &code);
    zip_file_t *f = zip_fopen(z, name.toUtf8().constData(), 0);
    QByteArray out;
    char buf[4096];
    zip_int64_t n;
    while (f && (n = zip_fread(f, buf, sizeof buf)) > 0) out.append(buf, n);
    if (f) zip_fclose(f);
    zip_discard(z);
    return out;
}

// A ZIP of the given entries, written as they stand.
void craft(const QString &path, const QList<QPair<QString, QByteArray>> &items)
{
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    for (const auto &it : items) {
        // The last argument, 0, leaves the bytes with the caller: libzip reads them only when the
        // archive is closed, so items must live until then.
        zip_source_t *s = zip_source_buffer(z, it.second.constData(), it.second.size(), 0);
        // Names go in unaltered, "../../evil.png" included, which is what lets a test build an
        // archive no ordinary export would write.
        zip_file_add(z, it.first.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8);
    }
    // Nothing reaches the disk before this call; the entries are only queued until now.
    zip_close(z);
}

} // namespace

using WareListArchive = WareListFixture;

// One export is read back twice with different numbers, to show that a second import adds its own
// copy of the picture and leaves the first in place.
TEST_F(WareListArchive, ExportAndImportWithHeaderPicture)
{
    PrintSettingsFields s = ctx.settings;
    s.headerImagePath = picture("logo.png");
    s.backgroundImagePath = dir.filePath("gone.png"); // no file: not carried
    const QString zip = dir.filePath("tmp/" + PrintSettingsArchive::archiveName);
    PrintSettingsArchive::exportTo(s, zip);
    // The picture's entry name is made of the setting's key and the file's own name, and it comes
    // before the JSON in the archive.
    EXPECT_EQ(entries(zip), (QStringList{"images/headerImagePath_logo.png", "print_settings.json"}));
    const JsonMap json = JsonMap::parse(entry(zip, "print_settings.json").toStdString());
    // The count takes in "_imageFiles", the last key, so 38 keys stand before it. A setting added
    // to or dropped from the export changes this number.
    ASSERT_EQ(json.size(), 39u);
    auto it = json.begin();
    EXPECT_EQ(it.key(), "showMap");
    EXPECT_EQ(std::prev(json.end()).key(), "_imageFiles");
    EXPECT_EQ(json["_imageFiles"], JsonMap::parse(R"({"headerImagePath": "images/headerImagePath_logo.png"})"));

    const QString images = dir.filePath("docs/print_settings_images");
    // The folder docs/print_settings_images does not exist yet, so the import has to make it. The
    // number passed last becomes the front of the stored name: 1000 gives
    // "1000_headerImagePath_logo.png".
    const PrintSettingsFields first = PrintSettingsArchive::importFrom(zip, images, 1000);
    EXPECT_EQ(*first.headerImagePath, QDir(images).filePath("1000_headerImagePath_logo.png"));
    EXPECT_TRUE(QFileInfo(*first.headerImagePath).isFile());
    // A picture that was not carried keeps the path written in the JSON, even though no file
    // stands there.
    EXPECT_EQ(*first.backgroundImagePath, dir.filePath("gone.png"));
    const PrintSettingsFields second = PrintSettingsArchive::importFrom(zip, images, 2000);
    EXPECT_EQ(*second.headerImagePath, QDir(images).filePath("2000_headerImagePath_logo.png"));
    EXPECT_EQ(QDir(images).entryList(QDir::Files).size(), 2);
}

// Without pictures the map "_imageFiles" is still written, as an empty object rather than left
// out.
TEST_F(WareListArchive, EmptySettingsGiveJsonAlone)
{
    const QString zip = dir.filePath("tmp/a.zip");
    PrintSettingsArchive::exportTo(ctx.settings, zip);
    EXPECT_EQ(entries(zip), QStringList{"print_settings.json"});
    EXPECT_EQ(JsonMap::parse(entry(zip, "print_settings.json").toStdString())["_imageFiles"], JsonMap::object());
}

TEST_F(WareListArchive, MissingMarginReadsAsTen)
{
    const QString zip = dir.filePath("m.zip");
    craft(zip, {{"print_settings.json", R"({"printType": "catalog"})"}});
    const PrintSettingsFields s = PrintSettingsArchive::importFrom(zip, dir.filePath("img"), 1);
    EXPECT_EQ(s.margin, 10.0);
    EXPECT_EQ(s.printType, "catalog");
}

TEST_F(WareListArchive, InvalidArchives)
{
    // Blanks after "{}" leave it valid JSON, so the size alone can be the reason for the refusal.
    const QByteArray big(PrintSettingsArchive::maxJsonBytes + 10, ' ');
    struct Case { const char *what; QList<QPair<QString, QByteArray>> items; } cases[] = {
        {"json only in a folder", {{"x/print_settings.json", "{}"}}},
        {"not an object", {{"print_settings.json", "[1, 2]"}}},
        {"wrong type", {{"print_settings.json", R"({"showHeader": "yes"})"}}},
        {"broken json", {{"print_settings.json", "{"}}},
        {"oversized json", {{"print_settings.json", "{}" + big}}},
        {"picture map not an object", {{"print_settings.json", R"({"_imageFiles": 3})"}}},
    };
    // Each case writes bad.zip anew; craft truncates, so no entry of the case before is left in
    // it.
    for (const auto &c : cases) {
        const QString zip = dir.filePath("bad.zip");
        craft(zip, c.items);
        try {
            PrintSettingsArchive::importFrom(zip, dir.filePath("img"), 1);
            // Reached only when the import did not throw. It records the failure without ending
            // the test, so the later cases still run.
            ADD_FAILURE() << c.what;
        } catch (const PrintSettingsArchive::Error &e) {
            EXPECT_EQ(e.message(), PrintSettingsArchive::invalidArchiveText()) << c.what;
        }
    }
    // Bytes that are no ZIP at all must end in the same error type as the crafted archives, not in
    // an empty result.
    QFile junk(dir.filePath("junk.zip"));
    junk.open(QIODevice::WriteOnly);
    junk.write("no zip at all");
    junk.close();
    EXPECT_THROW(PrintSettingsArchive::importFrom(junk.fileName(), dir.filePath("img"), 1), PrintSettingsArchive::Error);
}

// A settings file nested past the limit (a few kilobytes, far under the size cap) is
// refused with the reason, in Persian, before any tree of it is made.
TEST_F(WareListArchive, ADeepSettingsFileIsRefusedWithItsReason)
{
    const QString zip = dir.filePath("deep.zip");
    // The brackets are balanced, 60000 each way, so the text is well-formed JSON and only its
    // depth can be refused.
    craft(zip, {{"print_settings.json", R"({"printType":)" + QByteArray(60000, '[') + QByteArray(60000, ']') + "}"}});
    try {
        PrintSettingsArchive::importFrom(zip, dir.filePath("img"), 1);
        ADD_FAILURE() << "a deep file was taken";
    } catch (const PrintSettingsArchive::Error &e) {
        // Compared with the depth error's own text, so a general "invalid archive" message would
        // not pass here.
        EXPECT_EQ(e.message(), JsonGuard::LimitError(JsonGuard::LimitError::Kind::depth, {}).reason());
    }
}

TEST_F(WareListArchive, EntryNamesCannotLeaveTheFolder)
{
    const QString zip = dir.filePath("evil.zip");
    // Inside the raw string the doubled backslashes are JSON escapes, in the entry list they are
    // C++ escapes; both come to images\sub\c.png, so the map and the entry match.
    craft(zip, {{"print_settings.json",
                 R"({"_imageFiles": {"headerImagePath": "../../evil.png", "watermarkImagePath": "images/..",
                                     "printType": "images/x.png", "coverPagePath": "images\\sub\\c.png"}})"},
                {"../../evil.png", "AAA"}, {"images/x.png", "BBB"}, {"images\\sub\\c.png", "CCC"}});
    const QString images = dir.filePath("docs/imgs");
    const PrintSettingsFields s = PrintSettingsArchive::importFrom(zip, images, 5);
    // "../../evil.png" is stored by its last part inside the folder; ".." is refused; a key
    // other than the four picture settings is ignored.
    EXPECT_EQ(*s.headerImagePath, QDir(images).filePath("5_evil.png"));
    EXPECT_FALSE(s.watermarkImagePath);
    // A backslash parts folders too: of images\sub\c.png only c.png is kept, and the number 5 goes
    // before it.
    EXPECT_EQ(*s.coverPagePath, QDir(images).filePath("5_c.png"));
    EXPECT_EQ(s.printType, "custom");
    EXPECT_EQ(QDir(images).entryList(QDir::Files).size(), 2);
    // From docs/imgs the path "../../evil.png" would lead to the top of the temporary folder, so
    // that is where a stray file would show.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("evil.png")));
}
