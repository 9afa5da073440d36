/*
 * Shows one picture, or a placeholder, and lets the user add or delete it by mouse or keyboard. A
 * pick runs asynchronously: the chosen file is checked, copied through PickedPicture, and the
 * copy's path is reported through the change callback. Neither picking nor deleting touches
 * m_path; the display changes when setPath is called with the new value. While a pick is under way
 * m_processing blocks a second one and switches the painting to the processing text.
 */
#include "common/image/item_image_holder.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>

#include "common/image/picked_picture.h"
#include "common/widgets/kit_style.h"
#include "constants/error_handler.h"
#include "constants/user_messages.h"
#include "constants/utils.h"

namespace {

// One replacement picker is shared by all holders. Being a local static, it is created on first
// use and does not depend on the initialisation order of other globals.
ItemImageHolder::FilePicker &picker()
{
    static ItemImageHolder::FilePicker fn;
    return fn;
}

void systemPicker(QWidget *from, std::function<void(const std::optional<QString> &)> done)
{
    auto *dialog = new QFileDialog(from, QStringLiteral("انتخاب تصویر"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(utils::imageNameFilter());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The finished signal comes for accepting and for cancelling alike, so done also hears about a
    // cancelled dialog, as none.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
        const QStringList chosen = dialog->selectedFiles();
        done(result == QDialog::Accepted && !chosen.isEmpty() ? std::optional<QString>(chosen.first()) : std::nullopt);
    });
    // Returns at once instead of blocking; the answer arrives later through the signal, and the
    // dialog then deletes itself.
    dialog->open();
}

const QString kEmpty = QStringLiteral("افزودن تصویر");
const QString kBroken = QStringLiteral("بارگذاری تصویر با مشکل مواجه شده است");
const QString kProcessing = QStringLiteral("در حال پردازش تصویر");

} // namespace

void ItemImageHolder::setFilePicker(FilePicker p) { picker() = std::move(p); }

ItemImageHolder::ItemImageHolder(const std::optional<QString> &path, Callback onChanged, QWidget *parent)
    : QWidget(parent), m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("itemImageHolder"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(150);
    m_delete = new QToolButton(this);
    m_delete->setObjectName(QStringLiteral("imageDelete"));
    m_delete->setIcon(KitStyle::icon(QStringLiteral("delete"), Qt::white, 18));
    m_delete->setToolTip(QStringLiteral("حذف تصویر"));
    m_delete->setFixedSize(30, 30);
    m_delete->setStyleSheet(QStringLiteral("QToolButton{background:#E53935;border-radius:15px;}"
                                           "QToolButton:focus{border:2px solid #0D47A1;}"));
    connect(m_delete, &QToolButton::clicked, this, &ItemImageHolder::deletePicture);
    // Has to come after the delete button is created, since load shows or hides it.
    setPath(path);
}

void ItemImageHolder::setPath(const std::optional<QString> &path)
{
    // An empty string counts as no picture, so m_path is either none or a non-empty path.
    m_path = path && !path->isEmpty() ? path : std::nullopt;
    load();
    update();
}

void ItemImageHolder::load()
{
    m_image = QImage();
    m_delete->setVisible(m_path.has_value());
    if (!m_path) {
        m_placeholder = kEmpty;
        m_placeholderIcon = QStringLiteral("add_photo");
        setAccessibleName(kEmpty);
        return;
    }
    QImageReader reader(*m_path);
    // Applies the orientation stored in the file, so photos taken with a turned camera appear
    // upright.
    reader.setAutoTransform(true);
    m_image = reader.read();
    // The path is kept when reading fails: the delete button stays visible and pick stays blocked,
    // so a broken picture must be deleted before another can be added.
    if (m_image.isNull()) {
        ErrorHandler::errorManger(this, reader.errorString() + QStringLiteral(": ") + *m_path,
                                  {.route = QStringLiteral("ItemImageHolder load"),
                                   .title = QStringLiteral("itemImageHolder widget imageDecoration error")});
        m_placeholder = kBroken;
        m_placeholderIcon = QStringLiteral("warning");
        setAccessibleName(kBroken);
        return;
    }
    m_placeholder.clear();
    setAccessibleName(QStringLiteral("تصویر"));
}

QString ItemImageHolder::placeholderText() const { return m_processing ? kProcessing : m_placeholder; }

void ItemImageHolder::pick()
{
    // A picture has to be deleted before a new one is picked, and only one pick may be open at a
    // time.
    if (m_path || m_processing)
        return;
    m_processing = true;
    update();
    // The answer may come after this widget has been destroyed; the guarded pointer turns null
    // then and the result is dropped.
    QPointer<ItemImageHolder> self(this);
    auto done = [self](const std::optional<QString> &picked) {
        if (!self)
            return;
        // This is where the block on further picks is lifted, so a replacement picker must call
        // done in the cancelled case too, or the holder stays in its processing state.
        self->m_processing = false;
        if (!picked) {
            self->update();
            return;
        }
        // The content check is for existing files; any other path goes straight on to the copy
        // step, where exceptions are caught and shown.
        if (QFileInfo(*picked).isFile() && !PickedPicture::isPicture(*picked)) {
            self->update();
            UserMessages::showSnack(self, PickedPicture::notAPicture, SnackType::error);
            return;
        }
        try {
            const QString copy = PickedPicture::copyPicked(*picked);
            if (self->m_onChanged)
                self->m_onChanged(copy);
        } catch (const std::exception &e) {
            ErrorHandler::errorManger(self, e, {.route = QStringLiteral("ItemImageHolder pick"),
                                                .showSnackbar = true,
                                                .title = QStringLiteral("ItemImageHolder widget error")});
        }
        self->update();
    };
    if (picker())
        picker()(this, done);
    else
        systemPicker(this, done);
}

void ItemImageHolder::deletePicture()
{
    if (!m_path)
        return;
    // The file is handed over for deletion before the owner is told, while m_path still holds its
    // path.
    PickedPicture::deleteOwnCopy(*m_path);
    if (m_onChanged)
        m_onChanged(std::nullopt);
}

void ItemImageHolder::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by one pixel so that the border, up to 2 pixels wide, is not cut off at the widget's
    // edge.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath clip;
    clip.addRoundedRect(box, 12, 12);
    p.fillPath(clip, QColor(255, 255, 255, 200));
    if (!m_processing && !m_image.isNull()) {
        p.save();
        p.setClipPath(clip);
        const QSize target = box.size().toSize();
        // Scales until the whole box is covered and then shows the middle part. A 600 by 600
        // picture in a 300 by 150 box becomes 300 by 300, and 75 rows are left out at the top and
        // at the bottom.
        const QImage scaled = m_image.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QPoint offset((scaled.width() - target.width()) / 2, (scaled.height() - target.height()) / 2);
        p.drawImage(box.topLeft(), scaled, QRect(offset, target));
        // Drops the clip again, which would otherwise cut away the outer half of the border drawn
        // below.
        p.restore();
    } else {
        const QString text = placeholderText();
        const QString icon = m_processing ? QStringLiteral("undo") : m_placeholderIcon;
        const QColor grey(0x75, 0x75, 0x75);
        const QPixmap pix = KitStyle::icon(icon, grey, 32).pixmap(32, 32);
        const QPointF centre = box.center();
        p.drawPixmap(QPointF(centre.x() - 16, centre.y() - 30), pix);
        p.setPen(grey);
        p.drawText(QRectF(box.left() + 8, centre.y() + 6, box.width() - 16, 40), Qt::AlignHCenter | Qt::TextWordWrap, text);
    }
    p.setPen(QPen(hasFocus() ? KitStyle::focusColor() : QColor(0x42, 0x42, 0x42), hasFocus() ? 2 : 1));
    p.drawPath(clip);
}

void ItemImageHolder::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // Acts on release inside the widget, so a press can be called off by dragging out before
    // letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        pick();
}

void ItemImageHolder::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // With a picture present, these keys do nothing here and go on to the base class, as does
        // Delete without one.
        if (!m_path) {
            pick();
            return;
        }
    }
    if (event->key() == Qt::Key_Delete && m_path) {
        deletePicture();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ItemImageHolder::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Keeps the button 8 pixels from the top trailing corner: on the left in right-to-left
    // layouts, otherwise at x = 262 for a width of 300.
    m_delete->move(rtl ? 8 : width() - m_delete->width() - 8, 8);
}

void ItemImageHolder::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The border's colour and width depend on focus, so gaining it needs a repaint, as does losing
    // it below.
    update();
}

void ItemImageHolder::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}
