/*
 * Lets the user pick several categories: a button-like field shows a summary of the selection, and
 * clicking it opens a searchable checklist in a bottom sheet. In the sheet, state_ holds the query
 * and the ticks, and the widgets only mirror it: each edit changes state_ and then calls
 * rebuild(). Nothing reaches the owner until apply() closes the sheet and passes the chosen names
 * to the callback. The field does not take over that result itself; its text changes when the
 * owner calls setSelected().
 */
#include "category_picker.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "bottom_sheet.h"
#include "common/widgets/kit_style.h"

namespace {
const QString categoryIcon = QStringLiteral("category");
}

CategorySheet::CategorySheet(QWidget *anchor, const QString &title, const QStringList &categories,
                             const QStringList &selected, std::function<void(const QStringList &)> onChanged)
    : state_(categories, selected), onChanged_(std::move(onChanged))
{
    sheet_ = new BottomSheet(anchor, 0.62, 0.35, 0.90);
    // Ties this object's lifetime to the sheet, which deletes itself on closing. The picker's
    // QPointer then turns null, so no one else has to delete it.
    setParent(sheet_);
    QVBoxLayout *column = sheet_->content();
    auto *head = new QHBoxLayout;
    auto *icon = new QLabel(sheet_->panel());
    icon->setPixmap(KitStyle::icon(categoryIcon, CategoryPicker::accentColor, 22).pixmap(22, 22));
    head->addWidget(icon);
    auto *titleLabel = new QLabel(title, sheet_->panel());
    titleLabel->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px;"));
    head->addWidget(titleLabel, 1);
    selectAll_ = new QPushButton(sheet_->panel());
    selectAll_->setFlat(true);
    selectAll_->setStyleSheet(QStringLiteral("QPushButton { color: #ED921B; font-weight: bold; padding: 4px 8px;"
                                             " border: none; }"
                                             "QPushButton:focus { border: 2px solid %1; border-radius: 8px; }")
                                  .arg(KitStyle::focusColor().name()));
    head->addWidget(selectAll_);
    column->addLayout(head);
    search_ = new QLineEdit(sheet_->panel());
    search_->setPlaceholderText(CategorySheetState::searchHint);
    search_->setAccessibleName(CategorySheetState::searchHint);
    search_->addAction(KitStyle::icon(QStringLiteral("search"), QColor(0x75, 0x75, 0x75), 18), QLineEdit::LeadingPosition);
    search_->setClearButtonEnabled(true);
    search_->setStyleSheet(QStringLiteral("QLineEdit { background: #f5f5f5; border: 1px solid #e0e0e0;"
                                          " border-radius: 10px; padding: 6px; }"
                                          "QLineEdit:focus { border: 2px solid #ED921B; }"));
    column->addWidget(search_);
    auto *line = new QFrame(sheet_->panel());
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #eeeeee;"));
    column->addWidget(line);
    list_ = new QListWidget(sheet_->panel());
    list_->setFrameShape(QFrame::NoFrame);
    list_->setObjectName(QStringLiteral("categories"));
    list_->setStyleSheet(QStringLiteral("QListWidget::item { padding: 6px; }"));
    column->addWidget(list_, 1);
    empty_ = new QLabel(CategorySheetState::noMatch, sheet_->panel());
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setStyleSheet(QStringLiteral("color: #9e9e9e;"));
    // The label and the list have the same stretch and rebuild() shows just one of them, so the
    // apply button stays at the bottom either way.
    column->addWidget(empty_, 1);
    apply_ = new QPushButton(sheet_->panel());
    apply_->setMinimumHeight(44);
    apply_->setStyleSheet(QStringLiteral("QPushButton { background: #ED921B; color: white; font-weight: bold;"
                                         " border-radius: 12px; }"
                                         "QPushButton:focus { border: 2px solid %1; }")
                              .arg(KitStyle::focusColor().name()));
    column->addWidget(apply_);

    connect(selectAll_, &QPushButton::clicked, this, [this] {
        state_.pressSelectAll();
        rebuild();
    });
    connect(search_, &QLineEdit::textChanged, this, [this](const QString &text) {
        state_.setQuery(text);
        rebuild();
    });
    connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        // Filling the list in rebuild() also emits itemChanged. Without this check those signals
        // would be taken for user ticks and start another rebuild in the middle of the first.
        if (rebuilding_)
            return;
        // The item's text is the unaltered category name, so it doubles as the key into state_.
        state_.setTicked(item->text(), item->checkState() == Qt::Checked);
        // A tick can change the captions of the select-all and apply buttons too, so everything is
        // refreshed and not just the one row.
        rebuild();
    });
    // Return in the search field applies the ticks directly, without moving to the button first.
    connect(search_, &QLineEdit::returnPressed, this, &CategorySheet::apply);
    connect(apply_, &QPushButton::clicked, this, &CategorySheet::apply);
    rebuild();
}

// The selection and the callback are copied to locals before finish(), because closing emits
// signals and schedules the deletion of this object. The callback comes last, so the owner hears
// of the new selection when the sheet has already closed. An empty callback is allowed and just
// closes the sheet.
void CategorySheet::apply()
{
    const QStringList chosen = state_.selected();
    auto report = onChanged_;
    sheet_->finish();
    if (report)
        report(chosen);
}

// Redraws the list, the empty notice and both button captions from state_. It is called once at
// the end of the constructor, when all the widgets exist, and again after each change.
void CategorySheet::rebuild()
{
    rebuilding_ = true;
    // Remembered by name, since clear() deletes the items. If the search has filtered that name
    // out, no row is made current again.
    const QString current = list_->currentItem() ? list_->currentItem()->text() : QString();
    const QStringList names = state_.matching();
    list_->clear();
    for (const QString &name : names) {
        // Passing list_ inserts the item at once, so the flag and check state changes below
        // already emit itemChanged; rebuilding_ must be set by then.
        auto *item = new QListWidgetItem(name, list_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(state_.isTicked(name) ? Qt::Checked : Qt::Unchecked);
        if (name == current)
            list_->setCurrentItem(item);
    }
    list_->setVisible(!names.isEmpty());
    empty_->setVisible(names.isEmpty());
    selectAll_->setText(state_.selectAllButtonText());
    apply_->setText(state_.applyText());
    rebuilding_ = false;
}

CategoryPicker::CategoryPicker(const QString &label, const QStringList &categories, const QStringList &selected,
                               const QString &emptyText, std::function<void(const QStringList &)> onChanged,
                               QWidget *parent)
    : QToolButton(parent), label_(label), categories_(categories), selected_(selected), emptyText_(emptyText),
      onChanged_(std::move(onChanged))
{
    setObjectName(QStringLiteral("categoryPicker"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(56);
    setFocusPolicy(Qt::StrongFocus);
    setStyleSheet(QStringLiteral("QToolButton#categoryPicker { background: #f5f5f5; border: 1px solid #e0e0e0;"
                                 " border-radius: 12px; }"
                                 "QToolButton#categoryPicker:focus { border: 2px solid %1; }")
                      .arg(KitStyle::focusColor().name()));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    auto *icon = new QLabel(this);
    icon->setPixmap(KitStyle::icon(categoryIcon, accentColor, 20).pixmap(20, 20));
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto *caption = new QLabel(label, this);
    caption->setStyleSheet(QStringLiteral("color: #757575; font-size: 11px;"));
    shown_ = new QLabel(this);
    QFont bold = shown_->font();
    bold.setBold(true);
    shown_->setFont(bold);
    // An explicit small minimum overrides the label's own, which follows its text, so a long
    // summary cannot force the field wider.
    shown_->setMinimumWidth(10);
    texts->addWidget(caption);
    texts->addWidget(shown_);
    row->addLayout(texts, 1);
    auto *arrow = new QLabel(this);
    arrow->setPixmap(KitStyle::icon(QStringLiteral("down"), QColor(0x75, 0x75, 0x75), 20).pixmap(20, 20));
    row->addWidget(arrow);
    // Mouse events pass through the labels to the button beneath, so the whole field behaves as
    // one click target.
    for (QLabel *l : {icon, caption, shown_, arrow})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(this, &QToolButton::clicked, this, [this] { openSheet(); });
    refresh();
}

// Affects the next openSheet(); a sheet that is already open is not updated. selected_ is left
// alone, even if it names categories that are no longer in the list.
void CategoryPicker::setCategories(const QStringList &categories)
{
    categories_ = categories;
    refresh();
}

// Does not call onChanged_, so the owner can call it from inside that callback without starting a
// loop.
void CategoryPicker::setSelected(const QStringList &selected)
{
    selected_ = selected;
    refresh();
}

QString CategoryPicker::summary() const
{
    return CategorySheetState::summary(selected_, emptyText_);
}

// Keeps the visible text and the accessible name in step; a screen reader gets the label and the
// summary as one phrase, "label: summary". Any change to selected_ has to be followed by this
// call.
void CategoryPicker::refresh()
{
    const QString text = summary();
    shown_->setText(text);
    shown_->setToolTip(text);
    setAccessibleName(label_ + QStringLiteral(": ") + text);
}

// Allows one sheet at a time: an earlier one is dismissed, which drops its unsaved ticks. If that
// sheet is already closing, dismiss() does nothing. The returned object belongs to its bottom
// sheet, so callers must not delete it or keep a plain pointer past closing.
CategorySheet *CategoryPicker::openSheet()
{
    if (sheet_)
        sheet_->sheet()->dismiss();
    sheet_ = new CategorySheet(this, label_, categories_, selected_, onChanged_);
    sheet_->sheet()->open();
    // Replaces the focus chosen by open(), so that typing filters the list straight away. It has
    // to come after open().
    sheet_->searchField()->setFocus();
    return sheet_;
}
