/*
 * Edits small generated pictures through ImageEditDocument and the free functions of
 * ImageOperations, then checks sizes, pixels, layers and history. Edits apply in the order of the
 * calls, so the coordinates of a later step refer to the picture as the earlier ones left it.
 * Strokes and texts stay separate layers that can be found, moved and removed, and the saved file
 * contains them drawn in. Undo steps back through pictures and layers alike, within a limit on
 * steps and on memory.
 */
#include "common/image/image_edit_document.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include "kit_test_util.h"

#include <gtest/gtest.h>

using namespace ImageOperations;

namespace {

// Red follows x and green follows y, so neighbouring pixels differ and an operation that moves or
// merges them shows up. Both wrap at 256.
QImage gradient(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, 128));
    return image;
}

TEST(ImageEditDocument, CroppedRotatedPaintedPictureIsWrittenAsNewJpeg)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.png"));
    ASSERT_TRUE(gradient({400, 300}).save(source));
    // Taken before the document opens the file and compared at the very end, so a write to the
    // source by any step in between is noticed.
    const QByteArray before = fileDigest(source);

    ImageEditDocument doc;
    ASSERT_TRUE(doc.load(source));
    doc.crop(QRect(50, 20, 200, 100));
    EXPECT_EQ(doc.size(), QSize(200, 100));
    doc.rotate(1);
    EXPECT_EQ(doc.size(), QSize(100, 200));
    PaintStroke stroke;
    stroke.mode = PaintMode::rectangle;
    // Two opposite corners, in the coordinates of the picture after the crop and the turn, which
    // is 100 by 200.
    stroke.points = {QPointF(10, 10), QPointF(60, 80)};
    stroke.color = Qt::red;
    stroke.width = 6;
    doc.paint(stroke);
    EXPECT_EQ(doc.layers().size(), 1);

    const auto saved = doc.saveJpeg(dir.path());
    ASSERT_TRUE(saved.has_value());
    EXPECT_TRUE(QFileInfo(*saved).fileName().startsWith(QStringLiteral("edited_")));
    QImageReader reader(*saved);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    const QImage written = reader.read();
    EXPECT_EQ(written.size(), QSize(100, 200));
    const QColor edge = written.pixelColor(10, 40); // on the rectangle's left side
    // Limits and not exact values, because JPEG is lossy and shifts the pure red of the stroke a
    // little.
    EXPECT_GT(edge.red(), 180);
    EXPECT_LT(edge.green(), 90);
    EXPECT_EQ(fileDigest(source), before) << "the source file is untouched";
}

TEST(ImageEditDocument, UndoRedoAndEraser)
{
    ImageEditDocument doc;
    doc.setImage(gradient({120, 80}));
    EXPECT_FALSE(doc.canUndo());
    doc.flip(true, false);
    doc.tune(20, 10, -30);
    doc.filter(QStringLiteral("Grayscale"));
    // The starting picture counts as an entry: one, plus flip, tune and filter.
    EXPECT_EQ(doc.historySize(), 4);
    doc.undo();
    doc.undo();
    EXPECT_TRUE(doc.canRedo());
    doc.redo();
    // Two undos and one redo leave the document at the tune step with the filter still ahead. The
    // blur takes the filter's place, so there is nothing left to redo.
    doc.blur(3);
    EXPECT_FALSE(doc.canRedo()) << "a new step drops the redo branch";

    PaintStroke line;
    line.mode = PaintMode::line;
    line.points = {QPointF(0, 40), QPointF(120, 40)};
    doc.paint(line);
    PaintStroke eraser;
    eraser.mode = PaintMode::eraser;
    eraser.width = 10;
    eraser.points = {QPointF(5, 5)};
    doc.paint(eraser);
    EXPECT_EQ(doc.layers().size(), 1) << "an eraser that misses changes nothing";
    // Two pixels below the line at y 40, within reach of an eraser 10 wide. A hit removes the
    // whole layer, not just the part under the eraser.
    eraser.points = {QPointF(60, 42)};
    doc.paint(eraser);
    EXPECT_TRUE(doc.layers().isEmpty());
    // Erasing is a step like any other, so one undo brings the line back.
    doc.undo();
    EXPECT_EQ(doc.layers().size(), 1);
    doc.reset();
    EXPECT_EQ(doc.render().size(), QSize(120, 80));
}

TEST(ImageEditDocument, HistoryIsCappedInStepsAndMemory)
{
    ImageEditDocument doc;
    doc.setImage(gradient({16, 16}));
    TextLayer text;
    text.text = QStringLiteral("x");
    for (int i = 0; i < ImageEditDocument::maxHistorySteps + 50; ++i) {
        text.position = QPointF(i % 16, 8);
        doc.addText(text);
    }
    // The limit counts edits, and the starting entry comes on top of it. The 50 extra texts push
    // out the oldest entries.
    EXPECT_EQ(doc.historySize(), ImageEditDocument::maxHistorySteps + 1);

    ImageEditDocument big;
    big.setImage(gradient({200, 200}));
    // A picture of 200 by 200 at 4 bytes a pixel takes 160,000 bytes, so the cap of 800,000 has
    // room for five, far fewer than twenty turns would need.
    big.setMemoryCap(200 * 200 * 4 * 5);
    for (int i = 0; i < 20; ++i)
        big.rotate(1);
    EXPECT_LE(big.historyBytes(), 200 * 200 * 4 * 5);
    // However tight the cap, the current picture and one before it must remain, or there would be
    // nothing to undo to.
    EXPECT_GE(big.historySize(), 2);
    EXPECT_TRUE(big.canUndo());
}

TEST(ImageEditDocument, LayersCanBeFoundMovedAndRemoved)
{
    ImageEditDocument doc;
    doc.setImage(gradient({200, 100}));
    PaintStroke line;
    line.mode = PaintMode::line;
    line.points = {QPointF(10, 10), QPointF(60, 10)};
    doc.paint(line);
    TextLayer text;
    text.text = QStringLiteral("Latte");
    text.position = QPointF(150, 60);
    doc.addText(text);
    // Layers are numbered in the order they were added, and -1 means that none was hit. The point
    // is a pixel off the line's centre and still finds it.
    EXPECT_EQ(doc.layerAt(QPointF(30, 11)), 0);
    EXPECT_EQ(doc.layerAt(QPointF(150, 60)), 1);
    EXPECT_EQ(doc.layerAt(QPointF(100, 95)), -1);
    // The second argument is an offset, not a target: 150 - 100 puts the text at x 50.
    doc.moveLayer(1, QPointF(-100, 0));
    EXPECT_EQ(std::get<TextLayer>(doc.layers().at(1)).position, QPointF(50, 60));
    EXPECT_EQ(doc.layerAt(QPointF(150, 60)), -1);
    doc.removeLayer(0);
    EXPECT_EQ(doc.layers().size(), 1);
    // Brings back the removed line, so the history holds the layers as well as the picture.
    doc.undo();
    EXPECT_EQ(doc.layers().size(), 2);
}

TEST(ImageOperations, CropRatiosTiltAndPixelate)
{
    // The height is the limit: a square of 300, with (400 - 300) / 2 = 50 left on either side.
    EXPECT_EQ(centredCropRect({400, 300}, 1.0), QRect(50, 0, 300, 300));
    // Here the width is the limit: 400 * 9 / 16 = 225 high. The space above is 37.5, cut to 37.
    EXPECT_EQ(centredCropRect({400, 300}, 16.0 / 9), QRect(0, 37, 400, 225));
    // A ratio of 0 sets no shape and gives the whole picture.
    EXPECT_EQ(centredCropRect({400, 300}, 0), QRect(0, 0, 400, 300));
    QStringList labels;
    for (const AspectRatio &r : aspectRatios())
        labels << r.label;
    EXPECT_EQ(labels, (QStringList{"Free", "Original", "1*1", "4*3", "3*4", "16*9", "9*16"}));
    EXPECT_EQ(paintModes().size(), 13);
    EXPECT_EQ(paintModes().at(1), PaintMode::freeStyle);

    const QImage src = gradient({100, 60});
    const QImage tilted = tilt(src, 10);
    EXPECT_EQ(tilted.size(), src.size());
    EXPECT_EQ(qAlpha(tilted.pixel(0, 0)), 255) << "no empty corner after a tilt";
    const QImage pix = pixelate(src, QRect(0, 0, 20, 20), 10);
    // Both pixels lie in the first block of 10 by 10. They differ in the gradient, so equal values
    // mean that the block was merged.
    EXPECT_EQ(pix.pixel(0, 0), pix.pixel(9, 9));
    // The rectangle covers -10 to -6 both ways and so shares no pixel with the picture.
    EXPECT_EQ(crop(src, QRect(-10, -10, 5, 5)).size(), src.size()) << "a crop outside the picture changes nothing";
}

} // namespace
