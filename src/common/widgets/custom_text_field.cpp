/*
 * Builds a labelled field from its options: a plain line, a number field or a box of several
 * lines, with a message line below. text() and setText() work on whichever editor is in use. An
 * edit runs recheck(), then the onChanged callback, then the textChanged signal; setText() blocks
 * the editor's signals and so skips that path. validate() shows its result and notes it in
 * m_checkShown, which makes recheck() repeat the check on later edits until it passes.
 */
#include "common/widgets/custom_text_field.h"

#include "common/widgets/first_tap_select.h"
#include "common/widgets/kit_style.h"
#include "common/widgets/number_field.h"
#include "common/widgets/price_formatter.h"
#include "common/widgets/text_limit.h"
#include "constants/utils.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextOption>
#include <QVBoxLayout>

CustomTextField::CustomTextField(Options options, QWidget *parent) : QWidget(parent), m_options(std::move(options))
{
    setLayoutDirection(Qt::RightToLeft);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(m_options.margin);
    outer->setSpacing(2);

    m_label = new QLabel(this);
    m_label->setStyleSheet(QStringLiteral("color:#424242;font-size:12px;"));
    outer->addWidget(m_label);

    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    if (m_options.prefix) {
        m_options.prefix->setParent(this);
        row->addWidget(m_options.prefix);
    }
    // Must come before the test of numberRules below, which picks the editor. A price with no
    // rules of its own gets a set made from 0, 1e15 and the decimals option, or no decimals when
    // that is unset; rules given by the caller are kept.
    if (m_options.textFormat == TextFormatter::price && !m_options.numberRules)
        m_options.numberRules = NumberRules::decimal(0, 1e15, m_options.decimals.value_or(0));
    if (m_options.numberRules) {
        m_number = new NumberField(*m_options.numberRules, this);
        // Both pointers name the same widget, so the setup below serves either kind through
        // m_edit, while m_number being null tells that the field is a plain one.
        m_edit = m_number;
    } else {
        m_edit = new QLineEdit(this);
    }
    m_edit->setMaxLength(m_options.maxLength);
    m_edit->setPlaceholderText(m_options.hint);
    m_edit->setAlignment(m_options.textAlign | Qt::AlignBottom);
    m_edit->setEnabled(m_options.enable);
    m_edit->setMinimumHeight(34);
    if (m_options.obscure)
        m_edit->setEchoMode(QLineEdit::Password);
    // A prefix widget takes precedence over a prefix icon.
    if (!m_options.prefixIcon.isEmpty() && !m_options.prefix)
        m_edit->addAction(KitStyle::icon(m_options.prefixIcon, QColor(0x61, 0x61, 0x61), 18), QLineEdit::LeadingPosition);
    QFont f = m_edit->font();
    f.setPixelSize(13);
    m_edit->setFont(f);
    if (m_options.textFormat == TextFormatter::number && !m_number) {
        m_edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    }
    if (m_options.maxLine > 1 && m_options.textFormat == TextFormatter::normal && !m_options.obscure) {
        // Several lines: a plain-text box in place of the one-line field.
        m_multi = new QPlainTextEdit(this);
        m_multi->setPlaceholderText(m_options.hint);
        m_multi->setEnabled(m_options.enable);
        m_multi->setFont(f);
        // Room for maxLine lines plus 14 for the frame and margins: 3 lines with a spacing of 16
        // give 62.
        m_multi->setFixedHeight(m_multi->fontMetrics().lineSpacing() * m_options.maxLine + 14);
        // Tab moves on to the next field, as in every other field; lines start at the right.
        m_multi->setTabChangesFocus(true);
        m_multi->setLayoutDirection(Qt::RightToLeft);
        QTextOption paragraph = m_multi->document()->defaultTextOption();
        paragraph.setTextDirection(Qt::RightToLeft);
        paragraph.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        m_multi->document()->setDefaultTextOption(paragraph);
        m_multi->setStyleSheet(QStringLiteral("QPlainTextEdit{background:#F7F3EE;border:1px solid #9E9E9E;border-radius:%1px;}")
                                   .arg(int(m_options.borderRadius)));
        // The one-line field is hidden but not deleted, because the styling, the first-tap helper
        // and the connection further down still use m_edit.
        m_edit->hide();
        row->addWidget(m_multi, 1);
        // QPlainTextEdit has no maximum length of its own, so the limit is passed along here.
        TextLimit::attach(m_multi, m_options.maxLength);
        connect(m_multi, &QPlainTextEdit::textChanged, this, [this] {
            const QString text = m_multi->toPlainText();
            // The check runs before the owner is told, so the message already fits the new text
            // when onChanged runs.
            recheck();
            if (m_options.onChanged)
                m_options.onChanged(text);
            emit textChanged(text);
        });
    } else {
        row->addWidget(m_edit, 1);
        // A number field has bounds of its own, and says so itself.
        if (!m_number)
            TextLimit::attach(m_edit);
    }
    if (m_options.suffixIcon) {
        m_options.suffixIcon->setParent(this);
        m_options.suffixIcon->setToolTip(m_options.suffixTooltip);
        row->addWidget(m_options.suffixIcon);
    }
    outer->addLayout(row);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("fieldMessage"));
    m_error->setStyleSheet(QStringLiteral("color:#D32F2F;font-size:11px;"));
    // A long reason wraps within the field's own width, under it.
    m_error->setWordWrap(true);
    m_error->hide();
    outer->addWidget(m_error);
    // The number field and validate() share this one label for their messages.
    if (m_number)
        m_number->setMessageLabel(m_error);

    // A fixed width sets both the minimum and the maximum, so it holds in spite of the expanding
    // policy set next.
    if (m_options.width)
        setFixedWidth(*m_options.width);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_firstTap = new FirstTapSelect(m_edit);
    setLabel(m_options.label);
    applyStyle(false);

    // Connected after the setup, so nothing done to the field above reaches the owner.
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString &text) {
        recheck();
        if (m_options.onChanged)
            m_options.onChanged(text);
        emit textChanged(text);
    });
}

QString CustomTextField::text() const { return m_multi ? m_multi->toPlainText() : m_edit->text(); }

// Sets the text silently: with the editor's signals blocked, neither onChanged nor textChanged
// follows, and an owner may call this from its own change handler without a loop.
void CustomTextField::setText(const QString &text)
{
    if (m_multi) {
        const QSignalBlocker block(m_multi);
        m_multi->setPlainText(text);
        return;
    }
    const QSignalBlocker block(m_edit);
    // QLineEdit::setText() is not virtual, so a call through m_edit would run the base version
    // even on a number field.
    if (m_number)
        m_number->setText(text);
    else
        m_edit->setText(text);
}

QString CustomTextField::labelText() const { return m_label->text(); }

// Keeps the plain label in the options and shows a price label with the currency worked in. The
// currency is read at this call, so after a change of currency the label must be set again. An
// empty label is hidden and takes no room.
void CustomTextField::setLabel(const QString &label)
{
    m_options.label = label;
    QString shown = label;
    if (m_options.textFormat == TextFormatter::price && !label.isEmpty())
        shown = PriceFormatter::priceLabel(label, utils::currentCurrency());
    m_label->setText(shown);
    m_label->setVisible(!shown.isEmpty());
}

void CustomTextField::setDecimals(int decimals)
{
    m_options.decimals = decimals;
    if (m_number && m_options.textFormat == TextFormatter::price) {
        // Changes a copy of the present rules and sets it back, so the other rules stay as they
        // were.
        NumberRules rules = m_number->rules();
        rules.decimals = decimals;
        m_number->setRules(rules);
    }
}

// Restyles m_edit for the normal or the error state. The radius is cut to a whole number and grows
// by 5 on focus, so 12 becomes 17.
void CustomTextField::applyStyle(bool error)
{
    const int r = int(m_options.borderRadius);
    m_edit->setStyleSheet(QStringLiteral("QLineEdit{background:#F7F3EE;border:1px solid %1;border-radius:%2px;padding:4px 8px;}"
                                         "QLineEdit:focus{border:1px solid %3;border-radius:%4px;}")
                              .arg(error ? QStringLiteral("#D32F2F") : QStringLiteral("#9E9E9E"))
                              .arg(r)
                              .arg(error ? QStringLiteral("#D32F2F") : QStringLiteral("#1E88E5"))
                              .arg(r + 5));
}

// Checks in two stages, the second only when the first found nothing: the required check, run if
// the validate option is on, and then the reading of a number. A blank text skips the second
// stage, so an optional number may be left empty.
bool CustomTextField::validate()
{
    std::optional<QString> error;
    if (m_options.validate)
        error = FieldValidator::validateRequired(text(), m_options.extraValidate);
    // A number that cannot be read, or is out of bounds, says why.
    if (!error && m_number && !text().trimmed().isEmpty()) {
        const TypedNumber typed = m_number->reading();
        if (!typed.isValid())
            error = typed.error;
    }
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
    applyStyle(error.has_value());
    // Remembers whether a message is up; recheck() acts only while this is true, so typing in a
    // field that has not failed a check brings up no message from here.
    m_checkShown = error.has_value();
    return !error.has_value();
}

void CustomTextField::recheck()
{
    // A message of the check goes, or changes, as soon as its cause does.
    if (m_checkShown)
        validate();
}

QString CustomTextField::errorText() const
{
    // A number field's reason may be shown by a line its owner gave it (a row's width).
    const QLabel *shown = m_number && m_number->messageLabel() ? m_number->messageLabel() : m_error;
    // isHidden() is true only for a label that was itself hidden. isVisible() would also be false
    // while the window is not on screen, and the message would be lost.
    if (shown->isHidden())
        return {};
    QString text = shown->text();
    if (text.startsWith(QChar(0x200F))) // the mark that keeps a reason right to left
        text.remove(0, 1);
    return text;
}

// Checks the fields at any depth below root, but not root itself; with no fields the result is
// true.
bool CustomTextField::validateAll(QWidget *root)
{
    bool ok = true;
    // validate() stands to the left of &&, so it runs for each field even after one has failed,
    // and all the messages show at once. The other way round, the first failure would stop the
    // checks.
    for (CustomTextField *field : root->findChildren<CustomTextField *>())
        ok = field->validate() && ok;
    return ok;
}

// Arms the first-tap helper again; the text and any message stay as they are.
void CustomTextField::rebuild() { m_firstTap->arm(); }
