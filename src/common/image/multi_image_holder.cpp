#include "common/image/multi_image_holder.h"

#include "common/image/compression_dialog.h"
#include "common/image/image_editor_screen.h"
#include "common/image/picked_picture.h"
#include "common/widgets/action_button.h"
#include "common/widgets/empty_holder.h"
#include "common/widgets/kit_style.h"
#include "constants/error_handler.h"
#include "constants/user_messages.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
MultiImageHolder::FilePicker &filePicker()
{
    static MultiImageHolder::FilePicker fn;
    return fn;
}

MultiImageHolder::Compressor &compressor()
{
    static MultiImageHolder::Compressor fn;
    return fn;
}

QImage loadImage(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read();
}

// A thumbnail tile: a square picture; the main one with a thick orange border and an
// orange cover with a check mark. A click makes it main, a long press (or a right
// click) opens its action sheet.
class ThumbnailTile : public QWidget {
public:
    ThumbnailTile(const QString &path, bool isMain, std::function<void()> onTap, std::function<void()> onLongPress,
                  QWidget *parent)
        : QWidget(parent), m_image(loadImage(path)), m_main(isMain), m_onTap(std::move(onTap)),
          m_onLongPress(std::move(onLongPress))
    {
        setFixedSize(80, 80);
        setCursor(Qt::PointingHandCursor);
        setToolTip(path);
        m_timer.setSingleShot(true);
        m_timer.setInterval(500);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_long = true;
            if (m_onLongPress)
                m_onLongPress();
        });
    }
    bool isMain() const { return m_main; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        QPainterPath path;
        path.addRoundedRect(box, 8, 8);
        p.setClipPath(path);
        if (!m_image.isNull())
            p.drawImage(box, m_image.scaled(box.size().toSize(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
        else
            p.fillRect(box, QColor(0xEE, 0xEE, 0xEE));
        if (m_main) {
            QColor orange = KitStyle::accent();
            orange.setAlpha(110);
            p.fillPath(path, orange);
            KitStyle::icon(QStringLiteral("check_circle"), Qt::white, 28).paint(&p, QRect(26, 26, 28, 28));
            p.setClipping(false);
            p.setPen(QPen(KitStyle::accent(), 4));
            p.drawPath(path);
        }
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton) {
            m_long = false;
            m_timer.start();
        }
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        m_timer.stop();
        if (e->button() == Qt::LeftButton && !m_long && rect().contains(e->position().toPoint()) && m_onTap)
            m_onTap();
    }
    void contextMenuEvent(QContextMenuEvent *) override
    {
        if (m_onLongPress)
            m_onLongPress();
    }

private:
    QImage m_image;
    bool m_main;
    std::function<void()> m_onTap;
    std::function<void()> m_onLongPress;
    QTimer m_timer;
    bool m_long = false;
};
} // namespace

// ---- MainImageDisplay ----

MainImageDisplay::MainImageDisplay(MultiImageHolder *holder, QWidget *parent) : QWidget(parent)
{
    setFixedHeight(250);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_empty = new EmptyHolder(QStringLiteral("هیچ تصویری انتخاب نشده"), QStringLiteral("image"),
                              {.height = 250, .iconSize = 40, .fontSize = 12}, this);
    m_cover = new QWidget(this);
    m_cover->setObjectName(QStringLiteral("imageCover"));
    m_cover->setAttribute(Qt::WA_StyledBackground);
    m_cover->setStyleSheet(QStringLiteral("#imageCover{background:rgba(0,0,0,110);border-radius:12px;}"));
    auto *row = new QHBoxLayout(m_cover);
    row->addStretch(1);
    auto add = [&](const QString &label, const QString &icon, const QColor &color, auto fn) {
        ActionButton::Options o;
        o.label = label;
        o.icon = icon;
        o.bgColor = color;
        o.height = 34;
        row->addWidget(new ActionButton([this, holder, fn] {
            if (m_path)
                (holder->*fn)(*m_path);
        }, o, m_cover));
    };
    add(QStringLiteral("ویرایش"), QStringLiteral("edit"), QColor(0xFF, 0x98, 0x00), &MultiImageHolder::editImage);
    add(QStringLiteral("اشتراک"), QStringLiteral("share"), QColor(0x3F, 0x51, 0xB5), &MultiImageHolder::shareImage);
    add(QStringLiteral("حذف"), QStringLiteral("delete"), QColor(0xF4, 0x43, 0x36), &MultiImageHolder::deleteImage);
    row->addStretch(1);
    m_opacity = new QGraphicsOpacityEffect(m_cover);
    m_opacity->setOpacity(0);
    m_cover->setGraphicsEffect(m_opacity);
    m_fade = new QPropertyAnimation(m_opacity, "opacity", this);
    m_fade->setDuration(200);
    m_longPress = new QTimer(this);
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(500);
    connect(m_longPress, &QTimer::timeout, this, [this] {
        if (m_path)
            emit longPressed();
    });
    m_cover->hide();
}

void MainImageDisplay::setPath(const std::optional<QString> &path)
{
    m_path = path;
    m_image = path ? loadImage(*path) : QImage();
    m_empty->setVisible(!path);
    m_cover->setVisible(path.has_value());
    update();
}

void MainImageDisplay::fade(bool in)
{
    m_hovered = in;
    m_fade->stop();
    m_fade->setStartValue(m_opacity->opacity());
    m_fade->setEndValue(in ? 1.0 : 0.0);
    m_fade->start();
}

void MainImageDisplay::enterEvent(QEnterEvent *e)
{
    fade(true);
    QWidget::enterEvent(e);
}

void MainImageDisplay::leaveEvent(QEvent *e)
{
    fade(false);
    QWidget::leaveEvent(e);
}

void MainImageDisplay::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        m_longPress->start();
}

void MainImageDisplay::mouseReleaseEvent(QMouseEvent *) { m_longPress->stop(); }

void MainImageDisplay::contextMenuEvent(QContextMenuEvent *)
{
    if (m_path)
        emit longPressed();
}

void MainImageDisplay::resizeEvent(QResizeEvent *)
{
    m_cover->setGeometry(rect());
    m_empty->setGeometry(rect());
}

void MainImageDisplay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 12, 12);
    p.setClipPath(path);
    p.fillRect(rect(), QColor(0xF5, 0xF5, 0xF5));
    if (!m_image.isNull()) {
        const QImage scaled = m_image.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawImage(QPointF((width() - scaled.width()) / 2.0, (height() - scaled.height()) / 2.0), scaled);
    }
}

// ---- ImageActionSheet ----

ImageActionSheet::ImageActionSheet(MultiImageHolder *holder, const QString &path, QWidget *parent) : QDialog(parent)
{
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("عملیات تصویر"));
    setObjectName(QStringLiteral("imageActionSheet"));
    setStyleSheet(QStringLiteral("#imageActionSheet{background:#263238;} QLabel{color:white;}"
                                 "QPushButton{color:white;background:transparent;border:none;text-align:right;padding:8px;}"
                                 "QPushButton:hover{background:rgba(255,255,255,25);}"));
    auto *column = new QVBoxLayout(this);
    auto *handle = new QFrame(this);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background:#78909C;border-radius:2px;"));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    auto *title = new QLabel(QStringLiteral("عملیات تصویر"), this);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    QPointer<MultiImageHolder> target(holder);
    auto addRow = [&](const QString &rowTitle, const QString &icon, const QColor &color, std::function<void()> action) {
        m_rows.append({rowTitle, action});
        auto *b = new QPushButton(KitStyle::icon(icon, color, 22), rowTitle, this);
        connect(b, &QPushButton::clicked, this, [this, rowTitle] { runRow(rowTitle); });
        column->addWidget(b);
    };
    if (holder->imagePath() != path)
        addRow(QStringLiteral("تعیین به عنوان تصویر اصلی"), QStringLiteral("star"), QColor(0xFF, 0xC1, 0x07),
               [target, path] { if (target) target->makeMain(path); });
    addRow(QStringLiteral("ویرایش تصویر"), QStringLiteral("edit"), QColor(0xFF, 0x98, 0x00),
           [target, path] { if (target) target->editImage(path); });
    addRow(QStringLiteral("اشتراک‌گذاری"), QStringLiteral("share"), QColor(0x3F, 0x51, 0xB5),
           [target, path] { if (target) target->shareImage(path); });
    addRow(QStringLiteral("حذف تصویر"), QStringLiteral("delete"), QColor(0xF4, 0x43, 0x36),
           [target, path] { if (target) target->deleteImage(path); });
}

QStringList ImageActionSheet::rowTitles() const
{
    QStringList titles;
    for (const Row &r : m_rows)
        titles << r.title;
    return titles;
}

void ImageActionSheet::runRow(const QString &title)
{
    for (const Row &r : m_rows) {
        if (r.title == title) {
            const auto action = r.action;
            close();
            action();
            return;
        }
    }
}

// ---- MultiImageHolder ----

void MultiImageHolder::setFilePicker(FilePicker picker) { filePicker() = std::move(picker); }
void MultiImageHolder::setCompressor(Compressor fn) { compressor() = std::move(fn); }

MultiImageHolder::MultiImageHolder(const std::optional<QString> &mainImage, const QString &imageDirectory,
                                   const QStringList &imageFiles, ChangeCallback onImageChange, QWidget *parent)
    : QWidget(parent), m_mainImage(mainImage), m_directory(imageDirectory), m_files(imageFiles),
      m_onImageChange(std::move(onImageChange))
{
    setLayoutDirection(Qt::RightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_main = new MainImageDisplay(this, this);
    connect(m_main, &MainImageDisplay::longPressed, this, [this] {
        if (const auto path = imagePath())
            showActionSheet(*path);
    });
    column->addWidget(m_main);
    column->addSpacing(8);
    auto *scroll = new QScrollArea(this);
    scroll->setFixedHeight(96);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *strip = new QWidget;
    m_strip = new QHBoxLayout(strip);
    m_strip->setContentsMargins(0, 0, 0, 0);
    m_strip->setSpacing(6);
    scroll->setWidget(strip);
    column->addWidget(scroll);
    rebuildStrip();
}

void MultiImageHolder::setImages(const std::optional<QString> &mainImage, const QStringList &imageFiles)
{
    m_mainImage = mainImage;
    m_files = imageFiles;
    rebuildStrip();
}

void MultiImageHolder::rebuildStrip()
{
    m_main->setPath(imagePath());
    while (QLayoutItem *item = m_strip->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    m_tiles.clear();
    const auto main = imagePath();
    for (const QString &path : imageList()) {
        auto *tile = new ThumbnailTile(path, main && *main == path, [this, path] { makeMain(path); },
                                       [this, path] { showActionSheet(path); }, m_strip->parentWidget());
        m_strip->addWidget(tile);
        m_tiles << tile;
    }
    auto *add = new QToolButton(m_strip->parentWidget());
    add->setFixedSize(80, 80);
    add->setIcon(KitStyle::icon(QStringLiteral("add"), QColor(0x75, 0x75, 0x75), 40));
    add->setIconSize(QSize(40, 40));
    add->setToolTip(QStringLiteral("افزودن تصویر"));
    add->setStyleSheet(QStringLiteral("QToolButton{border:1px dashed #9E9E9E;border-radius:8px;}"));
    connect(add, &QToolButton::clicked, this, &MultiImageHolder::pickImage);
    m_strip->addWidget(add);
    m_add = add;
    m_strip->addStretch(1);
}

void MultiImageHolder::report(const ImageChange &change)
{
    if (m_onImageChange)
        m_onImageChange(change);
}

void MultiImageHolder::pickImage()
{
    QPointer<MultiImageHolder> self(this);
    auto afterCompression = [self](const std::optional<QString> &accepted) {
        if (self && accepted)
            self->report(ImageListOps::added(self->imageList(), *accepted));
    };
    auto afterPick = [self, afterCompression](const std::optional<QString> &picked) {
        if (!self || !picked || picked->isEmpty())
            return;
        if (!PickedPicture::isPicture(*picked)) {
            // Refused before any dialog opens: nothing to compress, nothing to edit.
            UserMessages::showSnack(self, PickedPicture::notAPicture, SnackType::error);
            return;
        }
        if (compressor()) {
            compressor()(self, *picked, afterCompression);
            return;
        }
        auto *dialog = new ImageCompressionDialog(*picked, {}, std::nullopt, self);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<ImageCompressionDialog> guard(dialog);
        connect(dialog, &ImageCompressionDialog::saved, self, [guard, afterCompression](const QString &path) {
            afterCompression(path);
            if (guard)
                guard->accept();
        });
        dialog->open();
    };
    try {
        if (filePicker()) {
            filePicker()(this, afterPick);
            return;
        }
        auto *dialog = new QFileDialog(this, QStringLiteral("انتخاب تصویر"));
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &QFileDialog::fileSelected, this, [afterPick](const QString &file) { afterPick(file); });
        dialog->open();
    } catch (const std::exception &e) {
        ErrorHandler::errorManger(this, e, {.showSnackbar = true, .title = QStringLiteral("خطا در انتخاب تصویر")});
    }
}

void MultiImageHolder::makeMain(const QString &path) { report(ImageListOps::madeMain(path)); }

void MultiImageHolder::deleteImage(const QString &path) { report(ImageListOps::removed(imageList(), imagePath(), path)); }

void MultiImageHolder::editImage(const QString &path)
{
    QPointer<MultiImageHolder> self(this);
    ImageEditorScreen::openEditor(this, path, [self, path](const std::optional<QString> &edited) {
        if (self && edited)
            self->report(ImageListOps::edited(self->imageList(), self->imagePath(), path, *edited));
    });
}

void MultiImageHolder::shareImage(const QString &path)
{
    // There is no share sheet on the desktop: the picture goes to the clipboard, as a
    // file and as an image, ready to be pasted into another program.
    auto *data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(path)});
    data->setText(QStringLiteral("به اشتراک‌گذاری تصویر"));
    const QImage image = loadImage(path);
    if (!image.isNull())
        data->setImageData(image);
    QApplication::clipboard()->setMimeData(data);
}

ImageActionSheet *MultiImageHolder::showActionSheet(const QString &path)
{
    auto *sheet = new ImageActionSheet(this, path, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}
