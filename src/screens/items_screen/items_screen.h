#pragma once

#include "screens/items_screen/parts/record_list_screen.h"
#include "screens/items_screen/services/record_list_model.h"

// The menu-item list ("/items-screen"): the items of "item_db" as cards or rows, with
// search, category bar, sort, marks and deletion, details, printing and the add button.
// Opened with a key it is a picker: a tap closes it with the tapped Item.
class ItemsScreen : public RecordListScreen {
    Q_OBJECT
public:
    explicit ItemsScreen(const QString &key = QString(), QWidget *parent = nullptr);

    RecordListModel *listModel() const override { return m_model; }
    ItemListModel *model() const { return m_model; }

protected:
    CardData cardAt(int row) const override;
    void applyQuery(const ListQuery &query) override;
    QWidget *makeSidePanel(const QString &id) override;
    QDialog *makeDetailsDialog(const QString &id) override;
    QVariant recordValue(int row) const override;
    QList<Ware> waresToPrint() const override;
    QList<Ware> waresOf(const QStringList &ids) const override;
    RecordActions::DeleteResult deleteIds(const QStringList &ids) override;
    QString deletedText(int count) const override;

private:
    ItemListModel *m_model;
};
