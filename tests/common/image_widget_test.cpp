/*
 * Drives the compression dialog, the image holder and the image editor as real widgets, on small
 * pictures written into temporary folders. Mouse, wheel and key events go in, and results come
 * back through callbacks, which the tests store in local variables and compare with the files on
 * disk. Static hooks stand in for the file picker, the compressor, the editor and the message
 * display, so one widget can be tested without opening the next; they outlive a test and have to
 * be cleared again. Compression finishes later than the call that starts it, so the tests wait for
 * it before they read its result.
 */
#include "common/image/compression_dialog.h"
#include "common/image/compression_session.h"
#include "common/image/image_canvas.h"
#include "common/image/image_editor_screen.h"
#include "common/image/multi_image_holder.h"
#include "common/widgets/action_button.h"
#include "constants/user_messages.h"
#include "kit_test_util.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Saves a picture of one flat colour and returns its path. The format argument, not the suffix of
// the name, decides what is written, so a caller has to pass a matching pair. A failed save is
// recorded as a test failure, but the path is still returned.
QString writePicture(const QTemporaryDir &dir, const QString &name, QSize size, const char *format = "PNG")
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path, format));
    return path;
}

TEST(CompressionDialogWidget, AcceptWritesAJpegIntoTheImageFolder)
{
    // Two folders keep the picked file apart from the output, so the last check can show that
    // nothing was added beside the source.
    QTemporaryDir picked, images;
    const QString source = writePicture(picked, QStringLiteral("cake.png"), {1200, 1200});
    std::optional<QString> saved;
    ImageCompressionDialog dialog(source, [&](const QString &p) { saved = p; }, images.path());
    dialog.open();
    ASSERT_TRUE(waitUntil([&] { return dialog.isReady(); }));
    EXPECT_FALSE(dialog.acceptButton()->isDisabled());
    EXPECT_TRUE(dialog.originalSizeText().startsWith(QStringLiteral("حجم: ")));

    // Zero, negative and text widths are ignored; 300 recompresses.
    for (const char *bad : {"0", "-4", "abc"}) {
        dialog.widthField()->setText(QString::fromLatin1(bad));
        // setText() does not emit textEdited, which QLineEdit keeps for typing by the user, so the
        // signal is sent by hand.
        emit dialog.widthField()->textEdited(dialog.widthField()->text());
    }
    // The maximum width is still 800, the value from before the three bad inputs.
    EXPECT_EQ(dialog.session()->maxWidth(), 800);
    dialog.widthField()->setText(QStringLiteral("300"));
    emit dialog.widthField()->textEdited(QStringLiteral("300"));
    // The new width starts another compression. Accepting has to wait for it, so that the saved
    // bytes are those of the 300 pixel picture.
    ASSERT_TRUE(waitUntil([&] { return !dialog.session()->isCompressing(); }));

    dialog.acceptResult();
    ASSERT_TRUE(saved.has_value());
    EXPECT_TRUE(saved->startsWith(images.path() + QStringLiteral("/cake-")));
    // The source is a PNG, but the name ends in .jpg because the result is a JPEG.
    EXPECT_TRUE(saved->endsWith(QStringLiteral("-edited.jpg")));
    // Only the width was given; the height follows the shape of the source, so 1200 x 1200 becomes
    // 300 x 300.
    EXPECT_EQ(QImageReader(*saved).size(), QSize(300, 300));
    EXPECT_EQ(QDir(picked.path()).entryList(QDir::Files), QStringList{QStringLiteral("cake.png")})
        << "nothing written beside the picked file";
}

TEST(CompressionDialogWidget, SwitchingOffHidesTheControlsAndCloseLeavesNothing)
{
    QTemporaryDir picked, images;
    const QString source = writePicture(picked, QStringLiteral("a.png"), {200, 100});
    ImageCompressionDialog dialog(source, {}, images.path());
    // The dialog has to be on screen: a slider in a dialog that was not shown counts as invisible
    // anyway, and the check below would prove nothing.
    dialog.show();
    ASSERT_TRUE(waitUntil([&] { return dialog.isReady(); }));
    dialog.compressionSwitch()->setChecked(false);
    EXPECT_FALSE(dialog.qualitySlider()->isVisible());
    ASSERT_TRUE(dialog.session()->compressedBytes().has_value());
    // With compression off the session still holds bytes to accept, as many as the picked file
    // has.
    EXPECT_EQ(dialog.session()->compressedBytes()->size(), dialog.session()->originalSize());
    // The path is read before closing, as it is needed afterwards to see that the file is gone.
    const QString working = dialog.session()->workingPath();
    EXPECT_TRUE(QFile::exists(working));
    dialog.closeDialog();
    EXPECT_FALSE(QFile::exists(working));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(CompressionDialogWidget, EditingReplacesTheWorkingCopy)
{
    QTemporaryDir picked, images;
    const QString source = writePicture(picked, QStringLiteral("b.png"), {300, 200});
    ImageCompressionDialog dialog(source, {}, images.path());
    dialog.open();
    ASSERT_TRUE(waitUntil([&] { return dialog.isReady(); }));
    const QString firstCopy = dialog.session()->workingPath();
    QString editedPath;
    // The hook takes the place of the editor window. It crops the working copy, saves the result
    // in the same folder and calls done() before it returns, so editImage() has its answer by the
    // time it comes back.
    ImageEditorScreen::setOpener([&](QWidget *, const QString &path, auto done) {
        // The editor starts from the compressed picture and writes beside it.
        EXPECT_EQ(path, firstCopy);
        EXPECT_EQ(QImageReader(path).format(), QByteArray("jpeg"));
        ImageEditDocument doc;
        EXPECT_TRUE(doc.load(path));
        doc.crop(QRect(0, 0, 100, 100));
        // A failed save gives an empty path, which the assertion after editImage() catches.
        editedPath = doc.saveJpeg(QFileInfo(path).absolutePath()).value_or(QString());
        done(editedPath);
    });
    dialog.editImage();
    // The hook is static and refers to local variables of this test, so it is cleared before the
    // first assertion that could end the test early.
    ImageEditorScreen::setOpener({});
    ASSERT_FALSE(editedPath.isEmpty());
    // The session takes over the edited file itself as its working copy. From here on the session
    // has to remove it, as the end of the test checks.
    EXPECT_EQ(dialog.session()->workingPath(), editedPath);
    EXPECT_FALSE(QFile::exists(firstCopy)) << "the previous working copy is removed";
    ASSERT_TRUE(waitUntil([&] { return !dialog.session()->isCompressing(); }));
    // The 100 x 100 crop is narrower than the maximum width, so it is compressed without being
    // scaled.
    EXPECT_EQ(QImage::fromData(*dialog.session()->compressedBytes()).size(), QSize(100, 100));
    dialog.closeDialog();
    EXPECT_FALSE(QFile::exists(editedPath));
}

// Collects what a holder reports, in order, in changes. The hooks are cleared in TearDown, which
// googletest also runs after a failed assertion has ended the test body, so no hook is left
// pointing into a fixture that is gone. The folder stays empty: the holder tests compare paths,
// not pictures.
class HolderTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QList<ImageChange> changes;
    void TearDown() override
    {
        MultiImageHolder::setFilePicker({});
        MultiImageHolder::setCompressor({});
        ImageEditorScreen::setOpener({});
    }
    QString at(const QString &name) const { return dir.path() + u'/' + name; }
};

TEST_F(HolderTest, AddingToAnEmptyHolderMakesTheMainImage)
{
    MultiImageHolder holder(std::nullopt, dir.path(), {}, [&](const ImageChange &c) { changes << c; });
    QTemporaryDir picked;
    const QString photo = writePicture(picked, QStringLiteral("photo.png"), {40, 30});
    // The picked path goes from this hook to the compressor hook below, and the path that one
    // returns is what the holder adds to its list.
    MultiImageHolder::setFilePicker([photo](QWidget *, auto done) { done(photo); });
    MultiImageHolder::setCompressor([this](QWidget *, const QString &, auto done) { done(at(QStringLiteral("photo-edited.jpg"))); });
    holder.pickImage();
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.at(0).newImageList, QStringList{at(QStringLiteral("photo-edited.jpg"))});
    EXPECT_EQ(changes.at(0).newMainImagePath, at(QStringLiteral("photo-edited.jpg")));

    MultiImageHolder::setFilePicker([](QWidget *, auto done) { done(std::nullopt); });
    holder.pickImage();
    EXPECT_EQ(changes.size(), 1) << "nothing picked, nothing changes";
}

TEST_F(HolderTest, SheetRowsAndRemoval)
{
    // The main path names a folder on another system. It is moved to the image folder like the
    // list entries, and so equals the first of them.
    MultiImageHolder holder(QStringLiteral("C:\\old\\a.jpg"), dir.path(),
                            {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")},
                            [&](const ImageChange &c) { changes << c; });
    EXPECT_EQ(holder.imagePath(), at(QStringLiteral("a.jpg")));
    EXPECT_EQ(holder.thumbnails().size(), 3);

    ImageActionSheet *mainSheet = holder.showActionSheet(at(QStringLiteral("a.jpg")));
    // The main image is not offered the row that would make it main; for another image that row
    // comes first.
    EXPECT_FALSE(mainSheet->rowTitles().contains(QStringLiteral("تعیین به عنوان تصویر اصلی")));
    mainSheet->close();
    ImageActionSheet *sheet = holder.showActionSheet(at(QStringLiteral("b.jpg")));
    EXPECT_EQ(sheet->rowTitles().first(), QStringLiteral("تعیین به عنوان تصویر اصلی"));
    sheet->runRow(QStringLiteral("تعیین به عنوان تصویر اصلی"));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_FALSE(changes.last().newImageList.has_value());
    EXPECT_EQ(changes.last().newMainImagePath, at(QStringLiteral("b.jpg")));

    // The main image a is removed, so the next one, b, becomes main.
    holder.deleteImage(at(QStringLiteral("a.jpg")));
    EXPECT_EQ(changes.last().newMainImagePath, at(QStringLiteral("b.jpg")));
    EXPECT_EQ(changes.last().deletedImagePath, at(QStringLiteral("a.jpg")));

    ImageEditorScreen::setOpener([this](QWidget *, const QString &, auto done) { done(at(QStringLiteral("n.jpg"))); });
    // This still finds a, as main image and in the list, although its removal was reported above.
    // The holder reports changes and keeps the values it was built with; applying them is up to
    // the receiver of the callback.
    holder.editImage(at(QStringLiteral("a.jpg")));
    EXPECT_EQ(changes.last().newImageList,
              (QStringList{at(QStringLiteral("n.jpg")), at(QStringLiteral("b.jpg")), at(QStringLiteral("c.jpg"))}));
    EXPECT_EQ(changes.last().newMainImagePath, at(QStringLiteral("n.jpg")));
    const int before = int(changes.size());
    ImageEditorScreen::setOpener([](QWidget *, const QString &, auto done) { done(std::nullopt); });
    holder.editImage(at(QStringLiteral("a.jpg")));
    EXPECT_EQ(changes.size(), before) << "leaving the editor changes nothing";
}

// Drags with the left button. The move event is built by hand so that it carries the button as
// held down and the exact end point. Press and release are rounded to whole widget pixels, so
// drawn points are compared with a tolerance.
void dragOn(QWidget *canvas, QPointF from, QPointF to)
{
    QTest::mousePress(canvas, Qt::LeftButton, {}, from.toPoint());
    QMouseEvent move(QEvent::MouseMove, to, canvas->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to.toPoint());
}

// Turns the wheel in one event, whatever the number of notches. Qt counts 120 for a notch of a
// common mouse wheel, and a negative number turns it the other way.
void wheelOn(QWidget *canvas, QPointF at, int notches, Qt::KeyboardModifiers modifiers)
{
    QWheelEvent wheel(at, canvas->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &wheel);
}

// An editor shown on a 400 x 300 picture, with its canvas.
class EditorOnCanvas : public ::testing::Test {
protected:
    // The editor is sized and shown before a test asks the canvas to map points, since the mapping
    // depends on the canvas size. If the canvas is missing, the failed assertion here keeps the
    // test body from running.
    void SetUp() override
    {
        source = writePicture(dir, QStringLiteral("item.png"), {400, 300});
        editor.emplace(source);
        editor->resize(900, 700);
        editor->show();
        canvas = editor->findChild<ImageCanvas *>();
        ASSERT_NE(canvas, nullptr);
    }

    QTemporaryDir dir;
    QString source;
    // Optional because the editor needs the picture path, which exists only once SetUp has run.
    // Declared after dir, it is destroyed before the folder is removed.
    std::optional<ImageEditorScreen> editor;
    ImageCanvas *canvas = nullptr;
};

TEST_F(EditorOnCanvas, ZoomedCanvasStillDrawsOnTheRightPixels)
{
    // A point off the centre, so that a zoom about the middle of the canvas would shift it and
    // fail the checks below.
    const QPointF pointer = canvas->imageArea().center() + QPointF(30, 10);
    const QPointF held = canvas->toImage(pointer);
    wheelOn(canvas, pointer, 3, Qt::ControlModifier);
    // Each notch with Ctrl multiplies the zoom by 1.25, so three give 1.953125.
    EXPECT_NEAR(canvas->zoom(), 1.25 * 1.25 * 1.25, 1e-9);
    EXPECT_NEAR(canvas->toImage(pointer).x(), held.x(), 1e-6);
    EXPECT_NEAR(canvas->toImage(pointer).y(), held.y(), 1e-6);

    // A line drawn at this zoom runs between the picture points under the pointer.
    editor->setPaintMode(ImageOperations::PaintMode::line);
    // Mapped after zooming, because the same picture point now lies elsewhere on the canvas.
    const QPointF from = canvas->toWidget({200, 150}), to = canvas->toWidget({230, 150});
    dragOn(canvas, from, to);
    ASSERT_EQ(editor->document().layers().size(), 1);
    const auto &line = std::get<ImageOperations::PaintStroke>(editor->document().layers().at(0));
    EXPECT_NEAR(line.points.first().x(), 200, 0.5);
    EXPECT_NEAR(line.points.last().x(), 230, 0.5);
    EXPECT_NEAR(line.points.last().y(), 150, 0.5);

    // A crop frame drawn at this zoom, too.
    editor->selectTool(ImageEditorScreen::Tool::cropRotate);
    dragOn(canvas, canvas->toWidget({190, 140}), canvas->toWidget({250, 170}));
    const QRectF crop = canvas->cropRect();
    EXPECT_NEAR(crop.left(), 190, 0.5);
    EXPECT_NEAR(crop.bottom(), 170, 0.5);

    canvas->resetZoom();
    EXPECT_DOUBLE_EQ(canvas->zoom(), 1);
}

TEST_F(EditorOnCanvas, TextLayerIsTurnedAndSizedWithTheMouse)
{
    ImageOperations::TextLayer text;
    text.text = QStringLiteral("Latte");
    text.position = QPointF(200, 150);
    editor->document().addText(text);
    // Reads the layer anew at each call and returns a copy, so the value follows edits and undo
    // steps.
    auto layer = [&] { return std::get<ImageOperations::TextLayer>(editor->document().layers().at(0)); };

    // "Rotate and Scale", then a drag from right of the centre to twice as far below it.
    editor->selectTool(ImageEditorScreen::Tool::text);
    editor->startRotateScale(0);
    EXPECT_EQ(editor->rotateScaleLayer(), 0);
    // The start lies 50 picture pixels right of the layer's centre at (200, 150) and the end 100
    // below it: a quarter turn clockwise and 100 / 50 = 2 times the size.
    dragOn(canvas, canvas->toWidget({250, 150}), canvas->toWidget({200, 250}));
    EXPECT_NEAR(layer().rotation, 90, 0.5);
    EXPECT_NEAR(layer().scale, 2, 0.02);
    // One drag ends the mode; -1 means that no layer is being turned.
    EXPECT_EQ(editor->rotateScaleLayer(), -1);
    EXPECT_EQ(editor->document().layers().size(), 1) << "the click did not place another text";

    // The wheel over the layer sizes it, Shift+wheel turns it; elsewhere it does not.
    const double scale = layer().scale;
    wheelOn(canvas, canvas->toWidget({200, 150}), 1, Qt::NoModifier);
    EXPECT_NEAR(layer().scale, scale * 1.1, 1e-9);
    // Two notches back take off 30 degrees, 15 for each: 90 becomes 60.
    wheelOn(canvas, canvas->toWidget({200, 150}), -2, Qt::ShiftModifier);
    EXPECT_NEAR(layer().rotation, 60, 1e-9);
    wheelOn(canvas, canvas->toWidget({20, 20}), 1, Qt::NoModifier);
    EXPECT_NEAR(layer().scale, scale * 1.1, 1e-9);

    // One undo takes back both notches, which came in a single event, and the wheel turn beside
    // the layer left no step to undo.
    editor->document().undo();
    EXPECT_NEAR(layer().rotation, 90, 1e-9);
}

TEST(ImageEditorWidget, EditedPictureIsWrittenBesideTheSource)
{
    QTemporaryDir dir;
    const QString source = writePicture(dir, QStringLiteral("item.jpg"), {400, 300}, "JPEG");
    // Compared at the end to show that the source file keeps its bytes.
    const QByteArray before = fileDigest(source);
    // The outer optional tells whether finished was emitted, the inner one whether it brought a
    // path. Without both, leaving with no result would look like not having left.
    std::optional<std::optional<QString>> result;
    ImageEditorScreen editor(source);
    QObject::connect(&editor, &ImageEditorScreen::finished, [&](const std::optional<QString> &p) { result = p; });
    editor.resize(900, 700);
    editor.show();
    ASSERT_TRUE(editor.isLoaded());
    EXPECT_EQ(editor.toolLabels().first(), QStringLiteral("نقاشی"));
    EXPECT_EQ(editor.paintMode(), ImageOperations::PaintMode::freeStyle);

    editor.document().crop(QRect(0, 0, 200, 100));
    editor.document().rotate(1);
    // A stroke drawn with the mouse.
    auto *canvas = editor.findChild<ImageCanvas *>();
    ASSERT_NE(canvas, nullptr);
    // Read after the crop and the turn, since both change the shape of the picture and with it the
    // area it fills.
    const QRectF area = canvas->imageArea();
    ASSERT_FALSE(area.isEmpty());
    editor.setPaintMode(ImageOperations::PaintMode::line);
    QTest::mousePress(canvas, Qt::LeftButton, {}, area.center().toPoint() - QPoint(20, 0));
    QMouseEvent move(QEvent::MouseMove, area.center() + QPointF(20, 0), canvas->mapToGlobal(area.center() + QPointF(20, 0)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, area.center().toPoint() + QPoint(20, 0));
    EXPECT_EQ(editor.document().layers().size(), 1);

    editor.finish();
    ASSERT_TRUE(result.has_value() && result->has_value());
    const QString written = **result;
    EXPECT_EQ(QFileInfo(written).absolutePath(), QFileInfo(source).absolutePath());
    EXPECT_TRUE(QFileInfo(written).fileName().startsWith(QStringLiteral("edited_")));
    QImageReader reader(written);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    // The crop leaves 200 x 100, and one quarter turn swaps the sides.
    EXPECT_EQ(reader.size(), QSize(100, 200));
    EXPECT_EQ(fileDigest(source), before);
}

// Escape on the editor, opened as the program opens it (a window of its own over the page
// that asked): it leaves at once when nothing was changed; after a change it asks first,
// the question closed with no answer keeps the editor, "OK" leaves with nothing written.
TEST(ImageEditorWidget, EscapeLeavesAndAsksWhereThereAreChanges)
{
    struct Case {
        const char *name;
        bool draw; // a stroke drawn with the mouse before Escape
    };
    for (const Case c : {Case{"unchanged", false}, Case{"a stroke drawn", true}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString source = writePicture(dir, QStringLiteral("item.png"), {400, 300});
        QWidget page;
        page.resize(600, 500);
        page.show();
        std::optional<std::optional<QString>> result;
        // A guarded pointer, because the editor may be deleted once it closes; it then reads as
        // null, and the wait below accepts either a deleted or a hidden editor.
        QPointer<ImageEditorScreen> editor =
            ImageEditorScreen::open(&page, source, [&](const std::optional<QString> &p) { result = p; });
        ASSERT_FALSE(editor.isNull());
        // The key is sent to the window, not to a chosen widget, so the window has to be active
        // for its focus and shortcuts to work as they do for a user.
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor));
        if (c.draw) {
            auto *canvas = editor->findChild<ImageCanvas *>();
            ASSERT_NE(canvas, nullptr);
            editor->setPaintMode(ImageOperations::PaintMode::line);
            dragOn(canvas, canvas->toWidget({100, 150}), canvas->toWidget({200, 150}));
            ASSERT_EQ(editor->document().layers().size(), 1);
        }
        // Looks up the message box anew at each call and skips hidden ones, since a closed box can
        // stay in the list of top-level widgets until it is deleted.
        auto question = [] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible())
                    return box;
            return static_cast<QMessageBox *>(nullptr);
        };

        QTest::keyClick(editor->windowHandle(), Qt::Key_Escape);
        if (!c.draw) {
            ASSERT_TRUE(waitUntil([&] { return result.has_value(); })) << "Escape leaves an unchanged editor";
            EXPECT_FALSE(result->has_value());
            EXPECT_EQ(question(), nullptr);
            EXPECT_TRUE(waitUntil([&] { return !editor || !editor->isVisible(); }));
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return question() != nullptr; })) << "Escape after a change asks";
        EXPECT_EQ(question()->text(),
                  QStringLiteral("Are you sure you want to close the Image Editor? Your changes will not be saved."));
        EXPECT_FALSE(result.has_value());

        // Closed with no answer: the editor stays, its stroke with it.
        QTest::keyClick(question()->windowHandle(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return question() == nullptr; }));
        EXPECT_FALSE(result.has_value());
        ASSERT_TRUE(editor && editor->isVisible());
        EXPECT_EQ(editor->document().layers().size(), 1);

        // Asked again, and "OK": left with nothing written.
        editor->activateWindow();
        QTest::keyClick(editor->windowHandle(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return question() != nullptr; }));
        QAbstractButton *ok = nullptr;
        // The button is found by its text, so this depends on the label being exactly "OK".
        for (QAbstractButton *b : question()->buttons())
            if (b->text() == QStringLiteral("OK"))
                ok = b;
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
        EXPECT_FALSE(result->has_value());
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("item.png")});
    }
}

TEST(ImageEditorWidget, LeavingReturnsNothing)
{
    QTemporaryDir dir;
    const QString source = writePicture(dir, QStringLiteral("item.png"), {64, 64});
    std::optional<std::optional<QString>> result;
    ImageEditorScreen editor(source);
    QObject::connect(&editor, &ImageEditorScreen::finished, [&](const std::optional<QString> &p) { result = p; });
    editor.document().blur(3);
    // Unlike Escape, leave() asks nothing even though the blur is a change: the result is there as
    // soon as the call returns.
    editor.leave();
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->has_value());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("item.png")});
}

} // namespace

// The paint tool's fill switch speaks Persian, as its neighbours do, and a click turns it.
TEST(ImageEditorWidget, TheFillSwitchIsInPersian)
{
    QTemporaryDir dir;
    const QString source = writePicture(dir, QStringLiteral("item.png"), {200, 150});
    ImageEditorScreen editor(source);
    editor.resize(900, 700);
    editor.show();
    // The button can be visible and take a click only when its window is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QPushButton *fill = nullptr;
    // Goes through all push buttons of the editor, so the English label must not be left on any of
    // them.
    for (QPushButton *b : editor.findChildren<QPushButton *>()) {
        EXPECT_NE(b->text(), QStringLiteral("Toggle fill"));
        if (b->text() == QStringLiteral("پر کردن شکل"))
            fill = b;
    }
    ASSERT_NE(fill, nullptr);
    ASSERT_TRUE(fill->isVisible());
    EXPECT_FALSE(fill->isChecked());
    QTest::mouseClick(fill, Qt::LeftButton);
    EXPECT_TRUE(fill->isChecked());
}

// A file that is no picture never reaches the compression dialog's preview or the editor's
// canvas: the dialog closes at once with its reason, the editor does not open.
TEST(ImageEditorWidget, AFileThatIsNoPictureIsRefusedWithItsReason)
{
    QTemporaryDir dir;
    // The name promises a JPEG but the content is text, so the refusal has to come from reading
    // the file, not from its suffix.
    const QString notes = dir.filePath(QStringLiteral("notes.jpg"));
    {
        // The inner block closes the file, so its bytes are written out before the editor reads
        // it.
        QFile f(notes);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no picture here");
    }
    QStringList told;
    UserMessages::setSnackSink([&](QObject *, const QString &m, SnackType) { told << m; });
    QWidget window;
    window.resize(600, 500);
    window.show();
    std::optional<std::optional<QString>> edited;
    // No editor is returned, yet the callback still runs with an empty result, so the caller is
    // not left waiting for an answer.
    EXPECT_EQ(ImageEditorScreen::open(&window, notes, [&](const std::optional<QString> &p) { edited = p; }), nullptr);
    ASSERT_TRUE(edited.has_value());
    EXPECT_FALSE(edited->has_value());
    EXPECT_EQ(told, QStringList{QStringLiteral("فایل انتخاب شده تصویر نیست")});

    told.clear();
    auto *dialog = new ImageCompressionDialog(notes, {}, dir.path(), &window);
    dialog->open();
    // The dialog may close a little after open() returns, so the test waits for it.
    ASSERT_TRUE(waitUntil([&] { return !dialog->isVisible(); }));
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(told, QStringList{QStringLiteral("فایل انتخاب شده تصویر نیست")});
    // The sink refers to the local list told, so it is cleared before that list goes out of scope.
    UserMessages::setSnackSink({});
    delete dialog;
}
