/*
 * Builds an ingredient chip entirely in the constructor. The amount is formatted once, shown in a
 * label and kept for the accessor, so a changed ingredient needs a new row.
 */
#include "screens/items_screen/widgets/raw_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "common/widgets/kit_style.h"
#include "screens/items_screen/services/record_form.h"

RawRow::RawRow(const RawWare &ingredient, std::function<void()> onDelete, QWidget *parent)
    : QFrame(parent), m_amount(RecipeList::demandText(ingredient.demand))
{
    setObjectName(QStringLiteral("rawRow"));
    setFixedHeight(40);
    // The radius is half the fixed height of 40, which makes both ends full half circles. The id
    // selector keeps the background off the child labels and the divider.
    setStyleSheet(QStringLiteral("#rawRow{background:#EFEBE9;border-radius:20px;}"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 2, 6, 2);
    row->setSpacing(6);
    auto *name = new QLabel(ingredient.wareName);
    name->setObjectName(QStringLiteral("rawName"));
    row->addWidget(name);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    divider->setStyleSheet(QStringLiteral("color:#BCAAA4;"));
    row->addWidget(divider);
    auto *amount = new QLabel(m_amount);
    amount->setObjectName(QStringLiteral("rawAmount"));
    amount->setStyleSheet(QStringLiteral("color:#616161;"));
    row->addWidget(amount);
    auto *unit = new QLabel(ingredient.unit);
    unit->setStyleSheet(QStringLiteral("color:#9E9E9E;"));
    row->addWidget(unit);
    m_delete = new QToolButton;
    m_delete->setObjectName(QStringLiteral("rawDelete"));
    m_delete->setIcon(KitStyle::icon(QStringLiteral("close"), QColor(0xE5, 0x39, 0x35), 16));
    m_delete->setToolTip(QStringLiteral("حذف"));
    m_delete->setAutoRaise(true);
    m_delete->setFocusPolicy(Qt::StrongFocus);
    // The callback is moved into the connection and lives as long as it does. An empty function is
    // allowed: calling it unchecked would throw std::bad_function_call.
    connect(m_delete, &QToolButton::clicked, this, [fn = std::move(onDelete)] {
        if (fn)
            fn();
    });
    row->addWidget(m_delete);
}
