/*
 * Draws a fixed-size tile from an image path and passes the user's wishes to the owner through two
 * callbacks. Picking and deleting do not change path_ themselves: they call onPicked_ or onClear_,
 * and the tile changes when the owner answers with setImagePath(). refresh() then chooses between
 * the picture and the empty frame and shows or hides the two small buttons to match.
 */
#include "modern_image_picker.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/widgets/kit_style.h"

namespace {

// One picker for all tiles, created on first use and returned by reference so that setFilePicker()
// can swap it. Only fileSelected leads to `chosen`, so a cancelled dialog reports nothing.
ModernImagePicker::FilePicker &filePicker()
{
    static ModernImagePicker::FilePicker picker = [](QWidget *parent, std::function<void(const QString &)> chosen) {
        auto *dialog = new QFileDialog(parent, QStringLiteral("انتخاب تصویر"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setNameFilter(QStringLiteral("تصویر (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen](const QString &path) {
            if (!path.isEmpty())
                chosen(path);
        });
        dialog->open();
    };
    return picker;
}

// Scales the image until it covers the whole box, centres it and lets the rounded clip cut what
// hangs over. A 400 by 400 image in a 148 by 108 box becomes 148 by 148 and is drawn at y = (108 -
// 148) / 2 = -20, losing 20 pixels above and below. A file that cannot be decoded leaves just the
// outline.
QPixmap coverPixmap(const QString &path, QSize box, const QColor &accent)
{
    QPixmap out(box);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(1, 1, box.width() - 2, box.height() - 2), 14, 14);
    p.setClipPath(clip);
    const QPixmap image(path);
    if (!image.isNull()) {
        const QPixmap scaled = image.scaled(box, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawPixmap((box.width() - scaled.width()) / 2, (box.height() - scaled.height()) / 2, scaled);
    }
    // The clip follows the same path as the outline, so leaving it on would cut away the outer
    // half of the line. The inset of 1 leaves room for the 0.8 pixels that the 1.6 pen reaches
    // outwards.
    p.setClipping(false);
    p.setPen(QPen(accent, 1.6));
    p.drawRoundedRect(QRectF(1, 1, box.width() - 2, box.height() - 2), 14, 14);
    return out;
}

QPixmap emptyPixmap(QSize box, const QColor &accent)
{
    QPixmap out(box);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QPen dashed(QColor(0, 0, 0, 66), 1.4);
    // Qt counts dash lengths in pen widths, so dividing by 1.4 gives dashes of 5 pixels and gaps
    // of 4. A change of the pen width above has to be made here too.
    dashed.setDashPattern({5.0 / 1.4, 4.0 / 1.4});
    p.setPen(dashed);
    p.setBrush(QColor(0xF5, 0xF5, 0xF5));
    p.drawRoundedRect(QRectF(1, 1, box.width() - 2, box.height() - 2), 16, 16);
    // In a 108 high box the icon spans y 28 to 56 and the caption below starts at 60, so the two
    // do not overlap.
    p.drawPixmap(box.width() / 2 - 14, box.height() / 2 - 26,
                 KitStyle::icon(QStringLiteral("add_photo"), accent, 28).pixmap(28, 28));
    p.setPen(accent);
    p.drawText(QRect(0, box.height() / 2 + 6, box.width(), 24), Qt::AlignCenter, QStringLiteral("افزودن تصویر"));
    return out;
}

} // namespace

void ModernImagePicker::setFilePicker(FilePicker picker)
{
    filePicker() = std::move(picker);
}

ModernImagePicker::ModernImagePicker(const QString &label, const std::optional<QString> &imagePath,
                                     std::function<void(const QString &)> onPicked, std::function<void()> onClear,
                                     const QString &description, const std::optional<QColor> &accent,
                                     QWidget *parent)
    : QWidget(parent), path_(imagePath), onPicked_(std::move(onPicked)), onClear_(std::move(onClear)),
      accent_(accent.value_or(KitStyle::accent()))
{
    setFixedWidth(148);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    tile_ = new QToolButton(this);
    tile_->setObjectName(QStringLiteral("imageTile"));
    tile_->setFixedSize(148, 108);
    // As large as the tile itself, because the whole face of the tile is one icon and would
    // otherwise be shrunk to the style's icon size.
    tile_->setIconSize(QSize(148, 108));
    tile_->setFocusPolicy(Qt::StrongFocus);
    tile_->setAccessibleName(label);
    // The rules name the object, so they do not reach the edit and delete buttons, which are tool
    // buttons inside the tile.
    tile_->setStyleSheet(QStringLiteral("QToolButton#imageTile { border: none; background: transparent; }"
                                        "QToolButton#imageTile:focus { border: 2px solid %1; border-radius: 16px; }")
                             .arg(accent_.name()));
    column->addWidget(tile_);
    auto smallButton = [this](const QString &icon, const QColor &colour, const QString &tip) {
        auto *b = new QToolButton(tile_);
        b->setIcon(KitStyle::icon(icon, colour, 16));
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        b->setFixedSize(26, 26);
        b->setStyleSheet(QStringLiteral("QToolButton { background: rgba(0,0,0,150); border-radius: 13px; }"
                                        "QToolButton:focus { border: 2px solid white; }"));
        return b;
    };
    edit_ = smallButton(QStringLiteral("edit"), Qt::white, QStringLiteral("تغییر تصویر"));
    delete_ = smallButton(QStringLiteral("delete"), QColor(0xEF, 0x53, 0x50), QStringLiteral("حذف تصویر"));
    // The two small buttons are in no layout and are placed by hand over the picture. Being 26
    // wide, delete covers x 116 to 142, 6 from the right edge, and edit covers 86 to 112, which
    // leaves a gap of 4.
    delete_->move(148 - 32, 6);
    edit_->move(148 - 62, 6);
    auto *title = new QLabel(label, this);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    QFont semi = title->font();
    semi.setWeight(QFont::DemiBold);
    title->setFont(semi);
    column->addWidget(title);
    if (!description.isEmpty()) {
        auto *hint = new QLabel(description, this);
        hint->setAlignment(Qt::AlignCenter);
        hint->setStyleSheet(QStringLiteral("color: #9e9e9e; font-size: 11px;"));
        column->addWidget(hint);
    }
    connect(tile_, &QToolButton::clicked, this, &ModernImagePicker::pick);
    connect(edit_, &QToolButton::clicked, this, &ModernImagePicker::pick);
    connect(delete_, &QToolButton::clicked, this, [this] {
        if (onClear_)
            onClear_();
    });
    refresh();
}

// Nothing is reported to the owner here, so it can be called from within onPicked or onClear
// without a loop. The file is read again even when the path is unchanged.
void ModernImagePicker::setImagePath(const std::optional<QString> &path)
{
    path_ = path;
    refresh();
}

// Looks at the disk on each call and accepts regular files, not folders. The content is not
// checked: a file that is no image still counts, and the tile then shows its outline with both
// buttons.
bool ModernImagePicker::hasImage() const
{
    return path_ && !path_->isEmpty() && QFileInfo(*path_).isFile();
}

void ModernImagePicker::pick()
{
    // The picker is given the window as its parent, so the tile may be destroyed while it is open;
    // the guarded pointer then drops the answer.
    QPointer<ModernImagePicker> self(this);
    filePicker()(window(), [self](const QString &path) {
        if (self && !path.isEmpty() && self->onPicked_)
            self->onPicked_(path);
    });
}

void ModernImagePicker::refresh()
{
    const bool shown = hasImage();
    tile_->setIcon(QIcon(shown ? coverPixmap(*path_, tile_->size(), accent_) : emptyPixmap(tile_->size(), accent_)));
    edit_->setVisible(shown);
    delete_->setVisible(shown);
}
