#include "screens/category_management_screen/category_rows_model.h"

#include <QMimeData>

namespace {
const QString rowMime = QStringLiteral("application/x-vr-category-row");
}

CategoryRowsModel::CategoryRowsModel(CategoryManager &manager, QObject *parent)
    : QAbstractListModel(parent), m_manager(manager)
{
    reload();
}

void CategoryRowsModel::setShowTags(bool showTags)
{
    m_showTags = showTags;
    reload();
}

void CategoryRowsModel::reload()
{
    beginResetModel();
    m_rows = m_manager.section(m_showTags);
    endResetModel();
}

int CategoryRowsModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant CategoryRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Category &c = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return c.name;
    case Qt::ToolTipRole:
    case DescriptionRole:
        return c.description;
    case ImageRole:
        return c.imagePath.value_or(QString());
    case IsTagRole:
        return c.isTag;
    case KeyRole:
        return c.storageKey();
    default:
        return {};
    }
}

Qt::ItemFlags CategoryRowsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

Qt::DropActions CategoryRowsModel::supportedDropActions() const { return Qt::MoveAction; }

QStringList CategoryRowsModel::mimeTypes() const { return {rowMime}; }

QMimeData *CategoryRowsModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    data->setData(rowMime, QByteArray::number(indexes.first().row()));
    return data;
}

bool CategoryRowsModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int, int,
                                        const QModelIndex &) const
{
    return data && data->hasFormat(rowMime) && action == Qt::MoveAction;
}

bool CategoryRowsModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int,
                                     const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, 0, parent))
        return false;
    bool ok = false;
    const int from = data->data(rowMime).toInt(&ok);
    if (!ok)
        return false;
    // Dropped onto a row: before it; into the empty space below: at the end.
    int to = row;
    if (to < 0)
        to = parent.isValid() ? parent.row() : int(m_rows.size());
    moveRows(QModelIndex(), from, 1, QModelIndex(), to);
    // The move is done here; the view must not remove the dragged row itself.
    return false;
}

bool CategoryRowsModel::moveRows(const QModelIndex &, int sourceRow, int count, const QModelIndex &,
                                 int destinationChild)
{
    if (count != 1 || sourceRow < 0 || sourceRow >= m_rows.size() || destinationChild < 0
        || destinationChild > m_rows.size() || destinationChild == sourceRow || destinationChild == sourceRow + 1)
        return false;
    QString error;
    const auto outcome = m_manager.move(m_showTags, sourceRow, destinationChild, &error);
    reload();
    if (outcome != CategoryManager::Outcome::Done) {
        emit moveFailed(error);
        return false;
    }
    return true;
}
