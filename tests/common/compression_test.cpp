#include "common/image/compression_session.h"
#include "common/image/compression_tools.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString writePng(const QTemporaryDir &dir, const QString &name, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgba(x % 256, y % 256, (x * y) % 256, 255));
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

bool waitIdle(CompressionSession &session)
{
    if (!session.isCompressing())
        return true;
    QSignalSpy spy(&session, &CompressionSession::compressionFinished);
    return spy.wait(20000);
}

class CompressionSessionTest : public ::testing::Test {
protected:
    QTemporaryDir picked;
    QTemporaryDir images;
};

TEST_F(CompressionSessionTest, AcceptedPngIsWrittenAsJpegWithinTheLimits)
{
    const QString source = writePng(picked, QStringLiteral("photo.final.png"), {1600, 900});
    const QByteArray sourceBytes = [&] { QFile f(source); f.open(QIODevice::ReadOnly); return f.readAll(); }();

    CompressionSession session;
    ASSERT_TRUE(session.open(source));
    EXPECT_TRUE(session.workingPath().endsWith(QStringLiteral(".jpg")));
    EXPECT_FALSE(session.workingPath().startsWith(picked.path())) << "no working file beside the picked one";
    EXPECT_EQ(session.originalSize(), sourceBytes.size());
    EXPECT_EQ(QDir(picked.path()).entryList(QDir::Files).size(), 1);

    session.compress();
    ASSERT_TRUE(waitIdle(session));
    ASSERT_TRUE(session.compressedBytes().has_value());

    const auto accepted = session.accept(images.path());
    ASSERT_TRUE(accepted.has_value());
    EXPECT_TRUE(accepted->startsWith(images.path() + QStringLiteral("/photo-")));
    EXPECT_TRUE(accepted->endsWith(QStringLiteral("-edited.jpg"))) << accepted->toStdString();
    QImageReader reader(*accepted);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    EXPECT_EQ(reader.size(), QSize(800, 450)) << "fitted within 800 x 600, proportions kept";
    EXPECT_FALSE(QFile::exists(session.workingPath())) << "the working copy is removed";

    QFile again(source);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), sourceBytes) << "the picked file is untouched";
}

TEST_F(CompressionSessionTest, SwitchingOffKeepsTheWorkingCopyBytes)
{
    const QString source = writePng(picked, QStringLiteral("logo.png"), {300, 200});
    CompressionSession session;
    ASSERT_TRUE(session.open(source));
    session.setCompressionEnabled(false);
    ASSERT_TRUE(session.compressedBytes().has_value());
    EXPECT_EQ(session.compressedBytes()->size(), session.originalSize());
    const auto accepted = session.accept(images.path());
    ASSERT_TRUE(accepted.has_value());
    EXPECT_TRUE(accepted->endsWith(QStringLiteral("-edited.png"))) << "a PNG stays a .png";
}

TEST_F(CompressionSessionTest, SizeFieldsTakeOnlyPositiveIntegers)
{
    const QString source = writePng(picked, QStringLiteral("a.png"), {100, 100});
    CompressionSession session;
    ASSERT_TRUE(session.open(source));
    for (const char *bad : {"0", "-5", "abc", ""})
        EXPECT_FALSE(session.setMaxWidthText(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(session.maxWidth(), 800);
    EXPECT_TRUE(session.setMaxWidthText(QStringLiteral("1024")));
    EXPECT_EQ(session.maxWidth(), 1024);
    ASSERT_TRUE(waitIdle(session));
}

TEST_F(CompressionSessionTest, RequestDuringACompressionRunsAfterIt)
{
    const QString source = writePng(picked, QStringLiteral("big.png"), {2400, 1800});
    CompressionSession session;
    ASSERT_TRUE(session.open(source));
    session.compress();
    ASSERT_TRUE(session.isCompressing());
    EXPECT_TRUE(session.setMaxWidthText(QStringLiteral("200")));
    EXPECT_TRUE(session.setMaxHeightText(QStringLiteral("200")));
    ASSERT_TRUE(waitIdle(session));
    ASSERT_TRUE(session.compressedBytes().has_value());
    const QImage result = QImage::fromData(*session.compressedBytes());
    EXPECT_EQ(result.size(), QSize(200, 150)) << "the latest settings win";
}

TEST_F(CompressionSessionTest, DiscardLeavesNoWorkingCopyAndFailuresAreReported)
{
    const QString source = writePng(picked, QStringLiteral("a.png"), {50, 50});
    CompressionSession session;
    ASSERT_TRUE(session.open(source));
    const QString working = session.workingPath();
    session.discard();
    EXPECT_FALSE(QFile::exists(working));

    CompressionSession missing;
    EXPECT_FALSE(missing.open(picked.filePath(QStringLiteral("nope.png"))));
    EXPECT_FALSE(missing.accept(images.path()).has_value()) << "nothing to accept";
}

TEST(CompressionTools, CorruptBytesGiveNoResult)
{
    EXPECT_FALSE(CompressionTools::compress(QByteArray("not an image"), 800, 600, 70).has_value());
}

} // namespace
