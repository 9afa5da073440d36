/*
 * Lets the user choose a group for items or raw wares through a field and the sheet it opens. The
 * field does not own the choice: WareProvider holds it, setSelected() and a pick in the sheet
 * write it there, and the provider's changed signal leads back to refresh(), which updates the
 * label and tells listeners. The sheet works on its own copy of the group names, rebuilds its rows
 * whenever the search text changes, and reports a pick by signal without touching the provider.
 */
#include "common/category/modern_category_selector.h"

#include "common/widgets/text_limit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

#include "common/category/category_selector_rows.h"
#include "common/widgets/kit_style.h"
#include "constants/bidi_text.h"
#include "providers/app_providers.h"
#include "providers/ware_provider.h"

namespace {

// The plain name is kept as item data because the row's text is altered for display; pickRow()
// must report the name, not the text.
constexpr int roleName = Qt::UserRole;
constexpr int roleIsNew = Qt::UserRole + 1;

const QColor selectedTint(0xE3, 0xF2, 0xFD);
const QColor selectedText(0x0D, 0x47, 0xA1);
const QColor addColor(0xEF, 0x6C, 0x00);

} // namespace

// ---- the field

ModernCategorySelector::ModernCategorySelector(bool isRaw, QWidget *parent) : QWidget(parent), m_isRaw(isRaw)
{
    setObjectName(QStringLiteral("modernCategorySelector"));
    setLayoutDirection(Qt::RightToLeft);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(56);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 6, 10, 6);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_caption = new QLabel(isRaw ? QStringLiteral("دسته‌بندی کالا") : QStringLiteral("دسته‌بندی آیتم"), this);
    m_caption->setStyleSheet(QStringLiteral("color:#757575;font-size:11px;"));
    m_value = new QLabel(this);
    m_value->setObjectName(QStringLiteral("selectedGroup"));
    m_value->setStyleSheet(QStringLiteral("font-weight:bold;font-size:14px;"));
    texts->addWidget(m_caption);
    texts->addWidget(m_value);
    row->addLayout(texts, 1);
    auto *arrow = new QLabel(this);
    arrow->setPixmap(KitStyle::icon(QStringLiteral("down"), QColor(0x61, 0x61, 0x61), 22).pixmap(22, 22));
    row->addWidget(arrow);
    // This connection is how the field follows changes made elsewhere, for example by another
    // editor of the same kind.
    connect(&AppProviders::ware(), &WareProvider::changed, this, &ModernCategorySelector::refresh);
    refresh();
}

QStringList ModernCategorySelector::categories() const
{
    // A fixed list wins even when it is empty, since the test is whether one was set, not whether
    // it has names.
    if (m_fixed)
        return *m_fixed;
    try {
        const WareProvider &p = AppProviders::ware();
        return m_isRaw ? p.rawWareCategories() : p.itemCategories();
    } catch (const std::exception &) {
        return {}; // a category box that cannot be read offers no group
    }
}

void ModernCategorySelector::setCategories(const QStringList &names) { m_fixed = names; }

QString ModernCategorySelector::selected() const
{
    const WareProvider &p = AppProviders::ware();
    return m_isRaw ? p.selectedRawWareGroup : p.selectedItemGroup;
}

void ModernCategorySelector::setSelected(const QString &name)
{
    // The provider is not called for a name it already holds, so the label is brought up to date
    // directly.
    if (name == selected())
        return refresh();
    AppProviders::ware().updateSelectedGroup(name, m_isRaw); // refreshes through changed()
}

// Emits selectedChanged only when the group differs from the one last shown, because the
// provider's changed signal may come for other reasons. m_shown is null until a first group has
// been shown, so the call in the constructor fills the label silently: showing "A" first emits
// nothing, "A" again emits nothing, and then "B" emits once.
void ModernCategorySelector::refresh()
{
    const QString now = selected();
    m_value->setText(now);
    if (now != m_shown) {
        const bool first = m_shown.isNull();
        m_shown = now;
        if (!first)
            emit selectedChanged(now);
    }
}

CategorySelectorSheet *ModernCategorySelector::openSheet()
{
    // Only one sheet per field stays open. The sheet deletes itself on closing, and m_sheet is a
    // QPointer, so it turns null instead of dangling.
    if (m_sheet)
        m_sheet->close();
    auto *sheet = new CategorySelectorSheet(categories(), selected(), window());
    m_sheet = sheet;
    connect(sheet, &CategorySelectorSheet::picked, this, [this](const QString &name, bool isNew) {
        WareProvider &p = AppProviders::ware();
        // A new group is added before it is selected, so that it already exists when the selection
        // changes.
        if (isNew)
            p.addGroup(name, m_isRaw);
        p.updateSelectedGroup(name, m_isRaw);
    });
    // finished() comes after a pick as well as after a cancel, so the keyboard returns to the
    // field both ways.
    connect(sheet, &QDialog::finished, this, [this] { setFocus(); });
    // open() returns at once; the answer arrives later through picked().
    sheet->open();
    return sheet;
}

void ModernCategorySelector::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn one pixel inside the widget so that the outline is not cut off at its edges.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(QColor(0xBD, 0xBD, 0xBD), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(box, 10, 10);
    if (hasFocus())
        KitStyle::drawFocusRing(p, box, 10);
}

void ModernCategorySelector::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go outside the field after pressing on it does not open the sheet.
    if (rect().contains(event->position().toPoint()))
        openSheet();
}

void ModernCategorySelector::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space
        || event->key() == Qt::Key_Down) {
        openSheet();
        return;
    }
    // Other keys go on to the base class, so that a surrounding dialog can still receive them.
    QWidget::keyPressEvent(event);
}

// ---- the sheet

CategorySelectorSheet::CategorySelectorSheet(const QStringList &groups, const QString &selected, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_groups(groups), m_selected(selected)
{
    setObjectName(QStringLiteral("categorySelectorSheet"));
    // The sheet frees itself once closed; whoever keeps a pointer to it needs a QPointer, as the
    // field does.
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    setStyleSheet(QStringLiteral("#categorySelectorSheet{background:white;border-top-left-radius:18px;"
                                 "border-top-right-radius:18px;border:1px solid #DDDDDD;}"
                                 "QListWidget{border:none;font-size:14px;}"
                                 "QListWidget:focus{outline:none;}"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 12);
    auto *handle = new QFrame(this);
    handle->setFixedSize(40, 5);
    handle->setStyleSheet(QStringLiteral("background:#BDBDBD;border-radius:2px;"));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    auto *title = new QLabel(QStringLiteral("انتخاب یا ایجاد دسته‌بندی"), this);
    title->setStyleSheet(QStringLiteral("font-weight:bold;font-size:16px;padding:6px 0;"));
    column->addWidget(title);

    auto *searchRow = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("categorySearch"));
    m_search->setPlaceholderText(QStringLiteral("جستجو یا افزودن دسته جدید..."));
    // What is typed here may become a new group's name.
    m_search->setMaxLength(Category::maxNameLength);
    TextLimit::attach(m_search);
    m_search->addAction(KitStyle::icon(QStringLiteral("search"), QColor(0x75, 0x75, 0x75), 18), QLineEdit::LeadingPosition);
    m_search->setMinimumHeight(40);
    m_search->setStyleSheet(QStringLiteral("QLineEdit{border:1px solid #BDBDBD;border-radius:10px;padding:0 8px;}"
                                           "QLineEdit:focus{border:2px solid #0D47A1;}"));
    searchRow->addWidget(m_search, 1);
    m_clear = new QToolButton(this);
    m_clear->setIcon(KitStyle::icon(QStringLiteral("close"), QColor(0x61, 0x61, 0x61), 18));
    m_clear->setToolTip(QStringLiteral("پاک کردن"));
    m_clear->setAutoRaise(true);
    // Clearing the text runs rebuild() through textChanged, which also hides this button; the
    // focus goes back to the search field so that typing can go on.
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_search->clear();
        m_search->setFocus();
    });
    searchRow->addWidget(m_clear);
    column->addLayout(searchRow);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("categoryRows"));
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setIconSize(QSize(20, 20));
    // The highlight marks the row that Enter would take. It has its own colour because the group
    // already chosen is marked separately, by a blue tint and a tick.
    QPalette rowColours = m_list->palette();
    rowColours.setColor(QPalette::Highlight, QColor(0xFF, 0xE0, 0xB2));
    rowColours.setColor(QPalette::HighlightedText, QColor(0x21, 0x21, 0x21));
    m_list->setPalette(rowColours);
    m_list->setSpacing(2);
    column->addWidget(m_list, 1);
    // Both signals are connected because whether a single click activates a row depends on the
    // platform's style; pickRow() copes with getting both.
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) { pickRow(m_list->row(item)); });
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { pickRow(m_list->row(item)); });
    connect(m_search, &QLineEdit::textChanged, this, &CategorySelectorSheet::rebuild);
    // Comes last because rebuild() uses the search field, the clear button and the list.
    rebuild();
}

// Fills the list anew from the group names and the search text. Items made with m_list as parent
// are appended to it, so the order of creation is the order shown: the row for adding, the
// matching groups, then the note.
void CategorySelectorSheet::rebuild()
{
    const QString query = m_search->text();
    m_clear->setVisible(!query.isEmpty());
    const CategorySelectorRows rows = CategorySelectorRows::build(m_groups, query);
    m_list->clear();
    if (rows.hasAddRow()) {
        auto *add = new QListWidgetItem(KitStyle::icon(QStringLiteral("add"), addColor, 20),
                                        CategorySelectorRows::addText(rows.addName), m_list);
        add->setData(roleName, rows.addName);
        add->setData(roleIsNew, true);
        add->setForeground(addColor);
        add->setSizeHint(QSize(0, 44));
        QFont f = add->font();
        f.setBold(true);
        add->setFont(f);
    }
    for (const QString &name : rows.names) {
        auto *row = new QListWidgetItem(BidiText::isolate(name), m_list);
        row->setData(roleName, name);
        row->setData(roleIsNew, false);
        row->setSizeHint(QSize(0, 44));
        if (name == m_selected) {
            row->setBackground(selectedTint);
            row->setForeground(selectedText);
            row->setIcon(KitStyle::icon(QStringLiteral("done"), selectedText, 20));
            QFont f = row->font();
            f.setBold(true);
            row->setFont(f);
        }
    }
    if (!rows.note.isEmpty()) {
        auto *note = new QListWidgetItem(rows.note, m_list);
        // Without flags the note is not enabled, so it is neither preselected below nor accepted
        // by pickRow().
        note->setFlags(Qt::NoItemFlags);
        note->setForeground(QColor(0x9E, 0x9E, 0x9E));
    }
    // Highlights the first row so that Enter in the search field works without arrow keys. When
    // the typed text can be added, the row for adding is first, so Enter adds it.
    if (m_list->count() > 0 && (m_list->item(0)->flags() & Qt::ItemIsEnabled))
        m_list->setCurrentRow(0);
}

QStringList CategorySelectorSheet::rowTexts() const
{
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        out << BidiText::withoutControls(m_list->item(i)->text());
    return out;
}

void CategorySelectorSheet::pickRow(int row)
{
    // item() gives null for a row outside the list, including the -1 that currentRow() returns
    // when nothing is highlighted.
    QListWidgetItem *item = m_list->item(row);
    // A click may also activate the row: one pick only.
    if (!item || !(item->flags() & Qt::ItemIsEnabled) || result() == QDialog::Accepted)
        return;
    // Emitted before accept(), so the provider has the new group before finished() gives the focus
    // back to the field.
    emit picked(item->data(roleName).toString(), item->data(roleIsNew).toBool());
    accept();
}

void CategorySelectorSheet::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        pickRow(m_list->currentRow());
        return;
    case Qt::Key_Down:
    case Qt::Key_Up:
        // The arrow key is passed on together with the focus, so the first press already moves the
        // highlight: from row 0, one Down in the search field reaches row 1.
        if (m_search->hasFocus()) {
            m_list->setFocus();
            QApplication::sendEvent(m_list, event);
            return;
        }
        break;
    default:
        break;
    }
    // Escape ends up here, and QDialog closes the sheet without emitting picked().
    QDialog::keyPressEvent(event);
}

void CategorySelectorSheet::showEvent(QShowEvent *event)
{
    // Covers the lower 70 percent of the host window at its full width. For a window at y 100 that
    // is 1000 high, the sheet is 700 high and starts at y 400, so both end at 1100.
    if (QWidget *host = parentWidget()) {
        const QRect area = host->window()->geometry();
        const int h = int(area.height() * 0.7);
        setGeometry(area.x(), area.y() + area.height() - h, area.width(), h);
    } else {
        resize(400, 560);
    }
    QDialog::showEvent(event);
    m_search->setFocus();
}
