/*
 * Shows a list of tags as labels flowing after one button that opens the tags dialog. A list
 * coming back from the dialog goes to the callback and not into the bar, so the labels change only
 * when setTags() is called. The button stays at index 0 of the flow layout, and rebuild() replaces
 * what follows it.
 */
#include "screens/items_screen/widgets/tags_bar.h"

#include <QLabel>
#include <QPointer>

#include "common/widgets/action_button.h"
#include "common/widgets/flow_layout.h"
#include "screens/items_screen/panels/tags_panel.h"

TagsBar::TagsBar(const QStringList &tags, std::function<void(const QStringList &)> onChanged, QWidget *parent)
    : QWidget(parent), m_tags(tags), m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("tagsBar"));
    setLayoutDirection(Qt::RightToLeft);
    m_flow = new FlowLayout(6, 6, this);
    m_flow->setContentsMargins(0, 0, 0, 0);
    m_button = new ActionButton([this] { openPanel(); }, {.label = QStringLiteral("افزودن تگ"), .icon = QStringLiteral("add"),
                                                          .height = 32});
    m_button->setObjectName(QStringLiteral("tagsButton"));
    m_button->setFocusPolicy(Qt::StrongFocus);
    m_flow->addWidget(m_button);
    rebuild();
}

void TagsBar::setTags(const QStringList &tags)
{
    m_tags = tags;
    rebuild();
}

void TagsBar::openPanel()
{
    // The dialog's answer may come after the bar is gone; the guarded pointer is then null and the
    // list is dropped.
    QPointer<TagsBar> self(this);
    TagsPanel::open(m_tags, this, [self](const QStringList &tags) {
        if (self && self->m_onChanged)
            self->m_onChanged(tags);
    });
}

void TagsBar::rebuild()
{
    // Taking index 1 shifts the rest down: with three tags the count goes 4, 3, 2, 1 and the
    // button remains.
    while (m_flow->count() > 1) {
        QLayoutItem *item = m_flow->takeAt(1);
        // Deleting a layout item does not delete its widget, so the label has to be disposed of
        // separately.
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    const bool empty = m_tags.isEmpty();
    m_button->setLabel(empty ? QStringLiteral("افزودن تگ") : QStringLiteral("مدیریت تگ\u200cها"));
    for (const QString &tag : m_tags) {
        auto *label = new QLabel(tag);
        label->setObjectName(QStringLiteral("tagLabel"));
        label->setStyleSheet(QStringLiteral("background:#FFF3E0;color:#5D4037;border-radius:10px;padding:3px 8px;"));
        m_flow->addWidget(label);
    }
    updateGeometry();
}
