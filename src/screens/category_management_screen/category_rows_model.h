#pragma once

#include <QAbstractListModel>
#include <QList>

#include "models/category.h"
#include "screens/category_management_screen/category_manager.h"

// The rows of one section (groups or tags) of the category management screen. A drop
// (moveRows, from a drag or the keyboard) stores the new order through the manager; the
// rows come back from the store when it notifies.
class CategoryRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { NameRole = Qt::UserRole + 1, DescriptionRole, ImageRole, IsTagRole, KeyRole };

    CategoryRowsModel(CategoryManager &manager, QObject *parent = nullptr);

    void setShowTags(bool showTags);
    bool showTags() const { return m_showTags; }
    // Reads the section again.
    void reload();
    const Category &at(int row) const { return m_rows.at(row); }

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
    // Moves one row; `destinationChild` is Qt's: the row before which it lands.
    bool moveRows(const QModelIndex &sourceParent, int sourceRow, int count, const QModelIndex &destinationParent,
                  int destinationChild) override;

signals:
    // A move could not be stored; the text is the failure's.
    void moveFailed(const QString &error);

private:
    CategoryManager &m_manager;
    bool m_showTags = false;
    QList<Category> m_rows;
};
