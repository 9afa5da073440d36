#include "common/widgets/number_field.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QValidator>

// Every change of the text passes here: a change by the program is shown in Persian
// digits as it is; one a person makes is checked against the text before it, and a
// refused one gives that text back and tells why.
class NumberFieldValidator : public QValidator {
public:
    explicit NumberFieldValidator(NumberField *field) : QValidator(field), m_field(field) {}

    State validate(QString &input, int &pos) const override
    {
        if (input == m_field->m_accepted)
            return Acceptable;
        if (m_field->m_settingText || (!m_field->hasFocus() && !m_field->m_typing)) {
            input = TypedNumbers::shownText(input, m_field->m_rules);
            pos = int(input.size());
            m_field->accept(input);
            return Acceptable;
        }
        const NumberEditResult r = TypedNumbers::edit(m_field->m_accepted, input, pos, m_field->m_rules);
        const int grown = int(input.size()) - int(r.text.size());
        input = r.text;
        if (r.refused()) {
            // The caret goes back to where the refused text came in.
            pos = std::clamp(pos - std::max(grown, 0), 0, int(input.size()));
            // Told once the edit is undone, outside the field's own bookkeeping.
            QMetaObject::invokeMethod(m_field, [f = m_field, reason = r.error] {
                f->tell(reason);
                emit f->refused(reason);
            }, Qt::QueuedConnection);
        } else {
            pos = r.cursor;
            m_field->accept(input);
        }
        return Acceptable;
    }

private:
    NumberField *m_field;
};

NumberField::NumberField(NumberRules rules, QWidget *parent) : QLineEdit(parent), m_rules(rules)
{
    setValidator(new NumberFieldValidator(this));
    setInputMethodHints(m_rules.decimals > 0 ? Qt::ImhFormattedNumbersOnly : Qt::ImhDigitsOnly);
    setAccessibleDescription(QStringLiteral("عدد"));
    m_messageTimer.setSingleShot(true);
    m_messageTimer.setInterval(6000);
    connect(&m_messageTimer, &QTimer::timeout, this, &NumberField::clearMessage);
}

NumberField::~NumberField()
{
    if (m_note)
        m_note->deleteLater();
}

void NumberField::accept(const QString &text) { m_accepted = text; }

void NumberField::setRules(const NumberRules &rules)
{
    m_rules = rules;
    setInputMethodHints(m_rules.decimals > 0 ? Qt::ImhFormattedNumbersOnly : Qt::ImhDigitsOnly);
}

void NumberField::setText(const QString &text)
{
    m_settingText = true;
    QLineEdit::setText(TypedNumbers::shownText(text, m_rules));
    m_settingText = false;
}

void NumberField::setValue(double value) { setText(TypedNumbers::show(value, std::max(m_rules.decimals, 0))); }

TypedNumber NumberField::reading() const { return TypedNumbers::read(text(), m_rules); }

double NumberField::valueOr(double fallback) const { return reading().value.value_or(fallback); }

void NumberField::tell(const QString &message)
{
    m_message = message;
    // A reason stays long enough to be read, past the keys that follow it.
    if (!message.isEmpty())
        m_messageTimer.start();
    // A reason may open with a Latin letter («a»): it still reads right to left.
    const QString shown = message.isEmpty() ? QString() : QChar(0x200F) + message;
    if (m_messageLabel) {
        m_messageLabel->setText(shown);
        m_messageLabel->setVisible(!message.isEmpty());
        return;
    }
    if (message.isEmpty()) {
        if (m_note)
            m_note->hide();
        return;
    }
    QWidget *host = window();
    if (!m_note || m_note->parentWidget() != host) {
        if (m_note)
            m_note->deleteLater();
        m_note = new QLabel(host);
        m_note->setObjectName(QStringLiteral("numberNote"));
        m_note->setWordWrap(true);
        m_note->setLayoutDirection(Qt::RightToLeft);
        m_note->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_note->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_note->setStyleSheet(QStringLiteral("QLabel#numberNote{background:#FFEBEE;color:#C62828;border:1px solid #E57373;"
                                             "border-radius:6px;padding:3px 6px;font-size:12px;}"));
    }
    // One reason at a time in a window: the last one.
    for (QLabel *other : host->findChildren<QLabel *>(QStringLiteral("numberNote"), Qt::FindDirectChildrenOnly))
        if (other != m_note)
            other->hide();
    m_note->setText(shown);
    placeNote();
    m_note->show();
    m_note->raise();
}

void NumberField::clearMessage()
{
    if (m_message.isEmpty())
        return;
    tell(QString());
}

void NumberField::setMessageLabel(QLabel *label)
{
    if (m_note)
        m_note->hide();
    m_messageLabel = label;
}

void NumberField::placeNote()
{
    if (!m_note || !m_note->parentWidget())
        return;
    QWidget *host = m_note->parentWidget();
    // The reason wraps within the box that holds the field (a counter's frame, a dialog's
    // scrolled form): what the field's own parents show of it inside the window.
    QRect box = host->rect();
    for (QWidget *w = parentWidget(); w && w != host; w = w->parentWidget())
        box &= QRect(w->mapTo(host, QPoint(0, 0)), w->size());
    if (box.width() < 120)
        box = host->rect();
    m_note->setFixedWidth(std::min(std::max(this->width(), 220), box.width()));
    m_note->adjustSize();
    QPoint at = mapTo(host, QPoint(this->width() - m_note->width(), height() + 2));
    at.setX(std::clamp(at.x(), box.left(), std::max(box.left(), box.right() + 1 - m_note->width())));
    if (at.y() + m_note->height() > host->height())
        at.setY(std::max(0, mapTo(host, QPoint(0, 0)).y() - m_note->height() - 2));
    m_note->move(at);
}

void NumberField::keyPressEvent(QKeyEvent *event)
{
    m_typing = true;
    QLineEdit::keyPressEvent(event);
    m_typing = false;
}

void NumberField::inputMethodEvent(QInputMethodEvent *event)
{
    m_typing = true;
    QLineEdit::inputMethodEvent(event);
    m_typing = false;
}

void NumberField::dropEvent(QDropEvent *event)
{
    m_typing = true;
    QLineEdit::dropEvent(event);
    m_typing = false;
}

void NumberField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (m_note && m_note->isVisible())
        placeNote();
}

void NumberField::moveEvent(QMoveEvent *event)
{
    QLineEdit::moveEvent(event);
    placeNote();
}

void NumberField::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    placeNote();
}

void NumberField::hideEvent(QHideEvent *event)
{
    QLineEdit::hideEvent(event);
    if (m_note)
        m_note->hide();
}
