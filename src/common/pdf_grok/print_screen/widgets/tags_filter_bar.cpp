/*
 * Shows the known tags as checkable chips and rebuilds them all whenever the choice is set. A
 * click does not alter the bar's own list; it passes a new list to the callback, and the owner is
 * expected to return it through setSelectedTags(). The bar hides itself while there are no tags.
 */
#include "tags_filter_bar.h"
#include "common/widgets/plain_texts.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/pdf_grok/print_screen/print_screen_controller.h"
#include "common/widgets/flow_layout.h"

TagsFilterBar::TagsFilterBar(std::function<void(const QStringList &)> onTagsChanged, const QStringList &selectedTags,
                             QWidget *parent)
    : QWidget(parent), onTagsChanged_(std::move(onTagsChanged)), selected_(selectedTags)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    rebuild();
}

void TagsFilterBar::setSelectedTags(const QStringList &selectedTags)
{
    selected_ = selectedTags;
    rebuild();
}

void TagsFilterBar::rebuild()
{
    // The cast holds because the constructor installs a QVBoxLayout before its first rebuild().
    auto *column = static_cast<QVBoxLayout *>(layout());
    while (QLayoutItem *item = column->takeAt(0)) {
        // A rebuild can start inside a chip's own clicked handler, when the callback calls
        // setSelectedTags(). Deferred deletion keeps that chip alive until its signal has
        // returned. The layout item belongs to the caller after takeAt(), so it is deleted here.
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    chips_.clear();
    const QStringList tags = PrintScreenController::allTags();
    setVisible(!tags.isEmpty());
    if (tags.isEmpty())
        return;
    auto *caption = new QLabel(title, this);
    caption->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600;"));
    column->addWidget(caption);
    // The chips are children of this one widget, so removing it in the next rebuild takes them all
    // with it.
    auto *holder = new QWidget(this);
    auto *flow = new FlowLayout(6, 6, holder);
    for (const QString &tag : tags) {
        auto *chip = new QToolButton(holder);
        chip->setText(PlainTexts::buttonText(tag));
        chip->setCheckable(true);
        const bool on = selected_.contains(tag);
        chip->setChecked(on);
        chip->setFocusPolicy(Qt::StrongFocus);
        chip->setCursor(Qt::PointingHandCursor);
        // The colours are fixed when the chip is built, so they follow the choice only through a
        // rebuild, not through the chip's own checked state.
        chip->setStyleSheet(on ? QStringLiteral("QToolButton { background: #546E7A; color: white; border-radius: 12px;"
                                                " padding: 3px 10px; font-size: 12px; border: none; }"
                                                "QToolButton:focus { border: 2px solid #1565C0; }")
                               : QStringLiteral("QToolButton { background: #EEEEEE; color: #616161; border-radius: 12px;"
                                                " padding: 3px 10px; font-size: 12px; border: none; }"
                                                "QToolButton:focus { border: 2px solid #1565C0; }"));
        // Captured by value, so a click works from the choice this chip was built with.
        const QStringList before = selected_;
        connect(chip, &QToolButton::clicked, this, [this, before, tag] {
            if (onTagsChanged_)
                onTagsChanged_(PrintScreenController::toggledTag(before, tag));
        });
        flow->addWidget(chip);
        chips_ << chip;
    }
    column->addWidget(holder);
}
