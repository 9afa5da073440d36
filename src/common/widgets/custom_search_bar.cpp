/*
 * Builds a sort menu and a search field in one right-to-left row and passes their changes to the
 * callbacks in the options. Typing, clearing and setText() all go through the field's textChanged
 * signal, which swaps the clear button and the search icon and then calls onChange. The custom
 * order is reached through one opener shared by all search bars, with defaultCustomOrder()
 * standing in while none is set.
 */
#include "common/widgets/custom_search_bar.h"

#include "common/widgets/action_button.h"
#include "common/widgets/custom_icon_button.h"
#include "common/widgets/drop_list_model.h"
#include "common/widgets/first_tap_select.h"
#include "common/widgets/kit_style.h"
#include "models/item.h"
#include "constants/global_task.h"
#include "services/yurn_boxes.h"

#include <QAction>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace {
// Holds the shared opener in a function-local static, which is built on first use and so does not
// depend on the order in which other statics start. It is returned by reference so that
// setCustomOrderOpener() can assign to it.
std::function<void(QWidget *)> &customOrderOpener()
{
    static std::function<void(QWidget *)> opener;
    return opener;
}

// Copies the stored items, sorts the copies and hands them to the screen as the route's argument;
// the order in the box itself is not touched. Null entries are skipped.
void defaultCustomOrder(QWidget *)
{
    QList<Item> items;
    try {
        for (const auto &item : YurnBoxes::getItem().values())
            if (item)
                items << *item;
    } catch (const std::exception &) {
        // When reading the box throws, no screen opens, rather than one with part of the items.
        return;
    }
    // Items without a place go after the numbered ones.
    std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) {
        // Places 2, none, 1 come out as 1, 2, none. Two items without a place compare as equal,
        // and the stable sort then keeps them in the order they came.
        if (a.sortIndex.has_value() != b.sortIndex.has_value())
            return a.sortIndex.has_value();
        return a.sortIndex.value_or(0) < b.sortIndex.value_or(0);
    });
    // Without a navigator the list is dropped and nothing opens.
    if (Navigator *nav = GlobalTask::navigator())
        nav->pushNamed(QStringLiteral("/sort-ware-screen"), QVariant::fromValue(items), {});
}
} // namespace

void CustomSearchBar::setCustomOrderOpener(std::function<void(QWidget *)> opener)
{
    customOrderOpener() = std::move(opener);
}

void CustomSearchBar::openCustomOrder(QWidget *from)
{
    // Setting an empty function therefore brings the default back.
    if (customOrderOpener())
        customOrderOpener()(from);
    else
        defaultCustomOrder(from);
}

CustomSearchBar::CustomSearchBar(Options options, QWidget *parent) : QWidget(parent), m_options(std::move(options))
{
    setLayoutDirection(Qt::RightToLeft);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : m_options.leading) {
        w->setParent(this);
        row->addWidget(w);
    }

    auto *face = new QLabel;
    face->setPixmap(KitStyle::icon(QStringLiteral("sort"), KitStyle::tealAccent(), 35).pixmap(35, 35));
    auto *shadow = new QGraphicsDropShadowEffect(face);
    shadow->setBlurRadius(4);
    shadow->setOffset(1, 1);
    face->setGraphicsEffect(shadow);
    ActionButton::Options edit;
    edit.label = QStringLiteral("ویرایش");
    edit.icon = QStringLiteral("settings");
    edit.bgColor = KitStyle::teal();
    edit.height = 20;
    edit.iconSize = 10;
    edit.borderRadius = 5;
    edit.padding = QMargins();
    edit.labelSize = 9;
    // The sort menu closes first: left open, it would stay over the custom order screen.
    m_customButton = new ActionButton([this] {
        // m_sort is not assigned yet when this lambda is made. That works because it is read
        // through this at the click, after the constructor has filled it in.
        m_sort->menu()->hide();
        openCustomOrder(this);
    }, edit);
    DropListModel::Options sort;
    sort.width = 200;
    sort.height = 35;
    sort.icon = face;
    sort.translatedList = m_options.translatedSortList;
    sort.showInvertSortCheckBox = true;
    sort.subWidget = m_customButton;
    sort.valueSubWidget = QStringLiteral("custom");
    // The owner's callback is looked up at each choice and may be empty.
    m_sort = new DropListModel(m_options.sortList, [this](const QString &key) {
        if (m_options.onSort)
            m_options.onSort(key);
    }, m_options.selectedSort, sort, this);
    row->addWidget(m_sort);
    row->addStretch(1);

    m_edit = new QLineEdit(this);
    // Up to 300 px wide, narrower in a narrow window rather than widening the screen.
    m_edit->setFixedHeight(35);
    m_edit->setMinimumWidth(120);
    m_edit->setMaximumWidth(300);
    m_edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_edit->setPlaceholderText(m_options.hint);
    m_edit->setStyleSheet(QStringLiteral("QLineEdit{background:#F5F5F5;border:none;border-radius:17px;padding:0 10px;}"
                                         "QLineEdit:focus{border:1px solid %1;}").arg(KitStyle::tealAccent().name()));
    new FirstTapSelect(m_edit);
    m_clear = new CustomIconButton([this] {
        m_edit->clear();
    }, QStringLiteral("close"), {.label = QStringLiteral("پاک کردن"), .color = QColor(0x61, 0x61, 0x61), .size = 20});
    m_clear->setParent(this);
    m_clear->hide();
    auto *fieldBox = new QHBoxLayout;
    fieldBox->setSpacing(0);
    fieldBox->addWidget(m_clear);
    fieldBox->addWidget(m_edit);
    // A stretch of 100 against the spacer's 1 gives the field nearly all the spare width until it
    // reaches its maximum; the spacer takes what is left over.
    row->addLayout(fieldBox, 100);
    m_searchIcon = m_edit->addAction(KitStyle::icon(QStringLiteral("search"), QColor(0x61, 0x61, 0x61), 18),
                                     QLineEdit::LeadingPosition);
    // The icons are switched before the owner is told, so they already fit the text when onChange
    // runs.
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString &text) {
        refreshStart();
        if (m_options.onChange)
            m_options.onChange(text);
    });
    // No textChanged has been emitted yet, so the empty field's icons are set by hand.
    refreshStart();
}

QString CustomSearchBar::text() const { return m_edit->text(); }
// Emits textChanged when the text differs, so onChange hears of texts set by the program as well.
void CustomSearchBar::setText(const QString &text) { m_edit->setText(text); }
QWidget *CustomSearchBar::clearButton() const { return m_clear; }
void CustomSearchBar::setSelectedSort(const QString &key) { m_sort->setSelectedValue(key); }

void CustomSearchBar::refreshStart()
{
    const bool hasText = !m_edit->text().isEmpty();
    m_clear->setVisible(hasText);
    m_searchIcon->setVisible(!hasText);
}
