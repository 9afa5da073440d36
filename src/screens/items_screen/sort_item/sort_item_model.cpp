/*
 * Presents a SortItemState to a list view and turns drags into moves of that state. The model
 * stores no rows of its own: rowCount, data and moveRows ask isGrouped and then work on either the
 * groups or the flat item list. A drag carries its row number from mimeData to dropMimeData, which
 * works out the destination and hands it to moveRows, the one method here that changes the state.
 * After any other change to the state, reload must follow, or the view keeps outdated rows.
 */
#include "screens/items_screen/sort_item/sort_item_model.h"

#include <QMimeData>

namespace {
const QString rowMime = QStringLiteral("application/x-vr-sort-row");
}

SortItemModel::SortItemModel(SortItemState &state, QObject *parent) : QAbstractListModel(parent), m_state(state) {}

void SortItemModel::reload()
{
    // An empty reset is enough because no rows are cached here. It also makes the view drop its
    // current index, so a caller that wants it back sets it again.
    beginResetModel();
    endResetModel();
}

bool SortItemModel::canDrag() const { return !m_state.isGrouped() || m_state.groups().size() >= 2; }

int SortItemModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return int(m_state.isGrouped() ? m_state.groups().size() : m_state.updatedList().size());
}

QVariant SortItemModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (m_state.isGrouped()) {
        const SortItemState::Group &g = m_state.groups().at(index.row());
        switch (role) {
        case Qt::DisplayRole:
        case NameRole:
            return g.title;
        case CategoryRole:
            return g.name;
        case IsGroupRole:
            return true;
        case CountRole:
            return int(g.items.size());
        case ExpandedRole:
            return g.expanded;
        case ItemNamesRole: {
            QStringList names;
            for (const auto &i : g.items)
                names << i->itemName;
            return names;
        }
        default:
            return {};
        }
    }
    const auto &item = m_state.updatedList().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return item->itemName;
    case CategoryRole:
        return item->category;
    case IsGroupRole:
        return false;
    default:
        return {};
    }
}

Qt::ItemFlags SortItemModel::flags(const QModelIndex &index) const
{
    // Only the invalid root index accepts drops, so a dragged row lands between rows and not on
    // top of one.
    if (!index.isValid())
        return canDrag() ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (canDrag())
        f |= Qt::ItemIsDragEnabled;
    return f;
}

Qt::DropActions SortItemModel::supportedDropActions() const { return Qt::MoveAction; }

QStringList SortItemModel::mimeTypes() const { return {rowMime}; }

QMimeData *SortItemModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    data->setData(rowMime, QByteArray::number(indexes.first().row()));
    return data;
}

bool SortItemModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int, int, const QModelIndex &) const
{
    return canDrag() && data && data->hasFormat(rowMime) && action == Qt::MoveAction;
}

bool SortItemModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int, const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, 0, parent))
        return false;
    bool ok = false;
    const int from = data->data(rowMime).toInt(&ok);
    if (!ok)
        return false;
    int to = row;
    // A negative row means the drop hit no gap between rows; over empty space the row goes to the
    // end.
    if (to < 0)
        to = parent.isValid() ? parent.row() : rowCount();
    moveRows(QModelIndex(), from, 1, QModelIndex(), to);
    return false; // moved here; the view must not remove the dragged row
}

bool SortItemModel::moveRows(const QModelIndex &, int sourceRow, int count, const QModelIndex &, int destinationChild)
{
    const int rows = rowCount();
    // Destinations sourceRow and sourceRow + 1 both leave the row in place, and beginMoveRows
    // refuses them: row 2 put before row 2 or before row 3 stays row 2.
    if (!canDrag() || count != 1 || sourceRow < 0 || sourceRow >= rows || destinationChild < 0
        || destinationChild > rows || destinationChild == sourceRow || destinationChild == sourceRow + 1)
        return false;
    beginMoveRows(QModelIndex(), sourceRow, sourceRow, QModelIndex(), destinationChild);
    // Qt counts the destination with the moved row still present, the state counts it after
    // removal: moving row 1 before row 4 gives place 3.
    const int place = SortItemState::placeWithoutMoved(sourceRow, destinationChild);
    if (m_state.isGrouped())
        m_state.moveGroup(sourceRow, place);
    else
        m_state.moveItem(sourceRow, place);
    endMoveRows();
    return true;
}
