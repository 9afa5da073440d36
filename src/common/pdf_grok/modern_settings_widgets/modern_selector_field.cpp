/*
 * Shows one value out of a list and lets the user choose another in a sheet built anew at each
 * opening from the items, labels and value of that moment. A chosen row closes the sheet and hands
 * its value to onChanged_, but value_ stays as it was until the owner calls setValue(). Items and
 * labels are paired by position, so both lists must keep the same order. refresh() has to follow
 * each change of the value or the lists.
 */
#include "modern_selector_field.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>

#include "bottom_sheet.h"
#include "common/widgets/kit_style.h"

ModernSelectorField::ModernSelectorField(const QString &icon, const QString &label, const QString &value,
                                         const QStringList &items, std::function<void(const QString &)> onChanged,
                                         const QColor &accent, const QStringList &itemLabels, QWidget *parent)
    : QToolButton(parent), icon_(icon), label_(label), value_(value), items_(items), itemLabels_(itemLabels),
      onChanged_(std::move(onChanged)), accent_(accent)
{
    setObjectName(QStringLiteral("modernSelector"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(56);
    setFocusPolicy(Qt::StrongFocus);
    setStyleSheet(QStringLiteral("QToolButton#modernSelector { background: #f5f5f5; border: 1px solid #e0e0e0;"
                                 " border-radius: 12px; }"
                                 "QToolButton#modernSelector:focus { border: 2px solid %1; }")
                      .arg(accent.name()));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    auto *iconLabel = new QLabel(this);
    iconLabel->setPixmap(KitStyle::icon(icon, accent, 20).pixmap(20, 20));
    row->addWidget(iconLabel);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    caption_ = new QLabel(label, this);
    caption_->setStyleSheet(QStringLiteral("color: #757575; font-size: 11px;"));
    shown_ = new QLabel(this);
    QFont bold = shown_->font();
    bold.setBold(true);
    shown_->setFont(bold);
    texts->addWidget(caption_);
    texts->addWidget(shown_);
    row->addLayout(texts, 1);
    auto *arrow = new QLabel(this);
    arrow->setPixmap(KitStyle::icon(QStringLiteral("down"), QColor(0x75, 0x75, 0x75), 20).pixmap(20, 20));
    row->addWidget(arrow);
    // The labels cover the button's face; letting the mouse through them makes a press anywhere
    // reach the button itself.
    for (QLabel *l : {iconLabel, caption_, shown_, arrow})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(this, &QToolButton::clicked, this, [this] { openSheet(); });
    refresh();
}

// Does not call the owner back. A sheet that is already open keeps its old mark, since its rows
// are not rebuilt.
void ModernSelectorField::setValue(const QString &value)
{
    value_ = value;
    refresh();
}

// Leaving out the labels clears the earlier ones, so the values show themselves. The current value
// is kept even when the new list lacks it.
void ModernSelectorField::setItems(const QStringList &items, const QStringList &itemLabels)
{
    items_ = items;
    itemLabels_ = itemLabels;
    refresh();
}

// The label list may be shorter than the items: with items a, b, c and the one label A, position 0
// gives "A" and position 2 gives "c". Past the end of both lists the result is empty. The position
// must not be negative, which shownText() checks before calling.
QString ModernSelectorField::labelOf(int position) const
{
    return position < itemLabels_.size() ? itemLabels_.at(position) : items_.value(position);
}

QString ModernSelectorField::shownText() const
{
    const int position = items_.indexOf(value_);
    return position >= 0 ? labelOf(position) : value_;
}

void ModernSelectorField::refresh()
{
    shown_->setText(shownText());
    // The text sits in child labels and not in the button, so the name is set by hand for screen
    // readers to announce both label and value.
    setAccessibleName(label_ + QStringLiteral(": ") + shownText());
}

QDialog *ModernSelectorField::openSheet()
{
    // At most one sheet stands at a time. sheet_ is a guarded pointer and turns null once the
    // closed dialog is deleted.
    if (sheet_)
        sheet_->reject();
    // The sheet slides up inside the window, as tall as its rows up to 9/16 of it; without
    // a window of its own it opens as a small dialog.
    QWidget *host = window() != this ? window() : nullptr;
    BottomSheet *panel = nullptr;
    const int rows = std::max(1, int(items_.size()));
    // 110 for the heading and margins and 40 for each row, with at least one row counted. Five
    // items want 310, which is 0.3875 of a window 800 high; twenty want 910 and are held at
    // 0.5625, where the list scrolls.
    const int wanted = 110 + rows * 40;
    if (host) {
        const double fraction = std::min(9.0 / 16.0, double(wanted) / std::max(1, host->height()));
        panel = new BottomSheet(this, fraction, fraction, fraction);
    }
    auto *dialog = panel ? new QDialog(panel->panel()) : new QDialog(window());
    if (panel)
        dialog->setWindowFlags(Qt::Widget); // a part of the sheet, not a window
    sheet_ = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(label_);
    dialog->setLayoutDirection(Qt::RightToLeft);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(panel ? QMargins() : QMargins(9, 9, 9, 9));
    auto *head = new QHBoxLayout;
    auto *iconLabel = new QLabel(dialog);
    iconLabel->setPixmap(KitStyle::icon(icon_, accent_, 22).pixmap(22, 22));
    head->addWidget(iconLabel);
    auto *title = new QLabel(label_, dialog);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    head->addWidget(title, 1);
    column->addLayout(head);
    auto *line = new QFrame(dialog);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #eeeeee;"));
    column->addWidget(line);
    auto *list = new QListWidget(dialog);
    list->setObjectName(QStringLiteral("choices"));
    list->setFrameShape(QFrame::NoFrame);
    list->setStyleSheet(QStringLiteral("QListWidget::item { padding: 8px; }"));
    for (int i = 0; i < items_.size(); ++i) {
        auto *item = new QListWidgetItem(labelOf(i), list);
        // The value travels with the row, so the choice does not depend on the label, which may
        // differ from it or repeat.
        item->setData(Qt::UserRole, items_.at(i));
        if (items_.at(i) == value_) {
            QFont f = item->font();
            f.setBold(true);
            item->setFont(f);
            item->setForeground(accent_);
            item->setIcon(KitStyle::icon(QStringLiteral("check_circle"), accent_, 18));
            // Making it the current row lets the arrow keys start from the present value.
            list->setCurrentItem(item);
        }
    }
    column->addWidget(list, 1);
    auto choose = [this, dialog](QListWidgetItem *item) {
        if (!item)
            return;
        const QString chosen = item->data(Qt::UserRole).toString();
        // The value and the callback are copied before the dialog is closed, and the report comes
        // last. The owner thus hears of the choice with the sheet already closing, and its handler
        // may replace or destroy this field without pulling the callback away while it runs.
        auto report = onChanged_;
        dialog->accept();
        if (report)
            report(chosen);
    };
    connect(list, &QListWidget::itemClicked, dialog, choose);
    // Activation covers the keyboard, such as Enter on the current row.
    connect(list, &QListWidget::itemActivated, dialog, choose);
    if (panel) {
        panel->content()->addWidget(dialog);
        // Closing the list closes the sheet; closing the sheet (Escape, a click outside)
        // takes the list with it and reports nothing.
        connect(dialog, &QDialog::finished, panel, [panel] { panel->finish(); });
        dialog->show();
        panel->open();
    } else {
        const int maxHeight = 450;
        // With no window to slide in, the height follows the rows up to 450: three rows give 230,
        // nine would want 470 and get 450.
        dialog->resize(360, std::min(maxHeight, wanted));
        dialog->open();
    }
    // Comes after the dialog is shown, so that the keys go to the list at once and not to the
    // field behind it.
    list->setFocus();
    return dialog;
}
