#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <stdexcept>

#include "constants/error_handler.h"
#include "constants/utils.h"

namespace {

void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class FileHelpersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ErrorHandler::setLineSink([this](const QString &line) { lines.append(line); });
    }
    void TearDown() override { ErrorHandler::setLineSink({}); }
    QString path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QStringList lines;
};

TEST(GetFileName, LastSegmentOfAnyPath)
{
    EXPECT_EQ(utils::getFileName(QString()), std::nullopt);
    EXPECT_EQ(utils::getFileName(QStringLiteral("")), std::nullopt);
    EXPECT_EQ(utils::getFileName(QStringLiteral("C:\\Users\\me\\logo.png")), QStringLiteral("logo.png"));
    EXPECT_EQ(utils::getFileName(QStringLiteral("/home/me/a b.jpg")), QStringLiteral("a b.jpg"));
    EXPECT_EQ(utils::getFileName(QStringLiteral("logo.png")), QStringLiteral("logo.png"));
    EXPECT_EQ(utils::getFileName(QStringLiteral("folder/")), QStringLiteral(""));
}

TEST_F(FileHelpersTest, SaveImageCopiesOnceAndReusesTheCopy)
{
    writeFile(path("src.png"), "image");
    QDir().mkpath(path("target"));
    const auto first = utils::saveImage(path("src.png"), path("target"));
    ASSERT_TRUE(first);
    EXPECT_EQ(readFile(*first), QByteArray("image"));
    // The same picture again reuses the copy.
    EXPECT_EQ(utils::saveImage(path("src.png"), path("target")), first);
    // Another picture of the same name never takes over the earlier copy.
    writeFile(path("src.png"), "changed");
    const auto second = utils::saveImage(path("src.png"), path("target"));
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, path("target/src-2.png"));
    EXPECT_EQ(readFile(*first), QByteArray("image"));
    EXPECT_EQ(readFile(*second), QByteArray("changed"));
    EXPECT_EQ(utils::saveImage(path("src.png"), path("target")), second);
    // A copy already in the folder is its own copy.
    EXPECT_EQ(utils::saveImage(*first, path("target")), first);
    EXPECT_EQ(utils::saveImage(std::nullopt, path("target")), std::nullopt);
}

TEST_F(FileHelpersTest, SaveImageFailureIsLoggedAndGivesNone)
{
    EXPECT_EQ(utils::saveImage(path("missing.png"), path("target")), std::nullopt);
    EXPECT_TRUE(lines.contains(QStringLiteral("error route :util saveImage function error ")));
    EXPECT_TRUE(lines.contains(QStringLiteral("error content :خطا در کپی کردن تصویر در مسیر جدید")));
}

TEST_F(FileHelpersTest, DeleteImageFile)
{
    writeFile(path("a.png"), "x");
    EXPECT_TRUE(utils::deleteImageFile(path("a.png")));
    EXPECT_FALSE(QFileInfo::exists(path("a.png")));
    EXPECT_FALSE(utils::deleteImageFile(path("a.png")));
    EXPECT_FALSE(utils::deleteImageFile(std::nullopt));
    QDir().mkpath(path("folder"));
    EXPECT_FALSE(utils::deleteImageFile(path("folder")));
}

TEST_F(FileHelpersTest, PickedFileGetsANewNumberedCopyEachTime)
{
    const QString cache = path("cache/images");
    writeFile(path("logo.png"), "logo");
    const auto first = utils::keepPickedFile(path("logo.png"), cache);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->endsWith(QStringLiteral("1 shop_logo.png")));
    EXPECT_TRUE(QFileInfo::exists(QDir(cache).filePath(QStringLiteral("0 shop_logo.png"))));

    const auto second = utils::keepPickedFile(path("logo.png"), cache);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->endsWith(QStringLiteral("2 shop_logo.png")));
    EXPECT_FALSE(QFileInfo::exists(*first));
    EXPECT_EQ(readFile(*second), QByteArray("logo"));
    EXPECT_TRUE(QFileInfo::exists(path("logo.png")));
    EXPECT_EQ(QDir(cache).entryList(QDir::Files).size(), 2);

    EXPECT_EQ(utils::keepPickedFile(path("missing.png"), cache), std::nullopt);
}

TEST(FindDates, LatestAndEarliestFirstWins)
{
    const QDateTime a(QDate(2024, 1, 1), QTime(10, 0), Qt::UTC);
    const QDateTime b = a.toLocalTime(); // the same instant
    const QDateTime c = a.addSecs(60);
    EXPECT_EQ(utils::findMaxDate({a, c, b}), c);
    EXPECT_EQ(utils::findMinDate({c, a, b}).timeSpec(), Qt::UTC);
    EXPECT_EQ(utils::findMinDate({c, b, a}).timeSpec(), b.timeSpec());
    EXPECT_THROW(utils::findMaxDate({}), std::out_of_range);
    EXPECT_THROW(utils::findMinDate({}), std::out_of_range);
}

} // namespace
