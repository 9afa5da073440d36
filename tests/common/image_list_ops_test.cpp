/*
 * Checks with fixed inputs how stored image paths are rewritten, how an image list and its main
 * image change together, and how sizes, file names and time stamps are spelled. The list functions
 * hand back an ImageChange, so a test compares its optional fields: the new list, the new main
 * path and the deleted path. Paths are plain text here, and no test creates a file.
 */
#include "common/image/compression_tools.h"
#include "common/image/image_list_ops.h"

#include <gtest/gtest.h>

namespace {
const QString dir = QStringLiteral("/data/items/images");
QString at(const char *name) { return dir + u'/' + QString::fromUtf8(name); }

TEST(ImageListOps, StoredPathsAreShownFromTheImageFolder)
{
    // What follows the last slash or backslash is kept and put behind the folder, so a path saved
    // on Windows still points to its image here. A bare name just gains the folder.
    EXPECT_EQ(ImageListOps::reroot(dir, QStringLiteral("C:\\Users\\x\\cake.jpg")), at("cake.jpg"));
    EXPECT_EQ(ImageListOps::reroot(dir, QStringLiteral("cake.jpg")), at("cake.jpg"));
    EXPECT_EQ(ImageListOps::mainImagePath(std::nullopt, dir), std::nullopt);
    EXPECT_EQ(ImageListOps::imageList({QStringLiteral("/old/a.png"), QStringLiteral("b.png")}, dir),
              (QStringList{at("a.png"), at("b.png")}));
}

TEST(ImageListOps, AddingMakesTheNewImageMain)
{
    const ImageChange c = ImageListOps::added({}, at("a.jpg"));
    EXPECT_EQ(c.newImageList, QStringList{at("a.jpg")});
    EXPECT_EQ(c.newMainImagePath, at("a.jpg"));
    EXPECT_EQ(c.deletedImagePath, std::nullopt);
}

TEST(ImageListOps, RemovingPicksTheNextMainImage)
{
    const QStringList three{at("a"), at("b"), at("c")};
    ImageChange c = ImageListOps::removed(three, at("a"), at("a"));
    EXPECT_EQ(c.newImageList, (QStringList{at("b"), at("c")}));
    EXPECT_EQ(c.newMainImagePath, at("b"));
    EXPECT_EQ(c.deletedImagePath, at("a"));

    c = ImageListOps::removed(three, at("a"), at("c"));
    EXPECT_EQ(c.newMainImagePath, at("a")) << "removing another image keeps the main one";

    c = ImageListOps::removed({at("a")}, at("a"), at("a"));
    EXPECT_EQ(c.newImageList, QStringList());
    EXPECT_EQ(c.newMainImagePath, std::nullopt);

    c = ImageListOps::removed({at("a"), at("b"), at("a")}, at("b"), at("a"));
    EXPECT_EQ(c.newImageList, (QStringList{at("b"), at("a")})) << "only the first equal entry goes";
}

TEST(ImageListOps, EditingReplacesEveryEqualEntry)
{
    const ImageChange c = ImageListOps::edited({at("a"), at("b"), at("a")}, at("a"), at("a"), at("n"));
    EXPECT_EQ(c.newImageList, (QStringList{at("n"), at("b"), at("n")}));
    EXPECT_EQ(c.newMainImagePath, at("n"));
    // Here b is main and a is edited, so the main path stays b. In the case above the edited path
    // was also the main one, and n took its place.
    EXPECT_EQ(ImageListOps::edited({at("a"), at("b")}, at("b"), at("a"), at("n")).newMainImagePath, at("b"));
    const ImageChange m = ImageListOps::madeMain(at("b"));
    // Unset differs from the empty list left after the last removal: it means that the list itself
    // does not change.
    EXPECT_FALSE(m.newImageList.has_value());
    EXPECT_FALSE(m.deletedImagePath.has_value());
}

TEST(CompressionTools, SizeTexts)
{
    // Persian digits, grouped, without needless zeros.
    EXPECT_EQ(CompressionTools::formatFileSize(1023), QStringLiteral("۱,۰۲۳ بایت"));
    EXPECT_EQ(CompressionTools::formatFileSize(1024), QStringLiteral("۱ کیلوبایت"));
    EXPECT_EQ(CompressionTools::formatFileSize(1048576), QStringLiteral("۱ مگابایت"));
    EXPECT_EQ(CompressionTools::formatFileSize(1536), QStringLiteral("۱.۵ کیلوبایت"));
}

TEST(CompressionTools, FileNames)
{
    EXPECT_EQ(CompressionTools::workingCopyPath(QStringLiteral("/tmp/w"), 42), QStringLiteral("/tmp/w/temp_work_42.jpg"));
    // The base name ends at the first dot and the extension starts after the last one, so "final"
    // is in neither.
    EXPECT_EQ(CompressionTools::baseName(QStringLiteral("/p/photo.final.jpeg")), QStringLiteral("photo"));
    EXPECT_EQ(CompressionTools::extension(QStringLiteral("/p/photo.final.jpeg")), QStringLiteral("jpeg"));
    // Without a dot the whole file name comes back, not an empty text.
    EXPECT_EQ(CompressionTools::extension(QStringLiteral("/p/noext")), QStringLiteral("noext"));
    // Seven minutes past midnight is written with hour 24, yet keeps the date of the day that has
    // just begun.
    EXPECT_EQ(CompressionTools::timeStamp(QDateTime(QDate(2024, 3, 5), QTime(0, 7, 9))), QStringLiteral("20240305-240709"));
    EXPECT_EQ(CompressionTools::timeStamp(QDateTime(QDate(2024, 3, 5), QTime(13, 7, 9))), QStringLiteral("20240305-130709"));
    // Unknown bytes keep the picked extension.
    EXPECT_EQ(CompressionTools::acceptedFilePath(QStringLiteral("/f"), QStringLiteral("/p/photo.final.jpeg"),
                                                 QDateTime(QDate(2024, 3, 5), QTime(13, 7, 9)), QByteArray("xx")),
              QStringLiteral("/f/photo-20240305-130709-edited.jpeg"));
}
} // namespace
