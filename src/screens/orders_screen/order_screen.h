#pragma once

// "تاریخچه سفارشات" ("/order-screen"): every stored order with search, sort and filter,
// the count and the remaining sum, details beside the list from 600 px wide.

#include <QPointer>
#include <QWidget>

#include <memory>

#include "models/order.h"

class BoxWatcher;
class CardRowDelegate;
class CustomSearchBar;
class OrderListModel;
class OrderInfoPanelDesktop;
class QLabel;
class EmptyHolder;
class QListView;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

class OrderScreen : public QWidget {
    Q_OBJECT
public:
    explicit OrderScreen(QWidget *parent = nullptr);

    OrderListModel *model() const { return m_model; }
    QListView *list() const { return m_list; }
    QLabel *countLabel() const { return m_count; }
    QLabel *sumLabel() const { return m_sum; }
    QPushButton *filterChip() const { return m_filterChip; }
    QWidget *sideColumn() const { return m_side; }
    CustomSearchBar *searchBar() const { return m_search; }

    // Brings the program's order index up to date and makes the list the history shows
    // when it opens (no search, the first sort), ahead of its opening.
    static void prepare();

    void setSearch(const QString &text);
    void setSortLabel(const QString &label);
    void selectRow(int row, bool openDialog);
    void openFilter();
    // Makes the list again from the order index (sorting every order: costly on a store of
    // years). Stored changes made while the history is out of sight wait until it is seen.
    void rebuild();

signals:
    // The list was made again.
    void rebuilt();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showSide();
    // Whether the selected order's details sit beside the list (else they open as a dialog).
    bool detailsBeside() const;
    void placeNewOrderButton();

    QString m_query;
    QString m_sortLabel;
    QString m_selectedId;
    bool m_actionClicked = false;
    BoxWatcher *m_watcher;
    CustomSearchBar *m_search;
    OrderListModel *m_model;
    CardRowDelegate *m_delegate;
    QListView *m_list;
    QLabel *m_count;
    QLabel *m_sum;
    QPushButton *m_filterChip;
    QWidget *m_header;
    QWidget *m_empty;
    EmptyHolder *m_filteredEmpty = nullptr;
    QWidget *m_side;
    QVBoxLayout *m_sideLayout;
    QPointer<OrderInfoPanelDesktop> m_sidePanel;
};
