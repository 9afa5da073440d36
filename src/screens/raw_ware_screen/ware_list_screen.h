#pragma once

#include "screens/items_screen/parts/record_list_screen.h"
#include "screens/items_screen/services/record_list_model.h"

// The raw-ware list ("/ware-list-screen"): the stock of "ware_db" as cards or rows, the
// twin of the menu-item list. Opened with a key it is a picker that closes with the
// tapped RawWare.
class WareListScreen : public RecordListScreen {
    Q_OBJECT
public:
    explicit WareListScreen(const QString &key = QString(), QWidget *parent = nullptr);

    RecordListModel *listModel() const override { return m_model; }
    WareListModel *model() const { return m_model; }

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
    WareListModel *m_model;
};
