#pragma once

#include <QAbstractListModel>

#include "screens/items_screen/sort_item/sort_item_state.h"

// The rows of the custom order screen over a SortItemState: one row per item in the flat
// view, one row per category group in the grouped view (its items listed inside it
// while expanded). Rows are moved with moveRows (a drag, or the keyboard).
class SortItemModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { NameRole = Qt::UserRole + 1, CategoryRole, IsGroupRole, CountRole, ExpandedRole, ItemNamesRole };

    explicit SortItemModel(SortItemState &state, QObject *parent = nullptr);

    SortItemState &state() { return m_state; }
    // Reads the state again (after a filter, sort or view change).
    void reload();
    bool canDrag() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    // `destinationChild` is Qt's: the row before which the moved row lands.
    bool moveRows(const QModelIndex &sourceParent, int sourceRow, int count, const QModelIndex &destinationParent,
                  int destinationChild) override;

private:
    SortItemState &m_state;
};
