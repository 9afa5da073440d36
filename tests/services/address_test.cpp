/*
 * Checks the folder lookups of Address inside a temporary directory. Before each test the fixture
 * points the documents and downloads bases there, and afterwards it clears that setting. A lookup
 * both creates its folder and returns the path, or returns nothing when there is no base or the
 * folder cannot be made, so the tests look at the returned value and at the disk.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "services/address.h"

namespace {

class AddressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        documents = dir.filePath(QStringLiteral("docs"));
        Address::setBaseFolders(Address::BaseFolders{documents, dir.filePath(QStringLiteral("dl"))});
    }
    // The base folders are static state that outlives the fixture; left in place, they would point
    // later tests at a deleted directory.
    void TearDown() override { Address::setBaseFolders(std::nullopt); }
    QString expected(const QString &relative) const
    {
        return QDir::toNativeSeparators(documents + QStringLiteral("/vemko-cafe") + relative);
    }

    QTemporaryDir dir;
    QString documents;
};

TEST_F(AddressTest, FoldersAreMadeWhenAskedFor)
{
    // The empty suffix stands for the application folder itself. Items and wares share one image
    // folder, so the second of these lookups also covers a folder that already exists.
    const std::pair<std::optional<QString> (*)(), const char *> cases[] = {
        {&Address::appDirectory, ""},
        {&Address::yurnDirectory, "/db"},
        {&Address::itemsDirectory, "/items"},
        {&Address::itemsImage, "/items/images"},
        {&Address::waresImage, "/items/images"},
        {&Address::customersDirectory, "/customers"},
        {&Address::customersImage, "/customers/images"},
        {&Address::profileDirectory, "/users/profiles"},
    };
    for (const auto &[op, relative] : cases) {
        const auto path = op();
        ASSERT_TRUE(path) << relative;
        EXPECT_EQ(*path, expected(QString::fromLatin1(relative)));
        EXPECT_TRUE(QFileInfo(*path).isDir()) << relative;
    }
    // A file can be written at once into a folder made in one go.
    QFile f(QDir(*Address::itemsImage()).filePath(QStringLiteral("a.png")));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
}

TEST_F(AddressTest, BackupFolderInDownloads)
{
    const auto backup = Address::backupDirectory();
    ASSERT_TRUE(backup);
    EXPECT_EQ(*backup, QDir::toNativeSeparators(dir.filePath(QStringLiteral("dl/vemko-cafe-backup"))));
    EXPECT_TRUE(QFileInfo(*backup).isDir());

    Address::setBaseFolders(Address::BaseFolders{documents, std::nullopt});
    EXPECT_EQ(Address::backupDirectory(), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("none"))));
}

TEST_F(AddressTest, AFolderThatCannotBeMadeGivesNone)
{
    // No lookup has run yet in this test, so the documents path is still free and a plain file can
    // take it. No folder can be created beneath a file.
    QFile blocker(documents);
    QDir().mkpath(dir.path());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the documents folder should be
    blocker.close();
    EXPECT_EQ(Address::yurnDirectory(), std::nullopt);
}

} // namespace
