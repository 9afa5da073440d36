/*
 * Builds a yes/no question box and carries its outcome to the caller. The buttons run the
 * callbacks given to the constructor, and closing goes through closeWith(), which stores the
 * answer, and done(), which hides the dialog and emits answered(). AlertFrame watches the dialog's
 * events to size it when it shows and to paint its ground and border. askSaveBeforeLeaving() wraps
 * this in a box that closes before its callback runs and deletes itself afterwards.
 */
#include "common/widgets/custom_alert.h"

#include <QPointer>
#include <algorithm>
#include <memory>

#include "common/widgets/action_button.h"
#include "common/widgets/kit_style.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kFrame = 1;
// The frame is added on both sides because the answers' row is 300 wide inside it.
constexpr int kMinWidth = 300 + 2 * kFrame; // the answers' row
constexpr int kMaxWidth = 520;

// The box's own look: a white ground and a frame all round, so that over a white page or
// tile it still stands apart; and its width, fitted to its question each time it shows
// (the window may have changed size since the alert was made).
class AlertFrame : public QObject {
public:
    // Being a child of the alert, the helper is deleted with it. The extra view may be null or be
    // deleted earlier, which is why it is held in a QPointer.
    AlertFrame(QDialog *alert, QLabel *question, QWidget *extra)
        : QObject(alert), m_alert(alert), m_question(question), m_extra(extra)
    {
        alert->installEventFilter(this);
        fit();
    }

    // As wide as the question on one line, within the window (less a margin on each side)
    // and never narrower than the answers; a longer question wraps, and the box is as tall
    // as its lines.
    void fit()
    {
        // The question's font size comes from its style sheet, which takes effect on polishing;
        // measuring before that would use the wrong font.
        m_question->ensurePolished();
        const QWidget *host = m_alert->parentWidget() ? m_alert->parentWidget()->window() : nullptr;
        // A window 400 wide leaves 360, one 1000 wide is held to 520, and one 300 wide would leave
        // 260 but gets 302, so that the answers still fit. This also keeps the bounds of the clamp
        // below in order.
        const int room = std::max(kMinWidth, std::min(kMaxWidth, host ? host->width() - 40 : kMaxWidth));
        const QMargins m = m_question->contentsMargins();
        // The label's side margins, the frame and 2 spare pixels add 20 to the text: a question
        // 400 wide asks for 420.
        const int oneLine =
            m_question->fontMetrics().horizontalAdvance(m_question->text()) + m.left() + m.right() + 2 * kFrame + 2;
        int width = std::clamp(oneLine, kMinWidth, room);
        // An extra view that needs more space may push the box past the room worked out above.
        if (m_extra)
            width = std::max(width, m_extra->minimumSizeHint().width() + 2 * kFrame);
        m_alert->setFixedWidth(width);
        const int inner = width - 2 * kFrame;
        m_question->setFixedWidth(inner);
        // A wrapped label's height depends on its width, so the width is fixed first and the
        // height asked for that width.
        m_question->setMinimumHeight(m_question->heightForWidth(inner));
        m_alert->adjustSize();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_alert && event->type() == QEvent::Show) {
            fit();
        } else if (watched == m_alert && event->type() == QEvent::Paint) {
            QPainter p(m_alert);
            p.fillRect(m_alert->rect(), Qt::white);
            p.setPen(QPen(QColor(0x9E, 0x9E, 0x9E), kFrame));
            p.setBrush(Qt::NoBrush);
            // A pen is centred on its path, so moving the rectangle in by half the pen's width
            // keeps the whole line inside the dialog.
            p.drawRect(QRectF(m_alert->rect()).adjusted(kFrame / 2.0, kFrame / 2.0, -kFrame / 2.0, -kFrame / 2.0));
            // Stops the dialog's own painting, which would otherwise go over this ground. The
            // child widgets get paint events of their own.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QDialog *m_alert;
    QLabel *m_question;
    QPointer<QWidget> m_extra;
};

} // namespace

CustomAlert *CustomAlert::askSaveBeforeLeaving(QWidget *parent, std::function<void()> save,
                                               std::function<void()> leave)
{
    // The callbacks are needed to construct the alert, so they cannot capture its pointer yet.
    // They share this holder instead, which is filled right after construction and turns null if
    // the alert is deleted.
    auto alertRef = std::make_shared<QPointer<CustomAlert>>();
    auto *alert = new CustomAlert(
        QStringLiteral("تغییرات داده شده ذخیره شود؟"),
        [alertRef, save] {
            if (*alertRef)
                (*alertRef)->closeWith(QVariant(true));
            save();
        },
        [alertRef, leave] {
            if (*alertRef)
                (*alertRef)->closeWith(QVariant(false));
            leave();
        },
        nullptr, parent);
    *alertRef = alert;
    alert->setObjectName(QStringLiteral("leaveQuestion"));
    // answered() is emitted while a button's handler is still running, so the deletion is
    // deferred; the callback and what it captured stay alive until save or leave returns.
    connect(alert, &CustomAlert::answered, alert, &QObject::deleteLater);
    alert->open();
    return alert;
}

CustomAlert::CustomAlert(const QString &title, std::function<void()> onYes, std::function<void()> onNo,
                         QWidget *extra, QWidget *parent)
    : QDialog(parent)
{
    setLayoutDirection(Qt::RightToLeft);
    // The ground and the frame are drawn by AlertFrame; the contents stay inside its line.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kFrame, kFrame, kFrame, kFrame);

    auto *top = new QHBoxLayout;
    auto *close = new QToolButton(this);
    close->setIcon(KitStyle::icon(QStringLiteral("close"), Qt::white, 22));
    close->setFixedSize(30, 30);
    close->setToolTip(QStringLiteral("بستن"));
    close->setStyleSheet(QStringLiteral("QToolButton{background:#F44336;border:none;border-radius:3px;}"));
    connect(close, &QToolButton::clicked, this, [this] { closeWith(QVariant()); });
    m_close = close;
    // AlignAbsolute keeps the mark at the right edge; without it the right-to-left layout would
    // mirror the alignment to the left.
    top->addWidget(close, 0, Qt::AlignRight | Qt::AlignAbsolute);
    top->addStretch(1);
    column->addLayout(top);

    auto *question = new QLabel(title, this);
    question->setWordWrap(true);
    question->setStyleSheet(QStringLiteral("font-size:15px;color:#212121;"));
    question->setContentsMargins(8, 0, 8, 0);
    question->setObjectName(QStringLiteral("alertQuestion"));
    column->addWidget(question);
    if (extra) {
        extra->setParent(this);
        column->addWidget(extra);
    }

    const QColor nearBlack(0x21, 0x21, 0x21);
    ActionButton::Options yes;
    yes.label = QStringLiteral("بله");
    yes.icon = QStringLiteral("done");
    yes.iconColor = KitStyle::teal();
    yes.bgColor = nearBlack;
    yes.borderRadius = 5;
    yes.margin = QMargins(0, 0, 0, 0);
    m_yes = new ActionButton([fn = std::move(onYes)] { if (fn) fn(); }, yes, this);
    ActionButton::Options no = yes;
    no.label = QStringLiteral("خیر");
    no.icon = QStringLiteral("close");
    no.iconColor = QColor(0xF4, 0x43, 0x36);
    m_no = new ActionButton(
        [this, fn = std::move(onNo)] {
            // The false passed here is a valid QVariant, which lets answer() tell "خیر" from a
            // close with no result.
            if (fn)
                fn();
            else
                closeWith(false);
        },
        no, this);

    auto *answers = new QWidget(this);
    answers->setFixedSize(300, 70);
    auto *row = new QHBoxLayout(answers);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(5);
    row->addStretch(1);
    row->addWidget(m_yes, 0, Qt::AlignBottom);
    row->addWidget(m_no, 0, Qt::AlignBottom);
    column->addWidget(answers, 0, Qt::AlignLeft | Qt::AlignAbsolute);
    // Enter answers "بله" unless another button has the focus; Escape closes.
    m_yes->setFocus(Qt::OtherFocusReason);
    // Made last because its constructor measures the question and the extra view and fits the
    // dialog around the finished layout.
    new AlertFrame(this, question, extra);
}

void CustomAlert::keyPressEvent(QKeyEvent *event)
{
    // Reached when the focused child has not handled the key itself. Repeats of a held key are not
    // turned into clicks here.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        m_yes->animateClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CustomAlert::closeWith(const QVariant &value)
{
    // The answer must be stored before done(), which emits it. False and no result both give
    // Rejected, so a caller that needs the difference has to look at the answer.
    m_answer = value;
    done(value.isValid() && value.toBool() ? Accepted : Rejected);
}

// Escape gets here through QDialog::reject() without passing closeWith(), so m_answer is still
// invalid and answered() reports no result. The signal follows the base call, when the dialog is
// already hidden.
void CustomAlert::done(int r)
{
    QDialog::done(r);
    emit answered(m_answer);
}
