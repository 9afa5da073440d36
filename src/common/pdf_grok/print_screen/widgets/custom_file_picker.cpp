/*
 * Draws and drives a square cover button that stores a path and works out its look from that path
 * at every paint. A click or Enter leads to pickFile(), which asks the replaceable picker or the
 * system dialog and hands the chosen path to the owner's callback. Neither picking nor removing
 * changes the stored path: the box looks different only after the owner calls setFilePath().
 */
#include "custom_file_picker.h"

#include <QFileDialog>
#include <QImageReader>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>

#include "common/widgets/kit_style.h"

namespace {

// One picker shared by every instance. Being a function-local static, it is built on first use, so
// it can be set before any widget exists.
CustomFilePicker::FilePicker &filePicker()
{
    static CustomFilePicker::FilePicker picker;
    return picker;
}

// open() returns at once, so the choice arrives later through fileSelected. A cancelled dialog
// does not emit that signal, and `chosen` is then not called. The dialog deletes itself when it
// closes.
void systemPicker(QWidget *parent, std::function<void(const QString &)> chosen)
{
    auto *dialog = new QFileDialog(parent, QStringLiteral("انتخاب فایل"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("Cover (*.jpg *.jpeg *.png *.pdf)"));
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen](const QString &path) {
        if (!path.isEmpty())
            chosen(path);
    });
    dialog->open();
}

} // namespace

void CustomFilePicker::setFilePicker(FilePicker picker)
{
    filePicker() = std::move(picker);
}

CustomFilePicker::CustomFilePicker(const std::optional<QString> &filePath, const QString &label, const QString &hint,
                                   std::function<void(const QString &)> onFilePicked,
                                   std::function<void()> onFileRemoved, QWidget *parent)
    : QAbstractButton(parent), label_(label), hint_(hint), onPicked_(std::move(onFilePicked)),
      onRemoved_(std::move(onFileRemoved))
{
    setFixedSize(140, 140);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    remove_ = new QToolButton(this);
    remove_->setIcon(KitStyle::icon(QStringLiteral("close"), Qt::white, 18));
    remove_->setToolTip(QStringLiteral("حذف"));
    remove_->setAccessibleName(QStringLiteral("حذف کاور"));
    remove_->setFixedSize(26, 26);
    remove_->setStyleSheet(QStringLiteral("QToolButton { background: rgba(244, 67, 54, 230); border-radius: 13px;"
                                          " border: none; } QToolButton:focus { border: 2px solid #1565C0; }"));
    // The fixed size must be set before this, because width() is read once here: 140 - 26 - 5 puts
    // the button's left edge at 109.
    remove_->move(width() - 26 - 5, 5);
    connect(remove_, &QToolButton::clicked, this, [this] {
        if (onRemoved_)
            onRemoved_();
    });
    connect(this, &QAbstractButton::clicked, this, &CustomFilePicker::pickFile);
    // Comes last because it shows or hides remove_, which must exist by then.
    setFilePath(filePath);
}

void CustomFilePicker::setFilePath(const std::optional<QString> &filePath)
{
    path_ = filePath;
    remove_->setVisible(path_.has_value());
    update();
}

// A PDF is recognised by the ending of its name alone, without opening the file. Other paths are
// probed by QImageReader, so a missing file or one in an unsupported format gives `broken`.
CustomFilePicker::Look CustomFilePicker::lookOf(const std::optional<QString> &filePath)
{
    if (!filePath)
        return Look::empty;
    if (filePath->endsWith(QLatin1String(".pdf")))
        return Look::pdf;
    QImageReader reader(*filePath);
    return reader.canRead() ? Look::image : Look::broken;
}

CustomFilePicker::Look CustomFilePicker::look() const
{
    return lookOf(path_);
}

void CustomFilePicker::pickFile()
{
    // The picker may answer after this widget is gone. The guarded pointer is null by then, and
    // the answer is dropped instead of reaching a destroyed object.
    QPointer<CustomFilePicker> self(this);
    auto chosen = [self](const QString &path) {
        if (self && !path.isEmpty() && self->onPicked_)
            self->onPicked_(path);
    };
    if (filePicker())
        filePicker()(this, chosen);
    else
        systemPicker(this, chosen);
}

void CustomFilePicker::keyPressEvent(QKeyEvent *event)
{
    // QAbstractButton itself reacts to Space; Enter is added here. click() emits clicked, so the
    // keyboard takes the same path to pickFile() as the mouse.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void CustomFilePicker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of 1 px keeps the outline inside the widget: a 2 px pen centred on the path
    // reaches 1 px beyond it.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath clip;
    clip.addRoundedRect(box, 15, 15);
    const Look kind = look();
    auto column = [&](const QString &iconName, const QColor &iconColor, const QString &title, const QColor &titleColor,
                      const QString &second) {
        const QRectF inner = box.adjusted(8, 8, -8, -8);
        KitStyle::icon(iconName, iconColor, 40).paint(&p, QRect(int(inner.center().x()) - 20, int(inner.top()) + 14, 40, 40));
        QFont f = font();
        f.setPixelSize(13);
        f.setBold(true);
        p.setFont(f);
        p.setPen(titleColor);
        p.drawText(QRectF(inner.left(), inner.top() + 62, inner.width(), 36), Qt::AlignHCenter | Qt::TextWordWrap, title);
        if (!second.isEmpty()) {
            f.setPixelSize(10);
            f.setBold(false);
            p.setFont(f);
            p.setPen(QColor(0x75, 0x75, 0x75));
            p.drawText(QRectF(inner.left(), inner.top() + 100, inner.width(), 20), Qt::AlignHCenter, second);
        }
    };
    switch (kind) {
    case Look::empty:
        p.fillPath(clip, QColor(0xFA, 0xFA, 0xFA));
        p.setPen(QPen(QColor(0xBD, 0xBD, 0xBD), 1.5));
        p.drawPath(clip);
        column(QStringLiteral("add"), QColor(0x75, 0x75, 0x75), label_, QColor(0, 0, 0, 222), hint_);
        break;
    case Look::pdf:
        p.fillPath(clip, QColor(0xFF, 0xEB, 0xEE));
        p.setPen(QPen(QColor(0xF4, 0x43, 0x36), 2));
        p.drawPath(clip);
        column(QStringLiteral("receipt"), QColor(0xEF, 0x53, 0x50), QStringLiteral("فایل PDF کاور"),
               QColor(0xB7, 0x1C, 0x1C), {});
        break;
    case Look::image: {
        const QImage image(*path_);
        p.save();
        p.setClipPath(clip);
        // Scales until the 138 px box is covered, then centres the result and lets the clip cut
        // the excess. A 400 × 200 picture becomes 276 × 138 and loses 69 px on each side. The clip
        // is undone before the border is drawn, or the outer half of its stroke would be cut off.
        const QImage scaled = image.scaled(box.size().toSize(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawImage(QPointF(box.center().x() - scaled.width() / 2.0, box.center().y() - scaled.height() / 2.0), scaled);
        p.restore();
        p.setPen(QPen(QColor(0xED, 0x92, 0x1B), 2));
        p.drawPath(clip);
        break;
    }
    case Look::broken:
        p.fillPath(clip, QColor(0xFA, 0xFA, 0xFA));
        p.setPen(QPen(QColor(0xED, 0x92, 0x1B), 2));
        p.drawPath(clip);
        column(QStringLiteral("warning"), QColor(0x75, 0x75, 0x75), QStringLiteral("تصویر قابل خواندن نیست"),
               QColor(0x61, 0x61, 0x61), {});
        break;
    }
    if (hasFocus())
        KitStyle::drawFocusRing(p, box, 15);
}
