#include "screens/bill_screen/widgets/card_list.h"

#include <QStandardItemModel>
#include <QWheelEvent>

#include "screens/orders_screen/widgets/card_row_delegate.h"

CardList::CardList(int rowHeight, bool fitRows, QWidget *parent)
    : QListView(parent), m_model(new QStandardItemModel(this)), m_delegate(new CardRowDelegate(this)),
      m_rowHeight(rowHeight), m_fit(fitRows)
{
    m_delegate->rowHeight = rowHeight;
    setModel(m_model);
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (m_fit) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    connect(this, &QListView::clicked, this, [this](const QModelIndex &i) { emit rowActivated(i.row()); });
    connect(this, &QListView::activated, this, [this](const QModelIndex &i) { emit rowActivated(i.row()); });
    connect(m_delegate, &CardRowDelegate::actionClicked, this, &CardList::actionClicked);
}

void CardList::setRows(const QList<CardRow> &rows)
{
    m_model->clear();
    for (const CardRow &r : rows) {
        auto *item = new QStandardItem(r.title);
        item->setData(r.title, CardRoles::Title);
        item->setData(r.subtitle, CardRoles::Subtitle);
        item->setData(r.detail, CardRoles::Detail);
        item->setData(r.trailing, CardRoles::Trailing);
        item->setData(r.trailingColor, CardRoles::TrailingColor);
        item->setData(r.badge, CardRoles::Badge);
        item->setData(r.strip, CardRoles::Strip);
        item->setData(r.chips, CardRoles::Chips);
        item->setData(r.actions, CardRoles::Actions);
        QVariantList colours;
        for (const QColor &c : r.actionColors)
            colours << c;
        item->setData(colours, CardRoles::ActionColors);
        item->setData(r.selected, CardRoles::Selected);
        item->setData(r.highlight, CardRoles::Highlight);
        item->setData(r.icon, CardRoles::Icon);
        item->setData(r.trailingTop, CardRoles::TrailingTop);
        item->setData(r.pills, CardRoles::Pills);
        item->setData(r.actionLabels, CardRoles::ActionLabels);
        item->setData(r.footer, CardRoles::Footer);
        item->setEditable(false);
        m_model->appendRow(item);
    }
    if (m_fit) {
        int height = 4;
        for (int i = 0; i < m_model->rowCount(); ++i)
            height += std::max(m_rowHeight, sizeHintForRow(i)) + 2;
        setFixedHeight(std::max(height, m_rowHeight + 6));
    }
}

int CardList::rowCountShown() const { return m_model->rowCount(); }

void CardList::wheelEvent(QWheelEvent *event)
{
    // a list as high as its rows hands the wheel to the page around it
    if (m_fit) {
        event->ignore();
        return;
    }
    QListView::wheelEvent(event);
}
