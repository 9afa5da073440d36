#include "screens/bill_screen/widgets/card_list.h"

#include <QAbstractScrollArea>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QWheelEvent>

#include "screens/orders_screen/widgets/card_row_delegate.h"

namespace {

// The card delegate measuring every row across the list's whole width, as it draws it: the
// view asks for a row's size with the row's last rectangle at times (as narrow as the
// card's least width) and at times with none, and a tile whose pills wrap differently in
// the two would be laid out shorter than it is drawn, its foot under the next tile.
class WholeWidthCards : public CardRowDelegate {
public:
    using CardRowDelegate::CardRowDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem across(option);
        if (auto *view = qobject_cast<const QAbstractScrollArea *>(option.widget); view && view->viewport()->width() > 0)
            across.rect = QRect(0, 0, view->viewport()->width(), option.rect.height());
        return CardRowDelegate::sizeHint(across, index);
    }
};

} // namespace

CardList::CardList(int rowHeight, bool fitRows, QWidget *parent)
    : QListView(parent), m_model(new QStandardItemModel(this)), m_delegate(new WholeWidthCards(this)),
      m_rowHeight(rowHeight), m_fit(fitRows)
{
    m_delegate->rowHeight = rowHeight;
    setModel(m_model);
    setItemDelegate(m_delegate);
    // A new width wraps the pills anew: the rows are measured again.
    setResizeMode(QListView::Adjust);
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

namespace {

void fill(QStandardItem *item, const CardRow &r)
{
    item->setText(r.title);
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
}

} // namespace

void CardList::setRows(const QList<CardRow> &rows)
{
    m_model->clear();
    // All rows in one insertion: the view lays them out once.
    QList<QStandardItem *> items;
    items.reserve(rows.size());
    for (const CardRow &r : rows) {
        auto *item = new QStandardItem;
        fill(item, r);
        items << item;
    }
    if (!items.isEmpty())
        m_model->invisibleRootItem()->appendRows(items);
    fitHeight();
}

void CardList::setRow(int row, const CardRow &card)
{
    QStandardItem *item = m_model->item(row);
    if (!item)
        return;
    // One change for the whole row, so the view measures it once.
    QSignalBlocker quiet(m_model);
    fill(item, card);
    quiet.unblock();
    emit m_model->dataChanged(item->index(), item->index());
    // A row that grew or shrank moves the rows under it.
    scheduleDelayedItemsLayout();
    fitHeight();
}

void CardList::fitHeight()
{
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
