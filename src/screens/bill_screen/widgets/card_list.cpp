#include "screens/bill_screen/widgets/card_list.h"

#include <QAbstractListModel>
#include <QAbstractScrollArea>
#include <QWheelEvent>

#include <algorithm>
#include <optional>
#include <vector>

#include "screens/orders_screen/widgets/card_row_delegate.h"

namespace {

// Whether a row is as high as the list's other plain rows (bool; invalid when not known).
constexpr int kPlainRole = Qt::UserRole + 400;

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
        // A plain row is measured once for the width; the others it stands for are not
        // made to be measured.
        const bool plain = index.data(kPlainRole).toBool();
        if (plain && m_plainWidth == across.rect.width() && m_plainFont == option.font)
            return m_plainSize;
        const QSize size = CardRowDelegate::sizeHint(across, index);
        if (plain) {
            m_plainWidth = across.rect.width();
            m_plainFont = option.font;
            m_plainSize = size;
        }
        return size;
    }

    // New rows: plain rows are measured again.
    void forgetPlainSize() { m_plainWidth = -1; }

private:
    mutable int m_plainWidth = -1;
    mutable QFont m_plainFont;
    mutable QSize m_plainSize;
};

} // namespace

// The rows of a CardList: each made when the view first asks for it, then kept.
class LazyCardModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void reset(int count, std::function<CardRow(int)> make, std::function<bool(int)> plain)
    {
        beginResetModel();
        m_make = std::move(make);
        m_plain = std::move(plain);
        m_rows.assign(std::size_t(std::max(0, count)), std::nullopt);
        endResetModel();
    }
    void set(int row, const CardRow &card)
    {
        if (row < 0 || row >= rowCount())
            return;
        m_rows[std::size_t(row)] = card;
        emit dataChanged(index(row), index(row));
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        if (role == kPlainRole)
            return m_plain ? QVariant(m_plain(index.row())) : QVariant();
        std::optional<CardRow> &kept = m_rows[std::size_t(index.row())];
        if (!kept)
            kept = m_make ? m_make(index.row()) : CardRow();
        const CardRow &r = *kept;
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
        case CardRoles::Title: return r.title;
        case CardRoles::Subtitle: return r.subtitle;
        case CardRoles::Detail: return r.detail;
        case CardRoles::Trailing: return r.trailing;
        case CardRoles::TrailingColor: return r.trailingColor;
        case CardRoles::Badge: return r.badge;
        case CardRoles::Strip: return r.strip;
        case CardRoles::Chips: return r.chips;
        case CardRoles::Actions: return r.actions;
        case CardRoles::ActionColors: {
            QVariantList colours;
            for (const QColor &c : r.actionColors)
                colours << c;
            return colours;
        }
        case CardRoles::Selected: return r.selected;
        case CardRoles::Highlight: return r.highlight;
        case CardRoles::Icon: return r.icon;
        case CardRoles::TrailingTop: return r.trailingTop;
        case CardRoles::Pills: return r.pills;
        case CardRoles::ActionLabels: return r.actionLabels;
        case CardRoles::Footer: return r.footer;
        default: return {};
        }
    }

private:
    std::function<CardRow(int)> m_make;
    std::function<bool(int)> m_plain;
    mutable std::vector<std::optional<CardRow>> m_rows;
};

CardList::CardList(int rowHeight, bool fitRows, QWidget *parent)
    : QListView(parent), m_model(new LazyCardModel(this)), m_delegate(new WholeWidthCards(this)),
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
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { static_cast<WholeWidthCards *>(m_delegate)->forgetPlainSize(); });
}

void CardList::setRows(const QList<CardRow> &rows)
{
    m_model->reset(int(rows.size()), [rows](int i) { return rows.value(i); }, {});
    fitHeight();
}

void CardList::setRowSource(int count, std::function<CardRow(int)> make, std::function<bool(int)> plain)
{
    // All rows in one reset: the view lays them out once.
    m_model->reset(count, std::move(make), std::move(plain));
    fitHeight();
}

QAbstractItemModel *CardList::cardModel() const { return m_model; }

void CardList::setRow(int row, const CardRow &card)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // One change for the whole row, so the view measures it once.
    m_model->set(row, card);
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
