#include "common/widgets/text_limit.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>
#include <utility>

#include "common/widgets/field_note.h"
#include "constants/utils.h"

namespace {

// QLineEdit's maxLength when none was set.
constexpr int kNoLimit = 32767;

int boxLength(const QTextDocument *doc) { return std::max(0, doc->characterCount() - 1); }

} // namespace

TextLimit::TextLimit(QWidget *edit, int limit) : QObject(edit), m_edit(edit), m_limit(limit)
{
    setObjectName(QStringLiteral("textLimit"));
}

TextLimit *TextLimit::attach(QPlainTextEdit *edit, int limit)
{
    if (!edit || limit <= 0)
        return nullptr;
    if (TextLimit *old = of(edit))
        delete old;
    auto *guard = new TextLimit(edit, limit);
    guard->m_box = edit;
    guard->watchBox();
    return guard;
}

TextLimit *TextLimit::attach(QLineEdit *edit)
{
    if (!edit || edit->maxLength() <= 0 || edit->maxLength() >= kNoLimit)
        return nullptr;
    if (TextLimit *old = of(edit))
        delete old;
    auto *guard = new TextLimit(edit, edit->maxLength());
    guard->m_line = edit;
    guard->watchLine();
    return guard;
}

TextLimit *TextLimit::of(const QWidget *edit)
{
    return edit ? edit->findChild<TextLimit *>(QStringLiteral("textLimit"), Qt::FindDirectChildrenOnly) : nullptr;
}

QString TextLimit::fullMessage(int limit)
{
    return QStringLiteral("این فیلد حداکثر %1 نویسه می‌گیرد؛ آنچه نوشته شده نگه داشته شد").arg(utils::showCount(limit));
}

QString TextLimit::cutMessage(int limit, int kept)
{
    return QStringLiteral("این فیلد حداکثر %1 نویسه می‌گیرد؛ فقط %2 نویسهٔ اول متن افزوده‌شده گذاشته شد")
        .arg(utils::showCount(limit), utils::showCount(kept));
}

void TextLimit::watchBox()
{
    QTextDocument *doc = m_box->document();
    // Where the last change put its text; the document says it before the box's own
    // change signal runs.
    connect(doc, &QTextDocument::contentsChange, this, [this](int position, int, int added) {
        if (m_cutting)
            return;
        m_lastPosition = position;
        m_lastAdded = added;
    });
    connect(doc, &QTextDocument::contentsChanged, this, [this] {
        if (m_cutting)
            return;
        if (boxLength(m_box->document()) > m_limit)
            keepBoxToLimit();
        else
            clear();
    });
    // A text the box holds already.
    if (boxLength(doc) > m_limit) {
        m_lastPosition = 0;
        m_lastAdded = boxLength(doc);
        keepBoxToLimit();
    }
}

void TextLimit::keepBoxToLimit()
{
    QTextDocument *doc = m_box->document();
    const int length = boxLength(doc);
    const int excess = length - m_limit;
    // The end of what the last change put in, and from where on it does not fit.
    const int end = std::clamp(m_lastPosition + m_lastAdded, 0, length);
    const int from = std::max({0, m_lastPosition, end - excess});
    m_cutting = true;
    if (from < end) {
        QTextCursor cut(doc);
        cut.setPosition(from);
        cut.setPosition(end, QTextCursor::KeepAnchor);
        cut.removeSelectedText();
    }
    // Whatever still passes the limit (the text was longer before this change) goes from the end.
    if (boxLength(doc) > m_limit) {
        QTextCursor tail(doc);
        tail.setPosition(m_limit);
        tail.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        tail.removeSelectedText();
    }
    m_cutting = false;
    const int kept = from - std::min(m_lastPosition, from);
    m_lastAdded = 0;
    // The box's listeners heard the kept text as it was cut.
    tell(kept > 0 ? cutMessage(m_limit, kept) : fullMessage(m_limit));
}

void TextLimit::watchLine()
{
    m_line->installEventFilter(this);
    connect(m_line, &QLineEdit::textEdited, this, [this] {
        m_edited = true;
        if (!m_pending.isEmpty())
            tell(std::exchange(m_pending, QString()));
        else
            clear();
    });
    // A text the program puts in (a form emptied after a save, another record loaded)
    // is not what the reason was about: it goes. An edit says its own first.
    connect(m_line, &QLineEdit::textChanged, this, [this] {
        if (!std::exchange(m_edited, false))
            clear();
    });
}

bool TextLimit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_line || event->type() != QEvent::KeyPress || m_line->isReadOnly())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const int room = m_limit - int(m_line->text().size() - m_line->selectedText().size());
    m_pending.clear();
    if (key->matches(QKeySequence::Paste)) {
        const QString pasted = QApplication::clipboard()->text();
        if (pasted.size() > room) {
            if (room <= 0)
                tell(fullMessage(m_limit)); // nothing comes in: no edit will say it
            else
                m_pending = cutMessage(m_limit, room);
        }
    } else if (FieldNote::typesACharacter(key) && key->text().size() > room) {
        tell(fullMessage(m_limit));
    }
    return false;
}

QLabel *TextLimit::band()
{
    if (m_band)
        return m_band;
    const FieldNote::Slot slot = FieldNote::slotBelow(m_edit);
    if (!slot.column)
        return nullptr;
    auto *label = new QLabel;
    label->setObjectName(QStringLiteral("limitNote"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setLayoutDirection(Qt::RightToLeft);
    label->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setStyleSheet(QStringLiteral("QLabel#limitNote{color:#C62828;font-size:12px;padding:0 2px;}"));
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    label->hide();
    slot.column->insertWidget(slot.index + 1, label);
    m_band = label;
    return label;
}

void TextLimit::tell(const QString &reason)
{
    m_message = reason;
    if (QLabel *line = band()) {
        line->setText(reason);
        line->setVisible(m_edit && m_edit->isVisibleTo(line->parentWidget()));
    } else if (m_edit && m_edit->isVisible()) {
        // No column holds the field: the reason shows at it for a moment.
        QToolTip::showText(m_edit->mapToGlobal(QPoint(0, m_edit->height())), reason, m_edit);
    }
    emit refused(reason);
}

void TextLimit::clear()
{
    if (m_message.isEmpty())
        return;
    m_message.clear();
    if (m_band)
        m_band->hide();
}
