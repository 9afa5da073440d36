#include "screens/items_screen/panels/tags_panel.h"
#include "common/widgets/plain_texts.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/widgets/action_button.h"
#include "common/widgets/custom_dialog.h"
#include "common/widgets/flow_layout.h"
#include "common/widgets/kit_style.h"
#include "models/item.h"
#include "screens/items_screen/services/record_form.h"
#include "services/yurn_boxes.h"

namespace {

QList<Item> storedItems()
{
    QList<Item> out;
    try {
        for (const auto &i : YurnBoxes::getItem().values())
            if (i)
                out.append(*i);
    } catch (const std::exception &) {
    }
    return out;
}

void clearFlow(FlowLayout *flow)
{
    while (QLayoutItem *item = flow->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
}

QPushButton *chip(const QString &text, const QString &icon, const QString &style)
{
    auto *b = new QPushButton(KitStyle::icon(icon, QColor(0x5D, 0x40, 0x37), 14), PlainTexts::buttonText(text));
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoDefault(false);
    b->setStyleSheet(style);
    return b;
}

} // namespace

TagsPanel::TagsPanel(const QStringList &tags, QWidget *parent) : QWidget(parent), m_tags(tags)
{
    setObjectName(QStringLiteral("tagsPanel"));
    setLayoutDirection(Qt::RightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    m_chips = new QWidget;
    m_chipFlow = new FlowLayout(6, 6, m_chips);
    column->addWidget(m_chips);

    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("newTag"));
    m_field->setPlaceholderText(QStringLiteral("تگ جدید..."));
    m_field->setMinimumHeight(38);
    QAction *add = m_field->addAction(KitStyle::icon(QStringLiteral("add"), KitStyle::accent(), 20), QLineEdit::TrailingPosition);
    add->setToolTip(QStringLiteral("افزودن"));
    connect(add, &QAction::triggered, this, &TagsPanel::addTyped);
    connect(m_field, &QLineEdit::returnPressed, this, &TagsPanel::addTyped);
    column->addWidget(m_field);

    m_suggestBox = new QWidget;
    m_suggestFlow = new FlowLayout(6, 6, m_suggestBox);
    column->addWidget(m_suggestBox);
    rebuild();
}

void TagsPanel::addTyped()
{
    addTag(m_field->text());
    m_field->clear();
}

void TagsPanel::addTag(const QString &tag)
{
    if (TagList::add(m_tags, tag))
        rebuild();
}

void TagsPanel::removeTag(const QString &tag)
{
    TagList::remove(m_tags, tag);
    rebuild();
}

QStringList TagsPanel::suggestions() const { return TagList::suggestions(storedItems(), m_tags); }

void TagsPanel::rebuild()
{
    clearFlow(m_chipFlow);
    for (const QString &tag : m_tags) {
        auto *c = chip(tag, QStringLiteral("close"),
                       QStringLiteral("QPushButton{background:#FFE0B2;border:none;border-radius:14px;padding:4px 10px;}"
                                      "QPushButton:focus{border:2px solid #0D47A1;}"));
        c->setObjectName(QStringLiteral("tagChip"));
        c->setToolTip(QStringLiteral("حذف"));
        connect(c, &QPushButton::clicked, this, [this, tag] { removeTag(tag); });
        m_chipFlow->addWidget(c);
    }
    clearFlow(m_suggestFlow);
    const QStringList suggested = suggestions();
    for (const QString &tag : suggested) {
        auto *c = chip(tag, QStringLiteral("add"),
                       QStringLiteral("QPushButton{background:#ECEFF1;border:none;border-radius:14px;padding:4px 10px;}"
                                      "QPushButton:focus{border:2px solid #0D47A1;}"));
        c->setObjectName(QStringLiteral("tagSuggestion"));
        connect(c, &QPushButton::clicked, this, [this, tag] { addTag(tag); });
        m_suggestFlow->addWidget(c);
    }
    m_suggestBox->setVisible(!suggested.isEmpty());
    m_chips->setVisible(!m_tags.isEmpty());
}

CustomDialog *TagsPanel::open(const QStringList &tags, QWidget *parent, std::function<void(const QStringList &)> done)
{
    auto *panel = new TagsPanel(tags);
    auto *cancel = new ActionButton({}, {.label = QStringLiteral("انصراف"), .bgColor = QColor(0x9E, 0x9E, 0x9E), .height = 36});
    cancel->setObjectName(QStringLiteral("tagsCancel"));
    auto *save = new ActionButton({}, {.label = QStringLiteral("ذخیره"), .icon = QStringLiteral("done"), .height = 36});
    save->setObjectName(QStringLiteral("tagsSave"));
    CustomDialogOptions o;
    o.actions = {cancel, save};
    auto *dialog = new CustomDialog(QStringLiteral("مدیریت تگ\u200cها"), panel, o, parent ? parent->window() : nullptr);
    dialog->setObjectName(QStringLiteral("tagsDialog"));
    cancel->setOnPress([dialog] { dialog->closeWith(QVariant()); });
    save->setOnPress([dialog, panel] { dialog->closeWith(QVariant(panel->tags())); });
    QObject::connect(dialog, &CustomDialog::closedWith, dialog, [dialog, done](const QVariant &value) {
        if (value.isValid() && done)
            done(value.toStringList());
        dialog->deleteLater();
    });
    dialog->showOver();
    panel->field()->setFocus();
    return dialog;
}
