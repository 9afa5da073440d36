#include "constants/snack_bar.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include "constants/utils.h"

SnackBarHost *SnackBarHost::of(QWidget *window)
{
    if (!window)
        return nullptr;
    window = window->window();
    if (auto *host = window->findChild<SnackBarHost *>(QString(), Qt::FindDirectChildrenOnly))
        return host;
    return new SnackBarHost(window);
}

SnackBarHost::SnackBarHost(QWidget *window) : QWidget(window), label_(new QLabel(this)), timer_(new QTimer(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setLayoutDirection(Qt::RightToLeft);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(18, 12, 18, 12);
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label_->setStyleSheet(QStringLiteral("color: white;"));
    layout->addWidget(label_);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &SnackBarHost::dismissCurrent);
    window->installEventFilter(this);
    hide();
}

QString SnackBarHost::currentMessage() const { return showing_ ? label_->text() : QString(); }

QStringList SnackBarHost::queuedMessages() const
{
    QStringList out;
    for (const Entry &e : queue_)
        out << utils::toPersianDigits(e.message);
    return out;
}

void SnackBarHost::enqueue(const QString &message, SnackType type, const QString &kind)
{
    if (!kind.isEmpty()) {
        if (showing_ && current_.kind == kind) {
            current_.message = message;
            current_.type = type;
            showCurrent();
            return;
        }
        for (Entry &e : queue_)
            if (e.kind == kind) {
                e.message = message;
                e.type = type;
                return;
            }
    }
    // News of a refusal is not kept waiting behind other news.
    qsizetype at = queue_.size();
    if (!kind.isEmpty() && type == SnackType::error)
        for (qsizetype i = 0; i < queue_.size(); ++i)
            if (!queue_.at(i).kind.isEmpty() && queue_.at(i).type != SnackType::error) {
                at = i;
                break;
            }
    queue_.insert(at, {message, type, kind});
    if (!showing_)
        showNext();
}

void SnackBarHost::showNext()
{
    if (queue_.isEmpty()) {
        showing_ = false;
        hide();
        return;
    }
    current_ = queue_.dequeue();
    showCurrent();
}

void SnackBarHost::showCurrent()
{
    showing_ = true;
    label_->setText(utils::toPersianDigits(current_.message));
    dragX_ = 0;
    place();
    show();
    raise();
    timer_->start(current_.message.contains(QLatin1Char('\n')) ? detailedDisplayMs : displayMs);
}

void SnackBarHost::dismissCurrent()
{
    timer_->stop();
    showNext();
}

void SnackBarHost::place()
{
    QWidget *window = parentWidget();
    const int width = qMin(barWidth, window->width() - 16);
    label_->setFixedWidth(qMax(40, width - 36));
    adjustSize();
    resize(width, qMax(48, sizeHint().height()));
    QRect bar((window->width() - width) / 2 + dragX_, window->height() - height() - 24, width, height());
    // A floating action button stays within reach: the bar rises above any it would cover.
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->inherits("CustomFloatActionButton") || !w->isVisible())
            continue;
        const QRect fab(w->mapTo(window, QPoint(0, 0)), w->size());
        if (fab.intersects(bar))
            bar.moveBottom(fab.top() - 8);
    }
    move(bar.topLeft());
}

bool SnackBarHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && showing_)
        place();
    return QWidget::eventFilter(watched, event);
}

void SnackBarHost::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    p.fillPath(frame, QColor(20, 20, 20, 215));
    // The kind's colour as a soft shape at the reading end of the message.
    p.setClipPath(frame);
    QColor accent(QRgb(snackTypeColor(current_.type)));
    accent.setAlpha(200);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawEllipse(QPointF(width(), height() / 2.0), height() * 0.9, height() * 0.9);
    accent.setAlpha(110);
    p.setBrush(accent);
    p.drawEllipse(QPointF(width() - height() * 0.4, 0), height() * 0.7, height() * 0.7);
}

void SnackBarHost::mousePressEvent(QMouseEvent *event) { pressX_ = int(event->globalPosition().x()); }

void SnackBarHost::mouseMoveEvent(QMouseEvent *event)
{
    dragX_ = int(event->globalPosition().x()) - pressX_;
    place();
}

void SnackBarHost::mouseReleaseEvent(QMouseEvent *)
{
    if (qAbs(dragX_) > width() / 3) {
        dismissCurrent();
    } else {
        dragX_ = 0;
        place();
    }
}
