// Pictures restored from an archive from outside: bombs, oversized entries, files that
// are no picture and links are never kept, and the message says how many were skipped.
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "../shell_fixture.h"
#include "backup_test_support.h"
#include "common/pdf_grok/ware_list/print_settings_archive.h"
#include "screens/backup_screen/services/load_backup_tools.h"
#include "services/address.h"
#include "services/zip_entry_guard.h"

using namespace backup_test;

namespace {

// Builds small archives in the test's folder, runs them through the restore code and compares both
// the counts reported and the files left on disk. Full restores write under the app folder and are
// also checked by their snack messages, while the cap and print settings tests pass their own
// target folder. The ratio rule is tested apart from any archive, on hand-filled zip entry data.
class RestoreSafetyTest : public shell_test::ShellTest {
protected:
    QString appFolder() const { return *Address::appDirectory(); }
    QString path(const QString &name) const { return dir.filePath(name); }
    QObject context;
};

} // namespace

TEST_F(RestoreSafetyTest, OnlyPicturesAreKeptAndTheMessageCountsWhatWasSkipped)
{
    const QByteArray picture = pictureBytes(8);
    const QByteArray face = pictureBytes(6, 2);
    // 200 MB of zeros packs into a few hundred kilobytes.
    const QByteArray zeros(qsizetype(200) << 20, '\0');
    // Each bad entry fails for a different reason. fake.png starts with the eight-byte PNG
    // signature, so a check of the signature alone would let it through.
    writeArchive(path("full.vcqsv"), {{"items/images/tea.png", picture},
                                      {"items/images/bomb.png", zeros},
                                      {"items/images/notes.txt", "not a picture"},
                                      {"items/images/fake.png", QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(200, 'x')},
                                      {"customers/images/link.png", "/etc/passwd", false, true},
                                      {"customers/images/face.jpg", face},
                                      {"customers/script.sh", "#!/bin/sh\n"},
                                      {"data-file.qsv", "{}"}});
    const auto read = LoadBackupTools::readBackupFile(&context, path("full.vcqsv"));
    ASSERT_TRUE(read.has_value());
    const auto report = LoadBackupTools::restoreSelectedItems(&context, *read, path("full.vcqsv"));
    ASSERT_TRUE(report.ok) << report.error.toStdString();
    EXPECT_EQ(report.images.written, 2);
    // The five are bomb.png, notes.txt, fake.png, link.png and script.sh; data-file.qsv is in
    // neither count.
    EXPECT_EQ(report.images.skipped, 5) << report.images.skippedNames.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(readFile(appFolder() + "/items/images/tea.png"), picture);
    EXPECT_EQ(readFile(appFolder() + "/customers/images/face.jpg"), face);
    // QFileInfo::exists follows links, so a link.png restored as a link to an existing /etc/passwd
    // would be found here.
    for (const char *gone : {"items/images/bomb.png", "items/images/notes.txt", "items/images/fake.png",
                             "customers/images/link.png", "customers/script.sh"})
        EXPECT_FALSE(QFileInfo::exists(appFolder() + "/" + gone)) << gone;

    // Must stop the test here, since last() on an empty list is invalid.
    ASSERT_FALSE(snacks.isEmpty());
    EXPECT_EQ(snacks.last().type, SnackType::warning);
    EXPECT_EQ(snacks.last().message, LoadBackupTools::restoredWithSkips(5));
    // The count is shown in Persian digits, so a plain 5 in the text would not pass.
    EXPECT_TRUE(snacks.last().message.contains(QStringLiteral("۵")));
    EXPECT_FALSE(snackTexts().contains(LoadBackupTools::restoreSuccess));
}

TEST_F(RestoreSafetyTest, AnArchiveOfOnlyPicturesReportsPlainSuccess)
{
    writeArchive(path("clean.zip"), {{"items/images/a.png", pictureBytes(5)}, {"data-file.qsv", "{}"}});
    const auto read = LoadBackupTools::readBackupFile(&context, path("clean.zip"));
    ASSERT_TRUE(read.has_value());
    const auto report = LoadBackupTools::restoreSelectedItems(&context, *read, path("clean.zip"));
    ASSERT_TRUE(report.ok);
    EXPECT_EQ(report.images.skipped, 0);
    // Compares the whole list, so an extra warning beside the success message fails too.
    EXPECT_EQ(snackTexts(), QStringList{LoadBackupTools::restoreSuccess});
}

TEST_F(RestoreSafetyTest, APictureOverItsCapIsSkipped)
{
    const QByteArray big = pictureBytes(64), small = pictureBytes(8, 2);
    LoadBackupTools::Limits limits;
    // One byte under the big picture's size, so it is over the cap by the least possible amount,
    // while the small one still fits.
    limits.maxEntry = big.size() - 1; // stands for the 64 MiB of a real restore
    writeArchive(path("big.zip"), {{"items/images/big.png", big}, {"items/images/small.png", small}, {"data-file.qsv", "{}"}});
    const auto report = LoadBackupTools::unpackImages(path("big.zip"), path("app"), limits);
    EXPECT_EQ(report.written, 1);
    EXPECT_EQ(report.skippedNames, QStringList{QStringLiteral("items/images/big.png")});
    EXPECT_EQ(LoadBackupTools::Limits().maxEntry, qint64(64) << 20);
}

TEST(ZipEntryGuard, RatioIsJudgedFromTheDirectoryBeforeInflating)
{
    struct Case { zip_uint64_t size; zip_uint64_t packed; bool validPacked; bool refused; };
    // The limit is 100 to 1 and inclusive: 1000/10 passes, 1001/10 does not. With a packed size of
    // 0, 50 bytes pass and 101 are refused, as if one byte were packed. An unknown packed size is
    // not judged, even at 1 GiB.
    for (const Case &c : {Case{1000, 10, true, false}, Case{1001, 10, true, true}, Case{200u << 20, 203000, true, true},
                          Case{0, 0, true, false}, Case{50, 0, true, false}, Case{101, 0, true, true},
                          Case{1u << 30, 0, false, false}}) {
        zip_stat_t st;
        zip_stat_init(&st);
        st.size = c.size;
        st.comp_size = c.packed;
        // The valid bits tell which fields of the entry data are filled in; without
        // ZIP_STAT_COMP_SIZE the packed size means nothing.
        st.valid = ZIP_STAT_SIZE | (c.validPacked ? ZIP_STAT_COMP_SIZE : 0);
        EXPECT_EQ(ZipEntryGuard::inflatesTooFar(st, ZipEntryGuard::maxPictureRatio), c.refused) << c.size << "/" << c.packed;
    }
}

TEST_F(RestoreSafetyTest, TheWareListSettingsArchiveRefusesABombToo)
{
    const QByteArray json = R"({"_imageFiles":{"backgroundImagePath":"images/bg.png"}})";
    writeArchive(path("settings.zip"), {{"print_settings.json", json}, {"images/bg.png", QByteArray(qsizetype(40) << 20, '\0')}});
    EXPECT_THROW(PrintSettingsArchive::importFrom(path("settings.zip"), path("pictures"), 1), PrintSettingsArchive::Error);
    // A refused import must also leave no partly written picture behind.
    EXPECT_TRUE(filesUnder(path("pictures")).isEmpty());

    // Same settings text with a real picture, so the refusal above came from the image and not
    // from the JSON.
    writeArchive(path("good.zip"), {{"print_settings.json", json}, {"images/bg.png", pictureBytes(6)}});
    const PrintSettingsFields fields = PrintSettingsArchive::importFrom(path("good.zip"), path("pictures"), 1);
    ASSERT_TRUE(fields.backgroundImagePath.has_value());
    // The returned field opens as a file on disk, unlike the archive's own images/bg.png in the
    // JSON.
    EXPECT_EQ(readFile(*fields.backgroundImagePath), pictureBytes(6));
}
