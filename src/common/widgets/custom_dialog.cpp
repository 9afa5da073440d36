/*
 * Shows a content widget in a white box, centred on a dimmed backdrop, with a close mark, a title
 * strip and optional action buttons. fitBox() bounds the box by the window it covers, both in
 * showOver() and on resizing. The content sits in a holder inside a scroll area; when its layout
 * changes, the scroll area offers a new size hint and the dialog raises the area's minimum height,
 * unless a set height was given. The close mark and a press outside the box end in closeWith(),
 * and done() then emits closedWith().
 */
#include "common/widgets/custom_dialog.h"

#include "common/widgets/kit_style.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Declared ahead because showOver() calls it above its definition.
void fitBox(QDialog *dialog, QFrame *box, const std::optional<int> &boxHeight, int boxWidth);

// A label that paints its text twice over the gradient: first a dark copy one pixel down and right
// as a shadow, then the white text.
class GradientStrip : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), KitStyle::brandGradient(rect()));
        QFont f = font();
        f.setPixelSize(14);
        p.setFont(f);
        p.setPen(QColor(0, 0, 0, 140));
        p.drawText(rect().translated(1, 1), Qt::AlignCenter, text());
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};
// The dialog's content area: it asks for its content's whole height, so the dialog grows
// with what it holds (a tag added, a row shown) and scrolls only when the window has no
// more room.
class FittingScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    // The scroll area takes ownership of the content and watches it for layout changes.
    void hold(QWidget *content)
    {
        setWidget(content);
        content->installEventFilter(this);
    }

    // QScrollArea caps its own hint at a size based on the font, which would keep tall content
    // scrolling even where there is room. The frame is added so that the content fits inside it.
    QSize sizeHint() const override
    {
        if (!widget())
            return QScrollArea::sizeHint();
        const QSize inner = widget()->sizeHint();
        const int frame = 2 * frameWidth();
        return QSize(inner.width() + frame, inner.height() + frame);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Makes the layout around the scroll area ask for sizeHint() again; without it the old
        // height would stay in use.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};
} // namespace

CustomDialog::CustomDialog(const QString &title, QWidget *content, Options options, QWidget *parent) : QDialog(parent)
{
    setWindowFlag(Qt::FramelessWindowHint);
    // The box has rounded corners and a shadow, and paintEvent() draws what lies around it, so the
    // window brings no opaque ground of its own.
    setAttribute(Qt::WA_TranslucentBackground);
    setLayoutDirection(Qt::RightToLeft);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 10, 20, 10);
    outer->addStretch(1);

    m_box = new QFrame(this);
    m_box->setObjectName(QStringLiteral("customDialogBox"));
    m_box->setFixedWidth(kBoxWidth);
    // No value means that the box grows with its content; a value fixes its height and switches
    // off the growth in eventFilter().
    m_boxHeight = options.height;
    if (options.height)
        m_box->setFixedHeight(*options.height);
    m_box->setStyleSheet(QStringLiteral("#customDialogBox{background:white;border-radius:%1px;}").arg(int(options.borderRadius)));
    auto *shadow = new QGraphicsDropShadowEffect(m_box);
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 80));
    m_box->setGraphicsEffect(shadow);

    auto *column = new QVBoxLayout(m_box);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(6);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(8, 0, 8, 0);
    auto *close = new QToolButton(m_box);
    close->setIcon(KitStyle::icon(QStringLiteral("close"), QColor(0xF4, 0x43, 0x36), 20));
    close->setFixedSize(28, 28);
    close->setCursor(Qt::PointingHandCursor);
    close->setToolTip(QStringLiteral("بستن"));
    close->setStyleSheet(QStringLiteral("QToolButton{border:1.5px solid #F44336;border-radius:14px;background:white;}"));
    connect(close, &QToolButton::clicked, this, [this] { closeWith(QVariant()); });
    m_close = close;
    // The header is laid out left to right: leading at the left end, the mark at the right.
    auto *headerBox = new QWidget(m_box);
    headerBox->setLayoutDirection(Qt::LeftToRight);
    auto *headerRow = new QHBoxLayout(headerBox);
    headerRow->setContentsMargins(0, 0, 0, 0);
    if (options.leading) {
        // The leading view and the actions become children of the dialog's widgets and are deleted
        // with them.
        options.leading->setParent(headerBox);
        headerRow->addWidget(options.leading);
    }
    headerRow->addStretch(1);
    headerRow->addWidget(close);
    header->addWidget(headerBox);
    column->addLayout(header);

    m_title = new GradientStrip(title, m_box);
    m_title->setFixedHeight(34);
    column->addWidget(m_title);

    auto *scroll = new FittingScrollArea(m_box);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_scroll = scroll;
    auto *holder = new QWidget;
    auto *holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(16, 16, 16, 16);
    if (content)
        holderLayout->addWidget(content);
    scroll->hold(holder);
    // The content's part grows with what it holds (a message shown under a field), up to
    // the room the window leaves; only past that does it scroll.
    m_holder = holder;
    // This second watcher serves the dialog's own eventFilter(), which sets the scroll area's
    // minimum height.
    holder->installEventFilter(this);
    column->addWidget(scroll, 1);

    if (!options.actions.isEmpty()) {
        auto *actions = new QHBoxLayout;
        actions->setContentsMargins(8, 0, 8, 0);
        actions->addStretch(1);
        for (QWidget *a : options.actions) {
            a->setParent(m_box);
            actions->addWidget(a);
        }
        column->addLayout(actions);
    }

    auto *centre = new QHBoxLayout;
    centre->addStretch(1);
    centre->addWidget(m_box);
    centre->addStretch(1);
    outer->addLayout(centre);
    outer->addStretch(1);
}

QString CustomDialog::title() const { return m_title->text(); }

void CustomDialog::setTitle(const QString &title)
{
    m_title->setText(title);
    m_title->update();
}

void CustomDialog::showOver()
{
    // The box is fitted and the backdrop stored before open(), so the first paint finds both
    // ready.
    fitBox(this, m_box, m_boxHeight, kBoxWidth);
    m_backdrop = KitStyle::coverWithBackdrop(this, QSize(700, 600));
    open();
}

namespace {
void fitBox(QDialog *dialog, QFrame *box, const std::optional<int> &boxHeight, int boxWidth)
{
    // At most 550 wide, and never wider (or, with a set height, taller) than the window
    // it covers less the margins: on a narrow window the content scrolls instead of
    // being cut off.
    const QWidget *host = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    const QSize room = host ? host->size() : dialog->size();
    const QMargins m = dialog->layout()->contentsMargins();
    // With side margins of 20, a window 400 wide gives a box of 360. std::clamp needs its bounds
    // in order, so boxWidth must be at least 160 and a set height at least 120.
    box->setFixedWidth(std::clamp(room.width() - m.left() - m.right(), 160, boxWidth));
    if (boxHeight)
        box->setFixedHeight(std::clamp(room.height() - m.top() - m.bottom(), 120, *boxHeight));
    else
        box->setMaximumHeight(std::max(120, room.height() - m.top() - m.bottom()));
}
} // namespace

void CustomDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The window may have changed size, so the limits taken from it are worked out again.
    fitBox(this, m_box, m_boxHeight, kBoxWidth);
}

bool CustomDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_holder && event->type() == QEvent::LayoutRequest && !m_boxHeight) {
        const QWidget *host = parentWidget() ? parentWidget()->window() : nullptr;
        // The 200 is kept back for the parts around the content. In a window 700 high the room is
        // 500: content of 320 gets 320, and content of 900 gets 500 and scrolls. In a window lower
        // than 200 the room would be negative, so the upper bound is held at 0.
        const int room = (host ? host->height() : height()) - 200;
        m_scroll->setMinimumHeight(std::clamp(m_holder->sizeHint().height(), 0, std::max(0, room)));
    }
    return QDialog::eventFilter(watched, event);
}

void CustomDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The backdrop is empty until showOver() has run; the dimming is then drawn alone.
    if (!m_backdrop.isNull())
        p.drawPixmap(rect(), m_backdrop);
    p.fillRect(rect(), QColor(0, 0, 0, 60));
}

void CustomDialog::mousePressEvent(QMouseEvent *event)
{
    // Presses that the box's children leave unhandled also travel up to the dialog, so the
    // position decides whether the press was really outside.
    if (!m_box->geometry().contains(event->position().toPoint()))
        closeWith(QVariant());
    else
        QDialog::mousePressEvent(event);
}

void CustomDialog::closeWith(const QVariant &value)
{
    // Stored first because done() emits it. Unlike in CustomAlert, a valid false also counts as
    // Accepted here; an invalid value alone gives Rejected.
    m_result = value;
    done(value.isValid() ? Accepted : Rejected);
}

// Escape comes here through QDialog::reject() as well, so closedWith() is emitted for it too,
// after the dialog has been hidden.
void CustomDialog::done(int r)
{
    QDialog::done(r);
    emit closedWith(m_result);
}
