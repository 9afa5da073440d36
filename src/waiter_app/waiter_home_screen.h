#pragma once

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <vector>

#include "models/order.h"
#include "models/server_models/pack.h"

class BoxWatcher;
class WaiterOrderListModel;
class QLabel;
class QListView;
class QTimer;
class ActionButton;
class WaiterSideBarPanel;
class WaiterNotices;

// The order-taker edition's home: the orders kept on this device (the "order" envelopes
// of "pack_db") with search and sort, the link's state on the "شبکه" button, the side
// bar, and the button for a new order. What the server answers about this device's
// orders, and the loss of the link, are told to the waiter here, whatever screen is on top.
class WaiterHomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit WaiterHomeScreen(QWidget *parent = nullptr);

    void setSearch(const QString &text);
    void setSort(const QString &label);
    // Brings the list up to date with what the device keeps and what the link knows now.
    void rebuild();
    // A rebuild once the events already queued have been handled: a run of the link's
    // answers (each a box change and a change of what the link knows) is one rebuild.
    void scheduleRebuild();
    // How many times the list was brought up to date (for tests and benches).
    int rebuilds() const { return m_rebuilds; }
    void openInfo(int row);
    void openEditor(int row);
    void openSideBar();

    WaiterOrderListModel *model() const { return m_model; }
    // A back action on the home: the first warns, a second within exitWindowMs leaves.
    bool willPop();
    static constexpr int exitWindowMs = 4000;
    static QString exitWarningText() { return QStringLiteral("برای خروج دوباره ضربه بزنید"); }
    // Said when the till stored an order the waiter deleted here while its answer was awaited.
    static QString storedAfterDeleteText(const Order &order);
    const std::vector<Pack> &shownPacks() const { return m_packs; }
    QLabel *emptyLabel() const { return m_empty; }
    ActionButton *networkButton() const { return m_network; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refreshNetwork();

    QString m_search;
    QString m_sort;
    std::vector<Pack> m_packs;
    WaiterOrderListModel *m_model;
    // Runs for exitWindowMs after a back action that only warned.
    QTimer *m_backWindow;
    bool m_actionTaken = false;
    QListView *m_list;
    QLabel *m_empty;
    ActionButton *m_network;
    BoxWatcher *m_watcher;
    QPointer<WaiterSideBarPanel> m_sideBar;
    QTimer *m_countdown;
    bool m_built = false;
    // The orders the device held at the last rebuild.
    QSet<QString> m_known;
    // A scheduled rebuild: 0 none, 1 waiting for the events queued before it, 2 queued
    // after them.
    int m_scheduled = 0;
    // The changes told since the rebuild was scheduled: one rebuild follows a run of the
    // link's messages, or each mostHeld changes of a long one.
    int m_held = 0;
    static constexpr int mostHeld = 150;
    void rebuildWhenSettled();
    int m_rebuilds = 0;
    WaiterNotices *m_notices = nullptr;
};
