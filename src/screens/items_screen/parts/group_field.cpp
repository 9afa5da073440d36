#include "screens/items_screen/parts/group_field.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

#include "constants/error_handler.h"
#include "providers/app_providers.h"
#include "providers/ware_provider.h"

GroupField::GroupField(bool isRaw, QWidget *parent) : QWidget(parent), m_isRaw(isRaw)
{
    setObjectName(QStringLiteral("groupField"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(QStringLiteral("دسته بندی:"));
    row->addWidget(label);
    m_combo = new QComboBox;
    m_combo->setObjectName(QStringLiteral("groupCombo"));
    m_combo->setMinimumHeight(36);
    m_combo->setFocusPolicy(Qt::StrongFocus);
    label->setBuddy(m_combo);
    row->addWidget(m_combo, 1);
    connect(m_combo, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        if (m_filling || text.isEmpty())
            return;
        WareProvider &wp = AppProviders::ware();
        const QString current = m_isRaw ? wp.selectedRawWareGroup : wp.selectedItemGroup;
        if (current != text)
            wp.updateSelectedGroup(text, m_isRaw);
    });
    connect(&AppProviders::ware(), &WareProvider::changed, this, &GroupField::refresh);
    refresh();
}

void GroupField::refresh()
{
    WareProvider &wp = AppProviders::ware();
    QStringList groups{WareProvider::allGroups};
    try {
        for (const QString &g : m_isRaw ? wp.rawWareCategories() : wp.itemCategories())
            if (!g.isEmpty() && !groups.contains(g))
                groups << g;
    } catch (const std::exception &e) {
        ErrorHandler::errorManger(this, e, {.route = QStringLiteral("GroupField refresh")});
    }
    QString selected = m_isRaw ? wp.selectedRawWareGroup : wp.selectedItemGroup;
    if (selected.isEmpty())
        selected = WareProvider::allGroups;
    if (!groups.contains(selected))
        groups << selected;
    m_filling = true;
    m_combo->clear();
    m_combo->addItems(groups);
    m_combo->setCurrentText(selected);
    m_filling = false;
}

QWidget *makeGroupField(bool isRaw, QWidget *parent) { return new GroupField(isRaw, parent); }
