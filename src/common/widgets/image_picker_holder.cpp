/*
 * Shows a fixed tile holding either a scaled picture or a grey icon over a title, and passes
 * clicks to the caller's callbacks. setFile stores the path and refresh rebuilds the label from
 * it. A click on the tile or the remove button changes nothing here by itself, so the caller has
 * to call setFile with the outcome.
 */
#include "common/widgets/image_picker_holder.h"

#include "common/widgets/kit_style.h"

#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

ImagePickerHolder::ImagePickerHolder(const QString &title, const QString &icon, const std::optional<QString> &file,
                                     std::function<void()> onPick, std::function<void()> onRemove, QWidget *parent)
    : QWidget(parent), m_title(title), m_icon(icon), m_onPick(std::move(onPick))
{
    setObjectName(QStringLiteral("imagePickerHolder"));
    setAttribute(Qt::WA_StyledBackground);
    // The object name selector keeps the border and background off the label and button inside,
    // which would otherwise inherit the rule.
    setStyleSheet(QStringLiteral("#imagePickerHolder{border:1px solid #424242;border-radius:10px;background:#FAFAFA;}"));
    setFixedSize(150, 150);
    setCursor(Qt::PointingHandCursor);
    auto *layout = new QVBoxLayout(this);
    m_view = new QLabel(this);
    m_view->setAlignment(Qt::AlignCenter);
    m_view->setWordWrap(true);
    m_view->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(m_view);
    // The button is left out of the layout so that it can overlap the picture; resizeEvent puts it
    // in the corner.
    m_remove = new QToolButton(this);
    m_remove->setIcon(KitStyle::icon(QStringLiteral("close"), Qt::red, 18));
    m_remove->setToolTip(QStringLiteral("حذف"));
    m_remove->setAutoRaise(true);
    connect(m_remove, &QToolButton::clicked, this, [fn = std::move(onRemove)] {
        if (fn)
            fn();
    });
    setFile(file);
}

void ImagePickerHolder::setFile(const std::optional<QString> &file)
{
    m_file = file;
    refresh();
}

bool ImagePickerHolder::showsPicture() const { return !m_view->property("emptyState").toBool(); }

void ImagePickerHolder::refresh()
{
    // Visibility follows the path, not the picture, so a file that can't be read can still be
    // removed.
    m_remove->setVisible(m_file.has_value());
    m_view->setProperty("emptyState", false);
    const QSize room = size() - QSize(16, 16);
    if (m_file) {
        QImageReader reader(*m_file);
        // Applies the orientation stored in the file, so that turned photos appear upright.
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        if (!image.isNull()) {
            m_view->setPixmap(QPixmap::fromImage(image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
            return;
        }
    }
    // The icon over the title, both grey.
    QPixmap composed(room);
    composed.fill(Qt::transparent);
    QPainter p(&composed);
    // In the 134 pixel square the icon covers y 19 to 67 and the title starts at 71.
    p.drawPixmap((composed.width() - 48) / 2, composed.height() / 2 - 48,
                 KitStyle::icon(m_icon, QColor(0x9E, 0x9E, 0x9E), 48).pixmap(48, 48));
    p.setPen(QColor(0x9E, 0x9E, 0x9E));
    p.drawText(QRect(0, composed.height() / 2 + 4, composed.width(), 40), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
               m_title);
    p.end();
    m_view->setPixmap(composed);
    m_view->setProperty("emptyState", true);
}

void ImagePickerHolder::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_remove->move(width() - m_remove->sizeHint().width() - 2, 2);
    m_remove->raise();
}

// Releasing outside the tile cancels the pick.
void ImagePickerHolder::mouseReleaseEvent(QMouseEvent *event)
{
    // Storage access needs no request on this platform.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onPick)
        m_onPick();
}
