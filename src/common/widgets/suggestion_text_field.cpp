/*
 * Joins a line edit with a list that floats over the fields below it. Typing, or entering the
 * empty field, runs the query and rebuilds the rows; a click or Enter goes through pick(), which
 * emits only a row number. That number is a position in the latest query result, so the caller has
 * to keep that result to know what was picked. The list belongs to the window, not to this widget,
 * so it is positioned by mapped coordinates and removed separately.
 */
#include "common/widgets/suggestion_text_field.h"

#include "common/widgets/text_limit.h"

#include "common/widgets/first_tap_select.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

SuggestionTextField::SuggestionTextField(Query query, Options options, QWidget *parent)
    : QWidget(parent), m_query(std::move(query)), m_options(std::move(options))
{
    setLayoutDirection(Qt::RightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    if (!m_options.label.isEmpty()) {
        auto *label = new QLabel(m_options.label, this);
        label->setStyleSheet(QStringLiteral("font-size:12px;color:#424242;"));
        column->addWidget(label);
    }
    auto *row = new QHBoxLayout;
    m_edit = new QLineEdit(this);
    m_edit->setMaxLength(m_options.maxLength);
    m_edit->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    const int r = int(m_options.borderRadius);
    m_edit->setStyleSheet(QStringLiteral("QLineEdit{background:white;border:1px solid #212121;border-radius:%1px;padding:3px 6px;}"
                                         "QLineEdit:focus{border:1px solid #9E9E9E;border-radius:%2px;}")
                              .arg(r)
                              .arg(r + 5));
    if (m_options.height)
        m_edit->setFixedHeight(*m_options.height);
    new FirstTapSelect(m_edit);
    // Has to follow setMaxLength(): attach() reads the limit from the edit and attaches nothing
    // when none is set.
    TextLimit::attach(m_edit);
    row->addWidget(m_edit, 1);
    if (m_options.suffixIcon) {
        // The field owns the icon from here on.
        m_options.suffixIcon->setParent(this);
        row->addWidget(m_options.suffixIcon);
    }
    column->addLayout(row);
    if (m_options.width)
        setFixedWidth(*m_options.width);
    // Qt runs the filter installed last first, so a key swallowed in eventFilter() does not reach
    // the one TextLimit installed above.
    m_edit->installEventFilter(this);
    // textEdited is not emitted for setText(), so a text set by the program does not open the box.
    connect(m_edit, &QLineEdit::textEdited, this, [this] { showSuggestions(); });
}

SuggestionTextField::~SuggestionTextField()
{
    // As a child of the window the box would outlive the field. The QPointer is null if the window
    // has already deleted it.
    if (m_box)
        m_box->deleteLater();
}

QString SuggestionTextField::text() const { return m_edit->text(); }
void SuggestionTextField::setText(const QString &text) { m_edit->setText(text); }

void SuggestionTextField::placeBox()
{
    // Looked up at use, since the field may not be in its final window while it is being
    // constructed.
    QWidget *host = window();
    if (!m_box) {
        m_box = new QListWidget(host);
        m_box->setLayoutDirection(Qt::RightToLeft);
        m_box->setStyleSheet(QStringLiteral("QListWidget{background:white;border:1px solid #E0E0E0;"
                                            "border-bottom-left-radius:20px;border-bottom-right-radius:20px;}"));
        connect(m_box, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { pick(m_box->row(item)); });
    }
    const QPoint at = m_edit->mapTo(host, QPoint(0, m_edit->height()));
    const int rows = std::min(6, m_box->count());
    // Counts 34 pixels a row plus 6, for one to six rows: 3 rows give 108, 10 rows give 210 and
    // the rest scroll.
    m_box->setGeometry(at.x(), at.y(), std::max(m_edit->width(), 150), std::max(1, rows) * 34 + 6);
    m_box->raise();
}

void SuggestionTextField::showSuggestions()
{
    const QList<SuggestionRow> rows = m_query ? m_query(m_edit->text()) : QList<SuggestionRow>();
    // Called first to make sure the box exists, and again after filling, because its height
    // depends on the row count.
    placeBox();
    m_box->clear();
    for (const SuggestionRow &r : rows) {
        auto *item = new QListWidgetItem(m_box);
        auto *cell = new QWidget;
        auto *line = new QHBoxLayout(cell);
        line->setContentsMargins(8, 2, 8, 2);
        auto *name = new QLabel(r.name, cell);
        name->setStyleSheet(QStringLiteral("font-size:12px;"));
        auto *caption = new QLabel(r.caption, cell);
        caption->setStyleSheet(QStringLiteral("font-size:%1px;color:#9E9E9E;").arg(m_options.captionSize));
        // The caption at the start of the row, the name at its end.
        line->addWidget(caption);
        line->addStretch(1);
        line->addWidget(name);
        // Set on the cell itself, as it would otherwise inherit the box's right-to-left direction
        // and swap caption and name.
        cell->setLayoutDirection(Qt::LeftToRight);
        item->setSizeHint(QSize(0, 32));
        m_box->setItemWidget(item, cell);
    }
    placeBox();
    m_box->setVisible(!rows.isEmpty());
}

void SuggestionTextField::hideSuggestions()
{
    if (m_box)
        m_box->hide();
}

bool SuggestionTextField::suggestionsVisible() const { return m_box && m_box->isVisible(); }

int SuggestionTextField::suggestionCount() const { return m_box ? m_box->count() : 0; }

void SuggestionTextField::pick(int row)
{
    // Hidden before the signal, so a slot that opens the box again is not undone. The row is
    // passed on unchecked.
    hideSuggestions();
    emit picked(row);
}

bool SuggestionTextField::eventFilter(QObject *watched, QEvent *event)
{
    // Losing focus hides the box unless the mouse is over it: a press on a row takes the focus,
    // and hiding then would lose the click.
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusIn && m_edit->text().isEmpty()) {
            // Only a person's click or Tab opens the list: focus given back by the program
            // (after a save, say) leaves no list hanging over the fields below.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
                showSuggestions();
        }
        else if (event->type() == QEvent::FocusOut && m_box && !m_box->underMouse())
            hideSuggestions();
        else if (event->type() == QEvent::KeyPress && m_box && m_box->isVisible()) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Down) {
                // With no current row currentRow() is -1, so the first Down selects row 0; at the
                // last row it stays there.
                m_box->setCurrentRow(std::min(m_box->currentRow() + 1, m_box->count() - 1));
                return true;
            }
            if (key->key() == Qt::Key_Up) {
                m_box->setCurrentRow(std::max(m_box->currentRow() - 1, 0));
                return true;
            }
            // Without a current row Enter is not swallowed and reaches the line edit as usual.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_box->currentRow() >= 0) {
                pick(m_box->currentRow());
                return true;
            }
            // Swallowed while the box is open, so the same Escape does not also close a
            // surrounding dialog.
            if (key->key() == Qt::Key_Escape) {
                hideSuggestions();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
