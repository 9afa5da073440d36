#include "common/image/canvas_viewport.h"
#include "common/image/image_edit_document.h"

#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace ImageOperations;

namespace {

// A wide, short text on a solid box: easy to tell lying from standing.
TextLayer bar(QPointF at)
{
    TextLayer text;
    text.text = QStringLiteral("MMMMMMMMMM");
    text.position = at;
    text.fontScale = 0.5;
    text.color = QColor(255, 128, 128); // light, so the box behind it is black
    text.background = TextBackground::solid;
    return text;
}

QImage white(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

bool covered(const QImage &image, QPointF at) { return qGreen(image.pixel(at.toPoint())) < 160; }

TEST(LayerTransform, DragAboutTheCentreGivesTurnAndSize)
{
    struct Case {
        QPointF from, to;
        double degrees, factor;
    } cases[] = {
        {{10, 0}, {20, 0}, 0, 2},          // straight out: twice the size
        {{10, 0}, {0, 10}, 90, 1},         // right to below: a clockwise quarter turn (y runs down)
        {{10, 0}, {0, -10}, -90, 1},       // right to above: counter-clockwise
        {{0, -10}, {-20, 0}, -90, 2},
        {{-10, 1}, {-10, -1}, 11.42, 1},   // across the left edge: the short way, not a full turn
        {{0, 0}, {10, 10}, 0, 1},          // from the centre itself: no change
    };
    for (const Case &c : cases) {
        const RotateScale rs = rotateScaleFromDrag({0, 0}, c.from, c.to);
        EXPECT_NEAR(rs.degrees, c.degrees, 0.01) << c.from.x() << "," << c.from.y();
        EXPECT_NEAR(rs.factor, c.factor, 1e-9) << c.from.x() << "," << c.from.y();
    }
    EXPECT_DOUBLE_EQ(normalizedDegrees(270), -90);
    EXPECT_DOUBLE_EQ(normalizedDegrees(-540), 180);
    EXPECT_DOUBLE_EQ(normalizedDegrees(45), 45);
}

TEST(LayerTransform, TurnedAndSizedLayerIsBakedIntoTheJpeg)
{
    QTemporaryDir dir;
    ImageEditDocument doc;
    doc.setImage(white({400, 400}));
    const QPointF centre(200, 200);
    doc.addText(bar(centre));
    const QRectF box = textBounds(doc.size(), bar(centre));
    ASSERT_GT(box.width(), 3 * (box.height() + 12)) << "the test text must be much wider than high";

    const QImage upright = doc.render();
    EXPECT_TRUE(covered(upright, centre + QPointF(box.width() * 0.45, 0)));
    EXPECT_FALSE(covered(upright, centre + QPointF(0, box.width() * 0.9)));

    doc.transformLayer(0, 90, 2);
    const auto saved = doc.saveJpeg(dir.path());
    ASSERT_TRUE(saved.has_value());
    const QImage out = QImageReader(*saved).read();
    ASSERT_EQ(out.size(), QSize(400, 400));
    // Standing now, twice as long: it reaches 0.9 of its old width above and below the
    // centre, and no longer lies across it sideways.
    for (const QPointF &in : {centre + QPointF(0, box.width() * 0.9), centre - QPointF(0, box.width() * 0.9)})
        EXPECT_TRUE(covered(out, in)) << in.x() << "," << in.y();
    const double side = box.height() + 12 + 6; // half its new width, and a little more
    for (const QPointF &off : {centre + QPointF(side, 0), centre - QPointF(side, 0), centre + QPointF(box.width() * 0.45, 0)})
        EXPECT_FALSE(covered(out, off)) << off.x() << "," << off.y();

    // It is picked up where it now stands.
    EXPECT_EQ(doc.layerAt(centre + QPointF(0, box.width() * 0.9)), 0);
    EXPECT_EQ(doc.layerAt(centre + QPointF(box.width() * 0.45, 0)), -1);
}

TEST(LayerTransform, IsOneUndoStepAndKeptWithinBounds)
{
    ImageEditDocument doc;
    doc.setImage(white({200, 200}));
    PaintStroke stroke;
    stroke.mode = PaintMode::line;
    stroke.points = {QPointF(10, 10), QPointF(50, 10)};
    doc.paint(stroke);
    doc.addText(bar({100, 100}));
    const int steps = doc.historySize();

    doc.transformLayer(0, 45, 2); // a stroke has no turn or size
    doc.transformLayer(5, 45, 2);
    doc.transformLayer(1, 0, 1);  // no change
    doc.transformLayer(1, std::nan(""), 1);
    EXPECT_EQ(doc.historySize(), steps);

    doc.transformLayer(1, 450, 1000);
    const auto &text = std::get<TextLayer>(doc.layers().at(1));
    EXPECT_DOUBLE_EQ(text.rotation, 90);
    EXPECT_DOUBLE_EQ(text.scale, maxLayerScale);
    doc.transformLayer(1, -30, 0);
    EXPECT_DOUBLE_EQ(std::get<TextLayer>(doc.layers().at(1)).scale, minLayerScale);
    EXPECT_EQ(doc.historySize(), steps + 2);

    doc.undo();
    EXPECT_DOUBLE_EQ(std::get<TextLayer>(doc.layers().at(1)).rotation, 90);
    doc.undo();
    EXPECT_DOUBLE_EQ(std::get<TextLayer>(doc.layers().at(1)).rotation, 0);
    EXPECT_DOUBLE_EQ(std::get<TextLayer>(doc.layers().at(1)).scale, 1);

    // A live view changes nothing.
    const QImage before = doc.render();
    const QImage preview = doc.renderTransformed(1, 90, 2);
    EXPECT_NE(preview, before);
    EXPECT_EQ(doc.render(), before);
    EXPECT_EQ(doc.historySize(), steps + 2);

    // Moving keeps the turn and size.
    doc.redo();
    doc.moveLayer(1, QPointF(10, 0));
    EXPECT_DOUBLE_EQ(std::get<TextLayer>(doc.layers().at(1)).rotation, 90);
}

TEST(CanvasViewport, FitsThePictureAndMapsBothWays)
{
    CanvasViewport view;
    view.setViewSize({416, 316});
    view.setImageSize({800, 400}); // fitted into 400 x 300: 400 x 200
    EXPECT_EQ(view.imageArea(), QRectF(8, 58, 400, 200));
    EXPECT_EQ(view.toImage({8, 58}), QPointF(0, 0));
    EXPECT_EQ(view.toImage({408, 258}), QPointF(800, 400));
    EXPECT_EQ(view.toView({400, 200}), QPointF(208, 158));

    view.panBy({50, 50}); // the whole picture shows: nothing to move
    EXPECT_EQ(view.pan(), QPointF(0, 0));

    CanvasViewport none;
    none.setViewSize({100, 100});
    EXPECT_TRUE(none.imageArea().isEmpty());
    none.zoomAt({50, 50}, 2);
    EXPECT_EQ(none.toImage({50, 50}), QPointF());
}

TEST(CanvasViewport, ZoomKeepsThePointUnderThePointer)
{
    struct Case {
        QPointF pointer;
        double factor;
    } cases[] = {{{208, 158}, 2}, {{100, 100}, 3}, {{300, 158}, 1.25}, {{150, 120}, 8}};
    for (const Case &c : cases) {
        CanvasViewport view;
        view.setViewSize({416, 316});
        view.setImageSize({800, 400});
        const QPointF held = view.toImage(c.pointer);
        view.zoomAt(c.pointer, c.factor);
        EXPECT_DOUBLE_EQ(view.zoom(), c.factor);
        EXPECT_NEAR(view.toImage(c.pointer).x(), held.x(), 1e-6);
        EXPECT_NEAR(view.toImage(c.pointer).y(), held.y(), 1e-6);
        // One view pixel is now 1/zoom of what it was in picture pixels.
        EXPECT_NEAR(view.toImage(c.pointer + QPointF(1, 0)).x() - held.x(), 2.0 / c.factor, 1e-6);
        const QPointF back = view.toView(view.toImage({33, 44}));
        EXPECT_NEAR(back.x(), 33, 1e-6);
        EXPECT_NEAR(back.y(), 44, 1e-6);
    }
}

TEST(CanvasViewport, ZoomAndPanStayInBounds)
{
    CanvasViewport view;
    view.setViewSize({416, 316});
    view.setImageSize({800, 400});
    view.zoomAt({208, 158}, 100);
    EXPECT_DOUBLE_EQ(view.zoom(), CanvasViewport::maxZoom);
    view.zoomAt({208, 158}, 0.001);
    EXPECT_DOUBLE_EQ(view.zoom(), CanvasViewport::minZoom);
    EXPECT_EQ(view.imageArea(), QRectF(8, 58, 400, 200)) << "zoomed out again, the picture is centred";

    view.zoomAt({208, 158}, 4); // 1600 x 800 in a 416 x 316 view
    view.panBy({10000, 10000});
    EXPECT_EQ(view.imageArea().topLeft(), QPointF(8, 8)) << "no more than the margin beside the edge";
    view.panBy({-10000, -10000});
    EXPECT_EQ(view.imageArea().bottomRight(), QPointF(408, 308));
    view.zoomAt({0, 0}, 0); // ignored
    view.zoomAt({0, 0}, std::nan(""));
    EXPECT_DOUBLE_EQ(view.zoom(), 4);

    view.setImageSize({400, 800}); // a new shape after a crop or turn
    EXPECT_DOUBLE_EQ(view.zoom(), 1);
}

} // namespace
