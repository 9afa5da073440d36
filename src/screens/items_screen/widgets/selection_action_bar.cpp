/*
 * Lays out a fixed-height strip of icon buttons around a count label and turns button clicks into
 * signals. The bar changes no records itself: whoever owns it listens to the clear, print and
 * delete requests, does the work and passes the new number to setCount(). That number is kept
 * nowhere but in the label's text, which countText() reads back.
 */
#include "screens/items_screen/widgets/selection_action_bar.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "common/category/list_icons.h"
#include "constants/utils.h"

SelectionActionBar::SelectionActionBar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("selectionActionBar"));
    // Right to left, so the widget added first, the clear button, stands at the right edge and the
    // delete button, added last, at the left.
    setLayoutDirection(Qt::RightToLeft);
    setFixedHeight(56);
    // The id selector keeps the white box and its border on the bar alone; the divider is a QFrame
    // too and would pick up a rule written for that type.
    setStyleSheet(QStringLiteral("#selectionActionBar{background:white;border-radius:16px;border:1px solid #EEEEEE;}"
                                 "QToolButton{border:none;border-radius:8px;padding:6px;}"
                                 "QToolButton:focus{border:2px solid #ED921B;}QToolButton:hover{background:#F5F5F5;}"));
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 50));
    setGraphicsEffect(shadow);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    m_clear = new QToolButton(this);
    m_clear->setObjectName(QStringLiteral("selectionClear"));
    m_clear->setIcon(ListIcons::icon(QStringLiteral("close"), QColor(0x75, 0x75, 0x75), 20));
    m_clear->setToolTip(QStringLiteral("لغو انتخاب"));
    connect(m_clear, &QToolButton::clicked, this, &SelectionActionBar::clearRequested);
    row->addWidget(m_clear);
    auto *divider = new QFrame(this);
    divider->setFixedSize(1, 28);
    divider->setStyleSheet(QStringLiteral("background:#E0E0E0;"));
    row->addWidget(divider);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("selectionCount"));
    m_count->setStyleSheet(QStringLiteral("background:rgba(237,146,27,30);color:#C95E00;border-radius:10px;padding:4px 10px;"
                                          "font-weight:600;"));
    row->addWidget(m_count);
    // The stretch takes the spare width, which keeps print and delete at the far end however long
    // the count grows.
    row->addStretch(1);
    m_print = new QToolButton(this);
    m_print->setObjectName(QStringLiteral("selectionPrint"));
    m_print->setIcon(ListIcons::icon(QStringLiteral("print"), QColor(0x54, 0x30, 0x00), 22));
    m_print->setToolTip(QStringLiteral("چاپ انتخاب‌شده‌ها"));
    m_print->setAccessibleName(QStringLiteral("چاپ انتخاب‌شده‌ها"));
    connect(m_print, &QToolButton::clicked, this, &SelectionActionBar::printRequested);
    row->addWidget(m_print);
    m_delete = new QToolButton(this);
    m_delete->setObjectName(QStringLiteral("selectionDelete"));
    m_delete->setIcon(ListIcons::icon(QStringLiteral("delete"), QColor(0xE5, 0x39, 0x35), 22));
    m_delete->setToolTip(QStringLiteral("حذف"));
    connect(m_delete, &QToolButton::clicked, this, &SelectionActionBar::deleteRequested);
    row->addWidget(m_delete);
    // Needs m_count, so it comes after the label is made; it gives the bar a text before the
    // owner's first call.
    setCount(0);
}

void SelectionActionBar::setCount(int count)
{
    // Only the text changes: a count of 0 does not hide the bar, so showing and hiding it is left
    // to the owner.
    m_count->setText(utils::showCount(count) + QStringLiteral(" انتخاب شده"));
}

QString SelectionActionBar::countText() const { return m_count->text(); }
