#pragma once

// "سفارشات حاضر (فعال)" ("/present-order-screen"): the orders that still owe something,
// by today, earlier days and all, with today's open sum; "تسویه" opens an order in the
// editor to settle it.

#include <QWidget>

#include <functional>

#include "screens/orders_screen/services/order_board.h"
#include "screens/orders_screen/services/order_list_index.h"

class BoxWatcher;
class CardRowDelegate;
class CustomSearchBar;
class OrderListModel;
class QLabel;
class QListView;
class QPushButton;
class ActionButton;

class PresentOrderScreen : public QWidget {
    Q_OBJECT
public:
    explicit PresentOrderScreen(QWidget *parent = nullptr);

    OrderListModel *model() const { return m_model; }
    QListView *list() const { return m_list; }
    OrderDateFilterTab tab() const { return m_tab; }
    void setTab(OrderDateFilterTab tab);
    void setSearch(const QString &text);
    QList<QPushButton *> tabButtons() const { return m_tabs; }
    QLabel *todayCount() const { return m_todayCount; }
    QLabel *allCount() const { return m_allCount; }
    QLabel *todaySum() const { return m_todaySum; }
    QLabel *emptyLabel() const { return m_empty; }
    ActionButton *networkButton() const { return m_network; }
    void settle(int row);
    void rebuild();

    // Whether the LAN server runs (the "شبکه" button is green then); false until the
    // LAN link tells. After a start or stop, serverStateChanged() recolours every open
    // board; a board also asks again whenever it is shown.
    static void setServerRunningSource(std::function<bool()> source);
    static void serverStateChanged();
    bool serverShownRunning() const { return m_serverRunning; }

public slots:
    void refreshServerState();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    OrderDateFilterTab m_tab = OrderDateFilterTab::today;
    QString m_query;
    QString m_sortLabel;
    BoxWatcher *m_watcher;
    OrderListModel *m_model;
    CardRowDelegate *m_delegate;
    QListView *m_list;
    QLabel *m_empty;
    QLabel *m_todayCount;
    QLabel *m_allCount;
    QLabel *m_todaySum;
    QPushButton *m_filterChip;
    QList<QPushButton *> m_tabs;
    ActionButton *m_network;
    bool m_serverRunning = false;
};
