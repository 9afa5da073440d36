/*
 * Joins a number field, two arrow buttons and an optional label, icon and unit into one fixed-size
 * control. Typing goes straight to report(), while the arrows pass the field's text through
 * m_logic, write the result back and then report it. When the field loses focus, the event filter
 * replaces the text with its normalised form. The field's text is the one store of the number, so
 * both the arrows and the reading start from it.
 */
#include "common/widgets/counter_text_field.h"

#include "common/widgets/first_tap_select.h"
#include "common/widgets/kit_style.h"
#include "common/widgets/mini_button.h"
#include "common/widgets/number_field.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// The options are moved into m_options first and m_logic is then built from them, so m_options
// must stay declared before m_logic in the class.
CounterTextfield::CounterTextfield(Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)),
      m_logic(m_options.isDouble, m_options.step, m_options.minValue, m_options.maxValue)
{
    setLayoutDirection(Qt::RightToLeft);
    setObjectName(QStringLiteral("counter"));
    // With a label the 64 splits into the 40-high frame, the spacing of 2 and 22 for the label.
    setFixedSize(200, m_options.label.isEmpty() ? 40 : 64);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    if (!m_options.label.isEmpty()) {
        auto *label = new QLabel(m_options.label, this);
        label->setWordWrap(true);
        label->setMaximumHeight(30);
        label->setStyleSheet(QStringLiteral("font-size:11px;color:#424242;"));
        column->addWidget(label);
    }
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("counterFrame"));
    frame->setFixedHeight(40);
    // A radius of 20 is half the frame's height, which already makes the ends half circles, so
    // larger values are cut to it.
    frame->setStyleSheet(QStringLiteral("#counterFrame{border:1px solid #9E9E9E;border-radius:%1px;background:#F7F3EE;}")
                             .arg(int(std::min(20.0, m_options.borderRadius))));
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(8, 0, 4, 0);
    row->setSpacing(2);
    if (!m_options.icon.isEmpty()) {
        auto *icon = new QLabel(frame);
        icon->setPixmap(KitStyle::icon(m_options.icon, QColor(0x61, 0x61, 0x61), 18).pixmap(18, 18));
        row->addWidget(icon);
    }
    // The field gets the same bounds as m_logic, so that a typed number and a stepped one are
    // judged by the same limits.
    m_edit = new NumberField({m_options.isDouble ? 6 : 0, m_options.minValue, m_options.maxValue}, frame);
    m_edit->setAlignment(Qt::AlignCenter);
    m_edit->setFrame(false);
    m_edit->setStyleSheet(QStringLiteral("background:transparent;"));
    m_edit->setEnabled(m_options.enable);
    // A reason for a refused entry shows under the row that holds the counter, not over
    // what lies below it.
    m_edit->setMessageAnchor(this);
    new FirstTapSelect(m_edit);
    m_edit->installEventFilter(this);
    row->addWidget(m_edit, 1);
    m_suffix = new QLabel(m_options.suffixText, frame);
    m_suffix->setObjectName(QStringLiteral("counterSuffix"));
    m_suffix->setStyleSheet(QStringLiteral("color:#757575;font-size:11px;"));
    m_suffix->setVisible(!m_options.suffixText.isEmpty());
    row->addWidget(m_suffix);
    auto *arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    m_up = new MiniButton([this] { stepUp(); }, QStringLiteral("up"), frame);
    m_down = new MiniButton([this] { stepDown(); }, QStringLiteral("down"), frame);
    m_up->setEnabled(m_options.enable);
    m_down->setEnabled(m_options.enable);
    arrows->addWidget(m_up);
    arrows->addWidget(m_down);
    row->addLayout(arrows);
    column->addWidget(frame);
    // textEdited fires for the user's edits and not for setText(), so values written by code are
    // not reported from here.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &text) { report(text); });
}

QString CounterTextfield::text() const { return m_edit->text(); }

void CounterTextfield::setText(const QString &text) { m_edit->setText(text); }

TypedNumber CounterTextfield::reading() const { return m_edit->reading(); }

void CounterTextfield::setSuffixText(const QString &text)
{
    m_options.suffixText = text;
    m_suffix->setText(text);
    m_suffix->setVisible(!text.isEmpty());
}

QString CounterTextfield::suffixText() const { return m_options.suffixText; }

void CounterTextfield::report(const QString &text)
{
    if (m_options.onChanged)
        m_options.onChanged(text);
}

void CounterTextfield::stepUp()
{
    // An unreadable text counts as the lower bound: with the default options an empty field steps
    // up from 0 to 1. A step that would pass the upper bound lands on it, so 9.5 with a maximum of
    // 10 becomes 10. setText() does not emit textEdited, hence the explicit report.
    m_edit->setText(m_logic.up(m_edit->text()));
    report(m_edit->text());
}

void CounterTextfield::stepDown()
{
    m_edit->setText(m_logic.down(m_edit->text()));
    report(m_edit->text());
}

bool CounterTextfield::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::FocusOut) {
        // A text that is no number, or is below the lower bound, is replaced by the value
        // kept; the field says so, and the owner hears of it, so what it shows (a total)
        // is what it will store.
        const TypedNumber typed = m_edit->reading();
        // Both the reading and the kept value must be taken before setText() overwrites the text
        // they are read from.
        const QString kept = m_logic.normalised(m_edit->text());
        if (!typed.isValid()) {
            m_edit->setText(kept);
            m_edit->tell(typed.error + QStringLiteral("؛ ") + kept + QStringLiteral(" گذاشته شد"));
            report(m_edit->text());
        } else {
            // A valid text is rewritten without a report, since textEdited has already passed on
            // what the user typed.
            m_edit->setText(kept);
        }
    }
    // The event is passed on, so the field still handles its own loss of focus.
    return QWidget::eventFilter(watched, event);
}
