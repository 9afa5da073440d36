#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

#include "models/server_models/pack.h"

class BoxWatcher;
class OrderListModel;
class QLabel;
class QListView;
class ActionButton;
class WaiterSideBarPanel;

// The order-taker edition's home: the orders kept on this device (the "order" envelopes
// of "pack_db") with search and sort, the link's state on the "شبکه" button, the side
// bar, and the button for a new order.
class WaiterHomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit WaiterHomeScreen(QWidget *parent = nullptr);

    void setSearch(const QString &text);
    void setSort(const QString &label);
    void rebuild();
    void openInfo(int row);
    void openEditor(int row);
    void openSideBar();

    OrderListModel *model() const { return m_model; }
    const std::vector<Pack> &shownPacks() const { return m_packs; }
    QLabel *emptyLabel() const { return m_empty; }
    ActionButton *networkButton() const { return m_network; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshNetwork();

    QString m_search;
    QString m_sort;
    std::vector<Pack> m_packs;
    OrderListModel *m_model;
    QListView *m_list;
    QLabel *m_empty;
    ActionButton *m_network;
    BoxWatcher *m_watcher;
    QPointer<WaiterSideBarPanel> m_sideBar;
};
