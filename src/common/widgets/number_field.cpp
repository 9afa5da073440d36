#include "common/widgets/number_field.h"

#include "common/widgets/field_note.h"

#include <QApplication>
#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QValidator>

#include <utility>

// Every change of the text passes here: a change by the program is shown in Persian
// digits as it is; one a person makes is checked against the text before it, and a
// refused one gives back the text the field had just before it.
class NumberFieldValidator : public QValidator {
public:
    explicit NumberFieldValidator(NumberField *field) : QValidator(field), m_field(field) {}

    State validate(QString &input, int &pos) const override
    {
        NumberField *f = m_field;
        if (input == f->m_accepted)
            return Acceptable;
        if (f->m_verbatim) {
            f->accept(input);
            return Acceptable;
        }
        const bool person = f->m_typing || f->m_menuOpen;
        if (f->m_settingText || !person) {
            input = TypedNumbers::shownText(input, f->m_rules);
            pos = int(input.size());
            f->accept(input);
            if (!f->m_settingText) {
                // Set by the program past setText(): what was refused or told is gone.
                f->settle();
                f->clearMessage();
            }
            return Acceptable;
        }
        const NumberEditResult r = TypedNumbers::edit(f->m_accepted, input, pos, f->m_rules);
        if (r.refused()) {
            f->m_refusal = r.error;
            f->m_refusalKeyOnly = r.keyOnly;
            if (r.keyOnly) {
                // Only this key goes: the line edit takes it back itself.
                if (!f->m_typing)
                    QMetaObject::invokeMethod(f, [field = QPointer<NumberField>(f)] {
                        if (field)
                            field->finishRefusal();
                    }, Qt::QueuedConnection);
                return Invalid;
            }
            if (!f->m_runOpen) {
                // No run was noted (the field was settled on the way): back to the text
                // shown before this edit.
                f->m_runStart = {f->m_accepted, int(f->m_accepted.size())};
                f->m_runOpen = true;
            }
            if (!f->m_typing) {
                // An edit from the field's menu: finished once the menu's action is done.
                QMetaObject::invokeMethod(f, [field = QPointer<NumberField>(f)] {
                    if (field)
                        field->finishRefusal();
                }, Qt::QueuedConnection);
            }
            const NumberField::EditState &back = f->m_runStart;
            if (back.text == f->m_accepted)
                return Invalid; // the line edit takes the edit back itself, selection and all
            input = back.text;
            pos = std::clamp(back.cursor, 0, int(input.size()));
            f->accept(input);
            return Acceptable;
        }
        input = r.text;
        pos = r.cursor;
        f->accept(input);
        // The text changed as the person meant: a reason shown for an earlier entry goes.
        f->clearMessage();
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
}

NumberField::~NumberField()
{
    if (m_note)
        m_note->deleteLater();
    if (m_band)
        m_band->deleteLater();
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
    settle();
    clearMessage();
}

void NumberField::setValue(double value) { setText(TypedNumbers::show(value, m_rules)); }

TypedNumber NumberField::reading() const { return TypedNumbers::read(text(), m_rules); }

double NumberField::valueOr(double fallback) const { return reading().value.value_or(fallback); }

QString NumberField::refusalText(const QString &reason, const QString &kept)
{
    return reason + QStringLiteral("؛ ")
           + (kept.isEmpty() ? QStringLiteral("فیلد خالی ماند") : kept + QStringLiteral(" نگه داشته شد"));
}

NumberField::EditState NumberField::state() const
{
    return {text(), cursorPosition(), selectionStart(), selectionLength()};
}

void NumberField::restore(const EditState &s)
{
    if (text() != s.text) {
        m_verbatim = true;
        QLineEdit::setText(s.text);
        m_verbatim = false;
        emit textEdited(text());
    }
    if (s.selectionStart >= 0 && s.selectionLength > 0) {
        // The caret stays at the end of the selection it was at.
        if (s.cursor == s.selectionStart)
            setSelection(s.selectionStart + s.selectionLength, -s.selectionLength);
        else
            setSelection(s.selectionStart, s.selectionLength);
    } else {
        setCursorPosition(std::clamp(s.cursor, 0, int(text().size())));
    }
}

void NumberField::settle()
{
    m_runOpen = false;
    m_held = false;
}

void NumberField::openRun()
{
    if (m_runOpen)
        return;
    m_runStart = state();
    m_runOpen = true;
}

void NumberField::startRun()
{
    if (m_rules.exact) {
        openRun();
        return;
    }
    m_runStart = state();
    m_runOpen = true;
}

template <class Edit>
void NumberField::personEdit(Edit &&edit)
{
    m_typing = true;
    m_refusal.clear();
    std::forward<Edit>(edit)();
    m_typing = false;
    if (!m_refusal.isEmpty())
        finishRefusal();
}

void NumberField::finishRefusal()
{
    if (m_refusal.isEmpty())
        return;
    const QString reason = std::exchange(m_refusal, QString());
    if (std::exchange(m_refusalKeyOnly, false) && text() != m_accepted) {
        // The key alone was refused: the text before it stays.
        restore({m_accepted, int(m_accepted.size())});
    } else {
        restore(m_runStart);
    }
    m_held = true;
    tell(refusalText(reason, text()));
    emit refused(reason);
}

void NumberField::keyPressEvent(QKeyEvent *event)
{
    if (isReadOnly()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (FieldNote::typesACharacter(event)) {
        if (m_held) {
            // The rest of a refused run of keys: it would land as another number.
            event->accept();
            return;
        }
        // A refusal of this key goes back to the field as it was just before it (for an
        // exact number, as it was when the run of keys began).
        startRun();
        personEdit([&] { QLineEdit::keyPressEvent(event); });
        return;
    }
    // A deletion, a move, a shortcut: the person settles the field. A paste refused goes
    // back to the text before it.
    settle();
    openRun();
    personEdit([&] { QLineEdit::keyPressEvent(event); });
    if (!m_held)
        settle();
}

void NumberField::inputMethodEvent(QInputMethodEvent *event)
{
    if (event->commitString().isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    if (m_held) {
        event->accept();
        return;
    }
    startRun();
    personEdit([&] { QLineEdit::inputMethodEvent(event); });
}

void NumberField::dropEvent(QDropEvent *event)
{
    settle();
    openRun();
    personEdit([&] { QLineEdit::dropEvent(event); });
    if (!m_held)
        settle();
}

void NumberField::mousePressEvent(QMouseEvent *event)
{
    settle();
    QLineEdit::mousePressEvent(event);
}

void NumberField::contextMenuEvent(QContextMenuEvent *event)
{
    settle();
    openRun();
    QMenu *menu = createStandardContextMenu();
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_menuOpen = true;
    connect(menu, &QObject::destroyed, this, [this] { m_menuOpen = false; });
    menu->popup(event->globalPos());
    event->accept();
}

void NumberField::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Back from the field's own menu, the edit it started is still on its way.
    if (event->reason() != Qt::PopupFocusReason)
        settle();
}

void NumberField::focusOutEvent(QFocusEvent *event)
{
    if (event->reason() != Qt::PopupFocusReason)
        settle();
    QLineEdit::focusOutEvent(event);
    if (m_note && m_note->isVisible())
        placeNote();
}

void NumberField::tell(const QString &message)
{
    m_message = message;
    // A reason may open with a Latin letter («a»): it still reads right to left.
    showReason(message.isEmpty() ? QString() : QChar(0x200F) + message);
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
    if (m_band)
        m_band->hide();
    m_messageLabel = label;
}

QLabel *NumberField::messageLabel() const
{
    if (m_messageLabel)
        return m_messageLabel;
    if (m_band)
        return m_band;
    return m_note;
}

QLabel *NumberField::bandLabel()
{
    QWidget *anchor = m_anchor ? m_anchor.data() : this;
    if (m_band && m_band->parentWidget() && m_band->parentWidget()->isAncestorOf(anchor))
        return m_band;
    if (m_band)
        m_band->deleteLater();
    const FieldNote::Slot slot = FieldNote::slotBelow(anchor);
    if (!slot.column)
        return nullptr;
    auto *label = new QLabel;
    label->setObjectName(QStringLiteral("numberNote"));
    label->setWordWrap(true);
    label->setLayoutDirection(Qt::RightToLeft);
    label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setStyleSheet(QStringLiteral("QLabel#numberNote{color:#C62828;font-size:12px;padding:0 2px;}"));
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    label->hide();
    slot.column->insertWidget(slot.index + 1, label);
    m_band = label;
    return label;
}

void NumberField::showReason(const QString &shown)
{
    if (m_messageLabel) {
        m_messageLabel->setText(shown);
        m_messageLabel->setVisible(!shown.isEmpty());
        return;
    }
    if (shown.isEmpty()) {
        if (m_band)
            m_band->hide();
        if (m_note)
            m_note->hide();
        return;
    }
    if (QLabel *band = bandLabel()) {
        band->setText(shown);
        band->setVisible(isVisibleTo(band->parentWidget()));
        return;
    }
    // No column holds the field (it is placed by hand): the reason lies below it, within
    // the box that holds it.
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
    // A field taken off the screen takes its reason along; it comes back with the field.
    if (m_band)
        m_band->hide();
}

void NumberField::showEvent(QShowEvent *event)
{
    QLineEdit::showEvent(event);
    if (m_band && !m_message.isEmpty() && !m_messageLabel)
        m_band->show();
}
