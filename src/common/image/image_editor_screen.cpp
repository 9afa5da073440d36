/*
 * Shows a picture in an editing window and hands the path of the saved copy, or nothing, to the
 * caller's callback. Gestures on m_canvas and presses in the tool panels become calls on m_doc,
 * which owns the picture, its layers and the undo history; refresh() then draws the result again
 * and updates the undo and redo buttons. A pending rotate-and-scale lives in m_transformLayer and
 * takes the next drag before the current tool sees it. The window ends through finish(), leave()
 * or a plain close, and m_ended makes sure the result is reported once.
 */
#include "common/image/image_editor_screen.h"

#include "common/image/image_canvas.h"
#include "common/image/picked_picture.h"
#include "constants/error_handler.h"
#include "constants/user_messages.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

using namespace ImageOperations;

namespace {
// The accent of the top bar, the chosen tool and the progress bar, and also one of the paint
// colours.
const QColor kOrange(0xED, 0x92, 0x1B);

// Holds the replaceable opener in a function-local static, so it is built on first use, even when
// setOpener() is called during static initialisation. It returns a reference because setOpener()
// assigns through it.
ImageEditorScreen::Opener &opener()
{
    static ImageEditorScreen::Opener fn;
    return fn;
}

// Sets the value before the caller connects anything, so building a panel does not run its change
// handler.
QSlider *slider(int min, int max, int value, QWidget *parent)
{
    auto *s = new QSlider(Qt::Horizontal, parent);
    s->setRange(min, max);
    s->setValue(value);
    s->setMinimumWidth(140);
    return s;
}

QPushButton *button(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QLabel *caption(const QString &text, QWidget *parent) { return new QLabel(text, parent); }
} // namespace

void ImageEditorScreen::setOpener(Opener fn) { opener() = std::move(fn); }

// An opener that has been set replaces open() completely: the picture check, the window and the
// call to `onFinished` are then its job.
void ImageEditorScreen::openEditor(QWidget *from, const QString &sourcePath, Finished onFinished)
{
    if (opener())
        opener()(from, sourcePath, std::move(onFinished));
    else
        open(from, sourcePath, std::move(onFinished));
}

// Returns null when the path is no picture; `onFinished` has then already run with no path, before
// this returns. Otherwise the window deletes itself on close, so the pointer must not be kept
// beyond that.
ImageEditorScreen *ImageEditorScreen::open(QWidget *from, const QString &sourcePath, Finished onFinished)
{
    if (!PickedPicture::isPicture(sourcePath)) {
        // No empty canvas whose "تأیید" does nothing: the person is told why.
        UserMessages::showSnack(from, PickedPicture::notAPicture, SnackType::error);
        if (onFinished)
            onFinished(std::nullopt);
        return nullptr;
    }
    auto *screen = new ImageEditorScreen(sourcePath, from ? from->window() : nullptr);
    // A QWidget with a parent is normally drawn inside it; this flag makes it a window of its own.
    // end() relies on that too, as it closes the editor only when isWindow() is true.
    screen->setWindowFlag(Qt::Window);
    screen->setWindowModality(Qt::WindowModal);
    screen->setAttribute(Qt::WA_DeleteOnClose);
    screen->setWindowTitle(QStringLiteral("ویرایش تصویر"));
    connect(screen, &ImageEditorScreen::finished, screen, [onFinished](const std::optional<QString> &path) {
        if (onFinished)
            onFinished(path);
    });
    screen->resize(1000, 720);
    screen->show();
    return screen;
}

ImageEditorScreen::ImageEditorScreen(const QString &sourcePath, QWidget *parent)
    : QWidget(parent), m_sourcePath(sourcePath)
{
    // Rows run from right to left, so the first button added to the bar sits at the right edge,
    // which is where the back arrow points.
    setLayoutDirection(Qt::RightToLeft);
    setObjectName(QStringLiteral("imageEditor"));
    // The selectors start from the object name set just above, so renaming the object drops the
    // whole dark style.
    setStyleSheet(QStringLiteral("#imageEditor, #imageEditor QWidget{background:#1E1E1E;color:#EEEEEE;}"
                                 "#imageEditor QPushButton, #imageEditor QToolButton{background:#333333;border:1px solid #444;"
                                 "border-radius:6px;padding:4px 10px;}"
                                 "#imageEditor QToolButton:checked{background:%1;color:black;}"
                                 "#imageEditor QLineEdit, #imageEditor QComboBox{background:#2B2B2B;border:1px solid #555;"
                                 "padding:3px;}").arg(kOrange.name()));
    m_doc.load(sourcePath);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    outer->addWidget(m_pages);

    // The editing page.
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QWidget(page);
    bar->setStyleSheet(QStringLiteral("background:%1;").arg(kOrange.name()));
    auto *barRow = new QHBoxLayout(bar);
    auto *back = new QToolButton(bar);
    back->setText(QStringLiteral("→"));
    back->setToolTip(QStringLiteral("بازگشت"));
    connect(back, &QToolButton::clicked, this, &ImageEditorScreen::leave);
    auto *title = new QLabel(QStringLiteral("ویرایش تصویر"), bar);
    title->setStyleSheet(QStringLiteral("color:white;font-size:16px;background:transparent;"));
    m_undo = new QToolButton(bar);
    m_undo->setText(QStringLiteral("بازگشت"));
    m_undo->setToolTip(QStringLiteral("بازگشت"));
    m_redo = new QToolButton(bar);
    m_redo->setText(QStringLiteral("انجام مجدد"));
    auto *done = new QToolButton(bar);
    done->setText(QStringLiteral("تأیید"));
    auto *close = new QToolButton(bar);
    close->setText(QStringLiteral("✕"));
    close->setToolTip(QStringLiteral("Close"));
    connect(m_undo, &QToolButton::clicked, this, [this] { m_doc.undo(); refresh(); });
    connect(m_redo, &QToolButton::clicked, this, [this] { m_doc.redo(); refresh(); });
    connect(done, &QToolButton::clicked, this, &ImageEditorScreen::finish);
    connect(close, &QToolButton::clicked, this, &ImageEditorScreen::askToLeave);
    barRow->addWidget(back);
    barRow->addWidget(title);
    barRow->addStretch(1);
    barRow->addWidget(m_undo);
    barRow->addWidget(m_redo);
    barRow->addWidget(done);
    barRow->addWidget(close);
    column->addWidget(bar);

    // Must exist before the panels are built, because buildTextPanel() connects to the canvas's
    // clicked signal straight away.
    m_canvas = new ImageCanvas(page);
    column->addWidget(m_canvas, 1);
    // Belongs to no layout; busy() lays it over the canvas each time it is shown.
    m_wait = new QLabel(QStringLiteral("لطفاً صبر کنید..."), page);
    m_wait->setAlignment(Qt::AlignCenter);
    m_wait->setStyleSheet(QStringLiteral("background:rgba(0,0,0,150);color:white;font-size:16px;"));
    m_wait->hide();

    // Panels are looked up by int(Tool), so they must be added in the order of the Tool values,
    // the same order as toolLabels().
    m_panels = new QStackedWidget(page);
    m_panels->addWidget(buildPaintPanel());
    m_panels->addWidget(buildTextPanel());
    m_panels->addWidget(buildCropPanel());
    m_panels->addWidget(buildTunePanel());
    m_panels->addWidget(buildFilterPanel());
    m_panels->addWidget(buildBlurPanel());
    m_panels->addWidget(buildEmojiPanel());
    m_panels->setFixedHeight(90);
    column->addWidget(m_panels);

    auto *tools = new QHBoxLayout;
    auto *group = new QButtonGroup(this);
    const QStringList labels = toolLabels();
    for (int i = 0; i < labels.size(); ++i) {
        auto *b = new QToolButton(page);
        b->setText(labels.at(i));
        b->setCheckable(true);
        b->setChecked(i == 0);
        // The button id is its place in toolLabels(), and the handler below casts it back to a
        // Tool. The group is exclusive by default, so checking one tool releases the others.
        group->addButton(b, i);
        tools->addWidget(b);
    }
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { selectTool(Tool(id)); });
    column->addLayout(tools);
    m_pages->addWidget(page);

    // The saving page.
    auto *saving = new QWidget;
    auto *savingColumn = new QVBoxLayout(saving);
    savingColumn->addStretch(1);
    auto *progress = new QProgressBar(saving);
    // An empty range makes QProgressBar show a busy animation instead of a percentage.
    progress->setRange(0, 0);
    progress->setMaximumWidth(200);
    progress->setStyleSheet(QStringLiteral("QProgressBar::chunk{background:%1;}").arg(kOrange.name()));
    savingColumn->addWidget(progress, 0, Qt::AlignHCenter);
    m_savingLabel = new QLabel(QStringLiteral("در حال ذخیره تغییرات..."), saving);
    m_savingLabel->setStyleSheet(QStringLiteral("color:white;"));
    savingColumn->addWidget(m_savingLabel, 0, Qt::AlignHCenter);
    savingColumn->addStretch(1);
    // Added second, so it is page 1; finish() switches to it by that number and back to page 0
    // when saving fails.
    m_pages->addWidget(saving);

    // Runs while a drag is still going on and changes nothing in the document. A pending
    // rotate-and-scale is measured from the first point to the latest one and applied to the
    // stored rotation and scale, so successive previews do not add up.
    connect(m_canvas, &ImageCanvas::pathGrowing, this, [this](const QList<QPointF> &points) {
        if (m_transformLayer >= 0) {
            // Show the layer turning and growing while the drag goes on.
            if (const auto *text = std::get_if<TextLayer>(&m_doc.layers().at(m_transformLayer))) {
                const RotateScale change = rotateScaleFromDrag(text->position, points.first(), points.last());
                m_canvas->setImage(m_doc.renderTransformed(m_transformLayer, text->rotation + change.degrees,
                                                           text->scale * change.factor));
            }
            return;
        }
        if (m_tool == Tool::paint)
            m_canvas->setPreviewPath(points);
    });
    // Runs when a drag ends and turns it into one change of the document. A pending
    // rotate-and-scale comes first, whatever the tool; after that only the paint tool uses the
    // path, either to move a layer or as a new stroke.
    connect(m_canvas, &ImageCanvas::pathDrawn, this, [this](const QList<QPointF> &points) {
        m_canvas->setPreviewPath({});
        if (m_transformLayer >= 0) {
            // Clears the pending state while keeping the index, so rotate-and-scale lasts for one
            // drag. A path of a single point changes no layer but still ends it.
            const int index = std::exchange(m_transformLayer, -1);
            if (points.size() > 1) {
                if (const auto *text = std::get_if<TextLayer>(&m_doc.layers().at(index))) {
                    const RotateScale change = rotateScaleFromDrag(text->position, points.first(), points.last());
                    m_doc.transformLayer(index, text->rotation + change.degrees, text->scale * change.factor);
                }
            }
            // Needed even when nothing was changed: it puts the normal cursor back and replaces
            // the last preview with the document's real picture.
            refresh();
            return;
        }
        if (m_tool != Tool::paint)
            return;
        if (m_paintMode == PaintMode::moveAndZoom) {
            // Move: drag a text, an emoji or a stroke to another place.
            if (points.size() > 1) {
                // The layer is picked where the drag began and shifted by the whole drag: from
                // (10, 20) to (40, 25) gives an offset of (30, 5).
                m_doc.moveLayer(m_doc.layerAt(points.first()), points.last() - points.first());
                refresh();
            }
            return;
        }
        PaintStroke stroke;
        stroke.mode = m_paintMode;
        stroke.points = points;
        stroke.color = m_color;
        stroke.width = m_width;
        stroke.fill = m_fill;
        m_doc.paint(stroke);
        refresh();
    });
    connect(m_canvas, &ImageCanvas::layerMenuRequested, this, [this](const QPointF &at, const QPoint &globalPos) {
        const int index = m_doc.layerAt(at);
        if (index < 0)
            return;
        // popup() returns at once, so the menu has to live on the heap and delete itself when it
        // closes.
        auto *menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(QStringLiteral("Remove"), this, [this, index] {
            m_doc.removeLayer(index);
            refresh();
        });
        const auto layer = m_doc.layers().at(index);
        if (std::holds_alternative<TextLayer>(layer))
            menu->addAction(QStringLiteral("Rotate and Scale"), this, [this, index] { startRotateScale(index); });
        if (const auto *text = std::get_if<TextLayer>(&layer); text && !text->emoji) {
            // Copied because the action runs later, when `layer` and the pointer into it are gone.
            const QString words = text->text;
            menu->addAction(QStringLiteral("Edit"), this, [this, index, words] {
                // Back into the text field, to be placed again.
                m_doc.removeLayer(index);
                selectTool(Tool::text);
                // The text panel has a single line edit, so it can be found by type; adding a
                // second one would make this lookup ambiguous.
                if (auto *field = m_panels->widget(int(Tool::text))->findChild<QLineEdit *>())
                    field->setText(words);
                refresh();
            });
        }
        menu->popup(globalPos);
    });
    // The handler's result tells the canvas whether the wheel turn was used up by a layer.
    m_canvas->setWheelHandler([this](const QPointF &at, double notches, Qt::KeyboardModifiers modifiers) {
        return wheelOverLayer(at, notches, modifiers);
    });
    // Has to come last, since it uses the canvas and both history buttons.
    refresh();
}

// Arms rotate-and-scale for the next drag on the canvas and changes nothing yet. It is refused for
// strokes, for an index out of range and under the crop tool. Choosing a tool or any refresh()
// disarms it again.
void ImageEditorScreen::startRotateScale(int layerIndex)
{
    if (m_tool == Tool::cropRotate || layerIndex < 0 || layerIndex >= m_doc.layers().size()
        || !std::holds_alternative<TextLayer>(m_doc.layers().at(layerIndex)))
        return;
    m_transformLayer = layerIndex;
    m_canvas->setCursor(Qt::SizeAllCursor);
}

// Resizes, or with Shift turns, the text or emoji under the pointer. Returns true only when it
// handled the turn. It works under the text and emoji tools, and under paint only in the move
// mode, so the wheel does not alter layers while someone is drawing.
bool ImageEditorScreen::wheelOverLayer(const QPointF &imagePoint, double notches, Qt::KeyboardModifiers modifiers)
{
    const bool moving = m_tool == Tool::paint && m_paintMode == PaintMode::moveAndZoom;
    if ((!moving && m_tool != Tool::text && m_tool != Tool::emoji) || notches == 0)
        return false;
    const int index = m_doc.layerAt(imagePoint);
    if (index < 0)
        return false;
    // layers() returns a QList copy that shares its data with the document, so `text` points at
    // the document's own layer. Read it before the document changes.
    const auto *text = std::get_if<TextLayer>(&m_doc.layers().at(index));
    if (!text)
        return false;
    // Two notches with Shift add 30 degrees. Without it the size is multiplied: one notch up gives
    // 1.1 times, one down about 0.91 times, so equal turns up and down cancel out unless the
    // document's scale limits step in.
    if (modifiers & Qt::ShiftModifier)
        m_doc.transformLayer(index, text->rotation + 15 * notches, text->scale);
    else
        m_doc.transformLayer(index, text->rotation, text->scale * std::pow(1.1, notches));
    refresh();
    return true;
}

// The order is binding: a label's position becomes its button id, which is then used as the Tool
// value and the panel index.
QStringList ImageEditorScreen::toolLabels() const
{
    return {QStringLiteral("نقاشی"),    QStringLiteral("متن"),   QStringLiteral("برش و چرخش"), QStringLiteral("تنظیمات"),
            QStringLiteral("فیلترها"), QStringLiteral("تاری"), QStringLiteral("ایموجی")};
}

QWidget *ImageEditorScreen::buildPaintPanel()
{
    auto *panel = new QWidget;
    auto *row = new QHBoxLayout(panel);
    auto *modes = new QComboBox(panel);
    // Each mode travels as item data, so the handler does not depend on the order of the list
    // matching the enum values.
    for (PaintMode mode : paintModes())
        modes->addItem(paintModeLabel(mode), int(mode));
    modes->setCurrentIndex(int(paintModes().indexOf(PaintMode::freeStyle)));
    modes->setObjectName(QStringLiteral("paintModes"));
    connect(modes, &QComboBox::currentIndexChanged, this, [this, modes](int) {
        m_paintMode = PaintMode(modes->currentData().toInt());
    });
    row->addWidget(modes);
    for (const QColor &c : {QColor(Qt::red), QColor(Qt::white), QColor(Qt::black), QColor(Qt::yellow), QColor(Qt::green),
                            QColor(Qt::blue), kOrange}) {
        auto *swatch = new QToolButton(panel);
        swatch->setFixedSize(24, 24);
        swatch->setStyleSheet(QStringLiteral("background:%1;border-radius:12px;").arg(c.name()));
        // This colour is shared: texts placed from the text panel take m_color as well.
        connect(swatch, &QToolButton::clicked, this, [this, c] { m_color = c; });
        row->addWidget(swatch);
    }
    row->addWidget(caption(QStringLiteral("ضخامت خط"), panel));
    auto *width = slider(1, 40, int(m_width), panel);
    connect(width, &QSlider::valueChanged, this, [this](int v) { m_width = v; });
    row->addWidget(width);
    auto *fill = button(QStringLiteral("پر کردن شکل"), panel);
    fill->setCheckable(true);
    connect(fill, &QPushButton::toggled, this, [this](bool on) { m_fill = on; });
    row->addWidget(fill);
    row->addStretch(1);
    return panel;
}

QWidget *ImageEditorScreen::buildTextPanel()
{
    auto *panel = new QWidget;
    auto *row = new QHBoxLayout(panel);
    auto *text = new QLineEdit(panel);
    text->setPlaceholderText(QStringLiteral("Enter text"));
    row->addWidget(text, 1);
    row->addWidget(caption(QStringLiteral("Font scale"), panel));
    // Whole tenths, because QSlider holds integers: 5 to 40 stands for a font scale of 0.5 to 4.0,
    // and the starting 10 is 1.0.
    auto *scale = slider(5, 40, 10, panel);
    row->addWidget(scale);
    auto *background = new QComboBox(panel);
    background->setToolTip(QStringLiteral("Background mode"));
    // The row number is cast straight to TextBackground when a text is placed, so these entries
    // must keep the order of that enum.
    background->addItems({QStringLiteral("Background mode: none"), QStringLiteral("Background mode: solid"),
                          QStringLiteral("Background mode: translucent")});
    row->addWidget(background);
    auto *align = new QComboBox(panel);
    align->setToolTip(QStringLiteral("تراز متن"));
    align->addItem(QStringLiteral("تراز متن: وسط"), int(Qt::AlignHCenter));
    // AlignAbsolute keeps right as right. Without it Qt swaps left and right in a right-to-left
    // layout.
    align->addItem(QStringLiteral("تراز متن: راست"), int(Qt::AlignRight | Qt::AlignAbsolute));
    align->addItem(QStringLiteral("تراز متن: چپ"), int(Qt::AlignLeft | Qt::AlignAbsolute));
    row->addWidget(align);
    // Used by both the confirm button and a click on the picture. The click signal arrives under
    // every tool, hence the check of m_tool; a pending rotate-and-scale also blocks it, so that
    // click does not drop a new text. Blank text is refused, but spaces around real words are
    // kept.
    auto place = [this, text, scale, background, align](const QPointF &at) {
        if (m_tool != Tool::text || m_transformLayer >= 0 || text->text().trimmed().isEmpty())
            return;
        TextLayer layer;
        layer.text = text->text();
        layer.position = at;
        layer.color = m_color;
        layer.fontScale = scale->value() / 10.0;
        layer.background = TextBackground(background->currentIndex());
        layer.alignment = Qt::Alignment(align->currentData().toInt());
        m_doc.addText(layer);
        refresh();
    };
    auto *add = button(QStringLiteral("تأیید"), panel);
    connect(add, &QPushButton::clicked, this, [this, place] {
        // The button has no click position, so the text goes to the middle of the picture;
        // dividing by 2.0 keeps the half pixel of an odd size, 801 giving 400.5.
        place(QPointF(m_doc.size().width() / 2.0, m_doc.size().height() / 2.0));
    });
    row->addWidget(add);
    // A click on the picture places the text there.
    connect(m_canvas, &ImageCanvas::clicked, this, place);
    return panel;
}

QWidget *ImageEditorScreen::buildCropPanel()
{
    auto *panel = new QWidget;
    auto *row = new QHBoxLayout(panel);
    auto *rotate = button(QStringLiteral("Rotate"), panel);
    connect(rotate, &QPushButton::clicked, this, [this] { m_doc.rotate(1); refresh(); });
    auto *flip = button(QStringLiteral("Flip"), panel);
    connect(flip, &QPushButton::clicked, this, [this] { m_doc.flip(true, false); refresh(); });
    row->addWidget(rotate);
    row->addWidget(flip);
    row->addWidget(caption(QStringLiteral("Tilt"), panel));
    auto *tiltSlider = slider(-45, 45, 0, panel);
    row->addWidget(tiltSlider);
    auto *tiltApply = button(QStringLiteral("Apply tilt"), panel);
    connect(tiltApply, &QPushButton::clicked, this, [this, tiltSlider] {
        if (tiltSlider->value() != 0) {
            busy([&] { m_doc.tilt(tiltSlider->value()); });
            // Back to zero because the tilt is now part of the pixels; a second press would
            // otherwise tilt the result again.
            tiltSlider->setValue(0);
            refresh();
        }
    });
    row->addWidget(tiltApply);
    auto *ratios = new QComboBox(panel);
    for (const AspectRatio &r : aspectRatios())
        ratios->addItem(r.label, r.ratio);
    // Connected after the list is filled, because adding the first item already changes the
    // current index and would switch the canvas to crop mode during construction.
    connect(ratios, &QComboBox::currentIndexChanged, this, [this, ratios](int) {
        double ratio = ratios->currentData().toDouble();
        // A negative ratio stands for the picture's own shape, worked out at the moment of
        // choosing: 1200 by 800 gives 1.5. The size check avoids dividing by a zero height.
        if (ratio < 0 && !m_doc.size().isEmpty())
            ratio = double(m_doc.size().width()) / m_doc.size().height();
        m_aspect = ratio;
        m_canvas->setCropMode(true, m_aspect);
        m_canvas->setCropRect(centredCropRect(m_doc.size(), m_aspect));
    });
    row->addWidget(ratios);
    auto *crop = button(QStringLiteral("برش"), panel);
    connect(crop, &QPushButton::clicked, this, [this] {
        // Rounds outwards to whole pixels: a frame at (10.2, 5.7) of 100 by 50 becomes (10, 5)
        // with 101 by 51, so no pixel it touches is lost.
        const QRect area = m_canvas->cropRect().toAlignedRect();
        // A frame covering the whole picture would flatten the layers and add an undo step without
        // cutting anything.
        if (!area.isEmpty() && area != QRect(QPoint(0, 0), m_doc.size())) {
            m_doc.crop(area);
            refresh();
        }
    });
    row->addWidget(crop);
    auto *reset = button(QStringLiteral("Reset"), panel);
    connect(reset, &QPushButton::clicked, this, [this] { m_doc.reset(); refresh(); });
    row->addWidget(reset);
    row->addStretch(1);
    return panel;
}

QWidget *ImageEditorScreen::buildTunePanel()
{
    auto *panel = new QWidget;
    auto *row = new QHBoxLayout(panel);
    row->addWidget(caption(QStringLiteral("روشنایی"), panel));
    auto *brightness = slider(-100, 100, 0, panel);
    row->addWidget(brightness);
    row->addWidget(caption(QStringLiteral("Contrast"), panel));
    auto *contrast = slider(-100, 100, 0, panel);
    row->addWidget(contrast);
    row->addWidget(caption(QStringLiteral("Saturation"), panel));
    auto *saturation = slider(-100, 100, 0, panel);
    row->addWidget(saturation);
    auto *apply = button(QStringLiteral("تأیید"), panel);
    // The sliders are relative to the picture as it is now. They return to zero only after the
    // work has read them, so the next press adds to this result and an untouched panel does
    // nothing.
    connect(apply, &QPushButton::clicked, this, [this, brightness, contrast, saturation] {
        if (brightness->value() || contrast->value() || saturation->value()) {
            busy([&] { m_doc.tune(brightness->value(), contrast->value(), saturation->value()); });
            brightness->setValue(0);
            contrast->setValue(0);
            saturation->setValue(0);
            refresh();
        }
    });
    row->addWidget(apply);
    return panel;
}

QWidget *ImageEditorScreen::buildFilterPanel()
{
    auto *panel = new QWidget;
    auto *row = new QHBoxLayout(panel);
    for (const QString &name : filterNames()) {
        auto *b = button(name, panel);
        connect(b, &QPushButton::clicked, this, [this, name] {
            // Compared by its text, so this must change together with the entry in filterNames().
            // Choosing it leaves the picture as it is and does not take back an earlier filter.
            if (name != QLatin1String("No Filter")) {
                busy([&] { m_doc.filter(name); });
                refresh();
            }
        });
        row->addWidget(b);
    }
    row->addStretch(1);
    return panel;
}

QWidget *ImageEditorScreen::buildBlurPanel()
{
    auto *panel = new QWidget;
    auto *row = new QHBoxLayout(panel);
    row->addWidget(caption(QStringLiteral("تاری"), panel));
    auto *radius = slider(0, 30, 5, panel);
    row->addWidget(radius);
    auto *apply = button(QStringLiteral("تأیید"), panel);
    connect(apply, &QPushButton::clicked, this, [this, radius] {
        // The radius is kept afterwards, so pressing again blurs the already blurred picture once
        // more. Zero adds no undo step.
        if (radius->value() > 0) {
            busy([&] { m_doc.blur(radius->value()); });
            refresh();
        }
    });
    row->addWidget(apply);
    row->addStretch(1);
    return panel;
}

QWidget *ImageEditorScreen::buildEmojiPanel()
{
    auto *panel = new QWidget;
    auto *row = new QHBoxLayout(panel);
    for (const QString &emoji : emojis()) {
        auto *b = button(emoji, panel);
        // Goes straight to the middle of the picture without waiting for a click. An emoji is a
        // TextLayer with the `emoji` flag, so moving, turning and sizing work as for a text, but
        // the menu offers it no Edit.
        connect(b, &QPushButton::clicked, this, [this, emoji] {
            TextLayer layer;
            layer.text = emoji;
            layer.emoji = true;
            layer.fontScale = 1.5;
            layer.position = QPointF(m_doc.size().width() / 2.0, m_doc.size().height() / 2.0);
            m_doc.addText(layer);
            refresh();
        });
        row->addWidget(b);
    }
    row->addStretch(1);
    return panel;
}

// Runs `work` on this thread before returning, which is why callers may capture their locals by
// reference.
void ImageEditorScreen::busy(const std::function<void()> &work)
{
    // Pixel work on a large picture takes a moment: say so while it runs.
    m_wait->setGeometry(m_canvas->geometry());
    m_wait->show();
    m_wait->raise();
    // Paints at once. show() alone only schedules painting, and the event loop does not run again
    // until the work is over.
    m_wait->repaint();
    work();
    m_wait->hide();
}

// Drops a pending rotate-and-scale, so a drag under the new tool is not taken for it. Crop mode
// follows the tool and starts with the aspect ratio chosen last.
void ImageEditorScreen::selectTool(Tool tool)
{
    m_tool = tool;
    m_transformLayer = -1;
    m_panels->setCurrentIndex(int(tool));
    m_canvas->setCropMode(tool == Tool::cropRotate, m_aspect);
}

// Sets the mode from code and brings the list in line. The list's handler then stores the same
// mode again, which is harmless; the current tool stays as it was.
void ImageEditorScreen::setPaintMode(PaintMode mode)
{
    m_paintMode = mode;
    if (auto *modes = findChild<QComboBox *>(QStringLiteral("paintModes")))
        modes->setCurrentIndex(int(paintModes().indexOf(mode)));
}

// To be called after each change of the document. It also cancels a pending rotate-and-scale,
// since after a removal or an undo the same index may mean another layer or none.
void ImageEditorScreen::refresh()
{
    m_transformLayer = -1;
    m_canvas->setCursor(Qt::CrossCursor);
    m_canvas->setImage(m_doc.render());
    m_undo->setEnabled(m_doc.canUndo());
    m_redo->setEnabled(m_doc.canRedo());
}

// Saves beside the source picture under a new name and ends with that path. On failure the editing
// page comes back with the document untouched, so the person can try again.
void ImageEditorScreen::finish()
{
    if (m_saving || m_ended)
        return;
    m_saving = true;
    m_pages->setCurrentIndex(1);
    // A null document takes the same path as a failed write and ends in the error message.
    const std::optional<QString> path = m_doc.isNull() ? std::nullopt
                                                       : m_doc.saveJpeg(QFileInfo(m_sourcePath).absolutePath());
    if (!path) {
        m_saving = false;
        m_pages->setCurrentIndex(0);
        ErrorHandler::errorManger(nullptr, QStringLiteral("cannot write the edited picture beside %1").arg(m_sourcePath),
                                  {.title = QStringLiteral("خطا در ذخیره تصویر")});
        return;
    }
    end(path);
}

// Ends with no path and asks nothing itself; askToLeave() comes here when there are no changes or
// after OK.
void ImageEditorScreen::leave() { end(std::nullopt); }

void ImageEditorScreen::askToLeave()
{
    if (m_saving || m_ended)
        return;
    if (!m_doc.isModified()) {
        leave();
        return;
    }
    if (m_closeQuestion)
        return;
    // open() does not wait for the answer, so the box lives on the heap and OK arrives later
    // through `accepted`. Cancel has nothing connected: the box closes and the editor stays.
    auto *box = new QMessageBox(QMessageBox::Question, QStringLiteral("Close Image Editor?"),
                                QStringLiteral("Are you sure you want to close the Image Editor? Your changes will not be saved."),
                                QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("imageEditorCloseQuestion"));
    box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::accepted, this, &ImageEditorScreen::leave);
    m_closeQuestion = box;
    box->open();
}

void ImageEditorScreen::keyPressEvent(QKeyEvent *event)
{
    // Escape leaves the editor as on every other page, asking where there are changes.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        askToLeave();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The common way out for saving and leaving. An editor embedded in another widget only reports its
// result; one that is a window also closes.
void ImageEditorScreen::end(const std::optional<QString> &path)
{
    if (m_ended)
        return;
    // Must be set before close(), whose closeEvent() would otherwise report a second time, with no
    // path, after a successful save.
    m_ended = true;
    emit finished(path);
    if (isWindow())
        close();
}

// Catches a close that did not come through end(), such as the window frame's button, so the
// caller still hears that nothing was saved.
void ImageEditorScreen::closeEvent(QCloseEvent *event)
{
    if (!m_ended) {
        m_ended = true;
        emit finished(std::nullopt);
    }
    QWidget::closeEvent(event);
}
